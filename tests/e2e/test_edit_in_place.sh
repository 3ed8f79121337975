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
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xdotool windowactivate --sync "$WIN" 2>/dev/null || true

# Places in the window (window coordinates): the item command buttons stand after the "Last copied:" box;
# the first row of the grid; a point inside the preview.
EDIT_X=456 ADD_TEXT_X=487 BUTTON_Y=21
ROW_X=200 ROW_Y=82 ROW_HEIGHT=28
click_at() { click_main "$1" "$2"; }

# The first panel of the status bar, as pixels: it shows "Press the button again when done, to save the
# changes" while an edit or a new text is going on, and nothing otherwise.
status_pixels() { import -window "$WIN" -crop "400x16+2+$((HEIGHT - 19))" +repage rgb:- 2>/dev/null | md5sum; }
click_at "$ROW_X" "$ROW_Y"
EMPTY_STATUS=$(status_pixels)
status_is_empty() { [[ $(status_pixels) == "$EMPTY_STATUS" ]]; }
status_shows_hint() { ! status_is_empty; }

# --- An edit saved ---------------------------------------------------------------------------------------
expected=$(edited_content 'old first' $'new first\nnew second  ')
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'new first'
xdotool key Return
xdotool type --delay 20 'new second  '
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 has_caption 'new first'
[[ $(content_of 'new first') == "$expected" ]] || fail "edited content: $(content_of 'new first'), not $expected"
count_is 1 || fail "the edit added an item: $(dump)"
wait_for 10 status_is_empty

# --- An edit dropped by a click in the grid ---------------------------------------------------------------
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'dropped text'
click_at "$ROW_X" "$ROW_Y"
wait_for 10 status_is_empty
# The button is up again: the next click starts a new edit (it would store "dropped text" were it still down).
expected=$(edited_content 'new first' 'final text')
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'final text'
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 has_caption 'final text'
[[ $(content_of 'final text') == "$expected" ]] || fail "content after the dropped edit: $(content_of 'final text')"
! has_caption 'dropped text' || fail "the dropped edit was stored"

# --- Typed at the end: no line break the user did not type ---------------------------------------------
# The closing line break of a stored text is not shown as an empty last line, so Ctrl+End goes to the end
# of the text itself.
expected=$(edited_content 'final text' ' XYZ' end)
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 ' XYZ'
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 has_caption 'final text XYZ'
[[ $(content_of 'final text XYZ') == "$expected" ]] || fail "typed at the end: $(content_of 'final text XYZ'), not $expected"

# --- A rich-text item keeps its formatting ---------------------------------------------------------------
printf '{\\rtf1\\ansi {\\b Bold} plain\\par}' >"$WORK/rich.rtf"
printf 'Bold plain' >"$WORK/rich.txt"
clip_offer text/rtf="$WORK/rich.rtf" text/plain="$WORK/rich.txt"
wait_for 20 has_caption 'Bold plain'
clip_stop
# The grid keeps the order of storing: the new item is the second row.
click_at "$ROW_X" $((ROW_Y + ROW_HEIGHT))
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 ' more'
click_at "$EDIT_X" "$BUTTON_Y"
rich_edited() { [[ $(content_of 'Bold plain') == *' more}'* ]]; }
wait_for 10 rich_edited
rich=$(content_of 'Bold plain')
[[ $rich == "'{\\\\rtf1"* && $rich == *'\\b Bold'* ]] || fail "the edited rich text lost its form: $rich"

# --- A new text item typed in the preview ----------------------------------------------------------------
count=$(item_count)
click_at "$ADD_TEXT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool type --delay 20 '  typed item  '
click_at "$ADD_TEXT_X" "$BUTTON_Y"
wait_for 20 has_caption 'typed item'
wait_for 10 count_is $((count + 1))
wait_for 10 status_is_empty
[[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/edit-in-place.png"

# --- An edit still open when the session ends is stored, and all survives the end ----------------------
expected=$(edited_content 'final text XYZ' ' at logout' end)
click_at "$ROW_X" "$ROW_Y"
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 ' at logout'
stop_brimora # SIGTERM, as the session's end sends it
has_caption 'final text XYZ at logout' || fail "the edit open at the session's end was not stored: $(dump)"
[[ $(content_of 'final text XYZ at logout') == "$expected" ]] || fail "stored at logout: $(content_of 'final text XYZ at logout')"
has_caption 'typed item' || fail "after the end: $(dump)"
exit 0
