#!/usr/bin/env bash
# Sending mail from the real program: a copied e-mail address shows the composer, which is filled and sent
# through the accessibility tree (as a screen reader would) to an SMTP server on 127.0.0.1 that offers
# STARTTLS with a certificate made here (trusted through SSL_CERT_FILE; the checks stay on). The server
# records what it received; the test reads the mail's parts back. A To text ending with a comma is refused.
source "$(dirname "$0")/harness.sh"

WORK="$HARNESS_DIR/work"
mkdir -p "$WORK"
app=$(make_app_folder)
data="$app/data"
SUPPORT_SOURCE="$(cd "$(dirname "$0")/../support" && pwd)"
DRIVE="$(dirname "$0")/atspi_drive.py"
/usr/bin/python3 -c 'import pyatspi, aiosmtpd' 2>/dev/null || { echo "pyatspi or aiosmtpd missing: skipped"; exit 77; }

# The server's certificate, for localhost.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" >"$HARNESS_DIR/openssl.log" 2>&1 || fail "openssl"
/usr/bin/python3 "$SUPPORT_SOURCE/smtp/smtp_server.py" --record "$WORK/received.jsonl" --mode starttls \
    --cert "$WORK/cert.pem" --key "$WORK/key.pem" >"$WORK/smtp.out" 2>"$HARNESS_DIR/smtp.log" &
track_pid $!
port_known() { grep -q '^PORT ' "$WORK/smtp.out"; }
wait_for 20 port_known
PORT=$(sed -n 's/^PORT //p' "$WORK/smtp.out")

# A session bus of the test's own, where the accessibility bus starts on demand.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WORK/bus" 2>"$HARNESS_DIR/dbus.log" &
track_pid $!
bus_known() { [[ -s "$WORK/bus" ]]; }
wait_for 10 bus_known
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
export SSL_CERT_FILE="$WORK/cert.pem"

printf '[Email]\nName=Ann Lee\nEmail=ann@example.org\nServer=localhost\nPort=%s\nSSL=0\n' "$PORT" |
    write_settings "$data/BrimoraSettings/BrimoraSettings.stm"
start_brimora "$app"
find_main_window() { [[ -n "$(xdotool search --onlyvisible --pid "$BRIMORA_PID" --name '^Brimora' 2>/dev/null)" ]]; }
wait_for 30 find_main_window

drive() { /usr/bin/python3 "$DRIVE" "$BRIMORA_PID" "$@" 2>>"$HARNESS_DIR/atspi.log"; }
text_is() { [[ "$(drive text "$1")" == "$2" ]]; }
shown() { drive shown "$1"; }
enabled() { drive enabled "$1"; }

# The copied address becomes the composer's To.
printf 'bob@example.org' >"$WORK/address.txt"
clip_set UTF8_STRING "$WORK/address.txt"
wait_for 30 text_is "To:" "bob@example.org"
wait_for 10 text_is "From:" "Ann Lee <ann@example.org>"
wait_for 10 enabled "Send"

# A To text ending with a comma is refused, and nothing is sent.
drive set-text "To:" "bob@example.org," || fail "To: not found"
drive set-text "Subject:" "Grüße aus Köln" || fail "Subject: not found"
drive set-text "Message:" $'Line one\nLine two' || fail "Message: not found"
drive press "Send" || fail "Send not found"
wait_for 10 shown "Invalid recipients"
[[ ! -s "$WORK/received.jsonl" ]] || fail "a refused To text was sent"

# Two recipients separated by ";": the box shows them with a comma and both receive the mail.
drive set-text "To:" "bob@example.org;carol@example.org"
drive press "Send"
wait_for 30 shown "Email was sent successfully"
wait_for 10 text_is "To:" "bob@example.org,carol@example.org"
wait_for 10 text_is "Subject:" "Grüße aus Köln" # the texts stay for another send
wait_for 10 test -s "$WORK/received.jsonl"

/usr/bin/python3 - "$WORK/received.jsonl" <<'PY' || fail "the received mail is not as sent"
import base64, json, sys
mail = json.loads(open(sys.argv[1]).readline())
p = mail["parsed"]
checks = [
    (mail["rcpt_tos"] == ["bob@example.org", "carol@example.org"], "both recipients"),
    (mail["mail_from"] == "ann@example.org", "the sender"),
    (mail["tls"], "STARTTLS"),
    (p["defects"] == 0, "a well-formed message"),
    (p["headers"]["Subject"] == "Grüße aus Köln", "the subject"),
    (p["headers"]["From"] == "Ann Lee <ann@example.org>", "From"),
    (p["headers"]["X-mailer"] == "Brimora", "X-mailer"),
    (p["type"] == "multipart/alternative" and len(p["parts"]) == 1, "one text part"),
    (base64.b64decode(p["parts"][0]["payload"]) == b"\xef\xbb\xbfLine one\r\nLine two\r\n", "the text"),
]
failed = [what for ok, what in checks if not ok]
print("failed:", failed, json.dumps(p)[:2000]) if failed else None
sys.exit(1 if failed else 0)
PY
stop_brimora
echo "PASS"
