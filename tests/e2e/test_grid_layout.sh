#!/bin/bash
# The grid seen by a user: a data folder of 1,000 items is opened, filtered through the filter box,
# grouped by "Last Used" through the header menu, switched to cards, and its layout saved. After a
# restart the grid shows the same layout: saving it again gives the same file.
#
# With BRIMORA_SCREENSHOT_DIR set, screenshots of the grouped and filtered grid and of the cards are kept there.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
APP=$(make_app_folder)
DATA="$APP/data"
SETTINGS="$DATA/BrimoraSettings"
LAYOUT="$SETTINGS/DataLayout.stm"
mkdir -p "$SETTINGS"

# --- A data folder of 1,000 varied items --------------------------------------------------------------
python3 - 1000 >"$WORK/items.json" <<'EOF'
import datetime, json, random, sys
random.seed(20261216)
now = datetime.datetime.now().replace(microsecond=0)
apps = [("firefox-esr", ["Release notes - Mozilla Firefox", "Inbox - Mail - Mozilla Firefox"]),
        ("kate", ["notes.txt - Kate", "main.cpp - Kate"]), ("libreoffice", ["Budget 2026.ods - LibreOffice Calc"]),
        ("thunar", ["Documents - File Manager"]), ("xterm", ["xterm"])]
texts = ["Meeting moved to Friday 10:00", "Quarterly report draft", "Shopping list: milk, eggs, bread",
         "Invoice 2026-118 paid", "Flight LH 1234 departs 07:45", "SELECT * FROM items WHERE id = 7",
         "Dear Anna, thank you for your letter", "Project kick-off notes", "Monthly report for March"]
urls = ["https://www.qt.io/blog", "https://en.wikipedia.org/wiki/Clipboard_manager", "anna@example.com"]
files = ["Budget 2026.ods", "Holiday photo.jpg", "Contract.pdf", "notes.txt"]
rows = []
for i in range(int(sys.argv[1])):
    kind = random.choices([0, 4, 5, 6, 1, 2, 3], weights=[50, 15, 10, 5, 10, 4, 6])[0]
    app, titles = random.choice(apps)
    caption = random.choice(urls if kind == 4 else files if kind in (1, 3) else texts)
    if kind == 2:
        caption = random.choice(["Invoices 2026", "Photos Spain", "Project X"])
    age = random.choice([0, 0, 0, 1, 1, 2, 3, 5, 8, 12, 20, 35, 50, 80, 200, 400]) * 86400 + random.randint(0, 80000)
    reminder = random.random() < .05
    rows.append({"Caption": caption, "TheContent": "%s #%d\r\n" % (caption, i),
                 "LastUsed": (now - datetime.timedelta(seconds=age)).strftime("%Y-%m-%dT%H:%M:%S"),
                 "CopiedFrom": random.choice(titles), "ApplicationName": app, "ContentType": kind,
                 "Group": random.choice(["", "", "", "Work", "Home", "Project X"]),
                 "Protected": random.random() < .1, "Favorite": random.random() < .08,
                 # In the future: a reminder due at start opens its window, which takes the keys typed below.
                 "ReminderDate": (now + datetime.timedelta(hours=random.randint(2, 200))).strftime("%Y-%m-%dT%H:%M:%S")
                 if reminder else None, "WithReminder": 4 if reminder else 0,
                 "ItemSize": round(random.uniform(1, 4000) if kind in (1, 2, 3) else random.uniform(0.01, 2), 2)})
json.dump(rows, sys.stdout)
EOF
"$BRIMORA_CLI" restore "$DATA" <"$WORK/items.json" 2>>"$WORK/cli.log" || fail "the items could not be restored"

# A known window place and size, and a grid taller than the default, so that the clicks below land.
python3 - "$WORK/settings.txt" <<'EOF'
import sys
text = ("[General Settings]\r\nMain Splitter=560\r\n"
        "[Application Position]\r\nLeft=0\r\nTop=0\r\nWidth=1200\r\nHeight=860\r\nMaximized=0\r\n")
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
EOF
"$BRIMORA_CLI" encipher "$WORK/settings.txt" >"$SETTINGS/BrimoraSettings.stm"

# --- Helpers --------------------------------------------------------------------------------------------
visible_windows() { xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null | wc -l; }
more_windows_than() { (($(visible_windows) > $1)); }
no_more_windows_than() { (($(visible_windows) <= $1)); }
layout_text() { "$BRIMORA_CLI" decipher "$1"; }
layout_holds() { [[ -s "$LAYOUT" ]] && layout_text "$LAYOUT" | grep -q "$1"; }
shot() { [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/$1" || true; }

start_and_find_window() {
    start_brimora "$APP"
    wait_for 30 find_main_window
    xdotool windowactivate --sync "$WIN" 2>/dev/null || true
}

# The controls are found by their accessible names: the tool bar's filter box and the grid's buttons, the
# header of a column, a row by its caption.
SAVE="Save Data Layout" CARDS="Cards Layout"

# --- Filter, group, cards, save --------------------------------------------------------------------------
start_and_find_window
[[ ! -e "$LAYOUT" ]] || fail "a layout file exists before any was saved"

ui_click --role text Filter
xdotool type --delay 20 "report"
xdotool key Return

before=$(visible_windows)
ui_click --role "table column header" "Last Used" 3 # its header menu
wait_for 10 more_windows_than "$before"
xdotool key Down Down Down Return # Sort Ascending, Sort Descending, (Clear Sorting is off), Group By This Column
wait_for 10 no_more_windows_than "$before"

# The first row (the grouped table shows no group rows here, so this click opens none).
ui_click --role "table cell" "Quarterly report draft"
ui_click "$SAVE"
wait_for 20 layout_holds '"cxGrid1DBTableView1LastUsed"'
layout_text "$LAYOUT" >"$WORK/first.json"
grep -q '"value": "%report%"' "$WORK/first.json" || fail "the filter box's text is not the saved filter: $(cat "$WORK/first.json")"
python3 - "$WORK/first.json" <<'EOF' || fail "the saved layout is not grouped by Last Used: $(cat "$WORK/first.json")"
import json, sys
layout = json.load(open(sys.argv[1]))
assert [g["column"] for g in layout["grouping"]] == ["cxGrid1DBTableView1LastUsed"], layout["grouping"]
assert layout["filter"]["active"] is True
EOF
shot grid-grouped-filtered.png

# Cards: the view choice is no part of the layout.
ui_click "$CARDS"
shot grid-cards.png
rm -f "$LAYOUT"
ui_click "$SAVE"
wait_for 20 layout_holds BrimoraGridLayout
layout_text "$LAYOUT" >"$WORK/cards.json"
cmp -s "$WORK/first.json" "$WORK/cards.json" || fail "switching to cards changed the layout"

# --- Restart: the grid comes back as it was saved --------------------------------------------------------
stop_brimora
start_and_find_window
mv "$LAYOUT" "$WORK/restored-from.stm"
ui_click "$SAVE" # the table shows again after a restart
wait_for 20 layout_holds BrimoraGridLayout
layout_text "$LAYOUT" >"$WORK/after-restart.json"
shot grid-after-restart.png
cmp -s "$WORK/first.json" "$WORK/after-restart.json" ||
    fail "the layout after a restart differs: $(diff "$WORK/first.json" "$WORK/after-restart.json")"
stop_brimora
echo "PASS: grid layout"
