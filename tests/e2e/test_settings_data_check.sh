#!/usr/bin/env bash
# "Check Data" in the settings dialog of the real program, driven by the keyboard: a data folder with stray
# files and a folder, a zip no item owns, and a row whose file was deleted. After the check the log (copied
# out of the dialog's log box) has a line per object, and the table and the folder hold exactly the items
# and their files.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
mkdir -p "$data/BrimoraSettings"

python3 >"$WORK/items.json" <<'PY'
import json
rows = [{"Caption": c, "TheContent": "/home/ann/%s\r\n" % c, "ContentType": k, "LastUsed": "2026-12-01T10:00:00"}
        for c, k in [("hello", 0), ("kept.txt", 1), ("gone.txt", 1), ("Docs", 2)]]
json.dump(rows, open(1, "w"))
PY
"$BRIMORA_CLI" restore "$data" <"$WORK/items.json" 2>>"$WORK/cli.log" || fail "the items could not be restored"
echo kept >"$data/kept.txt"
mkdir -p "$data/Docs" "$data/Stray Folder/deep"
echo a >"$data/Docs/a.txt"
echo stray >"$data/stray.bin"
echo deep >"$data/Stray Folder/deep/x.txt"
echo zip >"$data/old-File.zip"
write_settings "$data/BrimoraSettings/BrimoraSettings.stm" <<'INI'
[General Settings]
ClipboardAsSource=0
INI
# The check spares what changed in the last second (it may be an item being added): let the strays age.
created=$(date +%s)
aged() { (($(date +%s) > created + 1)); }
wait_for 10 aged

main_window() { xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora 1\.7\.0$' 2>/dev/null | head -n 1; }
window_shown() { [[ -n "$(main_window)" ]]; }
dialog() {
    xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Settings$' 2>/dev/null | grep -vx "$(main_window)" |
        head -n 1
}
dialog_shown() { [[ -n "$(dialog)" ]]; }
# The progress window is captioned "Brimora", like other windows of the program: it is gone when their
# number is back to what it was before the check.
brimora_windows() { xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora$' 2>/dev/null | wc -l; }
progress_gone() { (($(brimora_windows) <= windows_before)); }

start_brimora "$app"
wait_for 20 window_shown
open_settings_dialog
windows_before=$(brimora_windows)

# Ctrl+Shift+Tab goes back from the first tab to the last, "Integrity", whose first control takes the focus
# ("Check version when application starts": "Check Version" is disabled without a product server); Tab
# reaches "Check Data".
xdotool key --clearmodifiers ctrl+shift+Tab Tab space
rows_are() { [[ $(query '[i["Caption"] for i in items]') == "$1" ]]; }
wait_for 20 rows_are "['hello', 'kept.txt', 'Docs']"
wait_for 20 progress_gone
wait_for 20 dialog_has_focus
if [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]]; then import -window "$(dialog)" "$BRIMORA_SCREENSHOT_DIR/settings-check-data.png"; fi
[[ $(ls -A "$data" | tr '\n' ' ') == "BrimoraSettings Docs kept.txt " ]] || fail "files after the check: $(ls -A "$data")"

# The log box follows "Check Data" in the tab order: select all of it and copy it out.
xdotool key --clearmodifiers Tab ctrl+a ctrl+c
log_copied() { xclip -o -selection clipboard 2>/dev/null | grep -qxF "Checking gone.txt: Deleted"; }
wait_for 20 log_copied
xclip -o -selection clipboard >"$WORK/log.txt"
for line in "Checking hello: OK" "Checking kept.txt: OK" "Checking gone.txt: Deleted" "Checking Docs: OK" \
    "Checking $data/stray.bin: Deleted" "Checking $data/Stray Folder: Deleted" "Checking $data/old-File.zip: Deleted" \
    "Checking $data/kept.txt: OK" "Checking $data/Docs: OK"; do
    grep -qxF "$line" "$WORK/log.txt" || fail "missing log line '$line' in: $(cat "$WORK/log.txt")"
done
[[ $(wc -l <"$WORK/log.txt") -eq 9 ]] || fail "log: $(cat "$WORK/log.txt")"

# Escape closes the dialog (Cancel): what the check did stays.
xdotool key --clearmodifiers Escape
stop_brimora
rows_are "['hello', 'kept.txt', 'Docs']" || fail "rows after closing: $(dump)"
echo "check data in the dialog: OK"
