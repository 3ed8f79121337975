#!/usr/bin/env bash
# `brimora-cli copy` of a picture while the "Store" setting (GraphicsStore) is Ask, with the real program:
# --image and --file choose without the question; without a choice the command says on its output that a
# question waits in the window, takes the answer given there, and gives up with a clear message when nobody
# answers within its time limit (the question then closes).
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"

targets() { xclip -o -selection clipboard -t TARGETS 2>/dev/null; }
has_target() { targets | grep -qx "$1"; }
clip_as() { xclip -o -selection clipboard -t "$1" 2>/dev/null; }
uri_list_is() { [[ $(clip_as text/uri-list | tr -d '\r\n') == "$1" ]]; }
question() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora$' 2>/dev/null | head -n 1; }
question_shown() { [[ -n "$(question)" ]]; }
question_gone() { [[ -z "$(question)" ]]; }
said() { grep -q "$2" "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }

start_brimora "$app"
wait_for 30 have_main_window

convert -size 40x30 xc:blue "$WORK/picture.png"
clip_set image/png "$WORK/picture.png"
wait_for 20 has_caption image1.jpg
id=$(query "next(i['ID'] for i in items if i['Caption'] == 'image1.jpg')")
printf 'something else' >"$WORK/other.txt"
clip_set UTF8_STRING "$WORK/other.txt"
wait_for 20 has_caption 'something else'
clip_stop

# --- The command chooses: no question ---------------------------------------------------------------------
timeout 30 "$BRIMORA_CLI" copy --file "$data" "$id" 2>"$WORK/err" || fail "copy --file: $(cat "$WORK/err")"
wait_for 10 uri_list_is "file://$data/BrimoraSettings/unziptoclip/image1.jpg"
timeout 30 "$BRIMORA_CLI" copy --image "$data" "$id" 2>"$WORK/err" || fail "copy --image: $(cat "$WORK/err")"
wait_for 10 has_target image/png
clip_as image/png >"$WORK/back.png"
[[ $(identify -format '%wx%h' "$WORK/back.png") == 40x30 ]] || fail "the picture came back as $(identify "$WORK/back.png")"
question_gone || fail "a question was asked although the command chose"

# --- No choice: the command says that a question waits, and the answer given there counts ------------------
timeout 60 "$BRIMORA_CLI" copy "$data" "$id" 2>"$WORK/asked.err" &
cli=$!
wait_for 20 said "$WORK/asked.err" "question waits in Brimora's window"
wait_for 20 question_shown
xdotool windowactivate --sync "$(question)" key --clearmodifiers alt+n # No: the file
wait_for 20 ended "$cli"
wait "$cli" || fail "the answered copy failed: $(cat "$WORK/asked.err")"
wait_for 10 uri_list_is "file://$data/BrimoraSettings/unziptoclip/image1.jpg"

# --- No choice and no answer: the command gives up after its time limit, and so does the question --------
timeout 60 "$BRIMORA_CLI" copy --wait 2 "$data" "$id" 2>"$WORK/unanswered.err" &
cli=$!
wait_for 20 said "$WORK/unanswered.err" "question waits in Brimora's window"
wait_for 30 ended "$cli"
if wait "$cli"; then fail "an unanswered question counted as a copy"; fi
said "$WORK/unanswered.err" 'No answer to the question in Brimora.s window within 2 seconds' ||
    fail "the unanswered copy said: $(cat "$WORK/unanswered.err")"
wait_for 10 question_gone
uri_list_is "file://$data/BrimoraSettings/unziptoclip/image1.jpg" || fail "the clipboard changed although nothing was chosen"

echo "PASS: copying a picture from a script"
