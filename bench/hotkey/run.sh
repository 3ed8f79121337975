#!/usr/bin/env bash
# Runs the hot-key menu benchmark under Xvfb with openbox (the key pressed through XTest, grabbed by the
# program's X11 hot key, the menu mapped and exposed by the real X server).
#   bench/hotkey/run.sh [benchmark options]
root=$(cd "$(dirname "$0")/../.." && pwd)
export BRIMORA_BIN=${BRIMORA_BIN:-$root/build/src/app/brimora}
export BRIMORA_CLI=${BRIMORA_CLI:-$root/build/tools/brimora-cli}
export BRIMORA_TEST_SUPPORT=${BRIMORA_TEST_SUPPORT:-$root/build/tests/support}
source "$root/tests/e2e/harness.sh"
"$root/build/bench/hotkey/brimora_hotkey_bench" "$@"
