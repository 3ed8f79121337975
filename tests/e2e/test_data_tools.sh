#!/bin/bash
# brimora-cli check and import on real data folders. The check removes the row whose file was deleted, the
# stray files and folders (a zip among them) and leaves the items and the program's own folder; it prints a
# line per object and the count. The import of a second folder brings a picture under a numbered name (the
# name is taken) and an HTML item as HTML. Both refuse to run while Brimora runs on the folder, and the
# import refuses the folder in use. (The dialog's buttons are covered by the gui test of the settings dialog.)
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
APP=$(make_app_folder)
DATA="$APP/data"
data=$DATA # what the harness's dump and query read
OTHER="$WORK/other"
mkdir -p "$DATA/BrimoraSettings" "$OTHER/BrimoraSettings"


restore_items "$DATA" "hello:0" "kept.txt:1" "gone.txt:1" "Docs:2" "photo.jpg:3"
echo kept >"$DATA/kept.txt"
mkdir -p "$DATA/Docs" "$DATA/Stray Folder/deep"
echo a >"$DATA/Docs/a.txt"
echo mine >"$DATA/photo.jpg"
echo stray >"$DATA/stray.bin"
echo deep >"$DATA/Stray Folder/deep/x.txt"
echo zip >"$DATA/old-File.zip"
write_settings "$DATA/BrimoraSettings/BrimoraSettings.stm" <<'INI'
[General Settings]
ClipboardAsSource=0
INI

# While Brimora runs on the folder, both refuse and change nothing.
start_brimora "$APP"
if "$BRIMORA_CLI" check "$DATA" >"$WORK/out.txt" 2>"$WORK/err.txt"; then fail "check ran beside Brimora"; fi
grep -q "Brimora is running on" "$WORK/err.txt" || fail "no refusal: $(cat "$WORK/err.txt")"
if "$BRIMORA_CLI" import "$DATA" "$OTHER" 2>"$WORK/err.txt"; then fail "import ran beside Brimora"; fi
stop_brimora
[[ -f "$DATA/stray.bin" ]] || fail "the refused check deleted a file"

"$BRIMORA_CLI" check "$DATA" >"$WORK/out.txt" 2>"$WORK/err.txt" || fail "check failed: $(cat "$WORK/err.txt")"
for line in "Checking hello: OK" "Checking kept.txt: OK" "Checking gone.txt: Deleted" "Checking Docs: OK" \
    "Checking $DATA/stray.bin: Deleted" "Checking $DATA/Stray Folder: Deleted" "Checking $DATA/old-File.zip: Deleted" \
    "Checking $DATA/kept.txt: OK" "4 Problems were found and fixed"; do
    grep -qxF "$line" "$WORK/out.txt" || fail "missing log line '$line' in: $(cat "$WORK/out.txt")"
done
[[ $(query '[i["Caption"] for i in items]') == "['hello', 'kept.txt', 'Docs', 'photo.jpg']" ]] ||
    fail "rows after the check: $(query '[i["Caption"] for i in items]')"
[[ $(ls -A "$DATA" | tr '\n' ' ') == "BrimoraSettings Docs kept.txt photo.jpg " ]] ||
    fail "files after the check: $(ls -A "$DATA")"

# A second folder: a picture whose name is taken, an HTML item, a text.
restore_items "$OTHER" "photo.jpg:3" "Page:5" "notes:0"
echo theirs >"$OTHER/photo.jpg"
"$BRIMORA_CLI" import "$DATA" "$OTHER" >"$WORK/out.txt" 2>"$WORK/err.txt" || fail "import failed: $(cat "$WORK/err.txt")"
grep -q "Imported 3 items." "$WORK/err.txt" || fail "import said: $(cat "$WORK/err.txt")"
[[ $(query '[(i["Caption"], i["ContentType"] >= 3 if i["Caption"].startswith("photo") else i["ContentType"]) for i in items][4:]') == \
    "[('photo.jpg1.jpg', True), ('Page', 5), ('notes', 0)]" ]] || fail "rows after the import: $(dump)"
[[ $(cat "$DATA/photo.jpg1.jpg") == theirs && $(cat "$DATA/photo.jpg") == mine ]] || fail "the pictures were mixed up"
[[ $(query '[i["TheContent"] for i in items if i["Caption"] == "Page"][0]') == "<b>Page</b>" ]] ||
    fail "the HTML item lost its markup"

# The folder in use, under another name, is refused.
ln -s "$DATA" "$WORK/same"
if "$BRIMORA_CLI" import "$DATA" "$WORK/same" 2>"$WORK/err.txt"; then fail "imported the folder into itself"; fi
grep -q "is the data folder in use" "$WORK/err.txt" || fail "no refusal: $(cat "$WORK/err.txt")"
[[ $(item_count) == 7 ]] || fail "the refused import changed the table"
echo "data check and import: OK"
