#!/usr/bin/env bash
# The control channel of the real program (brimora-cli and a second start reach the running Brimora): its
# socket lies in the user's runtime folder, where no other local user can take its name first, and
# `brimora-cli copy` reaches the program there. When it cannot listen (no runtime folder and a settings
# folder whose path is too long for a socket), the program says so on the screen instead of starting deaf.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"

sockets_in() { find "$1" -maxdepth 1 -type s -name "$2" 2>/dev/null; }
has_socket_in() { [[ -n "$(sockets_in "$1" "$2")" ]]; }
clip_text() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
clip_is() { [[ $(clip_text) == "$1" ]]; }
message_box() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora$' 2>/dev/null | head -n 1; }
message_shown() { [[ -n "$(message_box)" ]]; }
logged() { grep -q "$1" "$BRIMORA_LOG"; }

# --- The socket in the runtime folder, reached by brimora-cli ---------------------------------------------
app=$(make_app_folder)
data="$app/data"
start_brimora "$app"
wait_for 30 have_main_window
wait_for 10 has_socket_in "$XDG_RUNTIME_DIR" 'brimora-*.sock'
[[ $(stat -c %a "$XDG_RUNTIME_DIR") == 700 ]] || fail "the harness's runtime folder is not private"
! has_socket_in "$data/BrimoraSettings" '*' || fail "a second socket in the settings folder"

printf 'reached through the runtime folder' >"$WORK/text"
clip_set UTF8_STRING "$WORK/text"
wait_for 20 has_caption 'reached through the runtime folder'
printf 'something else' >"$WORK/other"
clip_set UTF8_STRING "$WORK/other"
wait_for 20 has_caption 'something else'
id=$(query "next(i['ID'] for i in items if i['Caption'] == sys.argv[1])" 'reached through the runtime folder')
"$BRIMORA_CLI" copy "$data" "$id" || fail "brimora-cli copy did not reach the running program"
wait_for 10 clip_is 'reached through the runtime folder'
# A data folder named relative to the working directory reaches the same program, as `list` reads it.
for relative in data ./data; do
    (cd "$app" && "$BRIMORA_CLI" copy "$relative" "$id") || fail "brimora-cli copy $relative did not reach the program"
done
other=$(query "next(i['ID'] for i in items if i['Caption'] == sys.argv[1])" 'something else')
(cd "$app" && "$BRIMORA_CLI" copy ./data "$other") || fail "brimora-cli copy ./data did not reach the program"
wait_for 10 clip_is 'something else'
stop_brimora

# --- No place to listen: said on the screen ----------------------------------------------------------------
# A folder name long enough that "…/data/BrimoraSettings/brimora.sock" does not fit a socket address.
deep="$HARNESS_DIR/$(printf 'd%.0s' {1..110})"
mkdir -p "$deep"
cp -a "$(make_app_folder)/." "$deep/"
runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
start_brimora "$deep"
export XDG_RUNTIME_DIR=$runtime
wait_for 30 message_shown
wait_for 10 logged 'could not open its control channel'
if "$BRIMORA_CLI" copy "$deep/data" 1 2>"$WORK/err"; then fail "brimora-cli reached a program that cannot listen"; fi
grep -q 'No Brimora is running' "$WORK/err" || fail "brimora-cli said: $(cat "$WORK/err")"
stop_brimora

echo "PASS: control channel"
