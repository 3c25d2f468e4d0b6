#!/bin/sh
# Installs everything the tests, benchmarks and interop checks need on top of
# what building and running need (scripts/install-deps.sh): GoogleTest, the
# style checker, independent DBF readers (python3 dbf, pgdbf, Perl XBase,
# GDAL, LibreOffice Calc), mdbtools' programs, Node with the mdb-reader
# package, clang for the fuzz targets, a virtual X server for the interface
# tests and screenshots, and a decimal-comma locale. Idempotent; run as root
# (or through sudo).
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh \
  clang-format libgtest-dev libgmock-dev \
  mdbtools odbc-mdbtools time \
  python3-dbf pgdbf libdbd-xbase-perl gdal-bin \
  libreoffice-calc-nogui libreoffice-base-drivers \
  clang libclang-rt-14-dev \
  xvfb xauth fonts-dejavu-core \
  nodejs locales

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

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
