#!/bin/sh
# Installs every Debian package that building, testing and the interop tests
# need. Non-interactive and idempotent; run as root (or through sudo).
set -eu

PACKAGES="
  build-essential cmake pkg-config ninja-build clang-format
  libsqlite3-dev nlohmann-json3-dev
  mdbtools mdbtools-dev
  libpcre2-dev
  nettle-dev libexpat1-dev
  qt6-base-dev libqscintilla2-qt6-dev
  libgtest-dev libgmock-dev
  python3 python3-dbfread python3-dbf pgdbf libdbd-xbase-perl gdal-bin
  libreoffice-calc-nogui libreoffice-base-drivers
  odbc-mdbtools time
  libshp-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  cron
  nodejs
  locales
"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
else
  echo "All packages present."
fi

# The independent reader of encrypted Access files for the interop tests:
# mdb-reader from the npm registry, run under Node. Debian's npm only where no
# npm came with the installed Node. Without the registry the tests that need
# it skip and say so.
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends npm || true
fi
NODE_PREFIX=/usr/local/lib/velmora-node
if command -v npm >/dev/null 2>&1 && [ ! -f "$NODE_PREFIX/node_modules/mdb-reader/package.json" ]; then
  $SUDO mkdir -p "$NODE_PREFIX"
  $SUDO npm install --prefix "$NODE_PREFIX" --no-audit --no-fund --silent mdb-reader@3.2.0 ||
    echo "note: mdb-reader could not be installed; its interop tests will skip"
fi

# A decimal-comma locale: the DBF tests check that number text in files
# never follows the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
