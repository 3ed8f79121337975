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
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 '  new first'
xdotool key Return
xdotool type --delay 20 'new second  '
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 has_caption 'new first'
[[ $(content_of 'new first') == "'new first\\r\\nnew second\\r\\n'" ]] || fail "edited content: $(content_of 'new first')"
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
click_at "$EDIT_X" "$BUTTON_Y"
wait_for 10 status_shows_hint
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 'final text'
click_at "$EDIT_X" "$BUTTON_Y"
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

# --- What was stored survives a restart ------------------------------------------------------------------
stop_brimora
has_caption 'final text' && has_caption 'typed item' || fail "after the restart: $(dump)"
[[ $(content_of 'final text') == "'final text\\r\\n'" ]] || fail "after the restart: $(content_of 'final text')"
exit 0
