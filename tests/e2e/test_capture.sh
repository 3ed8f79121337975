#!/usr/bin/env bash
# Clipboard capture by the real program: texts, URLs, e-mail addresses, browser HTML under each HTMLStore,
# rich text, pictures, the "Active" box, a password manager's secret, and the clipboard kept when its
# owner exits. The clipboard is set from other processes; the item table is read with brimora-cli dump.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
settings="$data/BrimoraSettings/BrimoraSettings.stm"

has_item() { [[ $(query "any(i['TheContent'] == sys.argv[1] for i in items)" "$1") == True ]]; }
count_is() { [[ $(item_count) == "$1" ]]; }
field_of() { dump | python3 -c "import json,sys; items=json.load(sys.stdin)
print(next(str(i[sys.argv[2]]) for i in items if i['TheContent'] == sys.argv[1]))" "$1" "$2"; }
times_used_is() { [[ $(field_of "$1" TimesUsed) == "$2" ]]; }
# Asked anew at every poll (an argument "$(clip_owner_pid)" would be read once, before the wait).
owner_is() { [[ $(clip_owner_pid) == "$1" ]]; }

# Writes the settings file from INI lines (UTF-16LE with its mark, CR LF, enciphered); brimora must be stopped.
restart_with() {
    stop_brimora
    printf '[General Settings]\n%s\n' "$1" | write_settings "$settings"
    start_brimora "$app"
}

# Copies a text with xclip (stored exactly as given).
N=0
copy_text() { printf '%s' "$1" >"$WORK/text$((++N))"; clip_set UTF8_STRING "$WORK/text$N"; }
# A change handled after the ones before it: once it is stored, everything before it was handled.
sentinel() {
    local text="sentinel $((++N))"
    copy_text "$text"
    wait_for 20 has_item "$text"
}

start_brimora "$app"
wait_for 20 test -d "$data/BrimoraSettings"

# Plain text: stored exactly as copied (indentation, blank lines, last line breaks), captioned by its first line
# of text, used once.
plain=$'\n  \tfirst line\nsecond line  \n\n'
copy_text "$plain"
wait_for 20 has_item "$plain"
[[ $(field_of "$plain" ContentType) == 0 ]] || fail "plain text is not kind 0"
[[ $(field_of "$plain" Caption) == 'first line' ]] || fail "caption of plain text"
wait_for 20 times_used_is "$plain" 1
[[ $(field_of "$plain" ApplicationName) == xclip ]] ||
    fail "the program that owned the clipboard: $(field_of "$plain" ApplicationName)"
# The same text without its surrounding blanks is another text.
copy_text $'first line\nsecond line'
wait_for 20 has_item $'first line\nsecond line'
times_used_is "$plain" 1 || fail "a text differing in its surrounding blanks counted as the same item"

# The title of the window the window manager calls active is where a text was copied from.
title='notes.txt — Editor'
"$BRIMORA_TEST_SUPPORT/testwindow" "$title" >"$WORK/front.id" 2>>"$HARNESS_DIR/testwindow.log" &
track_pid $!
wait_for 20 test -s "$WORK/front.id"
front=$(cat "$WORK/front.id")
xdotool windowactivate --sync "$front" 2>/dev/null || true
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
wait_for 10 active_is "$front"
copy_text 'copied in the active window'
wait_for 20 has_item 'copied in the active window'
[[ $(field_of 'copied in the active window' CopiedFrom) == "$title" ]] ||
    fail "copied from: $(field_of 'copied in the active window' CopiedFrom), not $title"
# A copy made by a command-line tool (xclip has no window) while Brimora's own window is in front: Brimora is
# never the source, Copied From stays empty.
wait_for 20 find_main_window
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
wait_for 10 active_is "$WIN"
copy_text 'copied by a tool while Brimora was in front'
wait_for 20 has_item 'copied by a tool while Brimora was in front'
[[ -z $(field_of 'copied by a tool while Brimora was in front' CopiedFrom) ]] ||
    fail "Brimora's window was credited: $(field_of 'copied by a tool while Brimora was in front' CopiedFrom)"

# A URL and an e-mail address padded with blanks are kind 4.
copy_text 'https://example.org/page?q=1'
wait_for 20 has_item 'https://example.org/page?q=1'
[[ $(field_of 'https://example.org/page?q=1' ContentType) == 4 ]] || fail "a URL is not kind 4"
copy_text $'   jane.doe@example.org \t '
wait_for 20 has_item $'   jane.doe@example.org \t '
[[ $(field_of $'   jane.doe@example.org \t ' ContentType) == 4 ]] || fail "an e-mail address is not kind 4"
[[ $(field_of $'   jane.doe@example.org \t ' Caption) == jane.doe@example.org ]] || fail "caption of an address"

# The same text twice: one item, used twice.
copy_text 'twice'
wait_for 20 has_item 'twice'
copy_text 'twice'
wait_for 20 times_used_is 'twice' 2
[[ $(query "sum(i['TheContent'] == 'twice' for i in items)") == 1 ]] || fail "the same text was stored twice"

# A picture offered as PNG becomes image1.jpg; the same picture again is still one item.
base64 -d >"$WORK/picture.png" <<<'iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAANUlEQVR42u3NMQ0AMAgAMG6UTCISJ2Ji5gEejib9G/dUWw6EWCwWi8Ub49eWA2KxWCwW74s/BlPE3Hoy14kAAAAASUVORK5CYII='
clip_set image/png "$WORK/picture.png"
wait_for 20 has_item image1.jpg
[[ -f "$data/image1.jpg" ]] || fail "image1.jpg was not written"
[[ $(head -c 3 "$data/image1.jpg" | od -An -tx1 | tr -d ' ') == ffd8ff ]] || fail "image1.jpg is not a JPEG"
(($(field_of image1.jpg ContentType) >= 7)) || fail "the picture has no thumbnail icon"
clip_set image/png "$WORK/picture.png"
wait_for 20 times_used_is image1.jpg 2
[[ ! -e "$data/image2.jpg" ]] || fail "the same picture was stored twice"

# The owner exits: the content stays on the clipboard (Brimora owns it now) and is not stored again.
copy_text 'kept after exit'
wait_for 20 has_item 'kept after exit'
count_before=$(item_count)
clip_stop
wait_for 20 owner_is "$BRIMORA_PID"
[[ $(xclip -o -selection clipboard) == 'kept after exit' ]] || fail "the content was not put back"
sentinel
[[ $(item_count) == $((count_before + 1)) ]] || fail "putting the content back stored something"
times_used_is 'kept after exit' 1 || fail "putting the content back marked the item used"

# A password manager's secret is never stored, and not put back when its owner exits.
printf 'hunter2' >"$WORK/secret"
printf 'secret' >"$WORK/hint"
clip_offer text/plain="$WORK/secret" x-kde-passwordManagerHint="$WORK/hint"
# The secret's owner leaves only after Brimora has seen the change: a change it never saw cannot be told
# apart from an owner that left, and Brimora would rightly put back the content before it.
wait_for 20 clip_served x-kde-passwordManagerHint
clip_stop
wait_for 20 owner_is 0
sentinel
has_item hunter2 && fail "the secret was stored"

# Browser HTML with its text, under each HTMLStore.
html_case() {
    local store=$1
    printf '<meta charset="utf-8"><b>Bold</b> words %s' "$store" >"$WORK/page$store.html"
    printf 'Bold words %s' "$store" >"$WORK/page$store.txt"
    printf 'https://example.org/%s' "$store" >"$WORK/source$store"
    clip_offer text/html="$WORK/page$store.html" text/plain="$WORK/page$store.txt" \
        chromium/x-source-url="$WORK/source$store"
    # The next copy may follow only once Brimora has read this one: a change replaced before it is read
    # is never seen (the next notification finds the newer content), as with any quick pair of copies.
    wait_for 20 clip_served text/html chromium/x-source-url
}
html_items() { query "[i for i in items if i['ContentType'] == 5 and i['Caption'] == 'Bold words $1']"; }

restart_with 'HTMLStore=0'
html_case 0
sentinel
[[ $(query "len([i for i in items if i['Caption'] == 'Bold words 0'])") == 1 ]] || fail "HTMLStore 0: $(dump)"
[[ $(query "[i['ContentType'] for i in items if i['Caption'] == 'Bold words 0']") == '[5]' ]] ||
    fail "HTMLStore 0 did not store one HTML item"
[[ $(query "[i['CopiedFrom'] for i in items if i['ContentType'] == 5 and i['Caption'] == 'Bold words 0']") == \
    "['https://example.org/0']" ]] || fail "the HTML item does not name its source address"
[[ $(query "[i['TheContent'].startswith('Version:0.9\r\nStartHTML:') for i in items if i['ContentType'] == 5]") == \
    '[True]' ]] || fail "the HTML item lacks the clipboard header"

restart_with 'HTMLStore=2'
html_case 2
wait_for 20 has_item 'Bold words 2'
[[ $(query "[i['ContentType'] for i in items if i['Caption'] == 'Bold words 2']") == '[5, 0]' ]] ||
    fail "HTMLStore 2 did not store the HTML, then the text: $(dump)"
wait_for 20 times_used_is 'Bold words 2' 1

restart_with 'HTMLStore=1'
html_case 1
sentinel
[[ $(query "[i['ContentType'] for i in items if i['Caption'] == 'Bold words 1']") == '[0]' ]] ||
    fail "HTMLStore 1 did not store the text alone"
times_used_is 'Bold words 1' 0 || fail "HTMLStore 1: the HTML part counts as refused, the text is not used"

# Rich text with CopyRTF on and off; its plain text is never stored.
rtf_case() {
    printf '{\\rtf1\\ansi {\\b Rich %s}\\par}\n' "$1" >"$WORK/rich$1.rtf"
    printf 'Rich %s\nmore' "$1" >"$WORK/rich$1.txt"
    clip_offer text/rtf="$WORK/rich$1.rtf" text/plain="$WORK/rich$1.txt"
    wait_for 20 clip_served text/rtf
}
restart_with 'CopyRTF=1'
rtf_case on
wait_for 20 has_item $'{\\rtf1\\ansi {\\b Rich on}\\par}\r\n'
[[ $(field_of $'{\\rtf1\\ansi {\\b Rich on}\\par}\r\n' ContentType) == 6 ]] || fail "rich text is not kind 6"
[[ $(field_of $'{\\rtf1\\ansi {\\b Rich on}\\par}\r\n' Caption) == 'Rich on' ]] || fail "rich text caption"
has_item $'Rich on\nmore' && fail "the plain text of rich text was stored"
restart_with 'CopyRTF=0'
rtf_case off
sentinel
[[ $(query "len([i for i in items if 'Rich off' in i['TheContent']])") == 0 ]] || fail "CopyRTF off stored rich text"

# The "Active" box off: nothing is stored. The box is then ticked by a click, which the program handles
# after the clipboard changes that came before it; a sentinel stored afterwards closes the check.
restart_with 'BrimoraActive=0'
count_before=$(item_count)
copy_text 'while inactive'
clip_set image/png "$WORK/picture.png"
copy_text 'last while inactive'
active_saved() { read_settings "$settings" | grep -q '^BrimoraActive=1$'; }
ui_click --role "check box" Active
wait_for 20 active_saved
sentinel
[[ $(item_count) == $((count_before + 1)) ]] || fail "items were stored while inactive: $(dump)"

echo "capture: all checks passed"
