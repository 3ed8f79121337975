#!/usr/bin/env bash
# "Import Data" in the settings dialog of the real program, driven by the keyboard: the second data folder of
# the "Data Folders" list is made the folder to import from (its menu), "Import Data", "Yes" to the warning.
# Its picture arrives under a numbered name (the name is taken here) and its HTML item as HTML.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
other="$WORK/other"
mkdir -p "$data/BrimoraSettings" "$other/BrimoraSettings"

restore_items "$data" "photo.jpg:3"
restore_items "$other" "photo.jpg:3" "Page:5"
echo mine >"$data/photo.jpg"
echo theirs >"$other/photo.jpg"
write_settings "$data/BrimoraSettings/BrimoraSettings.stm" <<INI
[General Settings]
ClipboardAsSource=0
WorkingFolders="$data/","$other/"
INI

main_window() { xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora 1\.7\.0$' 2>/dev/null | head -n 1; }
window_shown() { [[ -n "$(main_window)" ]]; }
dialog() {
    xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Settings$' 2>/dev/null | grep -vx "$(main_window)" |
        head -n 1
}
dialog_shown() { [[ -n "$(dialog)" ]]; }
brimora_windows() { xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora$' 2>/dev/null | wc -l; }
more_brimora_windows() { (($(brimora_windows) > windows_before)); }

start_brimora "$app"
wait_for 20 window_shown
open_settings_dialog
windows_before=$(brimora_windows)

# Ctrl+Tab twice: "Data Folders", whose list takes the focus. Down picks the second folder; the menu key
# opens its menu, whose second entry is "Set As Import From Folder".
all_windows() { xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null | wc -l; }
shown_before=$(all_windows)
menu_shown() { (($(all_windows) > shown_before)); }
xdotool key --clearmodifiers ctrl+Tab ctrl+Tab Down Menu
wait_for 10 menu_shown
xdotool key --clearmodifiers Down Down Return
wait_for 20 dialog_has_focus
# From the list: the two folder boxes, "Add", "Delete", then "Import Data".
xdotool key --clearmodifiers Tab Tab Tab Tab Tab space
wait_for 20 more_brimora_windows # the warning question
xdotool key --clearmodifiers alt+y
imported() { [[ $(item_count) == 3 ]]; }
wait_for 20 imported
[[ $(query '[i["Caption"] for i in items]') == "['photo.jpg', 'photo.jpg1.jpg', 'Page']" ]] ||
    fail "rows after the import: $(dump)"
[[ $(query '[i["ContentType"] for i in items][2]') == 5 ]] || fail "the HTML item is no longer HTML: $(dump)"
[[ $(query '[i["TheContent"] for i in items][2]') == "<b>Page</b>" ]] || fail "the HTML lost its markup: $(dump)"
[[ $(query '[i["ContentType"] >= 3 for i in items][1]') == True ]] || fail "the picture's kind: $(dump)"
[[ $(cat "$data/photo.jpg1.jpg") == theirs && $(cat "$data/photo.jpg") == mine ]] || fail "the pictures were mixed up"
stop_brimora
echo "import data in the dialog: OK"
