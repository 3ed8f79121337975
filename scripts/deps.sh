# Debian 12 packages Brimora needs. Sourced by scripts/run, scripts/package and scripts/test, which call
#   install_packages run       what building and running Brimora needs (scripts/run)
#   install_packages package   that, and what building and checking the Debian package needs (scripts/package)
#   install_packages test      all of that, and what the tests add (scripts/test)
# Nothing is ever removed: an install that would remove a package stops and names it.

# Building and running: the compiler and build tools, Qt and the libraries Brimora links, and what
# scripts/run starts when there is no display (a virtual X server, a window manager and a tray).
BRIMORA_RUN_PACKAGES="cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-multimedia-dev qt6-image-formats-plugins
  qtkeychain-qt6-dev libabsl-dev libcurl4-openssl-dev libssl-dev libzip-dev zlib1g-dev libx11-dev libxtst-dev libxcb1-dev libxcb-keysyms1-dev
  libxcb-xtest0-dev libxcb-res0-dev libbackward-cpp-dev libgl-dev
  xvfb openbox trayer"

# The Debian package: its dependencies are computed by dpkg-shlibdeps, and it is checked by lintian, the
# launcher's and the AppStream data's validators.
BRIMORA_PACKAGE_PACKAGES="dpkg-dev lintian desktop-file-utils appstream"

# What the tests add: the test and benchmark libraries, the X11 tools the end-to-end tests drive the program
# with, the accessibility interface they find its controls through (a session bus of their own, the AT-SPI
# bus and its Python client), the SMTP test server, the picture tools, openssl for the keys that sign test
# updates, iproute2 for the test networks, time zones, clang for the fuzz targets, and a keyring on a
# private session bus for the secrets.
BRIMORA_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libxres-dev
  xclip xdotool x11-utils dbus dbus-daemon dbus-bin at-spi2-core python3-pyatspi gnome-keyring
  imagemagick python3-aiosmtpd openssl iproute2 tzdata
  clang-14 libclang-rt-14-dev"

# Parts that any of several packages provide, as "COMMAND:PACKAGE|PACKAGE...". The part is present when the
# command is found or one of the packages is installed; otherwise the first package is installed. The tests
# preview office documents through LibreOffice Writer: a desktop's libreoffice-writer serves as well as the
# smaller libreoffice-writer-nogui, and must never be replaced by it.
BRIMORA_TEST_ALTERNATIVES="soffice:libreoffice-writer-nogui|libreoffice-writer|libreoffice-core|libreoffice-core-nogui"

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The packages of the list that are not installed.
missing_packages() {
  local p missing=""
  for p in $1; do
    package_installed "$p" || missing="$missing $p"
  done
  echo "$missing"
}

# For each "COMMAND:A|B..." of the list whose command is not found and none of whose packages is installed,
# the first package.
missing_alternatives() {
  local entry command choices choice found missing=""
  for entry in $1; do
    command=${entry%%:*}
    choices=${entry#*:}
    command -v "$command" >/dev/null 2>&1 && continue
    found=""
    for choice in ${choices//|/ }; do
      package_installed "$choice" && found=1 && break
    done
    [ -n "$found" ] || missing="$missing ${choices%%|*}"
  done
  echo "$missing"
}

# Installs what is missing for PURPOSE (run, package or test); does nothing (and needs no network) when
# everything is there.
install_packages() {
  local purpose=${1:-run} wanted="$BRIMORA_RUN_PACKAGES" alternatives="" missing removed
  case "$purpose" in
    run) ;;
    package) wanted="$wanted $BRIMORA_PACKAGE_PACKAGES" ;;
    test)
      wanted="$wanted $BRIMORA_PACKAGE_PACKAGES $BRIMORA_TEST_PACKAGES"
      alternatives="$BRIMORA_TEST_ALTERNATIVES"
      ;;
    *) echo "install_packages: unknown purpose '$purpose'" >&2; return 2 ;;
  esac
  missing="$(missing_packages "$wanted")$(missing_alternatives "$alternatives")"
  [ -n "${missing// /}" ] || return 0
  echo "Installing:$missing"
  as_root apt-get update -q
  # Ask apt first what the install would do: it must remove nothing the user has.
  removed=$(LC_ALL=C apt-get install -s -q --no-install-recommends $missing | sed -n 's/^Remv \([^ ]*\).*/\1/p' |
    tr '\n' ' ')
  removed=${removed% }
  if [ -n "$removed" ]; then
    echo "Installing$missing would remove: $removed" >&2
    echo "Nothing was installed or removed. Install the packages above by hand, choosing what to keep." >&2
    return 1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-remove --no-install-recommends $missing
}
