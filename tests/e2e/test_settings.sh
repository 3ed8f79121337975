#!/usr/bin/env bash
# The settings dialog in the real program: opened from the main window with the keyboard (Alt+S on the
# "Settings" button), HTML capture turned off, OK; the settings file then says so (read with brimora-cli
# decipher) and the change takes effect at once: HTML on the clipboard is no longer stored as HTML.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"

has_item() { [[ $(query "any(i['TheContent'] == sys.argv[1] for i in items)" "$1") == True ]]; }
main_window() { xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora 1\.7\.0$' 2>/dev/null | head -n 1; }
window_shown() { [[ -n "$(main_window)" ]]; }
# xdotool also lists the main window for this name (it holds a "Settings" button): the dialog is the other.
dialog() {
    xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Settings$' 2>/dev/null | grep -vx "$(main_window)" |
        head -n 1
}
dialog_shown() { [[ -n "$(dialog)" ]]; }
dialog_gone() { [[ -z "$(dialog)" ]]; }
setting_is() { read_settings "$settings" | grep -qx "$1"; }

start_brimora "$app"
wait_for 20 window_shown

# HTML is stored while CopyHTML is on (the default).
printf '<b>first html</b>' >"$WORK/first.html"
printf 'first html' >"$WORK/first.txt"
clip_offer text/html="$WORK/first.html" UTF8_STRING="$WORK/first.txt"
html_items() { query "sum(1 for i in items if i['ContentType'] == 5)"; }
html_count_is() { [[ $(html_items) == "$1" ]]; }
wait_for 20 html_count_is 1

# Open the dialog from the main window, untick "HTML" (found by its accessible name), OK with Return.
# The HTML item's preview is the first web page shown: Qt replaces the main window with one that can draw it,
# and keys pressed while it does are lost (open_settings_dialog presses Alt+S again).
open_settings_dialog
if [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]]; then import -window "$(dialog)" "$BRIMORA_SCREENSHOT_DIR/settings-dialog.png"; fi
ui_click --in Settings --role "check box" HTML
html_off() { ui_has --in Settings --role "check box" HTML '!checked'; }
wait_for 10 html_off
xdotool key --clearmodifiers Return
wait_for 20 dialog_gone
wait_for 20 setting_is 'CopyHTML=0'
text=$(read_settings "$settings")
grep -qx 'CopyText=1' <<<"$text" || fail "CopyText changed too: $text"
grep -qx 'HotKey=++' <<<"$text" || fail "HotKey not written: $text"

# Taken at once, without a restart: HTML on the clipboard is no longer stored. A plain text copied after
# it is stored, so by then the HTML change was handled.
printf '<i>second html</i>' >"$WORK/second.html"
printf 'second html' >"$WORK/second.txt"
clip_offer text/html="$WORK/second.html" UTF8_STRING="$WORK/second.txt"
wait_for 20 clip_served text/html
printf 'plain after' >"$WORK/after.txt"
clip_set UTF8_STRING "$WORK/after.txt"
wait_for 20 has_item 'plain after'
html_count_is 1 || fail "HTML was stored after CopyHTML was turned off"

stop_brimora
[[ "$BRIMORA_EXIT" == 0 ]] || fail "exit status $BRIMORA_EXIT"
# The settings file as UTF-8 text, one line a key.
"$BRIMORA_CLI" decipher --text "$settings" >"$WORK/settings.txt" || fail "brimora-cli decipher --text failed"
grep -qx 'CopyHTML=0' "$WORK/settings.txt" || fail "CopyHTML lost at close: $(cat "$WORK/settings.txt")"
grep -qx '\[General Settings\]' "$WORK/settings.txt" || fail "decipher --text: no section line"
