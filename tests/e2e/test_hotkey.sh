#!/usr/bin/env bash
# The hot-key menu of the real program, driven from the keyboard as a user does: Ctrl+Alt+V over another
# program's window, an entry chosen with the arrow keys and Enter, and the text (or the picture) arriving in
# that program. Also: the menu over an empty table, a terminal pasted into with Ctrl+Shift+V, a combination
# held by another program, `brimora-cli menu` and `brimora-cli paste`.
#
# With BRIMORA_SCREENSHOT_DIR set, screenshots of the menu and of the held-key message are kept there.

source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"

has_item() { [[ $(query "any(i['TheContent'] == sys.argv[1] for i in items)" "$1") == True ]]; }
id_of() { query "next(i['ID'] for i in items if i['TheContent'] == sys.argv[1])" "$1"; }
times_used_is() { [[ $(query "next(i['TimesUsed'] for i in items if i['TheContent'] == sys.argv[1])" "$1") == "$2" ]]; }
has_image_item() { [[ $(query "any(i['TheContent'].startswith('image') and i['TheContent'].endswith('.jpg') for i in items)") == True ]]; }

screenshot() { [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/$1.png"; return 0; }

N=0
copy_text() {
    printf '%s' "$1" >"$WORK/text$((++N))"
    clip_set UTF8_STRING "$WORK/text$N"
    wait_for 20 has_item "$1"
}

# The pop-up menus Brimora has on screen (the menu and its open submenus): its mapped windows that the
# window manager does not manage (override-redirect).
popups() {
    local w count=0
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null); do
        xwininfo -id "$w" -all 2>/dev/null | grep -q 'Override Redirect State: yes' && count=$((count + 1))
    done
    echo "$count"
}
popups_are() { [[ $(popups) == "$1" ]]; }

# A window of the paste target in the front with the keyboard focus: NAME MODE [ENVIRONMENT...].
start_target() {
    local name=$1 mode=$2
    shift 2
    env "$@" "$BRIMORA_TEST_SUPPORT/pastetarget" "$name" "$mode" >"$WORK/$name.out" 2>>"$HARNESS_DIR/target.log" &
    track_pid $!
    wait_for 20 grep -qx ready "$WORK/$name.out"
    activate_window "^$name\$"
    wait_for 10 target_focused "$name"
}
target_focused() { [[ $(xdotool getwindowfocus getwindowname 2>/dev/null) == "$1" ]]; }
said() { grep -qx -- "$2" "$WORK/$1.out"; }

# Opens the menu with the hot key and walks to an entry: SUBMENU-STEPS ENTRY-STEPS, as key names.
hot_key_menu() { xdotool key --clearmodifiers ctrl+alt+v; wait_for 20 popups_are 1; }
choose() {
    local downs=$1 entry=$2
    xdotool key $(printf 'Down %.0s' $(seq "$downs")) Right
    wait_for 10 popups_are 2
    ((entry > 0)) && xdotool key $(printf 'Down %.0s' $(seq "$entry"))
    return 0
}

printf '[General Settings]\nHotKey=CTRL+ALT+V\n' | write_settings "$settings"
start_brimora "$app"
wait_for 20 test -d "$data/BrimoraSettings"
# The main window first: appearing after the target, it would take the keyboard focus from it.
activate_window '^Brimora '

# --- An empty table: the menu still shows, Cancel closes it -----------------------------------------------
start_target "Empty Target" text
hot_key_menu
screenshot hotkey_menu_empty
xdotool key Up Return # the last entry: Cancel
wait_for 10 popups_are 0
[[ $(query "len(items)") == 0 ]] || { dump >&2; fail "Cancel stored something"; }

# --- Texts: "Last Used", third entry, pasted into a line edit ---------------------------------------------
for t in alpha beta gamma delta; do copy_text "$t"; done
start_target "Text Target" text
hot_key_menu
choose 1 2 # Last Used: delta, gamma, beta
screenshot hotkey_menu
xdotool key Return
wait_for 10 said "Text Target" "text: beta"
wait_for 10 popups_are 0
wait_for 20 times_used_is beta 2 # the paste's clipboard change marked the item used

# "Most Used" is there too: beta (used twice) comes first.
hot_key_menu
choose 2 0
xdotool key Return
wait_for 10 said "Text Target" "text: betabeta"

# --- A picture, pasted into a program that reads pictures -------------------------------------------------
convert -size 8x6 xc:'#c83214' "$WORK/picture.png"
clip_set image/png "$WORK/picture.png"
wait_for 20 has_image_item
start_target "Image Target" image
hot_key_menu
choose 1 0 # the newest: the picture
xdotool key Return
wait_for 10 said "Image Target" "image: 8x6"

# --- A terminal (its window class says so) gets Ctrl+Shift+V ----------------------------------------------
start_target "Terminal Target" keys RESOURCE_NAME=xterm
hot_key_menu
choose 1 1
xdotool key Return
wait_for 10 said "Terminal Target" "keys: Ctrl+Shift+V"

# --- brimora-cli: the menu at the pointer, and a paste by ID ----------------------------------------------
start_target "Cli Target" text
"$BRIMORA_CLI" menu "$data" || fail "brimora-cli menu failed"
wait_for 10 popups_are 1
xdotool key Escape
wait_for 10 popups_are 0
"$BRIMORA_CLI" paste "$data" "$(id_of gamma)" || fail "brimora-cli paste failed"
wait_for 10 said "Cli Target" "text: gamma"
# An item that is not there (deleted meanwhile): nothing is pasted, the program says so and goes on.
! "$BRIMORA_CLI" paste "$data" 9999 2>"$WORK/cli.err" || fail "brimora-cli paste of a missing item succeeded"
grep -q "There is no item 9999" "$WORK/cli.err" || fail "brimora-cli paste of a missing item: $(cat "$WORK/cli.err")"
"$BRIMORA_CLI" paste "$data" "$(id_of alpha)"
wait_for 10 said "Cli Target" "text: gammaalpha"
[[ $(grep -c '^text:' "$WORK/Cli Target.out") == 2 ]] || fail "the missing item pasted something"

# --- A combination another program holds: told in the status bar, the other program keeps it --------------
stop_brimora
"$BRIMORA_TEST_SUPPORT/hotkeyprobe" CTRL+ALT+V >"$WORK/holder.out" 2>>"$HARNESS_DIR/probe.log" &
track_pid $!
wait_for 10 grep -qx grabbed "$WORK/holder.out"
[[ $("$BRIMORA_TEST_SUPPORT/hotkeyprobe" CTRL+ALT+V) == held ]] || fail "a held combination was not detected"
start_brimora "$app"
activate_window '^Brimora '
screenshot hotkey_held
start_target "Held Target" text
xdotool key --clearmodifiers ctrl+alt+v
wait_for 10 grep -qx pressed "$WORK/holder.out"
popups_are 0 || fail "Brimora showed its menu for a combination it does not hold"
echo "hot key tests passed"
