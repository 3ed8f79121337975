#!/usr/bin/env bash
# Copying stored items back to the clipboard with the real program: every kind through `brimora-cli copy`
# (read back with xclip, target by target), once through a double click on a row; nothing copied back is
# stored again (the item count stays, a text's TimesUsed grows); a copied file names a file with the stored
# content, also in zipped mode; a vanished stored file and an unknown ID give clear errors; `brimora-cli list`.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"

count_is() { [[ $(item_count) == "$1" ]]; }
field_of() { query "next(str(i[sys.argv[2]]) for i in items if i['Caption'] == sys.argv[1])" "$1" "$2"; }
field_is() { [[ $(field_of "$1" "$2") == "$3" ]]; }
id_of() { field_of "$1" ID; }

targets() { xclip -o -selection clipboard -t TARGETS 2>/dev/null; }
has_target() { targets | grep -qx "$1"; }
clip_as() { xclip -o -selection clipboard -t "$1"; }
clip_is() { [[ $(clip_as "$1" 2>/dev/null) == "$2" ]]; }
copy_back() { "$BRIMORA_CLI" copy "$data" "$(id_of "$1")" || fail "brimora-cli copy of $1 failed"; }

N=0
copy_text() { printf '%s' "$1" >"$WORK/text$((++N))"; clip_set UTF8_STRING "$WORK/text$N"; }
# A text copied from outside: once it is stored, every change before it was handled.
sentinel() {
    local text="sentinel $((++N))"
    copy_text "$text"
    wait_for 20 has_caption "$text"
}

printf '[General Settings]\nGraphicsStore=1\n' | write_settings "$settings"
start_brimora "$app"

# --- Items of every kind, captured from other programs ---------------------------------------------------
copy_text $'first line\nsecond line'
wait_for 20 has_caption 'first line'
# A snippet with an empty first line, indentation and line breaks at its end.
printf '\n    indented();\n\n    next();\n\n' >"$WORK/snippet"
clip_set UTF8_STRING "$WORK/snippet"
wait_for 20 has_caption 'indented();'
copy_text 'https://www.example.org/docs/page'
wait_for 20 has_caption 'https://www.example.org/docs/page'
copy_text 'Ann Lee <ann@example.org>'
wait_for 20 has_caption 'Ann Lee <ann@example.org>'

printf '<meta charset="utf-8"><b>Bold</b> and <i>grüne</i> words' >"$WORK/page.html"
printf 'Bold and grüne words' >"$WORK/page.txt"
clip_offer text/html="$WORK/page.html" text/plain="$WORK/page.txt"
wait_for 20 has_caption 'Bold and grüne words'

printf '{\\rtf1\\ansi {\\b Rich} caf\\'"'"'e9\\par}' >"$WORK/rich.rtf"
printf 'Rich café' >"$WORK/rich.txt"
clip_offer text/rtf="$WORK/rich.rtf" text/plain="$WORK/rich.txt"
wait_for 20 has_caption 'Rich café'

convert -size 40x30 xc:red "$WORK/picture.png"
clip_set image/png "$WORK/picture.png"
wait_for 20 has_caption image1.jpg

mkdir -p "$WORK/files/Tree/sub"
printf 'report body' >"$WORK/files/report.txt"
printf 'deep' >"$WORK/files/Tree/sub/deep.txt"
offer_files() {
    local uri="file://$1"
    printf '%s\r\n' "$uri" >"$WORK/uris$((++N))"
    printf 'copy\n%s' "$uri" >"$WORK/gnome$N"
    clip_offer text/uri-list="$WORK/uris$N" x-special/gnome-copied-files="$WORK/gnome$N"
}
offer_files "$WORK/files/report.txt"
wait_for 30 has_caption report.txt
offer_files "$WORK/files/Tree"
wait_for 30 has_caption Tree
sentinel
clip_stop

# --- Copy each kind back ---------------------------------------------------------------------------------
count=$(item_count)
text_used=$(field_of 'first line' TimesUsed)

copy_back 'first line'
wait_for 10 clip_is UTF8_STRING $'first line\nsecond line'
wait_for 10 field_is 'first line' TimesUsed $((text_used + 1))

# A text goes back exactly as it was copied (compared byte for byte: $(...) would drop its last line breaks).
clip_bytes_are() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | cmp -s - "$1"; }
copy_back 'indented();'
wait_for 10 clip_bytes_are "$WORK/snippet"

copy_back 'https://www.example.org/docs/page'
wait_for 10 clip_is UTF8_STRING 'https://www.example.org/docs/page'
copy_back 'Ann Lee <ann@example.org>'
wait_for 10 clip_is UTF8_STRING 'Ann Lee <ann@example.org>'

copy_back 'Bold and grüne words'
wait_for 10 has_target text/html
clip_is text/html "$(cat "$WORK/page.html")" || fail "text/html: $(clip_as text/html)"
clip_is UTF8_STRING 'Bold and grüne words' || fail "text with HTML: $(clip_as UTF8_STRING)"

copy_back 'Rich café'
wait_for 10 has_target text/rtf
[[ $(clip_as text/rtf | tr -d '\r\n') == "$(tr -d '\r\n' <"$WORK/rich.rtf")" ]] || fail "text/rtf: $(clip_as text/rtf)"
clip_is UTF8_STRING 'Rich café' || fail "text with rich text: $(clip_as UTF8_STRING)"

copy_back image1.jpg
wait_for 10 has_target image/png
clip_as image/png >"$WORK/back.png"
[[ $(identify -format '%wx%h' "$WORK/back.png") == 40x30 ]] || fail "the picture came back as $(identify "$WORK/back.png")"

# A file as file managers read it: a copy of the stored file (which stays its owner's only), with its content.
uri_path() { python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.stdin.read().split()[0]).path))'; }
handed="$data/BrimoraSettings/unziptoclip"
copy_back report.txt
wait_for 10 has_target text/uri-list
file=$(clip_as text/uri-list | uri_path)
[[ $file == "$handed/report.txt" ]] || fail "the file list names $file"
[[ $(cat "$file") == 'report body' ]] || fail "the named file holds $(cat "$file")"
[[ $(clip_as x-special/gnome-copied-files) == "copy"$'\n'"file://$handed/report.txt" ]] ||
    fail "x-special/gnome-copied-files: $(clip_as x-special/gnome-copied-files)"
clip_is application/x-kde-cutselection 0 || fail "application/x-kde-cutselection: $(clip_as application/x-kde-cutselection)"
! has_target UTF8_STRING || fail "a file list must not offer text (it would be stored as a text item)"

copy_back Tree
uri_list_is() { [[ $(clip_as text/uri-list 2>/dev/null | tr -d '\r\n') == "$1" ]]; }
wait_for 10 uri_list_is "file://$handed/Tree"
[[ $(cat "$(clip_as text/uri-list | uri_path)/sub/deep.txt") == deep ]] || fail "the folder's tree is not there"

# A picture as a file with GraphicsStore 2 is checked in the gui test; here the hot-key-free path is enough.

# Nothing copied back was stored again: one more item, the sentinel after them.
sentinel
count_is $((count + 1)) || fail "items were stored again: $(item_count) items, expected $((count + 1)): $(dump)"
field_is 'first line' TimesUsed $((text_used + 1)) || fail "the text was counted twice"

# --- Errors: an unknown ID, a vanished stored file -------------------------------------------------------
copy_text 'keep me'
wait_for 20 has_caption 'keep me'
if "$BRIMORA_CLI" copy "$data" 99999 2>"$WORK/err"; then fail "copying an unknown ID succeeded"; fi
grep -q 'no item with the ID 99999' "$WORK/err" || fail "unknown ID message: $(cat "$WORK/err")"
mv "$data/report.txt" "$WORK/report.away"
if "$BRIMORA_CLI" copy "$data" "$(id_of report.txt)" 2>"$WORK/err"; then fail "copying a vanished file succeeded"; fi
grep -q 'missing' "$WORK/err" || fail "vanished file message: $(cat "$WORK/err")"
clip_is UTF8_STRING 'keep me' || fail "a failed copy changed the clipboard"
has_caption report.txt || fail "a failed copy removed the item"
mv "$WORK/report.away" "$data/report.txt"

# --- list ------------------------------------------------------------------------------------------------
"$BRIMORA_CLI" list "$data" 3 >"$WORK/list"
[[ $(wc -l <"$WORK/list") == 3 ]] || fail "list 3 printed: $(cat "$WORK/list")"
[[ $(head -n 1 "$WORK/list") == "$(id_of 'keep me')"$'\t'text$'\t''keep me' ]] || fail "newest first: $(cat "$WORK/list")"
grep -qP "^$(id_of 'Ann Lee <ann@example.org>')\temail\tAnn Lee <ann@example.org>$" < <("$BRIMORA_CLI" list "$data") ||
    fail "the whole list: $("$BRIMORA_CLI" list "$data")"

# --- A double click on a row copies it (DoubleClickOption 0) ---------------------------------------------
wait_for 30 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
# The tool bar's filter box leaves one row: the URL (the box and the row found by their accessible names).
ui_click --role text Filter
xdotool type --delay 20 "docs/page"
xdotool key Return
url_used=$(field_of 'https://www.example.org/docs/page' TimesUsed)
ui_click --role "table cell" 'https://www.example.org/docs/page' 1 2
wait_for 10 clip_is UTF8_STRING 'https://www.example.org/docs/page'
wait_for 10 field_is 'https://www.example.org/docs/page' TimesUsed $((url_used + 1))
[[ -n "${BRIMORA_SCREENSHOT_DIR:-}" ]] && import -window root "$BRIMORA_SCREENSHOT_DIR/copy-back-window.png"

# --- Zipped mode: the file named on the clipboard is the copy in "unziptoclip" ---------------------------
stop_brimora
if "$BRIMORA_CLI" copy "$data" 1 2>"$WORK/err"; then fail "copy succeeded with no Brimora running"; fi
grep -q 'No Brimora is running' "$WORK/err" || fail "no instance message: $(cat "$WORK/err")"
printf '[General Settings]\nZipFolder=1\n' | write_settings "$settings"
start_brimora "$app"
# The data folder's items are plain while the settings now say zipped: Brimora trusts the folder (Zip
# items reads as off) and offers to zip them; Yes zips them, and Zip items is on again.
zip_offer_shown() { xdotool search --name '^Brimora$' >/dev/null; }
wait_for 30 zip_offer_shown
xdotool windowactivate --sync "$(xdotool search --name '^Brimora$' | head -n 1)" key --clearmodifiers alt+y
all_zipped() { ! ls "$data" | grep -v -e '\.zip$' -e '^BrimoraSettings$' -q; }
wait_for 60 all_zipped
printf 'zipped body' >"$WORK/files/zipped.txt"
offer_files "$WORK/files/zipped.txt"
zip_stored() { [[ -f "$data/zipped.txt-File.zip" ]] && has_caption zipped.txt; }
wait_for 60 zip_stored
sentinel
clip_stop
copy_back zipped.txt
wait_for 10 has_target text/uri-list
file=$(clip_as text/uri-list | uri_path)
[[ $file == "$data/BrimoraSettings/unziptoclip/zipped.txt" ]] || fail "zipped: the file list names $file"
[[ $(cat "$file") == 'zipped body' ]] || fail "zipped: the named file holds $(cat "$file")"
# A damaged archive: a clear error, the archive kept as it was.
cp "$data/zipped.txt-File.zip" "$WORK/good.zip"
printf 'PK\003\004broken' >"$data/zipped.txt-File.zip"
if "$BRIMORA_CLI" copy "$data" "$(id_of zipped.txt)" 2>"$WORK/err"; then fail "copying a damaged archive succeeded"; fi
grep -q 'cannot be read' "$WORK/err" || fail "damaged archive message: $(cat "$WORK/err")"
[[ $(cat "$data/zipped.txt-File.zip") == $'PK\003\004broken' ]] || fail "the damaged archive was changed"
[[ $(cat "$file") == 'zipped body' ]] || fail "the last good copy in unziptoclip was lost"
stop_brimora
