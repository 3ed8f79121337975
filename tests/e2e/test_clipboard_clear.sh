#!/usr/bin/env bash
# A program that clears the clipboard on purpose (a password manager's command-line tool after its timeout)
# finds it empty afterwards, and the clear marks no item as used: by setting an empty text, and by setting
# no owner at all. Only an owner that goes away has its content put back (test_capture.sh).
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"

has_item() { [[ $(query "any(i['TheContent'] == sys.argv[1] for i in items)" "$1") == True ]]; }
times_used() { query "next(i['TimesUsed'] for i in items if i['TheContent'] == sys.argv[1])" "$1"; }
times_used_is() { [[ $(times_used "$1") == "$2" ]]; }
N=0
copy_text() { printf '%s' "$1" >"$WORK/text$((++N))"; clip_set UTF8_STRING "$WORK/text$N"; }
# A change that Brimora reads after the ones before it: once it is stored, they were handled.
sentinel() {
    printf 'sentinel %s' "$((++N))" >"$WORK/sentinel$N"
    clip_offer text/plain="$WORK/sentinel$N"
    wait_for 20 has_item "sentinel $N"
}

start_brimora "$app"
wait_for 20 test -d "$data/BrimoraSettings"

# An empty text set by the tool: read by Brimora, and no item is used by it.
copy_text 'first password'
wait_for 20 times_used_is 'first password' 1
: >"$WORK/empty"
clip_offer text/plain="$WORK/empty"
wait_for 20 clip_served text/plain
sentinel
[[ $(times_used 'first password') == 1 ]] || fail "the cleared clipboard marked the item before it used"
[[ $(item_count) == 2 ]] || fail "the empty text was stored: $(dump)"

# No owner set on purpose: the clipboard stays empty. Every new owner is logged in the order the server
# reports it; Brimora putting the content back would show as its own line before the next program's.
copy_text 'second password'
wait_for 20 times_used_is 'second password' 1
"$BRIMORA_TEST_SUPPORT/xprobe" watch-clipboard >"$WORK/owners" 2>>"$HARNESS_DIR/xprobe.log" &
track_pid $!
wait_for 10 grep -qx ready "$WORK/owners"
"$BRIMORA_TEST_SUPPORT/xprobe" clear-clipboard
wait_for 10 grep -qx 0 "$WORK/owners"
sentinel
wait_for 10 grep -qx "$CLIP_PID" "$WORK/owners"
grep -qx "$BRIMORA_PID" "$WORK/owners" && fail "Brimora put the cleared content back: $(tr '\n' ' ' <"$WORK/owners")"
[[ $(times_used 'second password') == 1 ]] || fail "the clear marked the item before it used"

echo "clipboard clear: all checks passed"
