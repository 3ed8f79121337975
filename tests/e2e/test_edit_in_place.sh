#!/usr/bin/env bash
# Editing a text item in place and typing a new text item, with the real program and its tool bar buttons:
# Open/Edit (btnEditOpenContent) down, the text changed in the preview, the button up stores it (caption and
# content, also in the item file after a restart); an edit ended by a click in the grid stores nothing; a
# rich-text item edited in place keeps its formatting; Add Text Item (btnAddTextItem) down, a text typed,
# the button up stores it as a new item.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"

content_of() { query "repr(next(i['TheContent'] for i in items if i['Caption'] == sys.argv[1]))" "$1"; }
count_is() { [[ $(item_count) == "$1" ]]; }

N=0
copy_text() { printf '%s' "$1" >"$WORK/text$((++N))"; clip_set UTF8_STRING "$WORK/text$N"; }

start_brimora "$app"
copy_text $'old first\nold second'
wait_for 20 has_caption 'old first'
clip_stop

wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true

# The tool bar's buttons and the grid's rows are found by their accessible names.
EDIT='Open/Edit Content' ADD_TEXT='Add Text Item'
click_row() { ui_click --role "table cell" "$1"; }

# The status bar shows this hint while an edit or a new text is going on, and not otherwise.
HINT="Press the button again when done, to save the changes"
status_shows_hint() { ui_shown --role label "$HINT"; }
status_is_empty() { ui_absent --role label "$HINT"; }
click_row 'old first'

# --- An edit saved ---------------------------------------------------------------------------------------
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 '  new first'
xdotool key Return
xdotool type --delay 20 'new second  '
ui_click "$EDIT"
wait_for 10 has_caption 'new first'
[[ $(content_of 'new first') == "'new first\\r\\nnew second\\r\\n'" ]] || fail "edited content: $(content_of 'new first')"
count_is 1 || fail "the edit added an item: $(dump)"
wait_for 10 status_is_empty

# --- An edit dropped by a click in the grid ---------------------------------------------------------------
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'dropped text'
click_row 'new first'
wait_for 10 status_is_empty
# The button is up again: the next click starts a new edit (it would store "dropped text" were it still down).
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'final text'
ui_click "$EDIT"
wait_for 10 has_caption 'final text'
[[ $(content_of 'final text') == "'final text\\r\\n'" ]] || fail "content after the dropped edit: $(content_of 'final text')"
! has_caption 'dropped text' || fail "the dropped edit was stored"

# --- A rich-text item keeps its formatting ---------------------------------------------------------------
printf '{\\rtf1\\ansi {\\b Bold} plain\\par}' >"$WORK/rich.rtf"
printf 'Bold plain' >"$WORK/rich.txt"
clip_offer text/rtf="$WORK/rich.rtf" text/plain="$WORK/rich.txt"
wait_for 20 has_caption 'Bold plain'
clip_stop
# The grid keeps the order of storing: the new item is the second row.
click_row 'Bold plain'
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 ' more'
ui_click "$EDIT"
rich_edited() { [[ $(content_of 'Bold plain') == *' more}'* ]]; }
wait_for 10 rich_edited
rich=$(content_of 'Bold plain')
[[ $rich == "'{\\\\rtf1"* && $rich == *'\\b Bold'* ]] || fail "the edited rich text lost its form: $rich"

# --- A new text item typed in the preview ----------------------------------------------------------------
count=$(item_count)
ui_click "$ADD_TEXT"
wait_for 10 status_shows_hint
xdotool type --delay 20 '  typed item  '
ui_click "$ADD_TEXT"
wait_for 20 has_caption 'typed item'
wait_for 10 count_is $((count + 1))
wait_for 10 status_is_empty
[[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/edit-in-place.png"

# --- What was stored survives a restart ------------------------------------------------------------------
stop_brimora
has_caption 'final text' && has_caption 'typed item' || fail "after the restart: $(dump)"
[[ $(content_of 'final text') == "'final text\\r\\n'" ]] || fail "after the restart: $(content_of 'final text')"
exit 0
