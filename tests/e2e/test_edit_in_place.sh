#!/usr/bin/env bash
# Editing a text item in place and typing a new text item, with the real program and its tool bar buttons:
# Open/Edit (btnEditOpenContent) down, the text changed in the preview, the button up stores it (caption and
# content, also in the item file after a restart) as seen and typed, in the text's own line ends; an edit
# ended by a click in the grid stores nothing; a rich-text item edited in place keeps its formatting; Add
# Text Item (btnAddTextItem) down, a text typed, the button up stores it as a new item; an edit still open
# when the session ends is stored.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"

content_of() { query "repr(next(i['TheContent'] for i in items if i['Caption'] == sys.argv[1]))" "$1"; }
count_is() { [[ $(item_count) == "$1" ]]; }
# edited_content CAPTION TEXT [AT-END]: the content the item of CAPTION gets when an edit replaces its whole text
# by TEXT (lines joined by "\n"), or with AT-END "end" when TEXT is typed at its end: the text as typed, with
# the stored text's own line end and its closing line break kept. (Captured texts may or may not end with one.)
edited_content() {
    dump | python3 -c '
import json, re, sys
items = json.load(sys.stdin)
old = next(i["TheContent"] for i in items if i["Caption"] == sys.argv[1])
first = re.search(r"\r\n|\n|\r", old)
eol = first.group(0) if first else "\r\n"
closing = re.search(r"(\r\n|\n|\r)$", old)
closing = closing.group(0) if closing else ""
body = old[: len(old) - len(closing)] if sys.argv[3] == "end" else ""
print(repr(body + sys.argv[2].replace("\n", eol) + closing))' "$1" "$2" "${3:-}"
}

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
expected=$(edited_content 'old first' $'new first\nnew second  ')
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'new first'
xdotool key Return
xdotool type --delay 20 'new second  '
ui_click "$EDIT"
wait_for 10 has_caption 'new first'
[[ $(content_of 'new first') == "$expected" ]] || fail "edited content: $(content_of 'new first'), not $expected"
count_is 1 || fail "the edit added an item: $(dump)"
wait_for 10 status_is_empty

# --- An edit ended by a click in the grid is stored, not dropped -------------------------------------------
expected=$(edited_content 'new first' 'clicked text')
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'clicked text'
click_row 'new first'
wait_for 10 has_caption 'clicked text'
[[ $(content_of 'clicked text') == "$expected" ]] || fail "stored by the click: $(content_of 'clicked text'), not $expected"
wait_for 10 status_is_empty
# The button is up again: the next click starts a new edit.
expected=$(edited_content 'clicked text' 'final text')
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'final text'
ui_click "$EDIT"
wait_for 10 has_caption 'final text'
[[ $(content_of 'final text') == "$expected" ]] || fail "content after the click: $(content_of 'final text')"
count_is 1 || fail "an edit added an item: $(dump)"

# --- Typed at the end: no line break the user did not type ---------------------------------------------
# The closing line break of a stored text is not shown as an empty last line, so Ctrl+End goes to the end
# of the text itself.
expected=$(edited_content 'final text' ' XYZ' end)
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 ' XYZ'
ui_click "$EDIT"
wait_for 10 has_caption 'final text XYZ'
[[ $(content_of 'final text XYZ') == "$expected" ]] || fail "typed at the end: $(content_of 'final text XYZ'), not $expected"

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

# --- An edit still open when the session ends is stored, and all survives the end ----------------------
expected=$(edited_content 'final text XYZ' ' at logout' end)
click_row 'final text XYZ'
ui_click "$EDIT"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 ' at logout'
stop_brimora # SIGTERM, as the session's end sends it
has_caption 'final text XYZ at logout' || fail "the edit open at the session's end was not stored: $(dump)"
[[ $(content_of 'final text XYZ at logout') == "$expected" ]] || fail "stored at logout: $(content_of 'final text XYZ at logout')"
has_caption 'typed item' || fail "after the end: $(dump)"
exit 0
