#!/usr/bin/env bash
# Languages from the product server (python3 -m http.server on 127.0.0.1, serving a copy of the repository's
# translations/ folder): the settings dialog's Translations tab gets the list and downloads the selected
# languages; one that fails half-way keeps the file downloaded before it and leaves "Selected languages were
# downloaded" hidden; the language box in the status bar lists the new language, and choosing it shows the
# program's windows in it; a second start on the same data folder says in it that Brimora runs already; from
# German to Spanish the open window turns Spanish; back to English it is English at once and asks for a
# restart.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK/server/translations"
cp "$(dirname "$0")/../../translations/"* "$WORK/server/translations/"
rm "$WORK/server/translations/Spanish.clf" # listed, but not there: its download fails
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$WORK/server" >"$HARNESS_DIR/http.log" 2>&1 &
track_pid $!
server_port() { sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$HARNESS_DIR/http.log"; }
server_up() { [[ -n "$(server_port)" ]]; }
wait_for 10 server_up

app=$(make_app_folder)
data="$app/data"
settings_folder="$data/BrimoraSettings"
printf '[Installation]\nProductServerUrl=http://127.0.0.1:%s/\n' "$(server_port)" >"$app/brimora.conf"

dialog() {
    xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^(Settings|Einstellungen)$' 2>/dev/null |
        grep -vx "$(main_window)" | head -n 1
}
dialog_gone() { [[ -z "$(dialog)" ]]; }
setting_is() { read_settings "$settings_folder/BrimoraSettings.stm" | grep -qx "$1"; }
same_file() { cmp -s "$1" "$2"; }

start_brimora "$app"
wait_for 30 have_main_window

# --- Get List, then German and Spanish: Spanish fails, German stays ------------------------------------------
open_settings_dialog
ui_click --in Settings --role "page tab" Translations
ui_click --in Settings --role "push button" "Get List"
wait_for 10 ui_shown --in Settings --role "list item" Spanish
ui_click --in Settings --role "list item" German
xdotool keydown ctrl
ui_click --in Settings --role "list item" Spanish
xdotool keyup ctrl
ui_click --in Settings --role "push button" Download
wait_for 20 same_file "$settings_folder/German.clf" "$WORK/server/translations/German.clf"
# The status line names the language that failed; the label stays hidden.
spanish_failed() { grep -q 'GET /translations/Spanish.clf HTTP/1.1" 404' "$HARNESS_DIR/http.log"; }
wait_for 20 spanish_failed
wait_for 10 ui_shown --in Settings --role "push button" Download # enabled again: the downloads ended
ui_absent --in Settings --role label "Selected languages were downloaded" ||
    fail "the label shows although Spanish failed"
[[ ! -e "$settings_folder/Spanish.clf" ]] || fail "a failed download left a file"

# --- Spanish there now: the label shows --------------------------------------------------------------------
cp "$(dirname "$0")/../../translations/Spanish.clf" "$WORK/server/translations/"
ui_click --in Settings --role "list item" Spanish
ui_click --in Settings --role "push button" Download
wait_for 20 ui_shown --in Settings --role label "Selected languages were downloaded"
same_file "$settings_folder/Spanish.clf" "$WORK/server/translations/Spanish.clf" || fail "Spanish.clf differs"
xdotool key --clearmodifiers Escape
wait_for 20 dialog_gone

# --- German from the language box: the windows show it ------------------------------------------------------
# The box is read by its current entry, as a screen reader says it.
ui_click --role "combo box" English
xdotool key --delay 60 Down Return # English, German, Spanish
wait_for 20 setting_is 'Language=German'
wait_for 10 ui_shown --role "push button" Einstellungen # the main window's own tool bar, in German

# --- A second start that cannot reach the running one (another runtime folder): told in German -------------
second_runtime="$WORK/other-runtime"
mkdir -m 700 "$second_runtime"
XDG_RUNTIME_DIR="$second_runtime" "$app/brimora" >"$HARNESS_DIR/second.log" 2>&1 &
second_pid=$!
track_pid "$second_pid"
second_box() { xdotool search --onlyvisible --pid "$second_pid" --name '^Brimora$' 2>/dev/null | head -n 1; }
second_box_shown() { [[ -n "$(second_box)" ]]; }
wait_for 20 grep -qx 'Brimora: Brimora läuft bereits.' "$HARNESS_DIR/second.log"
wait_for 20 second_box_shown
xdotool windowactivate --sync "$(second_box)" key --clearmodifiers Return
second_status=0
wait "$second_pid" || second_status=$?
[[ $second_status == 1 ]] || fail "the second start ended with $second_status, not 1"
SETTINGS_KEY=alt+e open_settings_dialog                 # "&Einstellungen"
xdotool key --clearmodifiers --delay 80 ctrl+Tab ctrl+Tab ctrl+Tab # General, Advanced, Data Folders, Translations
wait_for 10 ui_shown --role "push button" "Liste holen"
wait_for 10 ui_shown --role "push button" "Herunterladen"
[[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/translations-german.png"
xdotool key --clearmodifiers Escape
wait_for 20 dialog_gone

# --- German to Spanish: the open window turns Spanish --------------------------------------------------------
ui_click --role "combo box" German
xdotool key --delay 60 Down Return # English, German, Spanish
wait_for 20 setting_is 'Language=Spanish'
wait_for 10 ui_shown --role "push button" "Configuración"
wait_for 10 ui_shown --role label "Última copia:"
ui_absent --role "push button" Einstellungen || fail "a German text stayed after Spanish was chosen"
[[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/translations-spanish.png"

# --- Back to English: English at once, and a restart is asked for what was composed before ------------------
ui_click --role "combo box" Spanish
xdotool key --delay 60 Home Return
wait_for 20 setting_is 'Language=English'
wait_for 10 ui_shown --role label "Please restart Brimora to switch back to English"
wait_for 10 ui_shown --role "push button" Settings
wait_for 10 ui_shown --role label "Last copied:"
stop_brimora
echo "PASS: translations"
