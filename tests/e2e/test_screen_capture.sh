#!/usr/bin/env bash
# Screen capture with the real program: the capture button, the start message, a rectangle dragged over
# four coloured quadrants shown by another program. The stored image item has the rectangle's size and the
# quadrants' colours, and the clipboard holds the picture; the same rectangle dragged the other way gives
# the same one item. Esc (before or during a drag) and a click without movement store nothing and leave the
# clipboard as it was.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"


query() { "$BRIMORA_CLI" dump "$data" | python3 -c "import json,sys; items=json.load(sys.stdin); print($1)" "${@:2}"; }
image_captions() { query '" ".join(i["Caption"] for i in items if i["ContentType"] == 3 or i["ContentType"] >= 7)'; }
image_captions_are() { [[ $(image_captions) == "$1" ]]; }
shot() { [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/$1" || true; }

main_window() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora 1' 2>/dev/null | head -n 1; }
start_message() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora$' 2>/dev/null | head -n 1; }
start_message_shown() { [[ -n "$(start_message)" ]]; }
capture_window() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Screen capture$' 2>/dev/null | head -n 1; }
# The capture window is up once it covers the whole screen.
capture_window_covers_screen() {
    local id
    id=$(capture_window)
    [[ -n "$id" ]] && { xwininfo -id "$id" > "$HARNESS_DIR/capwin.log"; grep -q -- "-geometry 1280x1024+0+0" "$HARNESS_DIR/capwin.log"; }
}
capture_window_gone() { [[ -z "$(capture_window)" ]]; }

# The colour of a picture's pixel as "R G B".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}
# True when the pixel is within 40 of each channel of R G B (the stored picture is a JPEG).
pixel_near() {
    local file=$1 x=$2 y=$3 actual
    actual=$(pixel "$file" "$x" "$y")
    python3 -c 'import sys; a=list(map(int, sys.argv[1].split())); e=list(map(int, sys.argv[2:5]));
sys.exit(0 if all(abs(p - q) <= 40 for p, q in zip(a, e)) else 1)' "$actual" "$4" "$5" "$6"
}
# A 100 x 80 cut from the pattern's (50, 50): red, green, blue and yellow quadrants, split at (50, 50).
check_pattern() {
    local file=$1 what=$2
    [[ $(identify -format '%wx%h' "$file") == 100x80 ]] || fail "$what is $(identify -format '%wx%h' "$file"), not 100x80"
    pixel_near "$file" 10 10 255 0 0 || fail "$what: top left is $(pixel "$file" 10 10), not red"
    pixel_near "$file" 90 10 0 255 0 || fail "$what: top right is $(pixel "$file" 90 10), not green"
    pixel_near "$file" 10 70 0 0 255 || fail "$what: bottom left is $(pixel "$file" 10 70), not blue"
    pixel_near "$file" 90 70 255 255 0 || fail "$what: bottom right is $(pixel "$file" 90 70), not yellow"
}

targets() { xclip -o -selection clipboard -t TARGETS 2>/dev/null; }
has_png() { targets | grep -qx image/png; }
clip_text_is() { [[ $(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null) == "$1" ]]; }

printf '[General Settings]\nGraphicsStore=1\n' | write_settings "$data/BrimoraSettings/BrimoraSettings.stm"
start_brimora "$app"
wait_for 30 find_main_window
xdotool windowmove --sync "$WIN" 0 0

# The pattern, beside the main window (which comes to the front when its button is pressed).
"$BRIMORA_TEST_SUPPORT/patternwindow" Pattern 200 >"$WORK/pattern.id" 2>>"$HARNESS_DIR/pattern.log" &
track_pid $!
pattern_shown() { [[ -s "$WORK/pattern.id" ]]; }
wait_for 20 pattern_shown
PATTERN=$(head -n 1 "$WORK/pattern.id")
xdotool windowmove --sync "$PATTERN" 1060 780
pattern_at() {
    PX=$(xwininfo -id "$PATTERN" | sed -n 's/.*Absolute upper-left X: *//p')
    PY=$(xwininfo -id "$PATTERN" | sed -n 's/.*Absolute upper-left Y: *//p')
    ((PX >= 1000 && PY >= 700))
}
wait_for 10 pattern_at

# Presses the capture button, confirms the start message and waits for the frozen picture.
begin_capture() {
    ui_click "Add Image Item (Screen capture)"
    wait_for 10 start_message_shown
    shot "capture-start-message.png"
    xdotool windowactivate --sync "$(start_message)" key --clearmodifiers Return
    wait_for 10 capture_window_covers_screen
}
drag() { xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) mousemove "$3" "$4" mouseup 1; }

# --- From the bottom right to the top left ---------------------------------------------------------------
begin_capture
xdotool mousemove $((PX + 150)) $((PY + 130)) mousedown 1 mousemove $((PX + 100)) $((PY + 90)) mousemove $((PX + 50)) $((PY + 50))
shot "capture-dragging.png"
xdotool mouseup 1
wait_for 10 capture_window_gone
wait_for 10 image_captions_are image1.jpg
check_pattern "$data/image1.jpg" "the stored picture"
wait_for 10 has_png
xclip -o -selection clipboard -t image/png >"$WORK/clip1.png"
check_pattern "$WORK/clip1.png" "the picture on the clipboard"
shot "capture-stored.png"

# --- The same rectangle the other way: the same item, on the clipboard again ------------------------------
printf 'between captures' >"$WORK/between.txt"
clip_set UTF8_STRING "$WORK/between.txt"
wait_for 20 clip_text_is 'between captures'
count=$(item_count)
clip_stop
begin_capture
drag $((PX + 50)) $((PY + 50)) $((PX + 150)) $((PY + 130))
wait_for 10 capture_window_gone
wait_for 10 has_png
xclip -o -selection clipboard -t image/png >"$WORK/clip2.png"
check_pattern "$WORK/clip2.png" "the picture on the clipboard the second time"
image_captions_are image1.jpg || fail "the same rectangle twice gave: $(image_captions)"
[[ $(item_count) == "$count" ]] || fail "the second capture of the same rectangle added an item"

# --- Esc before a drag, Esc during a drag, a click: nothing stored, the clipboard unchanged --------------
printf 'keep me' >"$WORK/keep.txt"
clip_set UTF8_STRING "$WORK/keep.txt"
wait_for 20 clip_text_is 'keep me'
count=$(item_count)

begin_capture
xdotool key Escape
wait_for 10 capture_window_gone

begin_capture
xdotool mousemove $((PX + 20)) $((PY + 20)) mousedown 1 mousemove $((PX + 60)) $((PY + 60)) key Escape
wait_for 10 capture_window_gone
xdotool mouseup 1

begin_capture
xdotool mousemove $((PX + 30)) $((PY + 30)) click 1
wait_for 10 capture_window_gone

clip_text_is 'keep me' || fail "the clipboard changed: $(xclip -o -selection clipboard 2>&1 | head -c 200)"
[[ $(clip_owner_pid) == "$CLIP_PID" ]] || fail "the clipboard changed hands during the cancelled captures"

# A sentinel copied afterwards: once it is stored, everything before it was handled.
printf 'sentinel' >"$WORK/sentinel.txt"
clip_set UTF8_STRING "$WORK/sentinel.txt"
sentinel_stored() { [[ $(query 'any(i["Caption"] == "sentinel" for i in items)') == True ]]; }
wait_for 20 sentinel_stored
[[ $(item_count) == $((count + 1)) ]] || fail "a cancelled capture or a click stored something: $(query '[i["Caption"] for i in items]')"
image_captions_are image1.jpg || fail "image items after the cancelled captures: $(image_captions)"
echo "PASS: screen capture"
