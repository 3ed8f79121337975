#!/usr/bin/env bash
# What scripts/deps.sh asks apt for, on pretend machines: apt-get and dpkg-query are stand-ins that record
# what they were asked, so no package is installed or removed here.
#   test_deps.sh SOURCE_FOLDER
set -euo pipefail
deps="$(cd "$1" && pwd)/scripts/deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bin="$work/bin"
mkdir -p "$bin"
for tool in grep sed tr id cat env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
# dpkg-query answers "installed" for the packages listed in $work/installed.
cat >"$bin/dpkg-query" <<'SH'
#!/bin/bash
name=${@: -1}
grep -qx "$name" "$STUB_DIR/installed" && printf 'install ok installed' || exit 1
SH
# apt-get logs each call; a simulated install prints the plan in $work/plan.
cat >"$bin/apt-get" <<'SH'
#!/bin/bash
echo "$*" >>"$STUB_DIR/apt.log"
[[ " $* " == *" -s "* ]] && cat "$STUB_DIR/plan"
exit 0
SH
chmod +x "$bin/dpkg-query" "$bin/apt-get"

# Runs install_packages PURPOSE on a machine with the given packages installed; sets $status and $output.
machine() {
    local purpose=$1
    shift
    printf '%s\n' "$@" >"$work/installed"
    : >"$work/apt.log"
    status=0
    output=$(env -i PATH="$bin" STUB_DIR="$work" /bin/bash -c ". '$deps'; install_packages $purpose" 2>&1) || status=$?
}
installs() { grep '^install ' "$work/apt.log" | grep -v -- ' -s ' || true; }
asked_for() { installs | grep -qw -- "$1"; }
: >"$work/plan"

# Building and running installs no test tool.
machine run
[[ $status == 0 ]] || fail "run: $output"
asked_for qt6-base-dev || fail "run does not install Qt: $(installs)"
for tool in libgtest-dev xclip xdotool lintian python3-aiosmtpd imagemagick clang-14 libreoffice-writer-nogui; do
    asked_for "$tool" && fail "run installs the test tool $tool"
done
installs | grep -q -- '--no-remove' || fail "the install may remove packages: $(installs)"

# The tests take an installed LibreOffice Writer (desktop or not, or any soffice) as it is.
machine test libreoffice-writer
asked_for libreoffice-writer-nogui && fail "test replaces libreoffice-writer by the -nogui variant"
asked_for xdotool || fail "test does not install its tools: $(installs)"
machine test
asked_for libreoffice-writer-nogui || fail "test installs no LibreOffice Writer where none is"
printf '#!/bin/sh\n' >"$bin/soffice" && chmod +x "$bin/soffice"
machine test
asked_for libreoffice-writer-nogui && fail "test installs LibreOffice beside a working soffice"
rm "$bin/soffice"

# An install that would remove a package stops before anything is installed, and names the package.
echo "Remv libreoffice-writer [4:7.4.7-1]" >"$work/plan"
machine test
[[ $status != 0 ]] || fail "an install that removes a package went on"
grep -q 'would remove: libreoffice-writer' <<<"$output" || fail "the removed package is not named: $output"
[[ -z $(installs) ]] || fail "packages were installed although one would be removed: $(installs)"
: >"$work/plan"

# Everything there: apt is not asked at all (no network needed).
# shellcheck disable=SC2046
machine test $(env -i PATH="$bin" /bin/bash -c ". '$deps'; echo \$BRIMORA_RUN_PACKAGES \$BRIMORA_PACKAGE_PACKAGES \$BRIMORA_TEST_PACKAGES") libreoffice-writer
[[ $status == 0 && ! -s "$work/apt.log" ]] || fail "apt was called with everything installed: $(cat "$work/apt.log")"
echo "deps ok"
