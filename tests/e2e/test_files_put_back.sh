#!/usr/bin/env bash
# Files and folders copied back from the real program as a file manager pastes them: a file stored under a
# numbered name because its name was taken goes back under its own name, and the item records where it came
# from; each file and folder comes back with the permission bits it had (after a restart, and from a zipped
# folder), while the stored copies stay their owner's only; several file items selected in the window and
# copied go on the clipboard together, as one file list.
#
# With BRIMORA_SCREENSHOT_DIR set, a screenshot of the selection with the item menu is kept there.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"

field_of() { query "next(str(i[sys.argv[2]]) for i in items if i['Caption'] == sys.argv[1])" "$1" "$2"; }
id_of() { field_of "$1" ID; }
mode_of() { stat -c %a "$1"; }
private() { (((8#$(mode_of "$1") & 8#077) == 0)); } # nobody but its owner may use it
clip_as() { xclip -o -selection clipboard -t "$1" 2>/dev/null; }
# The files the clipboard names, one a line.
clip_paths() {
    clip_as text/uri-list | python3 -c '
import sys, urllib.parse
for line in sys.stdin.read().split():
    print(urllib.parse.unquote(urllib.parse.urlparse(line).path))'
}
clip_names_are() { [[ $(clip_paths | xargs -r -d '\n' -n1 basename | sort | tr '\n' ' ') == "$1" ]]; }
# A pop-up menu of Brimora's on screen: a mapped window the window manager does not manage.
popup_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$BRIMORA_PID" 2>/dev/null); do
        xwininfo -id "$w" -all 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
copy_back() { "$BRIMORA_CLI" copy "$data" "$(id_of "$1")" || fail "brimora-cli copy of $1 failed"; }

N=0
offer_files() {
    local uri="file://$1"
    printf '%s\r\n' "$uri" >"$WORK/uris$((++N))"
    printf 'copy\n%s' "$uri" >"$WORK/gnome$N"
    clip_offer text/uri-list="$WORK/uris$N" x-special/gnome-copied-files="$WORK/gnome$N"
}
restart_with() {
    stop_brimora
    write_settings "$settings" <<INI
[General Settings]
$1
Main Splitter=560
[Application Position]
Left=0
Top=0
Width=1000
Height=760
Maximized=0
INI
    start_brimora "$app"
}
# Pastes what the clipboard names into a folder, as a file manager does (bits and times kept).
paste_into() { mkdir -p "$1" && clip_paths | xargs -r -d '\n' cp -rp -t "$1"; }

# --- The sources: the same file name in two folders, a folder, each with its own bits ---------------------
mkdir -p "$WORK/A" "$WORK/B" "$WORK/A/Tree/sub"
printf 'from A' >"$WORK/A/notes.txt" && chmod 644 "$WORK/A/notes.txt"
printf '#!/bin/sh\necho from B\n' >"$WORK/B/notes.txt" && chmod 755 "$WORK/B/notes.txt"
printf 'deep' >"$WORK/A/Tree/sub/deep.txt" && chmod 640 "$WORK/A/Tree/sub/deep.txt"
printf 'read only' >"$WORK/A/Tree/ro.txt" && chmod 444 "$WORK/A/Tree/ro.txt"
chmod 750 "$WORK/A/Tree/sub" && chmod 755 "$WORK/A/Tree"

restart_with "ClipboardAsSource=1"
offer_files "$WORK/A/notes.txt"
wait_for 30 has_caption notes.txt
offer_files "$WORK/B/notes.txt"
wait_for 30 has_caption notes1.txt
offer_files "$WORK/A/Tree"
wait_for 30 has_caption Tree
clip_stop
[[ $(field_of notes1.txt TheContent) == "$WORK/B/notes.txt" ]] ||
    fail "the numbered item records $(field_of notes1.txt TheContent), not its source"
for stored in "$data/notes.txt" "$data/notes1.txt" "$data/Tree/ro.txt" "$data/Tree/sub/deep.txt"; do
    private "$stored" || fail "the stored copy $stored has the bits $(mode_of "$stored")"
done

# --- After a restart, each copied back as a file manager pastes it ----------------------------------------
restart_with "ClipboardAsSource=1"
copy_back notes1.txt
wait_for 10 clip_names_are "notes.txt "
paste_into "$WORK/pasted1"
[[ $(cat "$WORK/pasted1/notes.txt") == "$(cat "$WORK/B/notes.txt")" ]] || fail "the numbered file came back as $(ls "$WORK/pasted1")"
[[ $(mode_of "$WORK/pasted1/notes.txt") == 755 ]] || fail "the program came back with $(mode_of "$WORK/pasted1/notes.txt")"
copy_back notes.txt
wait_for 10 clip_names_are "notes.txt "
[[ $(mode_of "$(clip_paths)") == 644 ]] || fail "the file came back with $(mode_of "$(clip_paths)")"
copy_back Tree
wait_for 10 clip_names_are "Tree "
paste_into "$WORK/pasted2"
for entry in "Tree 755" "Tree/sub 750" "Tree/sub/deep.txt 640" "Tree/ro.txt 444"; do
    set -- $entry
    [[ $(mode_of "$WORK/pasted2/$1") == "$2" ]] || fail "$1 came back with $(mode_of "$WORK/pasted2/$1"), not $2"
done
[[ $(cat "$WORK/pasted2/Tree/sub/deep.txt") == deep ]] || fail "the folder's content differs"
private "$data/notes1.txt" || fail "copying back opened the stored copy: $(mode_of "$data/notes1.txt")"

# --- Several file items selected in the window and copied: one file list ---------------------------------
wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
ui_click --role "table cell" Tree
xdotool key ctrl+a
ui_click --role "table cell" Tree 3 # the item menu over the selection
wait_for 10 popup_shown
[[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/files-put-back-menu.png"
xdotool key Down Return # "Copy to clipboard"
wait_for 10 clip_names_are "Tree notes.txt notes.txt "
[[ $(clip_paths | sort -u | wc -l) == 3 ]] || fail "the file list names one copy twice: $(clip_paths)"
[[ $(clip_paths | xargs -r -d '\n' cat 2>/dev/null | head -c 200) == *"from A"* ]] || fail "the files differ: $(clip_paths)"
[[ $(clip_as x-special/gnome-copied-files | head -n 1) == copy ]] || fail "not a copy for file managers"

# --- Zipped: the bits come back from the archive's item too ------------------------------------------------
mkdir -p "$WORK/C/Docs/in"
printf 'zipped' >"$WORK/C/Docs/in/z.txt" && chmod 604 "$WORK/C/Docs/in/z.txt"
chmod 711 "$WORK/C/Docs"
restart_with "ClipboardAsSource=1
ZipFolder=1"
# The folder's items are plain while the settings say zipped: Brimora trusts the folder and offers to zip
# them; Yes zips them, and Zip items is on again.
zip_offer_shown() { xdotool search --name '^Brimora$' >/dev/null; }
wait_for 30 zip_offer_shown
xdotool windowactivate --sync "$(xdotool search --name '^Brimora$' | head -n 1)" key --clearmodifiers alt+y
all_zipped() { ! ls "$data" | grep -v -e '\.zip$' -e '^BrimoraSettings$' -q; }
wait_for 60 all_zipped
offer_files "$WORK/C/Docs"
wait_for 30 test -f "$data/Docs-Folder.zip"
wait_for 30 has_caption Docs
clip_stop
restart_with "ClipboardAsSource=1
ZipFolder=1"
copy_back Docs
wait_for 10 clip_names_are "Docs "
paste_into "$WORK/pasted4"
[[ $(mode_of "$WORK/pasted4/Docs") == 711 && $(mode_of "$WORK/pasted4/Docs/in/z.txt") == 604 ]] ||
    fail "the zipped folder came back with $(mode_of "$WORK/pasted4/Docs") and $(mode_of "$WORK/pasted4/Docs/in/z.txt")"
stop_brimora
echo "files put back tests passed"
