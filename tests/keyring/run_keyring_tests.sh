#!/usr/bin/env bash
# Runs the keyring tests: first inside a private D-Bus session with GNOME Keyring unlocked (a keyring of
# its own in a temporary home), then with no session bus at all, as on a desktop without a keyring.
set -euo pipefail
tests=$1
command -v gnome-keyring-daemon >/dev/null && command -v dbus-run-session >/dev/null || {
    echo "gnome-keyring-daemon or dbus-run-session is missing: skipped"
    exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export BRIMORA_KEYRING_FOLDER="$work/data/BrimoraSettings"
unset DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- bash -c '
    set -e
    # The daemon stays for the session; its "login" keyring is created and unlocked with this password.
    printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$0" --gtest_filter="Keyring.*"' "$tests"
"$tests" --gtest_filter="KeyringGone.*"
