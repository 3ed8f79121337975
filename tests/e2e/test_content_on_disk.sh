#!/usr/bin/env bash
# A history of 100,000 items whose contents stay in the item file until they are asked for, before and after a
# restart: the start reads the item index; an old item's preview, its copy back, Save As, an edit and the dump
# give that item's own content; a text equal to an old item's marks that item used instead of storing it again;
# the index is brought up to date at close, and one that no longer matches the item file is made again.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
OUT="$HARNESS_DIR/saved"
mkdir -p "$WORK" "$OUT"
app=$(make_app_folder)
data="$app/data"
index="$data/BrimoraSettings/ClipboardContainer.index"
COUNT=100000

# Item N: caption "item N body", content "item N body\r\nsecond line of N\r\n".
python3 - "$COUNT" >"$WORK/items.json" <<'PY'
import json, sys
n = int(sys.argv[1])
rows = [{"Caption": f"item {i} body", "TheContent": f"item {i} body\r\nsecond line of {i}\r\n", "ContentType": 0,
         "LastUsed": "2026-%02d-%02dT10:00:00" % (1 + i % 12, 1 + i % 28), "CopiedFrom": f"Document {i % 50}"}
        for i in range(1, n + 1)]
json.dump(rows, sys.stdout)
PY
mkdir -p -m 0700 "$data/BrimoraSettings"
"$BRIMORA_CLI" restore "$data" <"$WORK/items.json" 2>>"$HARNESS_DIR/cli.log" || fail "the items could not be restored"
[[ -s $index ]] || fail "restoring wrote no item index"

field_of() { query "next(repr(i[sys.argv[2]]) for i in items if i['ID'] == int(sys.argv[1]))" "$1" "$2"; }
content_is() { [[ $(field_of "$1" TheContent) == "$2" ]]; }
used_times() { [[ $(field_of "$1" TimesUsed) == "$2" ]]; }
count_is() { [[ $(item_count) == "$1" ]]; }
copy_text() { printf "$1" >"$WORK/clip$((++N))"; clip_set UTF8_STRING "$WORK/clip$N"; }
N=0

start_brimora "$app"
wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
click_row() { ui_click --role "table cell" "$1"; }
show_only() {
    ui_click --role text Filter
    xdotool key --delay 10 ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key Return
    wait_for 20 ui_shown --role "table cell" "$1"
}

# --- A text equal to an old item's is that item, used once more ---------------------------------------------
copy_text 'item 17 body\r\nsecond line of 17\r\n'
wait_for 20 used_times 17 1
count_is "$COUNT" || fail "the text equal to item 17 was stored again: $(item_count) items"
clip_stop

# --- Copy back of an old item ------------------------------------------------------------------------------
"$BRIMORA_CLI" copy "$data" 23 || fail "brimora-cli copy of item 23 failed"
clip_is() { [[ $(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null) == "$1" ]]; }
wait_for 10 clip_is $'item 23 body\nsecond line of 23'

# --- Its preview (the edit below starts from the text the preview shows) ------------------------------------
show_only 'item 31 body'
click_row 'item 31 body'

# --- Save As ------------------------------------------------------------------------------------------------
ui_click "Save Item As..."
wait_for 10 window_shown '^Save As$'
wait_for 10 window_active '^Save As$'
for tries in 1 2 3 4 5; do
    xdotool key --delay 10 ctrl+a 2>/dev/null && xdotool type --delay 10 "$OUT/item31.txt" 2>/dev/null && break
done
xdotool key Return
wait_for 10 window_gone '^Save As$'
saved() { [[ $(cat "$OUT/item31.txt" 2>/dev/null) == $'item 31 body\nsecond line of 31' ]]; }
wait_for 10 saved || fail "Save As wrote: $(cat "$OUT/item31.txt" 2>/dev/null)"

# --- An edit in place: typed at the end of the text the preview shows ------------------------------------------
EDIT='Open/Edit Content'
click_row 'item 31 body'
ui_click "$EDIT"
xdotool key --delay 20 ctrl+End
xdotool type --delay 20 'edited'
ui_click "$EDIT"
# Typed at the end of the last line; the text's closing line break stays.
EDITED="'item 31 body\\r\\nsecond line of 31edited\\r\\n'"
wait_for 10 content_is 31 "$EDITED"
content_is 30 "'item 30 body\\r\\nsecond line of 30\\r\\n'" || fail "item 30 changed: $(field_of 30 TheContent)"

# --- After a restart: the index was written at close and is read ---------------------------------------------
stop_brimora
[[ $index -nt "$data/BrimoraSettings/ClipboardContainer.stm" || $(stat -c %Y "$index") -ge $(stat -c %Y "$data/BrimoraSettings/ClipboardContainer.stm") ]] ||
    fail "the index was not written at close"
start_brimora "$app"
wait_for 30 find_main_window
content_is 31 "$EDITED" || fail "the edit is gone after a restart"
copy_text 'item 99 body\r\nsecond line of 99\r\n'
wait_for 20 used_times 99 1
count_is "$COUNT" || fail "after a restart the text equal to item 99 was stored again"
clip_stop
"$BRIMORA_CLI" copy "$data" 31 || fail "brimora-cli copy of item 31 failed"
wait_for 10 clip_is $'item 31 body\nsecond line of 31edited'

# --- An index that does not match the item file is made again from it ---------------------------------------
stop_brimora
printf 'not an index' >"$index"
start_brimora "$app"
wait_for 30 find_main_window
count_is "$COUNT" || fail "a damaged index lost items: $(item_count)"
"$BRIMORA_CLI" copy "$data" 99 || fail "brimora-cli copy of item 99 after a damaged index failed"
wait_for 10 clip_is $'item 99 body\nsecond line of 99'
stop_brimora
[[ $(head -c 12 "$index") != 'not an index' ]] || fail "the damaged index was not written again at close"
echo "content on disk: ok"
