#!/usr/bin/env bash
# Clipboard capture benchmark: drives the real program under Xvfb with 1,000 distinct texts of about 200
# bytes, set with xclip 100, 50 and 20 ms apart (a fresh data folder each), and prints one JSON line per
# spacing: stored count, set-to-stored latency (median, p99), CPU time per change, memory.
#
#   bench/capture/run.sh [COUNT] [SPACING_MS...]
#
# BRIMORA_BIN, BRIMORA_CLI and BRIMORA_TEST_SUPPORT name the programs, as for the end-to-end tests; they
# default to the build folder "build".
root=$(cd "$(dirname "$0")/../.." && pwd)
export BRIMORA_BIN=${BRIMORA_BIN:-$root/build/src/app/brimora}
export BRIMORA_CLI=${BRIMORA_CLI:-$root/build/tools/brimora-cli}
export BRIMORA_TEST_SUPPORT=${BRIMORA_TEST_SUPPORT:-$root/build/tests/support}
count=${1:-1000}
shift || true
spacings=("$@")
((${#spacings[@]})) || spacings=(100 50 20)

source "$root/tests/e2e/harness.sh"

for spacing in "${spacings[@]}"; do
    app=$(make_app_folder)
    # BENCH_SETTINGS: settings lines for the run, e.g. "StartMinimize=1" to measure with the window put away.
    if [[ -n "${BENCH_SETTINGS:-}" ]]; then
        printf '[General Settings]\n%s\n' "$BENCH_SETTINGS" | write_settings "$app/data/BrimoraSettings/BrimoraSettings.stm"
    fi
    start_brimora "$app"
    wait_for 30 test -d "$app/data/BrimoraSettings"
    python3 "$root/bench/capture/capture_bench.py" --pid "$BRIMORA_PID" --data "$app/data" --cli "$BRIMORA_CLI" \
        --spacing "$spacing" --count "$count" || fail "the benchmark driver failed"
    stop_brimora
done
