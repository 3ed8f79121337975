#!/usr/bin/env bash
# "Share on Facebook" against a stand-in for the service on 127.0.0.1, over TLS with a certificate this test
# makes and the installation configuration trusts (fake_graph.py). The first share signs in inside the preview
# (the stand-in's dialog redirects at once with a short-lived token, exchanged for a long-lived one) and posts
# the text; a later share posts at once with the stored token; a picture item whose name ends in ".JPG" goes
# up as a photo; a refused post forgets the token, signs in once more and posts; a second refusal stops. The
# token lives in the desktop's keyring, not in the settings file.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/key.pem" -out "$WORK/cert.pem" -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>>"$HARNESS_DIR/openssl.log" ||
    fail "openssl cannot make a certificate"
: >"$HARNESS_DIR/requests.log"
printf 'ok' >"$WORK/mode"
python3 -u "$(dirname "$0")/fake_graph.py" "$WORK/cert.pem" "$WORK/key.pem" "$HARNESS_DIR/requests.log" "$WORK/mode" \
    >"$WORK/graph.out" 2>"$HARNESS_DIR/graph.log" &
track_pid $!
graph_up() { grep -q '^PORT ' "$WORK/graph.out"; }
wait_for 20 graph_up
url="https://127.0.0.1:$(sed -n 's/^PORT //p' "$WORK/graph.out")"

app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"
cat >"$app/brimora.conf" <<CONF
[Installation]
FacebookAppId=42
FacebookAppSecret=app-secret
FacebookWebHost=$url
FacebookGraphHost=$url
TrustedCertificates=$WORK/cert.pem
CONF

# What the stand-in received: "METHOD PATH?QUERY" a line, and the body of the last request to PATH.
# A line still being written (no line end yet) is read at the next poll.
requests() { python3 -c 'import json,sys
for line in open(sys.argv[1]):
    if line.endswith("\n"):
        r = json.loads(line); print(r["method"], r["path"] + "?" + r["query"])' "$HARNESS_DIR/requests.log"; }
# Read whole, then searched: a pipe into grep -q would end the reader early (SIGPIPE, a failed pipeline).
request_count() {
    local all
    all=$(requests)
    grep -c -- "$1" <<<"$all" || true
}
requested() {
    local all
    all=$(requests)
    grep -q -- "$1" <<<"$all"
}
has_requests() { (($(request_count "$1") == $2)); }
last_body() { python3 -c 'import base64,json,sys
bodies = [base64.b64decode(json.loads(l)["body"]) for l in open(sys.argv[1]) if json.loads(l)["path"] == sys.argv[2]]
sys.stdout.buffer.write(bodies[-1] if bodies else b"")' "$HARNESS_DIR/requests.log" "$1"; }
# The token is kept in the desktop's keyring (the harness unlocks one): the settings file holds only the mark.
token_in_keyring() {
    local text
    text=$(read_settings "$settings")
    grep -qx 'AccessTokenInKeyring=1' <<<"$text" && ! grep -q '^AccessToken=.' <<<"$text"
}
token_forgotten() {
    local text
    text=$(read_settings "$settings")
    ! grep -qx 'AccessTokenInKeyring=1' <<<"$text" && ! grep -q '^AccessToken=.' <<<"$text"
}
status_says() { ui_shown --role label "$1"; }

# The item menu over an item's row, then its fourth entry: Copy, Open/Edit, Reminder, Share on Facebook.
share() {
    ui_click --role "table cell" "$1" 3
    xdotool key --delay 60 Down Down Down Down Return
}

start_brimora "$app"
wait_for 30 have_main_window
printf 'caf\xc3\xa9 & co' >"$WORK/text"
clip_set UTF8_STRING "$WORK/text"
wait_for 20 has_caption 'café & co'
clip_stop

# --- The first share signs in, exchanges the short-lived token and posts -----------------------------------
share 'café & co'
wait_for 60 has_requests 'POST /me/feed' 1
requested '^GET /dialog/oauth/?client_id=42&redirect_uri=https://127.0.0.1:[0-9]*/connect/login_success.html&response_type=token&scope=publish_actions$' ||
    fail "the sign-in dialog was not asked for as expected: $(requests)"
requested '^GET /oauth/access_token?client_id=42&client_secret=app-secret&grant_type=fb_exchange_token&fb_exchange_token=SHORT1$' ||
    fail "the short-lived token was not exchanged: $(requests)"
requested '^POST /me/feed?access_token=LONGSHORT1$' || fail "the post did not carry the long-lived token: $(requests)"
[[ $(last_body /me/feed) == $'message=caf%C3%A9%20&%20co\r' ]] || fail "the post's body: $(last_body /me/feed | od -c | head)"
wait_for 20 status_says "Successfully posted to Facebook"
wait_for 10 token_in_keyring
read_settings "$settings" | grep -q '^AccessTokenExpiration=.' || fail "no expiry date was stored"

# --- The stored token posts at once, without a sign-in, also after a restart ------------------------------
stop_brimora
start_brimora "$app"
wait_for 30 have_main_window
share 'café & co'
wait_for 30 has_requests 'POST /me/feed' 2
has_requests 'GET /dialog/oauth/' 1 || fail "a stored token signed in again: $(requests)"
last=$(requests | tail -n 1)
[[ $last == 'POST /me/feed?access_token=LONGSHORT1' ]] || fail "the stored token was not used: $(requests)"

# --- A picture whose name ends in .JPG goes up as a photo --------------------------------------------------
convert -size 8x8 xc:red "$WORK/Holiday.JPG"
printf 'file://%s\r\n' "$WORK/Holiday.JPG" >"$WORK/uris"
printf 'copy\nfile://%s' "$WORK/Holiday.JPG" >"$WORK/gnome"
clip_offer text/uri-list="$WORK/uris" x-special/gnome-copied-files="$WORK/gnome"
wait_for 30 has_caption Holiday.JPG
clip_stop
share Holiday.JPG
wait_for 30 has_requests 'POST /me/photos' 1
last_body /me/photos >"$WORK/upload"
grep -aq 'name="source"; filename="Holiday.JPG"' "$WORK/upload" || fail "the upload's field: $(head -c 300 "$WORK/upload")"
python3 - "$WORK/upload" "$WORK/Holiday.JPG" <<'PY' || fail "the uploaded bytes are not the picture's"
import sys
sys.exit(0 if open(sys.argv[2], "rb").read() in open(sys.argv[1], "rb").read() else 1)
PY

# --- A refused post forgets the token, signs in once more and posts; a second refusal stops ---------------
printf 'refuse' >"$WORK/mode"
share 'café & co'
wait_for 60 has_requests 'GET /dialog/oauth/' 2
wait_for 60 has_requests 'POST /me/feed' 4
wait_for 20 status_says "Facebook refused the post again after a new sign-in, so it was not posted."
has_requests 'GET /dialog/oauth/' 2 || fail "more than one new sign-in: $(requests)"
wait_for 10 token_forgotten
stop_brimora
echo "PASS: share"
