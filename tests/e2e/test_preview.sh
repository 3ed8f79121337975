#!/usr/bin/env bash
# The preview of the real program under Xvfb: each copied item is shown below the grid in its viewer. A
# copied web fragment is shown without reaching the network (its remote picture is never asked for); a
# copied URL is not fetched by its capture (it loads when the user asks: test_preview_url_on_request.sh), and a
# copied page shows no local file. Screenshots of each viewer are left in $PREVIEW_SHOTS when it is set.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
SHOTS="${PREVIEW_SHOTS:-$HARNESS_DIR/shots}"
mkdir -p "$WORK" "$SHOTS" "$WORK/site"
app=$(make_app_folder)
data="$app/data"
has_file() { [[ $(dump | python3 -c "import json,sys; print(any((i['ContentType'] == 1 or i['ContentType'] >= 7) and i['Caption'] == sys.argv[1] for i in json.load(sys.stdin)))" "$1") == True ]]; }
has_kind() { [[ $(dump | python3 -c "import json,sys; print(any(i['ContentType'] == int(sys.argv[1]) and sys.argv[2] in i['Caption'] for i in json.load(sys.stdin)))" "$1" "$2") == True ]]; }

# A web server on 127.0.0.1 that logs every request.
cat >"$WORK/site/site.html" <<'HTML'
<html><body style="background:#00ff00"><h1>Served site</h1></body></html>
HTML
python3 -m http.server --bind 127.0.0.1 0 --directory "$WORK/site" >"$WORK/http.log" 2>&1 &
track_pid $!
port_known() { grep -q 'port [0-9]*' "$WORK/http.log"; }
wait_for 20 port_known
PORT=$(grep -o 'port [0-9]*' "$WORK/http.log" | head -1 | cut -d' ' -f2)
requested() { grep -q "GET $1" "$WORK/http.log"; }

# The share of the screen in one colour (0 to 1).
share_of() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:; }
shot() { import -window root "$1" 2>/dev/null; }
# Waits until at least SHARE of the screen (default 2 %) shows COLOUR, then keeps the screenshot as NAME.png.
N=0
screen_shows() {
    shot "$WORK/poll$((++N)).png" || return 1
    [[ $(python3 -c "import sys; print(float(sys.argv[1]) > float(sys.argv[2]))" "$(share_of "$WORK/poll$N.png" "$1")" "${3:-0.02}") == True ]] &&
        cp "$WORK/poll$N.png" "$SHOTS/$2.png"
}
# Waits until the screen has settled on something new (two equal screenshots unlike the last kept one).
LAST=""
screen_settles() {
    shot "$WORK/a.png" || return 1
    shot "$WORK/b.png" || return 1
    local a b
    a=$(md5sum <"$WORK/a.png"); b=$(md5sum <"$WORK/b.png")
    [[ "$a" == "$b" && "$a" != "$LAST" ]] || return 1
    LAST=$a
    cp "$WORK/b.png" "$SHOTS/$1.png"
}

# HTML is stored as an HTML item alone.
printf '[General Settings]\nHTMLStore=0\n' | write_settings "$data/BrimoraSettings/BrimoraSettings.stm"
start_brimora "$app"
wait_for 20 test -d "$data/BrimoraSettings"

# 1. A web fragment with a remote picture, a local picture and a frame showing a local file: shown with all
# three refused.
cat >"$WORK/local.html" <<'HTML'
<html><body style="background:#ff8800"><h1>A local file</h1></body></html>
HTML
convert -size 200x100 xc:'#ff8800' "$WORK/local.png"
cat >"$WORK/fragment.html" <<HTML
<iframe src="file://$WORK/local.html" width="400" height="200"></iframe><img src="file://$WORK/local.png">
<div style="background:#ff00ff;width:900px;height:300px"><b>Copied from a page</b>
<img src="http://127.0.0.1:$PORT/tracker.png"><script>document.body.style.background='#ffff00'</script></div>
HTML
printf 'Copied from a page' >"$WORK/fragment.txt"
clip_offer text/html="$WORK/fragment.html" text/plain="$WORK/fragment.txt"
wait_for 20 has_kind 5 ""
wait_for 60 screen_shows '#ff00ff' web_html
[[ -f "$data/BrimoraSettings/hItem.html" ]] || fail "hItem.html was not written"
wait_for 30 screen_settles web_html_settled
shows_none() { [[ $(python3 -c "import sys; print(float(sys.argv[1]) < 0.0001)" "$(share_of "$SHOTS/$1.png" "$2")") == True ]]; }
shows_none web_html_settled '#ff8800' || fail "the copied page showed a local file"

# 2. Plain text with a link: the text viewer.
printf 'Plain text shown in the text viewer\nwith a link www.example.org\n' >"$WORK/text.txt"
clip_set UTF8_STRING "$WORK/text.txt"
wait_for 20 has_kind 0 "Plain text shown"
wait_for 30 screen_settles text
# 3. Rich text with red words: the text viewer reading RTF.
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs96\\cf1\\b Red rich text\\b0\\par}' >"$WORK/rich.rtf"
printf 'Red rich text' >"$WORK/rich.txt"
clip_offer text/rtf="$WORK/rich.rtf" text/plain="$WORK/rich.txt"
wait_for 20 has_kind 6 "Red rich text"
wait_for 30 screen_shows '#ff0000' rich_text 0.0005
# 4. A picture: the image viewer.
convert -size 300x200 xc:'#00ffff' "$WORK/cyan.png"
clip_set image/png "$WORK/cyan.png"
wait_for 20 has_file image1.jpg
wait_for 30 screen_shows '#00ffff' image
# 5. A URL: its capture shows the address, and the page is not fetched.
printf 'http://127.0.0.1:%s/site.html' "$PORT" >"$WORK/url.txt"
clip_set UTF8_STRING "$WORK/url.txt"
wait_for 20 has_kind 4 "127.0.0.1"
wait_for 30 screen_settles web_site_asked
requested /site.html && fail "the captured address was fetched"
# The fragment shown before never reached the server.
requested /tracker.png && fail "the HTML item's remote picture was requested"

# 6. Files copied in a file manager: a sound (media page), a document, a folder.
printf 'RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00data\x00\x00\x00\x00' >"$WORK/tune.wav"
copy_file() {
    printf 'file://%s\r\n' "$1" >"$WORK/uris"
    printf 'copy\nfile://%s' "$1" >"$WORK/gnome"
    clip_offer text/uri-list="$WORK/uris" x-special/gnome-copied-files="$WORK/gnome"
}
copy_file "$WORK/tune.wav"
wait_for 30 has_file tune.wav
wait_for 30 screen_settles media
# The office viewer: the document's text (or, with LibreOffice installed, its conversion).
cp "$(dirname "$0")/../data/preview/sample.docx" "$WORK/report.docx"
copy_file "$WORK/report.docx"
wait_for 30 has_file report.docx
# With LibreOffice the conversion takes a while; its page is shown once written.
office_converted() { ! command -v soffice >/dev/null || ls "$data/BrimoraSettings/officepreview/"*.html >/dev/null 2>&1; }
wait_for 240 office_converted
wait_for 60 screen_settles office
mkdir -p "$WORK/Holiday/photos"
for i in 1 2 3; do printf 'x' >"$WORK/Holiday/photos/p$i.jpg"; done
copy_file "$WORK/Holiday"
wait_for 30 has_kind 2 "Holiday"
wait_for 30 screen_settles folder

clip_stop
stop_brimora
grep -i "Segmentation\|Aborted\|fatal" "$BRIMORA_LOG" && fail "brimora reported a crash"

# 7. A copy of the program without its web engine module: a web item says why it cannot be shown.
rm "$app/libbrimora_webengine.so"
start_brimora "$app"
clip_offer text/html="$WORK/fragment.html" text/plain="$WORK/fragment.txt"
told() { grep -q "The web preview could not be loaded: libbrimora_webengine.so was not found" "$BRIMORA_LOG"; }
wait_for 30 told
wait_for 30 screen_settles web_unavailable
clip_stop
stop_brimora
echo "preview end to end: ok (screenshots in $SHOTS)"
