#!/usr/bin/env bash
# Files and folders copied in a file manager (text/uri-list with x-special/gnome-copied-files, as Nautilus
# offers them), stored by the real program: a new file, the same file again from its folder (versions, no
# second item), the same name from another folder, a folder, the size warning answered No, zipped mode.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"
versions="$data/BrimoraSettings/Versions"

field_of() { query "next(str(i[sys.argv[2]]) for i in items if i['Caption'] == sys.argv[1])" "$1" "$2"; }
field_is() { [[ $(field_of "$1" "$2") == "$3" ]]; }
archive_names() { python3 -c "import zipfile,sys; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))" "$1"; }
archive_entry() { python3 -c "import zipfile,sys; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())" "$1" "$2"; }

# Copies files as a file manager does: the list as file URLs in both of its formats.
N=0
copy_files() {
    local uris="" path
    for path in "$@"; do
        uris+="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$path")"$'\r\n'
    done
    printf '%s' "$uris" >"$WORK/uris$((++N))"
    printf 'copy\n%s' "${uris//$'\r'/}" >"$WORK/gnome$N"
    clip_offer text/uri-list="$WORK/uris$N" x-special/gnome-copied-files="$WORK/gnome$N"
}
# A text copied after the files: once it is stored, the file list before it was handled.
sentinel() {
    printf 'sentinel %s' "$((++N))" >"$WORK/text$N"
    clip_set UTF8_STRING "$WORK/text$N"
    wait_for 30 has_caption "sentinel $N"
}
restart_with() {
    stop_brimora
    printf '[General Settings]\n%s\n' "$1" | write_settings "$settings"
    start_brimora "$app"
}

printf '[General Settings]\nFileVersionsToKeep=3\n' | write_settings "$settings"
start_brimora "$app"

# A new file: copied into the working folder, an item named after it, marked as used.
mkdir -p "$WORK/A" "$WORK/B"
echo "version 1" >"$WORK/A/report.docx"
copy_files "$WORK/A/report.docx"
wait_for 30 has_caption report.docx
[[ $(cat "$data/report.docx") == "version 1" ]] || fail "the stored copy differs"
field_is report.docx TheContent "$WORK/A/report.docx" || fail "content: $(dump)"
field_is report.docx CopiedFrom "$WORK/A/" || fail "copied from: $(dump)"
wait_for 10 field_is report.docx TimesUsed 1

# The same file copied again from the same folder, twice: versions 0 and 1, still one item.
echo "version 2" >"$WORK/A/report.docx"
copy_files "$WORK/A/report.docx"
wait_for 30 test -f "$versions/0;report.docx"
echo "version 3" >"$WORK/A/report.docx"
copy_files "$WORK/A/report.docx"
wait_for 30 test -f "$versions/1;report.docx"
sentinel
[[ $(cat "$data/report.docx") == "version 3" ]] || fail "the stored copy was not renewed"
[[ $(cat "$versions/0;report.docx") == "version 2" && $(cat "$versions/1;report.docx") == "version 1" ]] ||
    fail "versions hold the wrong contents"
[[ $(query "sum(i['Caption'].startswith('report') for i in items)") == 1 ]] || fail "a second item: $(dump)"
field_is report.docx TimesUsed 3 || fail "the renewed item was not marked as used: $(dump)"

# The same name from another folder: the next free number.
echo "from B" >"$WORK/B/report.docx"
copy_files "$WORK/B/report.docx"
wait_for 30 has_caption report1.docx
field_is report1.docx TheContent "$WORK/B/report.docx" || fail "numbered content (the real source): $(dump)"
[[ $(cat "$data/report1.docx") == "from B" ]] || fail "report1.docx holds the wrong content"

# A folder with its tree, and two files in one copy (both stored, in order).
mkdir -p "$WORK/A/Project/src/empty"
echo "int main() {}" >"$WORK/A/Project/src/main.cpp"
echo one >"$WORK/A/one.txt"
echo two >"$WORK/A/two.txt"
copy_files "$WORK/A/Project" "$WORK/A/one.txt" "$WORK/A/two.txt"
wait_for 30 has_caption two.txt
has_caption one.txt || fail "the first name of the list was not stored"
field_is Project ContentType 2 || fail "the folder is not kind 2: $(dump)"
[[ $(cat "$data/Project/src/main.cpp") == "int main() {}" && -d "$data/Project/src/empty" ]] ||
    fail "the folder tree was not copied"

# Above the warning size: the question; No sets both limits to WarnLimit x 1024 KB and stores nothing.
restart_with 'WarnLimit=1'
head -c $((1100 * 1024)) /dev/zero >"$WORK/A/big.bin"
count=$(item_count)
copy_files "$WORK/A/big.bin"
question_shown() { xdotool search --name '^Brimora$' >/dev/null; }
wait_for 30 question_shown
question=$(xdotool search --name '^Brimora$' | head -n 1)
xdotool windowactivate --sync "$question" key --clearmodifiers alt+n
sentinel
[[ $(item_count) == $((count + 1)) ]] || fail "the big file was stored: $(dump)"
[[ ! -e "$data/big.bin" ]] || fail "the big file was copied"
stop_brimora
text=$(read_settings "$settings")
grep -qx 'FileSize=1024' <<<"$text" || fail "FileSize was not set: $text"
grep -qx 'FolderSize=1024' <<<"$text" || fail "FolderSize was not set: $text"

# Zipped mode: a file and a folder become archives holding them, deflated; no plain copy is left.
printf '[General Settings]\nZipFolder=1\nFileVersionsToKeep=2\n' | write_settings "$settings"
start_brimora "$app"
# The data folder's items are plain while the settings now say zipped: Brimora trusts the folder (Zip
# items reads as off) and offers to zip them; Yes zips them, and Zip items is on again.
zip_offer_shown() { xdotool search --name '^Brimora$' >/dev/null; }
wait_for 30 zip_offer_shown
xdotool windowactivate --sync "$(xdotool search --name '^Brimora$' | head -n 1)" key --clearmodifiers alt+y
all_zipped() { ! ls "$data" | grep -v -e '\.zip$' -e '^BrimoraSettings$' -q; }
wait_for 60 all_zipped
mkdir -p "$WORK/Z/Zipped Folder/sub"
echo "zipped text" >"$WORK/Z/zipped.txt"
echo "inside" >"$WORK/Z/Zipped Folder/sub/inside.txt"
copy_files "$WORK/Z/zipped.txt" "$WORK/Z/Zipped Folder"
wait_for 30 has_caption "Zipped Folder"
[[ $(archive_names "$data/zipped.txt-File.zip") == "['zipped.txt']" ]] || fail "file archive: $(archive_names "$data/zipped.txt-File.zip")"
[[ $(archive_entry "$data/zipped.txt-File.zip" zipped.txt) == "zipped text" ]] || fail "file archive content"
[[ $(archive_names "$data/Zipped Folder-Folder.zip") == "['sub/', 'sub/inside.txt']" ]] ||
    fail "folder archive: $(archive_names "$data/Zipped Folder-Folder.zip")"
[[ ! -e "$data/zipped.txt" && ! -e "$data/Zipped Folder" ]] || fail "plain copies left beside the archives"
# Copied again from its folder: version 0 from the archive, the archive holds the new content.
echo "zipped text, new" >"$WORK/Z/zipped.txt"
copy_files "$WORK/Z/zipped.txt"
wait_for 30 test -f "$versions/0;zipped.txt"
[[ $(cat "$versions/0;zipped.txt") == "zipped text" ]] || fail "zipped version 0 holds the wrong content"
renewed_archive() { [[ $(archive_entry "$data/zipped.txt-File.zip" zipped.txt) == "zipped text, new" ]]; }
wait_for 10 renewed_archive
stop_brimora

# A file list already on the clipboard when the program starts is stored like any copied later.
echo "there before the start" >"$WORK/at start.txt"
copy_files "$WORK/at start.txt"
start_brimora "$app"
wait_for 30 has_caption "at start.txt"
[[ $(archive_entry "$data/at start.txt-File.zip" "at start.txt") == "there before the start" ]] ||
    fail "the file on the clipboard at start was not stored whole"
stop_brimora
echo "files clipboard: all checks passed"
