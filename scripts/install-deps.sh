#!/bin/sh
# Installs the Debian packages that building and running the program need
# (what scripts/demo.sh uses). scripts/install-test-deps.sh adds what the
# tests, benchmarks and interop checks need. Non-interactive and idempotent;
# run as root (or through sudo).
#   sh scripts/install-deps.sh [extra packages ...]
set -eu

PACKAGES="
  build-essential cmake pkg-config ninja-build
  libsqlite3-dev nlohmann-json3-dev
  mdbtools-dev
  libpcre2-dev
  nettle-dev libexpat1-dev
  qt6-base-dev libqscintilla2-qt6-dev
  cron
  python3 python3-dbfread
  $*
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
