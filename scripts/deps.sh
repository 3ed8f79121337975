# Debian 12 packages Brimora needs to build, run and test. Sourced by scripts/run and scripts/test.
BRIMORA_PACKAGES="cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-multimedia-dev qt6-image-formats-plugins
  qtkeychain-qt6-dev libcurl4-openssl-dev libzip-dev zlib1g-dev libx11-dev libxtst-dev libxcb1-dev libxcb-keysyms1-dev
  libxcb-xtest0-dev libxcb-res0-dev libxres-dev libbackward-cpp-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xclip xdotool openbox trayer x11-utils imagemagick python3-aiosmtpd tzdata
  libreoffice-writer-nogui
  lintian desktop-file-utils appstream
  clang-14 libclang-rt-14-dev"

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs what is missing; does nothing (and needs no network) when everything is there.
install_packages() {
  local missing=""
  for p in $BRIMORA_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  fi
}
