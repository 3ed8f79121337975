#!/bin/bash
# Deleting as a user does it: three rows picked with the mouse (a click, then Ctrl+clicks), one of them
# protected; the Delete key, "Yes" to the question. The two unprotected rows are gone and stay gone after
# a restart; the protected row and the rows not picked remain.
#
# With BRIMORA_SCREENSHOT_DIR set, screenshots of the selection and of the grid after the delete are kept there.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
APP=$(make_app_folder)
DATA="$APP/data"
SETTINGS="$DATA/BrimoraSettings"
mkdir -p "$SETTINGS"

# Five items, the newest first in natural order too, so that any default sorting shows them alike.
python3 >"$WORK/items.json" <<'PY'
import datetime, json
now = datetime.datetime.now().replace(microsecond=0)
rows = []
for i, caption in enumerate(["alpha", "beta", "gamma", "delta", "epsilon"]):
    rows.append({"Caption": caption, "TheContent": caption, "ContentType": 0, "Protected": caption == "beta",
                 "LastUsed": (now - datetime.timedelta(minutes=i)).strftime("%Y-%m-%dT%H:%M:%S")})
json.dump(rows, open(1, "w"))
PY
"$BRIMORA_CLI" restore "$DATA" <"$WORK/items.json" 2>>"$WORK/cli.log" || fail "the items could not be restored"
write_settings "$SETTINGS/BrimoraSettings.stm" <<'INI'
[General Settings]
ClipboardAsSource=0
Main Splitter=560
[Application Position]
Left=0
Top=0
Width=1000
Height=760
Maximized=0
INI

visible_windows() { xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null | wc -l; }
more_windows_than() { (($(visible_windows) > $1)); }
captions() { "$BRIMORA_CLI" dump "$DATA" 2>>"$WORK/cli.log" | python3 -c 'import json,sys; print(" ".join(r["Caption"] for r in json.load(sys.stdin)))'; }
captions_are() { [[ "$(captions)" == "$1" ]]; }
shot() { [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/$1" || true; }
# A row of the table, found by its caption through the accessibility interface.
click_row() { ui_click --role "table cell" "$1"; }

start_brimora "$APP"
wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
captions_are "alpha beta gamma delta epsilon" || fail "unexpected items at start: $(captions)"

click_row alpha
xdotool keydown ctrl
click_row beta # protected
click_row gamma
xdotool keyup ctrl
shot delete-selected.png
before=$(visible_windows)
xdotool key Delete
wait_for 10 more_windows_than "$before" # the question
shot delete-question.png
xdotool key Return                      # "Yes", the default button
wait_for 10 captions_are "beta delta epsilon"
shot delete-after.png

stop_brimora
start_brimora "$APP"
wait_for 30 have_main_window
stop_brimora
captions_are "beta delta epsilon" || fail "after a restart the items are: $(captions)"
echo "PASS: delete selected"
