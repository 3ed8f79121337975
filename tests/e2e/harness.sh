# shellcheck shell=bash
# The X11 test harness, sourced by every end-to-end test script:
#
#   source "$(dirname "$0")/harness.sh"
#
# Sourcing starts a private X server (Xvfb) with a window manager (openbox), points HOME, the XDG folders
# and XDG_RUNTIME_DIR at a fresh temporary folder, and stops everything it started when the script exits.
# The script runs inside its own D-Bus session (dbus-run-session, which the harness starts it again in), where
# the accessibility bus starts when the program asks for it: the tests find controls through it by name.
# The environment names the programs under test: BRIMORA_BIN, BRIMORA_CLI and BRIMORA_TEST_SUPPORT (the
# build folder of the helper programs clipoffer, testwindow, platformprobe, xprobe).
#
# Helpers:
#   fail MESSAGE                 print the message (and the logs that explain it), exit 1
#   track_pid PID                stop this background process on exit too
#   wait_for SECONDS COMMAND...  run COMMAND every 50 ms until it succeeds; fail after SECONDS
#   clip_set TYPE FILE           make xclip the clipboard owner, offering FILE as TYPE
#   clip_offer TYPE=FILE...      make clipoffer the owner, offering all the types at once
#   clip_served TYPE...          true once the clip_offer owner has handed out each TYPE
#   clip_stop                    end the owner started by clip_set/clip_offer (X11 then empties the clipboard)
#   clip_owner_pid               process id of the clipboard owner (0: none)
#   make_app_folder              copy $BRIMORA_BIN (and its web engine module) into a new temporary folder
#                                and echo the folder
#   start_brimora APPDIR         start APPDIR/brimora; returns once it is connected to the X server
#   stop_brimora                 SIGTERM, then wait for the exit (fails when it does not end in time)
#   ui_click [OPTIONS] NAME [BUTTON [N]]  clicks (N times) the middle of Brimora's showing control named NAME,
#                                found through the accessibility interface; waits up to 10 s for it
#   ui_press [OPTIONS] NAME      does the control's action (press, toggle) through that interface
#   ui_has [OPTIONS] NAME STATE  true when the control has the state (checked, enabled, focused...); !STATE:
#                                when it is there without it
#   ui_shown [OPTIONS] NAME      true when such a control is showing
#   ui_absent [OPTIONS] NAME     true when Brimora answers and shows no such control
#   ui_tree                      prints the accessible tree of Brimora's windows
#   OPTIONS: --role ROLE (AT-SPI's role name: "push button", "table cell"...), --in WINDOW (its title); ui_click
#   also --column HEADER (the cell of that column in the found cell's row)
#
# A test prints what went wrong and exits non-zero on failure; `set -euo pipefail` is on.

set -euo pipefail

# A session bus of the test's own, which nothing of the desktop of whoever runs the tests can reach.
# Its daemons' messages (and the accessibility bus's) are dropped; the script keeps its own output.
if [[ -z ${BRIMORA_E2E_SESSION:-} ]]; then
    export BRIMORA_E2E_SESSION=1
    exec 3>&1 4>&2
    exec dbus-run-session -- bash -c 'exec 1>&3 2>&4 3>&- 4>&-; exec bash "$0" "$@"' "$0" "$@" >/dev/null 2>&1
fi

HARNESS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/brimora-e2e.XXXXXX")
HARNESS_PIDS=()   # started in the background, stopped on exit in reverse order
CLIP_PID=""
BRIMORA_PID=""
BRIMORA_LOG="$HARNESS_DIR/brimora.log"
BRIMORA_EXIT=""

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$HARNESS_DIR"/*.log; do
        [[ -s "$log" ]] || continue
        echo "--- last lines of $(basename "$log") ---" >&2
        tail -n 20 "$log" >&2
    done
    if [[ -s "$HARNESS_DIR/atspi-tree.txt" ]]; then
        echo "--- the accessible tree when a control was not found ---" >&2
        cat "$HARNESS_DIR/atspi-tree.txt" >&2
    fi
    exit 1
}

# Microseconds since the epoch.
_harness_now_us() { echo "${EPOCHREALTIME/[^0-9]/}"; }

wait_for() {
    local seconds=$1
    shift
    local deadline=$(($(_harness_now_us) + ${seconds%.*} * 1000000))
    until "$@"; do
        if (($(_harness_now_us) > deadline)); then
            fail "condition not met within ${seconds}s: $*"
        fi
        sleep 0.05
    done
}

_harness_alive() { kill -0 "$1" 2>/dev/null; }

# Brings the first visible window whose name matches REGEX to the front with the keyboard focus. Searching the
# window tree races with windows that come and go (a vanished window makes xdotool give up), so it searches again;
# an activation the window manager never carries out would hold `--sync` without end, so each try has 5 s.
_activate_found() {
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n $id ]] && timeout 5 xdotool windowactivate --sync "$id" 2>/dev/null
}
activate_window() { wait_for 20 _activate_found "$1"; }

track_pid() { HARNESS_PIDS+=("$1"); }

# Ends one process started here: SIGTERM, a grace period, then SIGKILL.
_harness_stop_pid() {
    local pid=$1 tries
    _harness_alive "$pid" || { wait "$pid" 2>/dev/null || true; return 0; }
    kill -TERM "$pid" 2>/dev/null || true
    for ((tries = 0; tries < 100; tries++)); do
        _harness_alive "$pid" || break
        sleep 0.05
    done
    _harness_alive "$pid" && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
}

_harness_cleanup() {
    local status=$? i
    trap - EXIT
    [[ -n "$BRIMORA_PID" ]] && _harness_stop_pid "$BRIMORA_PID"
    [[ -n "$CLIP_PID" ]] && _harness_stop_pid "$CLIP_PID"
    for ((i = ${#HARNESS_PIDS[@]} - 1; i >= 0; i--)); do
        _harness_stop_pid "${HARNESS_PIDS[i]}"
    done
    if [[ "${HARNESS_KEEP:-0}" == 1 ]]; then
        echo "harness files kept in $HARNESS_DIR" >&2
    else
        rm -rf "$HARNESS_DIR"
    fi
    exit "$status"
}
trap _harness_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

_harness_private_environment() {
    export HOME="$HARNESS_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
    export XDG_RUNTIME_DIR="$HARNESS_DIR/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Nothing may reach the desktop session of whoever runs the tests (the session bus is the test's own).
    unset SESSION_MANAGER WAYLAND_DISPLAY XAUTHORITY AT_SPI_BUS_ADDRESS
    # The accessibility bridge is on without a screen reader running.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    export QT_QPA_PLATFORM=xcb
    # Dates, numbers and file names read the same whoever runs the tests.
    export LC_ALL=C.UTF-8
    # Qt WebEngine refuses to run as root with its sandbox on (tests and CI run as root).
    [[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
    return 0
}

_harness_x_answers() { xprop -display ":$1" -root _NET_SUPPORTED >/dev/null 2>&1 || xdpyinfo -display ":$1" >/dev/null 2>&1; }

# -noreset: without it the server resets when its last client leaves (the readiness probe), and a client
# connecting during that reset is refused.
# Picks a display nobody uses (neither its lock file nor its socket exists: a server whose lock file was
# removed still holds its socket) and starts Xvfb there; another test starting at the same moment may win
# the race for a number, so a server that ends at start is tried again on the next one.
_harness_start_xvfb() {
    local n tries
    for ((n = 20 + RANDOM % 200, tries = 0; tries < 20; n++, tries++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$HARNESS_DIR/xvfb.log" 2>&1 &
        XVFB_PID=$!
        local deadline=$((SECONDS + 30))
        while _harness_alive "$XVFB_PID" && ((SECONDS < deadline)); do
            if _harness_x_answers "$n"; then
                HARNESS_PIDS+=("$XVFB_PID")
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.05
        done
        _harness_stop_pid "$XVFB_PID"
    done
    fail "no X server could be started"
}

_harness_wm_up() {
    _harness_alive "$OPENBOX_PID" || fail "openbox ended at start"
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    check=${check##* }
    [[ $check == 0x* ]] && xprop -id "$check" -notype _NET_WM_NAME >/dev/null 2>&1
}

_harness_start_x() {
    _harness_start_xvfb
    openbox --sm-disable >"$HARNESS_DIR/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    HARNESS_PIDS+=("$OPENBOX_PID")
    wait_for 30 _harness_wm_up
}

clip_owner_pid() { "$BRIMORA_TEST_SUPPORT/xprobe" clipboard-owner; }

_clip_owned_by() { _harness_alive "$1" || fail "clipboard owner ended at start"; [[ $(clip_owner_pid) == "$1" ]]; }

# The new owner takes the clipboard first; only then the old one is ended, so the clipboard never
# runs empty in between.
_clip_replace_owner() {
    local previous=$CLIP_PID
    CLIP_PID=$1
    wait_for 10 _clip_owned_by "$CLIP_PID"
    [[ -n "$previous" ]] && _harness_stop_pid "$previous"
    return 0
}

clip_set() {
    local type=$1 file=$2
    [[ -r "$file" ]] || fail "clip_set: cannot read $file"
    xclip -quiet -selection clipboard -t "$type" -i "$file" >>"$HARNESS_DIR/xclip.log" 2>&1 &
    _clip_replace_owner $!
}

clip_offer() {
    local out="$HARNESS_DIR/clipoffer.out"
    : >"$out"
    "$BRIMORA_TEST_SUPPORT/clipoffer" "$@" >"$out" 2>>"$HARNESS_DIR/clipoffer.log" &
    _clip_replace_owner $!
    wait_for 10 grep -qx ready "$out"
}

# Succeeds once the clipoffer owner has handed each TYPE to a reader (Brimora has read the change).
clip_served() {
    local type
    for type; do grep -qx "served $type" "$HARNESS_DIR/clipoffer.out" || return 1; done
}

clip_stop() {
    [[ -n "$CLIP_PID" ]] || return 0
    _harness_stop_pid "$CLIP_PID"
    CLIP_PID=""
}

make_app_folder() {
    [[ -x "${BRIMORA_BIN:-}" ]] || fail "BRIMORA_BIN does not name the program: ${BRIMORA_BIN:-unset}"
    local folder
    folder=$(mktemp -d "$HARNESS_DIR/app.XXXXXX")
    cp "$BRIMORA_BIN" "$folder/brimora"
    # With its web engine module beside it, as in the build (and a portable copy).
    local module
    module="$(dirname "$BRIMORA_BIN")/libbrimora_webengine.so"
    [[ ! -f $module ]] || cp "$module" "$folder/"
    echo "$folder"
}

_brimora_connected() {
    _harness_alive "$BRIMORA_PID" || { wait "$BRIMORA_PID" || BRIMORA_EXIT=$?; fail "brimora ended at start"; }
    "$BRIMORA_TEST_SUPPORT/xprobe" clients | grep -qx "$BRIMORA_PID"
}

start_brimora() {
    local folder=$1
    [[ -z "$BRIMORA_PID" ]] || fail "start_brimora: brimora is running already"
    "$folder/brimora" >>"$BRIMORA_LOG" 2>&1 &
    BRIMORA_PID=$!
    BRIMORA_EXIT=""
    wait_for 30 _brimora_connected
}

_brimora_ended() { ! _harness_alive "$BRIMORA_PID"; }

# Leaves the exit status in BRIMORA_EXIT (143 when the program keeps the default SIGTERM action).
stop_brimora() {
    [[ -n "$BRIMORA_PID" ]] || return 0
    kill -TERM "$BRIMORA_PID" 2>/dev/null || true
    wait_for 30 _brimora_ended
    BRIMORA_EXIT=0
    wait "$BRIMORA_PID" || BRIMORA_EXIT=$?
    BRIMORA_PID=""
}

# Writes the settings file of a data folder from INI text on standard input (one "key=value" a line).
write_settings() {
    local file=$1
    mkdir -p "$(dirname "$file")"
    { printf '\xff\xfe'; sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } >"$HARNESS_DIR/settings.plain"
    "$BRIMORA_CLI" encipher "$HARNESS_DIR/settings.plain" >"$file"
}

# The settings file as plain text, one line a key.
read_settings() { "$BRIMORA_CLI" decipher "$1" | iconv -f UTF-16 -t UTF-8 | tr -d '\r'; }

_harness_private_environment
_harness_start_x
# The accessibility bus the session bus starts for the program lives in this private environment and display.
dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME DISPLAY \
    >>"$HARNESS_DIR/dbus.log" 2>&1 || fail "the test's session bus does not answer"
# A desktop's keyring, unlocked, as after a login: secrets the program keeps go there. Left to be started by
# the bus, the keyring would wait for a person to choose its password before it answers.
if command -v gnome-keyring-daemon >/dev/null; then
    printf 'e2e' | gnome-keyring-daemon --unlock --components=secrets >>"$HARNESS_DIR/keyring.log" 2>&1 ||
        fail "the test's keyring does not start"
fi

# ---- The settings dialog (the test defines `dialog`: the dialog's window) ----------------------------------
# Alt+S on the main window opens it ($SETTINGS_KEY in another language: the button's mnemonic). The window may not take keys yet right after it appears, and keys pressed
# while it does are lost: Alt+S is pressed again when no dialog came within five seconds (never while one is
# shown, where it would reach a control of the dialog).
_settings_opened() {
    [[ -n "$(dialog)" ]] && return 0
    _activate_found '^Brimora 1\.7\.0$' && xdotool key --clearmodifiers "${SETTINGS_KEY:-alt+s}" 2>/dev/null
    local until=$(($(_harness_now_us) + 5000000))
    while (($(_harness_now_us) < until)); do
        [[ -n "$(dialog)" ]] && return 0
        sleep 0.05
    done
    return 1
}
# Searched again until it can be activated: a window that comes and goes meanwhile (the web preview's) makes
# a search give up, and an activation asked for before the window manager took the window on is never done,
# so `--sync` would wait for it without end: each try is given five seconds.
dialog_has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$(dialog)" ]]; }
_activate_dialog() {
    dialog_has_focus && return 0
    local id
    id=$(dialog)
    [[ -n $id ]] && timeout 5 xdotool windowactivate --sync "$id" 2>/dev/null
}
open_settings_dialog() {
    wait_for 40 _settings_opened
    wait_for 20 _activate_dialog
    wait_for 20 dialog_has_focus
}

# restore_items FOLDER CAPTION:KIND... : the data folder's table becomes those items (the content names an
# original path under /home/ann, an HTML item's is "<b>CAPTION</b>"), written by brimora-cli restore.
restore_items() {
    local folder=$1
    shift
    python3 - "$@" >"$HARNESS_DIR/items.json" <<'PY'
import json, sys
rows = []
for entry in sys.argv[1:]:
    caption, kind = entry.rsplit(":", 1)
    content = "<b>%s</b>" % caption if kind == "5" else "/home/ann/%s\r\n" % caption
    rows.append({"Caption": caption, "TheContent": content, "ContentType": int(kind),
                 "LastUsed": "2026-12-01T10:00:00"})
json.dump(rows, open(1, "w"))
PY
    "$BRIMORA_CLI" restore "$folder" <"$HARNESS_DIR/items.json" 2>>"$HARNESS_DIR/cli.log" || fail "the items could not be restored"
}

# ---- The items of the data folder in $data, as the tests read them (a test may define its own instead) ----
dump() { "$BRIMORA_CLI" dump "$data" 2>/dev/null; }
# query PYTHON-EXPRESSION [ARGS...]: evaluated with `items` (the dumped rows) and sys.argv; prints the result.
query() { dump | python3 -c "import json,sys; items=json.load(sys.stdin); print($1)" "${@:2}" 2>/dev/null; }
item_count() { query 'len(items)'; }
has_caption() { [[ $(query "any(i['Caption'] == sys.argv[1] for i in items)" "$1") == True ]]; }
# The program's main window: its visible window titled "Brimora" and the version. Message boxes are titled
# "Brimora" alone, and windows the web view makes for a moment carry the program's name too.
main_window() {
    xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora [0-9]+\.[0-9]+\.[0-9]+$' 2>/dev/null | head -n 1
}
have_main_window() { [[ -n "$(main_window)" ]]; }
# Sets WIN to the main window. A search that met a window vanishing meanwhile finds nothing, so it is used
# as `wait_for SECONDS find_main_window`, not as a search after a check (the second search may fail).
find_main_window() { WIN=$(main_window); [[ -n $WIN ]]; }

# ---- Brimora's controls, found by accessible name through AT-SPI (tests/e2e/atspi.py) ----------------------
HARNESS_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's Python, where python3-pyatspi is installed (a python3 of one's own found first on PATH lacks it).
HARNESS_SYSTEM_PYTHON=/usr/bin/python3
[[ -x $HARNESS_SYSTEM_PYTHON ]] || HARNESS_SYSTEM_PYTHON=python3
ui() { "$HARNESS_SYSTEM_PYTHON" "$HARNESS_SOURCE_DIR/atspi.py" --pid "$BRIMORA_PID" "$@" 2>>"$HARNESS_DIR/atspi.log"; }
# Asks again every 50 ms until it succeeds; after 10 s it fails with the tree it searched.
_ui_poll() {
    local deadline=$(($(_harness_now_us) + 10000000))
    until ui "$@"; do
        if (($(_harness_now_us) > deadline)); then
            ui tree >"$HARNESS_DIR/atspi-tree.txt" 2>&1 || true
            fail "no control for: $*"
        fi
        sleep 0.05
    done
}
ui_click() { _ui_poll click "$@"; }
ui_press() { _ui_poll press "$@"; }
ui_has() { ui state "$@"; }
ui_shown() { ui find "$@"; }
ui_absent() { ui absent "$@"; }
ui_tree() { ui tree; }

# ---- The program's own windows by their titles ----------------------------------------------------------
# The shown window of the program titled as the pattern $1 says (xdotool's name search matches more).
window_titled() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" --name "$1" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]] && { echo "$w"; return 0; }
    done
    return 0
}
window_shown() { [[ -n "$(window_titled "$1")" ]]; }
window_gone() { [[ -z "$(window_titled "$1")" ]]; }
# Keys go to the active window: a dialog is mapped a moment before the window manager activates it.
window_active() { [[ -n "$(window_titled "$1")" && $(xdotool getactivewindow 2>/dev/null) == "$(window_titled "$1")" ]]; }
