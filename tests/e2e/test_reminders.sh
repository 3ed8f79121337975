#!/usr/bin/env bash
# Reminders with the real program: a click on an item's Reminder cell opens the "Reminder" dialog, its
# date-and-time box is set a few seconds ahead with the keyboard and OK stores the reminder; the main window
# is put away (minimised) and the reminder window shows the item when it falls due; Snooze moves
# ReminderDate by the chosen time and keeps the reminder; a reminder due at once is dismissed (WithReminder
# 0, ReminderDate kept); the item file holds all of it once the program has ended. The calendar panel is
# shown and hidden with its button (screenshots when BRIMORA_SCREENSHOT_DIR is set).
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"

field_of() { query "next(str(i[sys.argv[2]]) for i in items if i['Caption'] == sys.argv[1])" "$1" "$2"; }
field_is() { [[ $(field_of "$1" "$2") == "$3" ]]; }
# Seconds from now to the item's ReminderDate (negative when it lies in the past).
reminder_in() {
    query "round((__import__('datetime').datetime.fromisoformat(next(i['ReminderDate'] for i in items if i['Caption'] == sys.argv[1])) - __import__('datetime').datetime.now()).total_seconds())" "$1"
}

N=0
copy_text() { printf '%s' "$1" >"$WORK/text$((++N))"; clip_set UTF8_STRING "$WORK/text$N"; }
shot() { [[ -z "${BRIMORA_SCREENSHOT_DIR:-}" ]] || import -window root "$BRIMORA_SCREENSHOT_DIR/$1"; }

start_brimora "$app"
copy_text 'remind me'
wait_for 20 has_caption 'remind me'
copy_text 'dismiss me'
wait_for 20 has_caption 'dismiss me'
clip_stop

wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true

# The controls are found by their accessible names: the Reminder cell of an item's row, the tool bar's
# calendar button, the reminder window's buttons.
click_reminder_of() { ui_click --role "table cell" --column Reminder "$1"; }
CALENDAR="Show/Hide calendar"

# The shown window of the program titled exactly $1 (xdotool's name search also matches other properties).
titled() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" --name "$1" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]] && { echo "$w"; return 0; }
    done
    return 0
}
reminder_dialog() { titled '^Reminder$'; }
dialog_shown() { [[ -n "$(reminder_dialog)" ]]; }
dialog_gone() { [[ -z "$(reminder_dialog)" ]]; }
# Keys go to the active window: the dialog is mapped a moment before the window manager activates it.
dialog_active() { [[ -n "$(reminder_dialog)" && $(xdotool getactivewindow 2>/dev/null) == "$(reminder_dialog)" ]]; }
reminder_window() { titled '^[0-9]+ Reminders?$'; }
# The title counts the reminders listed: "1 Reminder", "2 Reminders".
reminders_shown() {
    local title="$1 Reminders"
    (($1 == 1)) && title="1 Reminder"
    [[ $(xdotool getwindowname "$(reminder_window)" 2>/dev/null) == "$title" ]]
}
reminders_hidden() { [[ -z "$(reminder_window)" ]]; }
click_dismiss() { ui_click --role "push button" Dismiss; }
click_snooze() { ui_click --role "push button" Snooze; }

# The dialog opens on its date-and-time box (now + 10 minutes) with the day selected. Tab steps through the
# box's sections (day, month, year, hour, minute, second), then on to the Now button; Shift+Tab from there
# comes back to the box's last section, the seconds. Return is OK.
now_keys=(Tab Tab Tab Tab Tab Tab space shift+Tab)
# --- Dismiss: a time in the past falls due at once -------------------------------------------------------
click_reminder_of 'dismiss me'
wait_for 10 dialog_shown
wait_for 10 dialog_active
xdotool key --delay 10 "${now_keys[@]}" Return # now: due at once
wait_for 10 dialog_gone
wait_for 10 reminders_shown 1
dismissed_date=$(field_of 'dismiss me' ReminderDate)
click_dismiss
wait_for 10 field_is 'dismiss me' WithReminder 0
wait_for 10 reminders_hidden
field_is 'dismiss me' ReminderDate "$dismissed_date" || fail "dismissing changed ReminderDate: $(dump)"

# --- The calendar panel, shown and hidden ---------------------------------------------------------------
# The calendar panel takes the grid's place while it shows.
ui_click "$CALENDAR"
calendar_shown() { ui_shown "Month 1" && ui_absent --role table Items && ui_has "$CALENDAR" checked; }
wait_for 10 calendar_shown
shot calendar.png
ui_click "$CALENDAR"
grid_back() { ui_shown --role table Items && ui_absent "Month 1" && ui_has "$CALENDAR" '!checked'; }
wait_for 10 grid_back

# --- Set for a few seconds ahead, the window put away, the reminder window shows it -----------------------
# The seconds do not carry into the minute: fifteen seconds up from now need a minute not yet past :40.
early_in_minute() { (($(date +%-S) <= 35)); }
wait_for 30 early_in_minute
click_reminder_of 'remind me'
wait_for 10 dialog_shown
wait_for 10 dialog_active
xdotool key --delay 10 "${now_keys[@]}" $(printf 'Up %.0s' {1..15}) Return
wait_for 10 dialog_gone
wait_for 10 field_is 'remind me' WithReminder 4
xdotool windowminimize --sync "$WIN"
main_hidden() { ! xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_for 10 main_hidden
ahead=$(reminder_in 'remind me')
((ahead > 0 && ahead <= 80)) || fail "the reminder was set $ahead seconds ahead: $(dump)"
((ahead < 2)) || reminders_hidden || fail "the reminder window showed $ahead seconds early"
wait_for $((ahead + 20)) reminders_shown 1
main_shown() { xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'; }
! main_shown || fail "the main window came back with the reminder"
shot reminder-window.png

# --- Snooze: the reminder stays, five minutes (the first choice) from now --------------------------------
click_snooze
wait_for 10 reminders_hidden
snoozed_in() { local s; s=$(reminder_in 'remind me'); ((s >= 280 && s <= 305)); }
wait_for 10 snoozed_in
field_is 'remind me' WithReminder 4 || fail "snoozing cleared the reminder: $(dump)"
snoozed_date=$(field_of 'remind me' ReminderDate)

# --- What the program wrote, read from the item file once it has ended -----------------------------------
stop_brimora
field_is 'remind me' WithReminder 4 && field_is 'remind me' ReminderDate "$snoozed_date" ||
    fail "the snoozed reminder after the end: $(dump)"
field_is 'dismiss me' WithReminder 0 && field_is 'dismiss me' ReminderDate "$dismissed_date" ||
    fail "the dismissed reminder after the end: $(dump)"
exit 0
