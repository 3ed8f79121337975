#!/usr/bin/env bash
# Start-up and closing of the real program: data folders, window placement, one instance per data folder,
# closing on SIGTERM like a desktop logout (no question, settings written), the updater personality, and
# a data folder that cannot be created.
source "$(dirname "$0")/harness.sh"

main_window() { xdotool search --onlyvisible --name '^Brimora 1\.7\.0$' | head -n 1; }
window_shown() { [[ -n "$(main_window)" ]]; }

app=$(make_app_folder)
settings="$app/data/BrimoraSettings/BrimoraSettings.stm"

# First start on an empty folder: folders created, window 1000 x 700 centred on the 1280 x 1024 screen.
start_brimora "$app"
wait_for 20 window_shown
for folder in data data/BrimoraSettings data/BrimoraSettings/Temp data/BrimoraSettings/Versions \
    data/BrimoraSettings/unziptoclip; do
    [[ -d "$app/$folder" ]] || fail "missing folder $folder"
done
# The program started itself once more (the same process) with its heap on huge pages: the table loads in
# half the time.
tr '\0' '\n' <"/proc/$BRIMORA_PID/environ" | grep -qx 'GLIBC_TUNABLES=glibc.malloc.hugetlb=1' ||
    fail "not started with the heap tuning"
[[ $(cat "/proc/$BRIMORA_PID/comm") == brimora ]] || fail "the process is called $(cat "/proc/$BRIMORA_PID/comm")"
geometry=$(xdotool getwindowgeometry --shell "$(main_window)")
grep -q '^WIDTH=1000$' <<<"$geometry" || fail "window width: $geometry"
grep -q '^HEIGHT=700$' <<<"$geometry" || fail "window height: $geometry"

# A second start on the same folder changes no file, brings the running window back and ends at once.
minimized() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
shown_again() { ! minimized "$window"; }
window=$(main_window)
xdotool windowminimize --sync "$window"
wait_for 10 minimized "$window"
before=$(find "$app/data" -printf '%p %s %T@\n' | sort)
timeout 20 "$app/brimora" >"$HARNESS_DIR/second.log" 2>&1 || fail "second instance failed: $(cat "$HARNESS_DIR/second.log")"
after=$(find "$app/data" -printf '%p %s %T@\n' | sort)
[[ "$before" == "$after" ]] || fail "the second instance touched the data folder"
wait_for 10 shown_again

# SIGTERM closes like a logout, even with ConfirmExit on: no question, placement written.
stop_brimora
[[ "$BRIMORA_EXIT" == 0 ]] || fail "exit status $BRIMORA_EXIT"
text=$(read_settings "$settings")
for key in Left=140 Top= Width=1000 Height=700 Maximized=0; do
    grep -q "^$key" <<<"$text" || fail "settings lack $key: $text"
done
grep -q '^\[Application Position\]$' <<<"$text" || fail "no [Application Position] section: $text"

printf '[General Settings]\nConfirmExit=1\n[Application Position]\nLeft=-50\nTop=30\nWidth=900\nHeight=600\n' |
    write_settings "$settings"
start_brimora "$app"
wait_for 20 window_shown
geometry=$(xdotool getwindowgeometry --shell "$(main_window)")
grep -q '^WIDTH=900$' <<<"$geometry" || fail "stored width not applied: $geometry"
stop_brimora
[[ "$BRIMORA_EXIT" == 0 ]] || fail "exit status with ConfirmExit on: $BRIMORA_EXIT"
text=$(read_settings "$settings")
grep -q '^ConfirmExit=1$' <<<"$text" || fail "settings lost ConfirmExit: $text"
grep -q '^Left=0$' <<<"$text" || fail "negative Left not reset to 0: $text"

# A damaged settings file: the user is told, the file is kept aside, the program starts with defaults.
head -c 100 /dev/urandom >"$settings"
damaged=$(cat "$settings" | od -An -tx1)
start_brimora "$app"
message_box() { xdotool search --onlyvisible --name '^Brimora$' | head -n 1; }
message_shown() { [[ -n "$(message_box)" ]]; }
wait_for 20 message_shown
kept=$(ls "$app/data/BrimoraSettings/" | grep '^BrimoraSettings\.stm\.broken-' | head -n 1)
[[ -n "$kept" ]] || fail "the damaged settings file was not kept aside"
[[ $(od -An -tx1 <"$app/data/BrimoraSettings/$kept") == "$damaged" ]] || fail "the kept file differs"
xdotool windowactivate --sync "$(message_box)" key --clearmodifiers Return
stop_brimora
[[ "$BRIMORA_EXIT" == 0 ]] || fail "exit status after a damaged settings file: $BRIMORA_EXIT"

# The updater personality: replaces the program by NewVersion, starts it, writes no data.
updater=$(mktemp -d "$HARNESS_DIR/updater.XXXXXX")
cp "$BRIMORA_BIN" "$updater/BrUp"
echo old >"$updater/brimora"
printf '#!/bin/sh\ntouch "%s/started"\n' "$updater" >"$updater/NewVersion"
timeout 30 "$updater/BrUp" >"$HARNESS_DIR/updater.log" 2>&1 || fail "updater failed: $(cat "$HARNESS_DIR/updater.log")"
wait_for 10 test -e "$updater/started"
[[ ! -e "$updater/data" ]] || fail "the updater created a data folder"
grep -q '^#!/bin/sh' "$updater/brimora" || fail "the program was not replaced"

# The updater's leftovers are removed from the program's own folder only: files of those names in the
# folder the program is started from belong to the user.
work=$(mktemp -d "$HARNESS_DIR/work.XXXXXX")
for name in brup BrUp NewVersion newversion; do echo "the user's $name" >"$work/$name"; done
echo leftover >"$app/NewVersion"
pushd "$work" >/dev/null
start_brimora "$app"
popd >/dev/null
wait_for 20 window_shown
[[ ! -e "$app/NewVersion" ]] || fail "NewVersion was left in the program's folder"
for name in brup BrUp NewVersion newversion; do
    [[ $(cat "$work/$name" 2>/dev/null) == "the user's $name" ]] || fail "$name was removed from the start folder"
done

# A session end never waits on a dialog: settings that cannot be written are told on standard error.
rm -f "$settings" && mkdir "$settings"
log_lines=$(wc -l <"$BRIMORA_LOG")
kill -TERM "$BRIMORA_PID"
wait_for 20 _brimora_ended
BRIMORA_EXIT=0
wait "$BRIMORA_PID" || BRIMORA_EXIT=$?
BRIMORA_PID=""
[[ "$BRIMORA_EXIT" == 0 ]] || fail "exit status with unwritable settings: $BRIMORA_EXIT"
tail -n +$((log_lines + 1)) "$BRIMORA_LOG" | grep -q "^Brimora: .*BrimoraSettings\.stm" || fail "the failed settings write was not told on standard error"
rmdir "$settings"

# A data folder that cannot be created: a clear message naming it, no crash.
blocked=$(make_app_folder)
touch "$blocked/data"
"$blocked/brimora" >"$HARNESS_DIR/blocked.log" 2>&1 &
blocked_pid=$!
wait_for 20 grep -q "cannot create its data folder $blocked/data/" "$HARNESS_DIR/blocked.log"
wait_for 20 message_shown
xdotool windowactivate --sync "$(message_box)" key --clearmodifiers Return
status=0
wait "$blocked_pid" || status=$?
[[ $status == 1 ]] || fail "blocked start ended with $status, not 1"
echo "startup: all checks passed"
