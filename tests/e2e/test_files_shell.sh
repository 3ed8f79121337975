#!/usr/bin/env bash
# Files written below the home folder with ShellAsSource on: stored when their extension is selected, also
# in folders made after the start and under a new name after a rename; never from hidden folders, from the
# program's own data folder; a file saved again is stored again, quick saves folded but the last one kept.
# A home folder reached through a symbolic link is watched, links to folders are followed without looping,
# and a watch of no folder at all is told. A home tree of 50,000 folders is watched
# whole, and a watch limit reached is told instead of leaving silent gaps.
source "$(dirname "$0")/harness.sh"

# The program lives in the home folder, as an installed copy does, so its own writes are reported too.
app="$HOME/Apps/Brimora"
mkdir -p "$app"
cp "$BRIMORA_BIN" "$app/brimora"
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"

captions() { query "sorted(i['Caption'] for i in items)"; }
content_of() { query "next(i['TheContent'] for i in items if i['Caption'] == sys.argv[1])" "$1"; }

# Changes are handled in the order they happen: once this file is stored, every change before it was seen.
N=0
sentinel() {
    local name="sentinel$((++N)).txt"
    echo "$N" >"$HOME/$name"
    wait_for 20 has_caption "$name"
}
# Watching has started once the program says how many folders it watches (the log grows with each start).
watched_folders() { grep -o 'watching [0-9]* folders' "$BRIMORA_LOG" | tail -n 1 | cut -d' ' -f2; }
watching_started() { (($(grep -c 'watching [0-9]* folders' "$BRIMORA_LOG") > STARTS)); }
STARTS=0
message_box_shown() { xdotool search --name '^Brimora$' >/dev/null; }
start_watching() {
    start_brimora "$app"
    wait_for 60 watching_started
    STARTS=$((STARTS + 1))
}

mkdir -p "$HOME/Documents/deep/er" "$HOME/.config/editor"
printf '[General Settings]\nShellAsSource=1\nClipboardAsSource=0\nFileVersionsToKeep=2\n' | write_settings "$settings"
start_watching

# A file deep in the tree is stored with its full path.
echo notes >"$HOME/Documents/deep/er/notes.txt"
wait_for 20 has_caption notes.txt
[[ $(content_of notes.txt) == "$HOME/Documents/deep/er/notes.txt" ]] || fail "notes.txt: $(dump)"
[[ -f "$data/notes.txt" ]] || fail "no copy of notes.txt in the working folder"

# Not stored: an unselected extension (".h" while ".htm" is selected), a name without extension, a file in
# a hidden folder.
echo '#pragma once' >"$HOME/Documents/header.h"
echo all >"$HOME/Documents/Makefile"
echo '[x]' >"$HOME/.config/editor/settings.ini"
sentinel
for name in header.h Makefile settings.ini; do
    has_caption "$name" && fail "$name was stored: $(captions)"
done

# A folder made after the start, with a file written into it at once.
mkdir -p "$HOME/Projects/new/src" && echo 'x = 1' >"$HOME/Projects/new/src/main.py"
wait_for 20 has_caption main.py

# Saved under a temporary name, then renamed into place, as editors do: stored under the new name.
echo draft >"$HOME/Documents/letter.tmp"
mv "$HOME/Documents/letter.tmp" "$HOME/Documents/letter.txt"
wait_for 20 has_caption letter.txt

# A second save of notes.txt makes a version in the data folder: that file is not stored as an item.
echo "another file" >"$HOME/Documents/other.txt"
echo "notes, second save" >"$HOME/Documents/deep/er/notes.txt"
wait_for 20 test -f "$data/BrimoraSettings/Versions/0;notes.txt"
[[ $(cat "$data/notes.txt") == "notes, second save" ]] || fail "notes.txt was not renewed"
# The same file saved again later is stored again: the latest save is always the stored copy. A save that
# follows at once (within the half second in which equal notifications are folded) is stored too.
echo "notes, third save" >"$HOME/Documents/deep/er/notes.txt"
third_stored() { [[ $(cat "$data/notes.txt") == "notes, third save" ]]; }
wait_for 20 third_stored
echo "notes, fourth save" >"$HOME/Documents/deep/er/notes.txt"
echo "notes, fifth save" >"$HOME/Documents/deep/er/notes.txt"
fifth_stored() { [[ $(cat "$data/notes.txt") == "notes, fifth save" ]]; }
wait_for 20 fifth_stored
sentinel
[[ $(query "len([i for i in items if ';' in i['Caption'] or i['CopiedFrom'].startswith(sys.argv[1])])" "$data") == 0 ]] ||
    fail "the program stored its own files: $(captions)"
stop_brimora

# A home folder that is a symbolic link: watched through its real path. A link below it to a folder
# elsewhere is followed; a link back up (a loop) is watched once.
real_home=$HOME
ln -s "$real_home" "$HARNESS_DIR/linked-home"
mkdir -p "$HARNESS_DIR/outside/inner"
ln -s "$HARNESS_DIR/outside" "$real_home/Documents/outside-link"
ln -s "$real_home" "$real_home/Documents/loop"
export HOME="$HARNESS_DIR/linked-home"
start_watching
(($(watched_folders) > 5)) || fail "only $(watched_folders) folders are watched with a linked home"
echo linked >"$HOME/Documents/through-link.txt"
wait_for 20 has_caption through-link.txt
echo outside >"$HARNESS_DIR/outside/inner/outside.txt"
wait_for 20 has_caption outside.txt
stop_brimora
# A home folder that cannot be watched at all is told, not passed over.
export HOME="$HARNESS_DIR/no-such-home"
start_watching
wait_for 20 grep -q "No folder is watched for changed files" "$BRIMORA_LOG"
wait_for 20 message_box_shown
stop_brimora
export HOME=$real_home
rm "$real_home/Documents/loop" "$real_home/Documents/outside-link"

# 50,000 folders: every one is watched, within the system's limit.
for top in $(seq 1 50); do
    mkdir -p "$HOME/tree/$top/"{1..1000}
done
start_watching
(($(watched_folders) > 50000)) || fail "only $(watched_folders) folders are watched"
echo deep >"$HOME/tree/50/1000/last.txt"
echo first >"$HOME/tree/1/1/first.txt"
wait_for 20 has_caption last.txt
wait_for 20 has_caption first.txt
grep -q "allows no more" "$BRIMORA_LOG" && fail "the watch limit was reached with 50,000 folders"
stop_brimora

# A limit reached (lowered in a user namespace of its own, as a crowded desktop reaches it) is told: on
# standard error and in a message box, naming the limit and how to raise it.
if unshare -U -r true 2>/dev/null; then
    unshare -U -r sh -c 'echo 200 >/proc/sys/user/max_inotify_watches && exec "$1"' sh "$app/brimora" \
        >>"$BRIMORA_LOG" 2>&1 &
    BRIMORA_PID=$!
    wait_for 30 grep -q "the system allows no more" "$BRIMORA_LOG"
    grep -q "max_user_watches = 200" "$BRIMORA_LOG" || fail "the message does not name the limit"
    grep -q "sysctl fs.inotify.max_user_watches" "$BRIMORA_LOG" || fail "the message does not say how to raise it"
    wait_for 20 message_box_shown
    stop_brimora
else
    echo "no user namespaces here: the reached limit is not tested" >&2
fi
echo "files shell: all checks passed"
