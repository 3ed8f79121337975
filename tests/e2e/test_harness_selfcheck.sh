#!/bin/bash
# The harness and its helper programs, and the X11 platform backend seen from outside through platformprobe.
source "$(dirname "$0")/harness.sh"

SUPPORT=$BRIMORA_TEST_SUPPORT
WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"

probe() { "$SUPPORT/platformprobe" "$@"; }

# Whether the probe's JSON answer holds "key":value (value in JSON form).
probe_says() {
    local key=$1 value=$2
    shift 2
    local answer
    answer=$(probe "$@") && grep -qF "\"$key\":$value" <<<"$answer"
}

expect_probe() {
    local key=$1 value=$2
    shift 2
    probe_says "$key" "$value" "$@" || fail "platformprobe $*: expected \"$key\":$value, got $(probe "$@")"
}

# --- The harness itself --------------------------------------------------------------------------------
[[ -n "$DISPLAY" ]] || fail "no DISPLAY"
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "no window manager"
[[ "$HOME" == "$HARNESS_DIR"/* && "$XDG_RUNTIME_DIR" == "$HARNESS_DIR"/* ]] || fail "home is not private"
[[ $(stat -c %a "$XDG_RUNTIME_DIR") == 700 ]] || fail "XDG_RUNTIME_DIR is not private"

# wait_for gives up with a message once its deadline has passed.
if (wait_for 0.3 false) 2>"$WORK/wait_for.err"; then
    fail "wait_for succeeded on a command that always fails"
fi
grep -q "condition not met within 0.3s: false" "$WORK/wait_for.err" || fail "wait_for: $(cat "$WORK/wait_for.err")"

# --- Several formats at once, and who owns the clipboard -----------------------------------------------
printf 'plain words' >"$WORK/plain.txt"
printf '<b>bold</b> words' >"$WORK/fragment.html"
printf 'secret' >"$WORK/hint"
clip_offer text/plain="$WORK/plain.txt" text/html="$WORK/fragment.html" x-kde-passwordManagerHint="$WORK/hint"
targets=$(xclip -o -selection clipboard -t TARGETS)
for type in text/plain text/html x-kde-passwordManagerHint; do
    grep -qx "$type" <<<"$targets" || fail "$type is not offered; targets: $targets"
done
[[ $(xclip -o -selection clipboard -t text/html) == '<b>bold</b> words' ]] || fail "text/html differs"
[[ $(xclip -o -selection clipboard -t x-kde-passwordManagerHint) == secret ]] || fail "hint differs"
expect_probe ClipboardOwnerAppName '"clipoffer"'

# xclip takes over; the clipoffer before it is ended only once xclip owns the clipboard.
clipoffer_pid=$CLIP_PID
clip_set text/plain "$WORK/plain.txt"
kill -0 "$clipoffer_pid" 2>/dev/null && fail "the previous owner still runs"
[[ $(xclip -o -selection clipboard -t text/plain) == 'plain words' ]] || fail "text/plain differs"
expect_probe ClipboardOwnerAppName '"xclip"'

# When the owner leaves, X11 empties the clipboard and the owner is unknown.
clip_stop
[[ $(clip_owner_pid) == 0 ]] || fail "the clipboard still has an owner"
expect_probe ClipboardOwnerAppName '"brimora"'

# --- The window in front ---------------------------------------------------------------------------------
# A Qt window: the title comes from _NET_WM_NAME (UTF-8), trimmed.
"$SUPPORT/testwindow" '  Grüße — Fenster  ' >"$WORK/front.id" 2>>"$HARNESS_DIR/testwindow.log" &
track_pid $!
wait_for 10 grep -q . "$WORK/front.id"
front=$(cat "$WORK/front.id")
xdotool windowactivate --sync "$front"
wait_for 10 probe_says ForegroundWindowTitle '"Grüße — Fenster"'
expect_probe ForegroundExeName '"testwindow"'

# An Xt window carries only WM_NAME.
xmessage -title 'Legacy title' 'A message' 2>>"$HARNESS_DIR/xmessage.log" &
track_pid $!
xdotool search --sync --name '^Legacy title$' >"$WORK/legacy.id"
legacy=$(head -n 1 "$WORK/legacy.id")
xprop -id "$legacy" -remove _NET_WM_NAME
xdotool windowactivate --sync "$legacy"
wait_for 10 probe_says ForegroundWindowTitle '"Legacy title"'
expect_probe ForegroundExeName '"xmessage"'

# --- Whether a window is wholly covered -----------------------------------------------------------------
# A big window over the small one hides it; moved half away, it no longer does; moved off, neither.
"$SUPPORT/testwindow" cover 600 500 >"$WORK/cover.id" 2>>"$HARNESS_DIR/testwindow.log" &
track_pid $!
wait_for 10 grep -q . "$WORK/cover.id"
cover=$(cat "$WORK/cover.id")
xdotool windowsize --sync "$front" 200 100 windowmove --sync "$front" 200 200
xdotool windowmove --sync "$cover" 100 100 windowactivate --sync "$cover"
wait_for 10 probe_says IsWindowCovered true --covered "$front"
xdotool windowmove --sync "$cover" 300 100
wait_for 10 probe_says IsWindowCovered false --covered "$front"
xdotool windowmove --sync "$cover" 100 100
wait_for 10 probe_says IsWindowCovered true --covered "$front"
# The window raised above the cover is seen again.
xdotool windowactivate --sync "$front"
wait_for 10 probe_says IsWindowCovered false --covered "$front"
# A window that does not exist: its X error is caught (the probe is not ended by Xlib) and the answer is "no".
answer=$(probe --covered 0x3ffffff0) || fail "a query about a missing window ended the probe"
grep -q '"IsWindowCovered":false' <<<"$answer" || fail "missing window answers: $answer"
grep -q '"ClipboardOwnerAppName":"brimora"' <<<"$answer" || fail "answers around the missing window: $answer"

# --- Without an X display every query answers "unknown" -------------------------------------------------
answer=$(QT_QPA_PLATFORM=offscreen probe --covered "$cover" 2>/dev/null)
expected='{"ClipboardOwnerAppName":"brimora","ForegroundExeName":"","ForegroundWindowTitle":"","IsWindowCovered":false}'
[[ "$answer" == "$expected" ]] || fail "offscreen answers: $answer"

# --- The autostart entry ----------------------------------------------------------------------------------
export XDG_CONFIG_HOME="$HARNESS_DIR/config home"
entry="$XDG_CONFIG_HOME/autostart/brimora.desktop"
while IFS= read -r exe; do
    expect_probe result false --autostart query "$exe"
    expect_probe result false --autostart disable "$exe"
    expect_probe result true --autostart enable "$exe"
    [[ -f "$entry" ]] || fail "no entry written for $exe"
    expect_probe result true --autostart query "$exe"
    expect_probe result false --autostart query "$exe-other"
    expect_probe result true --autostart disable "$exe"
    [[ -e "$entry" ]] && fail "entry left after disabling for $exe"
done <<'EOF'
/opt/brimora/brimora
/home/me/My Programs/brimora
/tmp/odd "name" $HOME `x` 100% \back\slash/brimora
EOF

# The Exec line is quoted as desktop entries require, so the session starts the right file.
probe --autostart enable '/home/me/My Programs/brimora' >/dev/null
grep -qxF 'Exec="/home/me/My Programs/brimora"' "$entry" || fail "Exec line: $(grep Exec "$entry")"
# An entry that passes arguments does not start exactly this executable.
sed -i 's|^Exec=.*|Exec=/opt/brimora/brimora --minimized|' "$entry"
expect_probe result false --autostart query /opt/brimora/brimora
rm -f "$entry"

# A write that fails says why; a folder that cannot be made fails silently.
mkdir -p "$entry"
expect_probe result false --autostart enable /opt/brimora/brimora
probe --autostart enable /opt/brimora/brimora | grep -q '"errorText":"Cannot write' || fail "no reason given"
rm -rf "$XDG_CONFIG_HOME/autostart"
touch "$XDG_CONFIG_HOME/autostart"
expect_probe errorText '""' --autostart enable /opt/brimora/brimora
expect_probe result false --autostart enable /opt/brimora/brimora

# --- The program under test starts in its own folder and stops on SIGTERM ----------------------------------
app=$(make_app_folder)
[[ -x "$app/brimora" ]] || fail "make_app_folder copied no program"
start_brimora "$app"
stop_brimora
[[ "$BRIMORA_EXIT" == 0 || "$BRIMORA_EXIT" == 143 ]] || fail "brimora exit status $BRIMORA_EXIT"

echo "PASS"
