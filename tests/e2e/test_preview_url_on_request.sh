#!/usr/bin/env bash
# A copied web address is fetched only when the user asks for it. Its capture (which focuses the new item)
# and the next start (which focuses the first item) show the address and fetch nothing; a click on its row,
# and a key that moves onto it, load the page. The server on 127.0.0.1 counts the requests: a one-time link
# (a password reset, a sign-in link) is used by the user, once per choice, and never by the program alone.
# Screenshots are left in $PREVIEW_SHOTS when it is set.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
SHOTS="${PREVIEW_SHOTS:-$HARNESS_DIR/shots}"
mkdir -p "$WORK/site" "$SHOTS"
app=$(make_app_folder)
data="$app/data"

cat >"$WORK/site/once.html" <<'HTML'
<html><body style="background:#00ff00"><h1>A one-time link</h1></body></html>
HTML
python3 -m http.server --bind 127.0.0.1 0 --directory "$WORK/site" >"$WORK/http.log" 2>&1 &
track_pid $!
port_known() { grep -q 'port [0-9]*' "$WORK/http.log"; }
wait_for 20 port_known
PORT=$(grep -o 'port [0-9]*' "$WORK/http.log" | head -1 | cut -d' ' -f2)
fetches() { grep -c "GET /once.html" "$WORK/http.log" || true; }
fetched() { (($(fetches) == $1)); }

share_of() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:; }
N=0
# The screen shows COLOUR on at least SHARE of it (default 2 %).
screen_shows() {
    local shot="$WORK/poll$((++N)).png"
    import -window root "$shot" 2>/dev/null || return 1
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" \
        "$(share_of "$shot" "$1")" "${3:-0.02}" || return 1
    cp "$shot" "$SHOTS/$2.png"
}
# The screen has settled (two equal screenshots unlike the last kept one); kept as NAME.png.
LAST=""
screen_settles() {
    import -window root "$WORK/a.png" 2>/dev/null || return 1
    import -window root "$WORK/b.png" 2>/dev/null || return 1
    local a b
    a=$(md5sum <"$WORK/a.png")
    b=$(md5sum <"$WORK/b.png")
    [[ "$a" == "$b" && "$a" != "$LAST" ]] || return 1
    LAST=$a
    cp "$WORK/b.png" "$SHOTS/$1.png"
}
no_page_shown() {
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.0001 else 1)" "$(share_of "$SHOTS/$1.png" '#00ff00')"
}

start_brimora "$app"
# The address is copied: stored and focused by the capture, not fetched.
printf 'http://127.0.0.1:%s/once.html' "$PORT" >"$WORK/url.txt"
clip_set UTF8_STRING "$WORK/url.txt"
wait_for 20 has_caption "http://127.0.0.1:$PORT/once.html"
wait_for 60 screen_settles captured
fetched 0 || fail "the copied address was fetched by its capture"
no_page_shown captured || fail "the page shows after the capture"
# A red text copied after it: the second row.
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs200\\cf1\\b Red\\b0\\par}' >"$WORK/red.rtf"
printf 'Red' >"$WORK/red.txt"
clip_offer text/rtf="$WORK/red.rtf" text/plain="$WORK/red.txt"
wait_for 20 has_caption Red
wait_for 30 screen_shows '#ff0000' red 0.0005
clip_stop
stop_brimora

# The next start focuses the first row, the address: not fetched either.
start_brimora "$app"
wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
wait_for 60 screen_settles started
fetched 0 || fail "the address was fetched at the start"
no_page_shown started || fail "the page shows after the start"

# The user clicks its row: the page loads, once.
ui_click --role "table cell" "http://127.0.0.1:$PORT/once.html"
wait_for 60 fetched 1
wait_for 60 screen_shows '#00ff00' clicked
# Another row, then the Up key back onto the address: loaded again, as the user asked.
ui_click --role "table cell" Red
wait_for 30 screen_shows '#ff0000' red-clicked 0.0005
xdotool key Up
wait_for 60 fetched 2
wait_for 60 screen_shows '#00ff00' key-up
stop_brimora
fetched 2 || fail "the page was fetched $(fetches) times for two choices of the user"
echo "preview loads a web address on request: ok (screenshots in $SHOTS)"
