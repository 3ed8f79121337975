#!/usr/bin/env bash
# The sidebar of the real program: created from the ShowSidebar setting on its tab at the right screen
# edge, its lists following the captures, slid open by its button, a double click copying an entry,
# and closed by the window manager without harm to the program.
#
# With BRIMORA_SCREENSHOT_DIR set, a screenshot of the open sidebar is kept there.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings_dir="$data/BrimoraSettings"
mkdir -p "$settings_dir"

has_item() { [[ $(dump | python3 -c "import json,sys; print(any(i['TheContent'] == sys.argv[1] for i in json.load(sys.stdin)))" "$1") == True ]]; }
screenshot() { [[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/$1.png"; return 0; }

# Two stored items, the first a favourite.
python3 - >"$WORK/items.json" <<'EOF2'
import json
print(json.dumps([
    {"Caption": "favourite one", "TheContent": "favourite one\r\n", "LastUsed": "2026-03-01T10:00:00",
     "Favorite": True, "TimesUsed": 1},
    {"Caption": "plain two", "TheContent": "plain two\r\n", "LastUsed": "2026-03-02T10:00:00", "TimesUsed": 1}]))
EOF2
"$BRIMORA_CLI" restore "$data" <"$WORK/items.json" 2>>"$HARNESS_DIR/cli.log" || fail "the items could not be restored"
printf '[General Settings]\nShowSidebar=1\n' | write_settings "$settings_dir/BrimoraSettings.stm"

start_brimora "$app"
sidebar=$(xdotool search --sync --onlyvisible --name '^Sidebar$' | head -n 1)
geometry() { xdotool getwindowgeometry --shell "$sidebar" | grep "^$1=" | cut -d= -f2; }
left_is() { [[ $(geometry X) == "$1" ]]; }
# Closed: no more than the 30-pixel tab on the screen, at least the 20 pixels asked for (openbox keeps a few
# more pixels of a window on the screen when it maps it).
closed() { local x; x=$(geometry X); ((x >= screen_width - 30 && x <= screen_width - 20)); }
screen_width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')

# Closed on its tab at the right edge, vertically centred.
wait_for 10 closed
[[ $(geometry Y) == $(((1024 - 320) / 2)) ]] || fail "the sidebar is not centred: top $(geometry Y)"
top=$(geometry Y)
[[ $(geometry WIDTH)x$(geometry HEIGHT) == 265x320 ]] || fail "the sidebar is $(geometry WIDTH)x$(geometry HEIGHT)"

# A capture joins the lists.
printf 'fresh three' >"$WORK/fresh"
clip_set UTF8_STRING "$WORK/fresh"
wait_for 20 has_item 'fresh three'

# The button on the tab slides it open, fully (the button and the list entries found by accessible name).
ui_click "Open/Close sidebar"
wait_for 10 left_is $((screen_width - 265))
screenshot sidebar_open

# A double click on the first favourite copies it.
ui_click --in Sidebar --role "list item" "favourite one" 1 2
clipboard_is() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "$1" ]]; }
wait_for 10 clipboard_is "favourite one"

# Again: slides back until only the tab shows.
ui_click "Open/Close sidebar"
wait_for 10 closed

# Closed by the window manager (Alt+F4 on it): the program forgets it and goes on capturing.
xdotool windowactivate --sync "$sidebar" key alt+F4
sidebar_gone() { ! xdotool search --onlyvisible --name '^Sidebar$' >/dev/null; }
wait_for 10 sidebar_gone
printf 'after the sidebar' >"$WORK/after"
clip_set UTF8_STRING "$WORK/after"
wait_for 20 has_item 'after the sidebar'
kill -0 "$BRIMORA_PID" || fail "brimora ended after its sidebar was closed"
echo "sidebar tests passed"
