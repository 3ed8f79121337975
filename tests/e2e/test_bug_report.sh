#!/usr/bin/env bash
# A fatal signal with the real program: the crash handler leaves a report in the settings folder; the next
# start asks whether to help, shows the report in the bug report window, and one click puts the whole
# report on the clipboard (a second click does not copy again); the report is offered once. A FIFO under the
# report's name does not hold up the start.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
report_file="$data/BrimoraSettings/CrashReport.txt"
printf '[Installation]\nSupportAddress=support@example.org\n' >"$app/brimora.conf"

main_window() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora 1' 2>/dev/null | head -n 1; }
question() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora$' 2>/dev/null | head -n 1; }
question_shown() { [[ -n "$(question)" ]]; }
report_window() { xdotool search --all --onlyvisible --pid "$BRIMORA_PID" --name '^Bug Report$' 2>/dev/null | head -n 1; }
report_shown() { [[ -n "$(report_window)" ]]; }
report_gone() { [[ -z "$(report_window)" ]]; }
clip() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
clip_holds_report() { clip | grep -q 'exception class     : signal SIGSEGV'; }
shot() { [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/$1" || true; }

start_brimora "$app"
wait_for 30 have_main_window
kill -SEGV "$BRIMORA_PID"
stop_brimora
((BRIMORA_EXIT == 128 + 11)) || fail "brimora ended with $BRIMORA_EXIT, not by SIGSEGV"
[[ -f "$report_file" ]] || fail "no report in the settings folder"
grep -q 'application version : 1.7.0' "$report_file" || fail "the report names no version: $(head -5 "$report_file")"

start_brimora "$app"
wait_for 30 question_shown
shot bug-report-question.png
xdotool windowactivate --sync "$(question)" key --clearmodifiers alt+y
wait_for 10 report_shown
[[ ! -e "$report_file" ]] || fail "the report was not deleted once offered"
WIN=$(report_window)
shot bug-report-window.png
ui_click --in "Bug Report" "Bug report" # the report's text
wait_for 10 clip_holds_report
clip >"$WORK/copied.txt"
grep -q 'application version : 1.7.0' "$WORK/copied.txt" || fail "the copied report: $(head -5 "$WORK/copied.txt")"
grep -q '^stack:' "$WORK/copied.txt" || fail "the copied report has no stack"
shot bug-report-copied.png

# A second click leaves the clipboard alone.
printf 'other text' >"$WORK/other.txt"
clip_set UTF8_STRING "$WORK/other.txt"
owner=$CLIP_PID
ui_click --in "Bug Report" "Bug report"
xdotool windowactivate --sync "$WIN" key Escape
wait_for 10 report_gone
[[ $(clip_owner_pid) == "$owner" && $(clip) == 'other text' ]] || fail "the second click copied again"

# Something under the report's name that is not a report (a FIFO) neither holds up the start nor is offered.
stop_brimora
clip_stop
mkfifo "$report_file"
start_brimora "$app"
wait_for 30 have_main_window
[[ -z "$(question)" ]] || fail "a question was asked for a FIFO"
[[ ! -e "$report_file" ]] || fail "the FIFO was left under the report's name"

echo "PASS: bug report after a crash"
