#!/usr/bin/env bash
# The self-update of a portable copy, from a product server on 127.0.0.1 (python3 -m http.server) that
# publishes build 171: version.txt, the new build 64/brimora (this program with a marker appended, which the
# test reads back from the running program's file) and its signature 64/brimora.sig, made with a release key
# of the test's own by `brimora-cli sign-release`.
#  - "Update" in the tray menu asks, downloads, the program closes, the updater "brup" replaces it, the new
#    build starts and removes "brup" and "NewVersion"; the program file keeps its mode bits.
#  - Signed with another key: nothing starts, the program keeps running and says so; nothing is left.
#  - "Check Version" in the settings dialog with ConfirmExit on and the exit refused: the old program keeps
#    running, its file unchanged, and the updater gives up after its fourth attempt.
source "$(dirname "$0")/harness.sh"

# IsConnected as the program's Linux backend answers it: an interface other than loopback that is up, or a
# server on this machine. Network namespaces of the test's own stand for machines with and without a network.
connected() { "$BRIMORA_TEST_SUPPORT/platformprobe" --connected "$1" | grep -q '"IsConnected":true'; }
connected "http://127.0.0.1:1/" || fail "a server on this machine is not reachable"
if unshare -rn true 2>/dev/null; then
    in_netns() { unshare -rn bash -c "$1" >"$HARNESS_DIR/netns.out" 2>&1; }
    probe="'$BRIMORA_TEST_SUPPORT/platformprobe' --connected"
    in_netns "$probe https://www.brimora.app/ | grep -q false" || fail "connected with loopback alone: $(cat "$HARNESS_DIR/netns.out")"
    in_netns "$probe http://localhost:8000/ | grep -q true" || fail "a local server needs no network: $(cat "$HARNESS_DIR/netns.out")"
    veth="ip link add v0 type veth peer name v1 && ip addr add 10.9.9.9/24 dev v0"
    if in_netns "$veth"; then
        in_netns "$veth && $probe https://www.brimora.app/ | grep -q false" ||
            fail "connected through an interface that is down: $(cat "$HARNESS_DIR/netns.out")"
        in_netns "$veth && ip link set v0 up && ip link set v1 up && $probe https://www.brimora.app/ | grep -q true" ||
            fail "not connected through an interface that is up: $(cat "$HARNESS_DIR/netns.out")"
    else
        echo "NOTE: no virtual interfaces here: IsConnected was checked without an interface that is up" >&2
    fi
else
    echo "NOTE: no user namespaces here: IsConnected was checked with a local server only" >&2
fi

server="$HARNESS_DIR/server"
mkdir -p "$server/64"
marker="BRIMORA-TEST-BUILD-171"
# An ELF program runs the same with bytes after its end.
cp "$BRIMORA_BIN" "$server/64/brimora"
printf '\n%s\n' "$marker" >>"$server/64/brimora"
openssl genpkey -algorithm ed25519 -out "$HARNESS_DIR/release-key.pem" 2>>"$HARNESS_DIR/openssl.log" ||
    fail "openssl cannot make an Ed25519 key"
"$BRIMORA_CLI" sign-release "$HARNESS_DIR/release-key.pem" "$server/64/brimora" >"$HARNESS_DIR/sign.out" ||
    fail "sign-release failed"
key=$(sed -n 's/^UpdatePublicKey=//p' "$HARNESS_DIR/sign.out")
[[ -n $key ]] || fail "sign-release printed no key: $(cat "$HARNESS_DIR/sign.out")"
cp "$server/64/brimora.sig" "$HARNESS_DIR/good.sig"
echo 171 >"$server/version.txt"

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$server" >"$HARNESS_DIR/http.log" 2>&1 &
track_pid $!
server_port() { sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$HARNESS_DIR/http.log"; }
server_up() { [[ -n "$(server_port)" ]]; }
wait_for 10 server_up
url="http://127.0.0.1:$(server_port)/"

# A tray for the program's icon, as on a desktop.
trayer --edge bottom --align right --widthtype request --height 24 >"$HARNESS_DIR/trayer.log" 2>&1 &
track_pid $!

# A portable copy configured for the server and the release key.
new_app() {
    app=$(make_app_folder)
    chmod 0750 "$app/brimora"
    printf '[Installation]\nProductServerUrl=%s\nUpdatePublicKey=%s\n' "$url" "$key" >"$app/brimora.conf"
    data="$app/data"
}
# The Brimora processes started from the app folder's program file, and which of them is the new build.
program_pids() { pgrep -f "^$app/brimora\$" || true; }
runs_new_build() {
    local pid
    for pid in $(program_pids); do
        tail -c 64 "/proc/$pid/exe" 2>/dev/null | grep -q "$marker" && { NEW_PID=$pid; return 0; }
    done
    return 1
}
updater_runs() { pgrep -f "^$app/brup\$" >/dev/null; }
old_ended() { ! kill -0 "$BRIMORA_PID" 2>/dev/null; }

# Windows of the program whose name (WM_NAME) matches REGEX. Without --all, xdotool lists the windows that
# match any one of --pid and --name: every window of the program.
program_windows() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name "$1" 2>/dev/null || true; }
main_window() { program_windows '^Brimora [0-9]+\.[0-9]+\.[0-9]+$' | head -n 1; }
# The program's other windows: the tray icon (it has no WM_NAME), found at start when it is the only one,
# then the tray menu and the message boxes.
others() { xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null | grep -vx "$WIN" || true; }
found_tray() { find_main_window && TRAY=$(others | head -n 1) && [[ -n $TRAY ]]; }
menu_open() { others | grep -vxq "$TRAY"; }
# A message box: a window titled "Brimora" alone.
message_box() { program_windows '^Brimora$' | grep -vx "$TRAY" | head -n 1; }
message_shown() { [[ -n "$(message_box)" ]]; }
message_gone() { [[ -z "$(message_box)" ]]; }
# Answers the message box in front with a key: Return takes the default button (Yes, OK), n says No.
answer_message() {
    local id
    id=$(message_box)
    [[ -n $id ]] && xdotool windowactivate --sync "$id" 2>/dev/null && xdotool key --clearmodifiers "$1"
}
screenshot() { [[ -z "${BRIMORA_SCREENSHOT_DIR:-}" ]] || import -window "$1" "$BRIMORA_SCREENSHOT_DIR/$2.png"; }

# "Update" in the tray icon's menu: the menu opens with the right button on the icon; Update is the fourth
# entry (Show sidebar, Settings, Site, Update, Exit).
choose_update() {
    wait_for 20 found_tray
    xdotool mousemove --window "$TRAY" 11 11 click 3
    wait_for 10 menu_open
    xdotool key --clearmodifiers Down Down Down Down Return
}

start_app() {
    start_brimora "$app"
    wait_for 30 found_tray
}

# ---- 1. Update from the tray menu: asks, downloads, closes; brup puts the new build in place and starts it.
new_app
start_app
choose_update
wait_for 20 message_shown # "There is a newer version, download now?"
screenshot "$(message_box)" update-question
answer_message Return
wait_for 60 old_ended
wait "$BRIMORA_PID" || true
BRIMORA_PID=""
wait_for 30 runs_new_build
track_pid "$NEW_PID"
cmp -s <(head -c "$(stat -c %s "$BRIMORA_BIN")" "$app/brimora") "$BRIMORA_BIN" || fail "the new build is not the published one"
[[ $(stat -c %a "$app/brimora") == 750 ]] || fail "the program's mode changed: $(stat -c %a "$app/brimora")"
leftovers_gone() { [[ ! -e "$app/brup" && ! -e "$app/NewVersion" ]]; }
wait_for 30 leftovers_gone
[[ $(program_pids | wc -l) == 1 ]] || fail "more than one Brimora runs: $(program_pids)"
[[ -z "$(find "$app" -maxdepth 1 -name '*brimora-tmp*')" ]] || fail "a temporary file was left: $(ls -a "$app")"
kill -TERM "$NEW_PID"
new_ended() { ! kill -0 "$NEW_PID" 2>/dev/null; }
wait_for 30 new_ended

# ---- 2. A build signed with another key: nothing is kept or started, and the user is told.
openssl genpkey -algorithm ed25519 -out "$HARNESS_DIR/other-key.pem" 2>>"$HARNESS_DIR/openssl.log"
cp "$server/64/brimora" "$HARNESS_DIR/brimora"
"$BRIMORA_CLI" sign-release "$HARNESS_DIR/other-key.pem" "$HARNESS_DIR/brimora" >/dev/null
cp "$HARNESS_DIR/brimora.sig" "$server/64/brimora.sig"
new_app
start_app
choose_update
wait_for 20 message_shown # the question
question=$(message_box)
answer_message Return
# The next box may follow the question at once: it is told from it by its window.
another_message() { local id; id=$(message_box); [[ -n $id && $id != "$question" ]]; }
wait_for 60 another_message # the update could not be verified
screenshot "$(message_box)" update-not-verified
[[ ! -e "$app/NewVersion" && ! -e "$app/brup" ]] || fail "an unverified download was kept: $(ls -a "$app")"
[[ -z "$(find "$app" -maxdepth 1 -name '*brimora-tmp*')" ]] || fail "a temporary file was left: $(ls -a "$app")"
kill -0 "$BRIMORA_PID" || fail "the program ended"
! updater_runs || fail "the updater was started"
cmp -s "$app/brimora" "$BRIMORA_BIN" || fail "the program was changed"
answer_message Return
wait_for 20 message_gone
stop_brimora

# ---- 3. Check Version in the settings dialog with ConfirmExit on, and No to the exit question: the old
# program keeps running and the updater gives up after its fourth attempt.
cp "$HARNESS_DIR/good.sig" "$server/64/brimora.sig"
new_app
write_settings "$data/BrimoraSettings/BrimoraSettings.stm" <<<$'[General Settings]\nConfirmExit=1'
start_app
dialog() { program_windows '^Settings$' | head -n 1; }
dialog_shown() { [[ -n "$(dialog)" ]]; }
dialog_gone() { [[ -z "$(dialog)" ]]; }
open_settings_dialog
# The last tab, "Integrity": its first control, "Check Version", takes the focus.
xdotool key --clearmodifiers ctrl+shift+Tab
screenshot "$(dialog)" settings-integrity
xdotool key --clearmodifiers space
wait_for 60 dialog_gone
wait_for 20 message_shown # "Are you sure you want to exit?"
screenshot "$(message_box)" exit-question
answer_message n
wait_for 20 message_gone
gave_up() { grep -q "brimora still runs after 4 attempts" "$BRIMORA_LOG"; }
wait_for 60 gave_up
wait_for 20 bash -c "! pgrep -f '^$app/brup\$' >/dev/null"
kill -0 "$BRIMORA_PID" || fail "the old program ended"
cmp -s "$app/brimora" "$BRIMORA_BIN" || fail "the running program's file was replaced"
[[ -e "$app/NewVersion" && -e "$app/brup" ]] || fail "the leftovers of the refused update are gone already"
! runs_new_build || fail "the new build started"
stop_brimora
