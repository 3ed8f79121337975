#!/usr/bin/env bash
# Where the reminder window and its notification show, on a 1280x1024 screen with a tray panel at the bottom
# (trayer): a reminder that fell due while the program was not running shows at start. The window lies wholly
# inside the screen's free area (the panel left out), its frame included, and the notification at the tray
# icon covers no part of it. A screenshot is left in $BRIMORA_SCREENSHOT_DIR when it is set.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"

# The tray panel: 24 pixels at the bottom of the screen, its icons at the right, the space it takes kept free
# of windows (_NET_WORKAREA).
trayer --edge bottom --align right --SetDockType true --SetPartialStrut true --widthtype pixel --width 120 \
    --height 24 >"$HARNESS_DIR/trayer.log" 2>&1 &
track_pid $!
workarea() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
panel_kept_free() { [[ $(workarea) == "0 0 1280 1000" ]]; }
wait_for 20 panel_kept_free

python3 - >"$WORK/items.json" <<'PY'
import datetime, json
now = datetime.datetime.now().replace(microsecond=0)
stamp = lambda t: t.strftime("%Y-%m-%dT%H:%M:%S")
print(json.dumps([{"Caption": "Call the dentist", "TheContent": "Call the dentist\r\n", "ContentType": 0,
                   "LastUsed": stamp(now - datetime.timedelta(hours=3)), "WithReminder": 4,
                   "ReminderDate": stamp(now - datetime.timedelta(minutes=5)), "ItemSize": 0.02}]))
PY
mkdir -p "$data/BrimoraSettings"
"$BRIMORA_CLI" restore "$data" <"$WORK/items.json" 2>>"$HARNESS_DIR/cli.log" || fail "the item could not be restored"

start_brimora "$app"
titled() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" --name "$1" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]] && { echo "$w"; return 0; }
    done
    return 0
}
reminders_shown() { [[ -n "$(titled '^1 Reminder$')" ]]; }
wait_for 30 reminders_shown
REMINDER=$(titled '^1 Reminder$')
# The main window by its own title (the notification's window carries the program's name as well).
main_shown() { MAIN=$(titled '^Brimora [0-9]+\.[0-9]+\.[0-9]+$'); [[ -n $MAIN ]]; }
wait_for 30 main_shown

# Every shown window of the program as "id x y width height" (the frame the window manager adds included).
windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null); do
        local geometry extents
        geometry=$(xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                                        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
        extents=$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= \(.*\)/\1/p' | tr -d ',')
        echo "$w $geometry ${extents:-0 0 0 0}"
    done
}
# The notification: a window of the program that is neither the main window nor the reminder window, nor
# the tray icon in the panel; it has shown once it is there.
notification_shown() {
    windows | awk -v main="$MAIN" -v rem="$REMINDER" '$1 != main && $1 != rem && $5 > 30 { found = 1 } END { exit !found }'
}
wait_for 30 notification_shown
# Let the reminder window take the place it keeps clear of the notification in.
placed() {
    windows >"$WORK/windows.txt"
    python3 - "$WORK/windows.txt" "$MAIN" "$REMINDER" "$(workarea)" 2>"$HARNESS_DIR/placed.log" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
main, rem = sys.argv[2], sys.argv[3]
ax, ay, aw, ah = map(int, sys.argv[4].split())
frames = {}
for r in rows:
    wid, x, y, w, h, left, right, top, bottom = r[0], *map(int, r[1:5]), *map(int, (r[5:9] + ["0"] * 4)[:4])
    frames[wid] = (x - left, y - top, w + left + right, h + top + bottom)
fx, fy, fw, fh = frames[rem]
inside = fx >= ax and fy >= ay and fx + fw <= ax + aw and fy + fh <= ay + ah
def meets(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
covered = [wid for wid, f in frames.items() if wid not in (main, rem) and meets(f, frames[rem])]
# The notification points at the tray icon (bottom right), not at the screen's top-left corner.
notices = [f for wid, f in frames.items() if wid not in (main, rem) and f[3] > 30]
at_tray = all(f[1] + f[3] > 800 and f[0] + f[2] > 1000 for f in notices)
print("reminder frame", frames[rem], "free area", (ax, ay, aw, ah), "notices", notices, file=sys.stderr)
sys.exit(0 if inside and not covered and notices and at_tray else 1)
PY
}
wait_for 20 placed # on failure the geometry is in placed.log, which the harness prints
[[ -z "${BRIMORA_SCREENSHOT_DIR:-}" ]] || import -window root "$BRIMORA_SCREENSHOT_DIR/reminder-placement.png"
stop_brimora
exit 0
