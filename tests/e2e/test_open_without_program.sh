#!/usr/bin/env bash
# Open/Edit with the real program on a desktop that has no program for an item: Brimora says so ("No program is
# set to open …") and offers Save Item As; Yes saves a file item through the Save As dialog, and a folder item
# under a new folder's name typed into that dialog. With a program set for folders, the folder opens through
# xdg-open; a text file whose type has no program opens in the text editor (a mousepad on the PATH), and
# without any editor Brimora says so too. The desktop's MIME database (xdg-mime) and xdg-open are stand-ins
# on the PATH that answer from a file and note what they were asked to open.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
OUT="$HARNESS_DIR/saved"
BIN="$HARNESS_DIR/bin"
mkdir -p "$WORK" "$OUT" "$BIN"
app=$(make_app_folder)
data="$app/data"
DEFAULTS="$HARNESS_DIR/defaults" # "MIME-TYPE DESKTOP-FILE" a line: the desktop's default programs
OPENED="$HARNESS_DIR/opened.log"
: >"$DEFAULTS"
: >"$OPENED"
cat >"$BIN/xdg-mime" <<SH
#!/bin/sh
[ "\$1 \$2" = "query default" ] && awk -v t="\$3" '\$1 == t { print \$2 }' "$DEFAULTS"
exit 0
SH
cat >"$BIN/xdg-open" <<SH
#!/bin/sh
echo "xdg-open \$*" >>"$OPENED"
SH
cat >"$BIN/mousepad" <<SH
#!/bin/sh
echo "mousepad \$*" >>"$OPENED"
SH
chmod +x "$BIN/xdg-mime" "$BIN/xdg-open" "$BIN/mousepad"
export PATH="$BIN:$PATH"
unset VISUAL EDITOR

copy_file() {
    printf 'file://%s\r\n' "$1" >"$WORK/uris"
    printf 'copy\nfile://%s' "$1" >"$WORK/gnome"
    clip_offer text/uri-list="$WORK/uris" x-special/gnome-copied-files="$WORK/gnome"
}
printf '\x01\x02\x03binary' >"$WORK/report.xyz"
mkdir -p "$WORK/Holiday/photos"
printf 'p1' >"$WORK/Holiday/photos/p1.jpg"
printf 'plain words\n' >"$WORK/notes.log2"

start_brimora "$app"
copy_file "$WORK/report.xyz"
wait_for 30 has_caption report.xyz
copy_file "$WORK/Holiday"
wait_for 30 has_caption Holiday
copy_file "$WORK/notes.log2"
wait_for 30 has_caption notes.log2
clip_stop

wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
# Opens the item with that caption: its row, then the Open/Edit button, found by their accessible names.
open_row() {
    ui_click --role "table cell" "$1"
    ui_click "Open/Edit Content"
}

# The shown window of the program titled exactly as $1 says (xdotool's name search matches more).
titled() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" --name "$1" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]] && { echo "$w"; return 0; }
    done
    return 0
}
shown() { [[ -n "$(titled "$1")" ]]; }
gone() { [[ -z "$(titled "$1")" ]]; }
active() { [[ -n "$(titled "$1")" && $(xdotool getactivewindow 2>/dev/null) == "$(titled "$1")" ]]; }
closing_key() { xdotool key "$1" 2>/dev/null || true; }
type_over() {
    local tries
    for tries in 1 2 3 4 5; do
        xdotool key --delay 10 ctrl+a 2>/dev/null && xdotool type --delay 10 "$1" 2>/dev/null && return 0
    done
    fail "could not type $1"
}
# The question (its text is checked by the gui test of the item commands): y answers Yes, n No.
answer() {
    wait_for 10 shown '^Brimora$'
    wait_for 10 active '^Brimora$'
    closing_key "$1"
    wait_for 10 gone '^Brimora$'
}
save_as_typed() {
    wait_for 10 shown '^Save As$'
    wait_for 10 active '^Save As$'
    type_over "$1"
    closing_key Return
    wait_for 10 gone '^Save As$'
}

# --- A file without a program: told, and saved instead -----------------------------------------------------
open_row report.xyz
answer y
save_as_typed "$OUT/report.xyz"
wait_for 10 cmp -s "$WORK/report.xyz" "$OUT/report.xyz"
[[ ! -s $OPENED ]] || fail "something was opened: $(cat "$OPENED")"

# --- A folder without a program: saved under a new folder's name typed into the dialog ---------------------
open_row Holiday
answer y
save_as_typed "$OUT/Holiday 2026"
wait_for 10 cmp -s "$WORK/Holiday/photos/p1.jpg" "$OUT/Holiday 2026/photos/p1.jpg"

# --- A folder with a program: it opens, nothing is asked ---------------------------------------------------
echo "inode/directory files.desktop" >>"$DEFAULTS"
open_row Holiday
opened_folder() { grep -q "^xdg-open file://.*/Holiday$" "$OPENED"; }
wait_for 10 opened_folder
gone '^Brimora$' || fail "a question was asked though a program opened the folder"

# --- A text file whose type has no program: the text editor; without one, told -----------------------------
open_row notes.log2
edited() { grep -q "^mousepad .*/notes.log2$" "$OPENED"; }
wait_for 10 edited
rm "$BIN/mousepad"
open_row notes.log2
answer n
[[ $(grep -c mousepad "$OPENED") == 1 ]] || fail "the editor ran again: $(cat "$OPENED")"
stop_brimora
exit 0
