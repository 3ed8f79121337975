#!/usr/bin/env bash
# Save As with the real program: the tool bar's Save As button opens the "Save As" file dialog, a path typed
# into it receives the item (a text as UTF-8 lines, a URL as a desktop link file); saving onto an existing
# file asks "File exists, overwrite?": No leaves the file as it was, Yes writes it.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
OUT="$HARNESS_DIR/saved"
mkdir -p "$WORK" "$OUT"
app=$(make_app_folder)
data="$app/data"


N=0
copy_text() { printf '%s' "$1" >"$WORK/text$((++N))"; clip_set UTF8_STRING "$WORK/text$N"; }

start_brimora "$app"
copy_text $'save me\nline two'
wait_for 20 has_caption 'save me'
copy_text 'https://www.example.org/docs/page'
wait_for 20 has_caption 'https://www.example.org/docs/page'
clip_stop

wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true

# The tool bar's button and the grid's rows are found by their accessible names.
click_row() { ui_click --role "table cell" "$1"; }


# Save As of the focused row into $1: the dialog's file name box has the focus, with the suggested name.
save_as() {
    ui_click "Save Item As..."
    wait_for 10 window_shown '^Save As$'
    wait_for 10 window_active '^Save As$'
    type_over "$1"
    closing_key Return
    wait_for 10 window_gone '^Save As$'
}
# Types TEXT over the content of the focused box. The file dialog's completion list comes and goes while a
# path is typed, and xdotool gives up when a window it looks at vanishes: the whole text is typed again.
type_over() {
    local tries
    for tries in 1 2 3 4 5; do
        xdotool key --delay 10 ctrl+a 2>/dev/null && xdotool type --delay 10 "$1" 2>/dev/null && return 0
    done
    fail "could not type $1"
}
# A key that closes the window it goes to: xdotool may find that window gone as it ends the key and fail
# after the key was delivered; what the key did is checked next.
closing_key() { xdotool key "$1" 2>/dev/null || true; }
is_file_with() { [[ -f "$1" && $(cat "$1") == "$2" ]]; }

# --- A text item, then the overwrite question answered No and Yes ----------------------------------------
click_row 'save me'
save_as "$OUT/text.txt"
wait_for 10 is_file_with "$OUT/text.txt" $'save me\nline two'
printf 'marker' >"$OUT/text.txt"
save_as "$OUT/text.txt"
wait_for 10 window_shown '^Brimora$'
wait_for 10 window_active '^Brimora$'
closing_key n # No (the button's mnemonic)
wait_for 10 window_gone '^Brimora$'
# The next command's dialog shows only once the last one has ended.
ui_click "Save Item As..."
wait_for 10 window_shown '^Save As$'
wait_for 10 window_active '^Save As$'
is_file_with "$OUT/text.txt" marker || fail "answering No changed the file: $(cat "$OUT/text.txt")"
type_over "$OUT/text.txt"
closing_key Return
wait_for 10 window_shown '^Brimora$'
wait_for 10 window_active '^Brimora$'
closing_key y # Yes
wait_for 10 is_file_with "$OUT/text.txt" $'save me\nline two'

# --- A URL item: a desktop link file ---------------------------------------------------------------------
click_row 'https://www.example.org/docs/page'
save_as "$OUT/page"
wait_for 10 test -f "$OUT/page.desktop"
grep -qx 'Type=Link' "$OUT/page.desktop" && grep -qx 'URL=https://www.example.org/docs/page' "$OUT/page.desktop" ||
    fail "the link file: $(cat "$OUT/page.desktop")"
[[ $(find "$OUT" -type f | wc -l) == 2 ]] || fail "other files were written: $(ls -la "$OUT")"
stop_brimora
exit 0
