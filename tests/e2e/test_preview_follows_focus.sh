#!/usr/bin/env bash
# The preview shows the focused item however the focus moves, with the real program: three rich texts in red,
# green and blue (each fills a share of the screen in its colour while shown); a click on the green one, then
# Home, End, Page Up and Page Down in the grid, and a copy of a text already stored, each show the item then
# focused, and only it. Screenshots are left in $PREVIEW_SHOTS when it is set.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
SHOTS="${PREVIEW_SHOTS:-$HARNESS_DIR/shots}"
mkdir -p "$WORK" "$SHOTS"
app=$(make_app_folder)
data="$app/data"

# A rich text in large letters of one colour, with its plain text.
N=0
offer_rich() {
    local name=$1 rgb=$2
    printf '{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;%s}\\f0\\fs200\\cf1\\b %s %s %s\\b0\\par}' \
        "$rgb" "$name" "$name" "$name" >"$WORK/$name.rtf"
    printf '%s %s %s' "$name" "$name" "$name" >"$WORK/$name.txt"
    clip_offer text/rtf="$WORK/$name.rtf" text/plain="$WORK/$name.txt"
}
times_used() { query "next((i['TimesUsed'] for i in items if i['Caption'] == sys.argv[1]), -1)" "$1 $1 $1"; }

share_of() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:; }
# The screen shows COLOUR (at least 0.05 % of it) and none of the two others.
shows_only() {
    local want=$1 shot="$WORK/poll$((++N)).png" c share
    import -window root "$shot" 2>/dev/null || return 1
    for c in '#ff0000' '#00ff00' '#0000ff'; do
        share=$(share_of "$shot" "$c")
        if [[ $c == "$want" ]]; then
            python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.0005 else 1)" "$share" || return 1
        else
            python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.0001 else 1)" "$share" || return 1
        fi
    done
    cp "$shot" "$SHOTS/$2.png"
}

start_brimora "$app"
offer_rich Red '\red255\green0\blue0;'
wait_for 20 has_caption 'Red Red Red'
offer_rich Green '\red0\green255\blue0;'
wait_for 20 has_caption 'Green Green Green'
offer_rich Blue '\red0\green0\blue255;'
wait_for 20 has_caption 'Blue Blue Blue'
clip_stop
wait_for 30 shows_only '#0000ff' captured-blue # the last capture is focused and shown

wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
ui_click --role "table cell" 'Green Green Green'
wait_for 30 shows_only '#00ff00' click-green

# Each key moves the focus in the grid; the preview follows.
for step in 'Home #ff0000' 'End #0000ff' 'Prior #ff0000' 'Next #0000ff'; do
    set -- $step
    xdotool key "$1"
    wait_for 30 shows_only "$2" "key-$1"
done

# Copying a text that is already stored focuses its item (used once more) and shows it.
used=$(times_used Green)
offer_rich Green '\red0\green255\blue0;'
more_used() { (($(times_used Green) > used)); }
wait_for 20 more_used
wait_for 30 shows_only '#00ff00' copied-again-green
clip_stop
stop_brimora
echo "preview follows the focus: ok (screenshots in $SHOTS)"
