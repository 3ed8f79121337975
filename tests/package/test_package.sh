#!/usr/bin/env bash
# The Debian package of this build: built with cpack, unpacked into a temporary root with dpkg -x, and
# checked the way the desktop meets it: the launcher's command and icon exist where it points, the
# AppStream data and the launcher validate, the installation configuration is a conffile, the
# dependencies were computed, both programs answer --version, and lintian finds no error.
#   test_package.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/brimora_*_*.deb 2>/dev/null | head -n 1)
[[ -n "$deb" ]] || fail "no brimora_VERSION_ARCH.deb in $(ls "$work/out")"
[[ $(basename "$deb") == brimora_1.7.0_$(dpkg --print-architecture).deb ]] || fail "package name $(basename "$deb")"

root="$work/root"
dpkg -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

launcher="$root/usr/share/applications/app.brimora.Brimora.desktop"
[[ -f "$launcher" ]] || fail "no launcher"
exec_cmd=$(sed -n 's/^Exec=//p' "$launcher" | cut -d' ' -f1)
icon=$(sed -n 's/^Icon=//p' "$launcher")
[[ -x "$root/usr/bin/$exec_cmd" ]] || fail "the launcher runs $exec_cmd, which is not in /usr/bin"
[[ -x "$root/usr/bin/brimora-cli" ]] || fail "no /usr/bin/brimora-cli"
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "no scalable icon $icon.svg"
for size in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [[ -f "$png" ]] || fail "no ${size}x${size} icon"
    python3 - "$png" "$size" <<'PY' || fail "$png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
assert data[:8] == b'\x89PNG\r\n\x1a\n'
assert struct.unpack('>II', data[16:24]) == (int(sys.argv[2]),) * 2
PY
done
[[ -f "$root/usr/share/metainfo/app.brimora.Brimora.metainfo.xml" ]] || fail "no AppStream metainfo"
[[ -f "$root/etc/brimora/brimora.conf" ]] || fail "no /etc/brimora/brimora.conf"
grep -qx /etc/brimora/brimora.conf "$work/control/conffiles" || fail "brimora.conf is not a conffile"
[[ -f "$root/usr/share/doc/brimora/copyright" ]] || fail "no copyright file"
grep -q '^Depends:.*libqt6widgets6' "$work/control/control" || fail "dependencies not computed: $(cat "$work/control/control")"
# The preview's web engine, which the program loads from ../lib/brimora beside itself.
[[ -f "$root/usr/lib/brimora/libbrimora_webengine.so" ]] || fail "no /usr/lib/brimora/libbrimora_webengine.so"
grep -q '^Depends:.*libqt6webenginewidgets6' "$work/control/control" || fail "the web engine is not a dependency"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$launcher" || fail "the launcher does not validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$root/usr/share/metainfo/app.brimora.Brimora.metainfo.xml" \
        >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "the metainfo does not validate"; }
fi

# The optional parts are named for the package manager: the desktop's opener, LibreOffice Writer in either variant.
grep -q '^Recommends:.*xdg-utils' "$work/control/control" || fail "xdg-utils is not recommended"
grep -q '^Suggests:.*libreoffice-writer | libreoffice-writer-nogui' "$work/control/control" ||
    fail "LibreOffice Writer is not suggested"

# A manual page for each program, naming every command the tool's help lists.
for page in brimora brimora-cli; do
    [[ -f "$root/usr/share/man/man1/$page.1.gz" ]] || fail "no manual page for $page"
done
man_text=$(zcat "$root/usr/share/man/man1/brimora-cli.1.gz" | sed 's/\\-/-/g')
for command in $("$root/usr/bin/brimora-cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'); do
    grep -q "^\.BI* $command\b" <<<"$man_text" || fail "the manual page of brimora-cli does not describe '$command'"
done

[[ $("$root/usr/bin/brimora-cli" --version) == "brimora-cli 1.7.0" ]] || fail "brimora-cli --version"
[[ $(QT_QPA_PLATFORM=offscreen "$root/usr/bin/brimora" --version) == "brimora 1.7.0" ]] || fail "brimora --version"
"$root/usr/bin/brimora-cli" --help | grep -q 'decipher --text FILE' || fail "brimora-cli --help"

if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log"; fail "lintian reports errors"; }
    cat "$work/lintian.log"
    ! grep -q 'no-manual-page' "$work/lintian.log" || fail "lintian misses a manual page"
fi
echo "package ok: $(basename "$deb")"
