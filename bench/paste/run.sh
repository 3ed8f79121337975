#!/usr/bin/env bash
# Hot-key paste benchmark: the real program under Xvfb pastes an office document item and a large folder
# item (10,000 files of 1 KB in 100 folders), and a short text for comparison, into another program's window, as the hot-key menu does
# (`brimora-cli paste`), and prints one JSON line per item: how long the paste command took (the item put
# on the clipboard) and how long until the window in front received Ctrl+V (median and slowest of ROUNDS).
# LibreOffice, when installed, makes the office document's preview (a conversion to PDF).
#
#   bench/paste/run.sh [ROUNDS]
#
# BRIMORA_BIN, BRIMORA_CLI and BRIMORA_TEST_SUPPORT name the programs, as for the end-to-end tests; they
# default to the build folder "build".
root=$(cd "$(dirname "$0")/../.." && pwd)
export BRIMORA_BIN=${BRIMORA_BIN:-$root/build/src/app/brimora}
export BRIMORA_CLI=${BRIMORA_CLI:-$root/build/tools/brimora-cli}
export BRIMORA_TEST_SUPPORT=${BRIMORA_TEST_SUPPORT:-$root/build/tests/support}
rounds=${1:-5}

source "$root/tests/e2e/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK/files"
app=$(make_app_folder)
data="$app/data"
# No size question for the folder; the window stays up (the preview runs as a user sees it).
printf '[General Settings]\nWarnLimit=100000\n' | write_settings "$data/BrimoraSettings/BrimoraSettings.stm"

python3 - "$WORK/files" <<'PY'
import os, sys, zipfile
root = sys.argv[1]
# A small word-processor document, as an office program writes one.
with zipfile.ZipFile(os.path.join(root, "report.docx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/word/document.xml" ContentType="application/'
               'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
               'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    paragraphs = "".join(f"<w:p><w:r><w:t>Paragraph {i} of the quarterly report.</w:t></w:r></w:p>"
                         for i in range(200))
    z.writestr("word/document.xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
               f'<w:body>{paragraphs}</w:body></w:document>')
for d in range(100):
    folder = os.path.join(root, "Photos", f"day{d:03}")
    os.makedirs(folder)
    for f in range(100):
        with open(os.path.join(folder, f"picture{f:03}.txt"), "wb") as out:
            out.write(os.urandom(1024))
PY

offer_file() {
    local uri="file://$1"
    printf '%s\r\n' "$uri" >"$WORK/uris$((++N))"
    printf 'copy\n%s' "$uri" >"$WORK/gnome$N"
    clip_offer text/uri-list="$WORK/uris$N" x-special/gnome-copied-files="$WORK/gnome$N"
}
id_of() { query "next(i['ID'] for i in items if i['Caption'] == sys.argv[1])" "$1"; }

N=0
start_brimora "$app"
wait_for 30 find_main_window
offer_file "$WORK/files/report.docx"
wait_for 60 has_caption report.docx
offer_file "$WORK/files/Photos"
wait_for 300 has_caption Photos
printf 'a short text' >"$WORK/text"
clip_set UTF8_STRING "$WORK/text"
wait_for 30 has_caption 'a short text'
clip_stop

"$BRIMORA_TEST_SUPPORT/pastetarget" "Paste Target" keys >"$WORK/target.out" 2>>"$HARNESS_DIR/target.log" &
track_pid $!
wait_for 20 grep -qx ready "$WORK/target.out"
activate_window '^Paste Target$'

python3 "$root/bench/paste/paste_bench.py" --pid "$BRIMORA_PID" --cli "$BRIMORA_CLI" --data "$data" \
    --target "$WORK/target.out" --rounds "$rounds" \
    --item "office=$(id_of report.docx)" --item "folder=$(id_of Photos)" --item "text=$(id_of 'a short text')" || fail "the benchmark driver failed"
stop_brimora
