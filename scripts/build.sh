#!/bin/sh
# Configures and builds in ./build (or $BUILD_DIR).
#   sh scripts/build.sh             everything: program, tests, benchmarks
#   sh scripts/build.sh --program   the program alone (what the demo runs)
# Further arguments go to cmake's configure step (the demo and the test script
# add -DVELMORA_UNITY_BUILD=ON, which halves a build from scratch). Uses ccache when it is
# installed; the cache is keyed on paths relative to the checkout, so several
# checkouts of the project share it.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
PARTS="-DVELMORA_BUILD_TESTS=ON -DVELMORA_BUILD_BENCH=ON"
TARGET=all
if [ "${1:-}" = "--program" ]; then
  shift
  PARTS="-DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF"
  TARGET=velmora
fi
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $PARTS $LAUNCHER "$@"
cmake --build "$BUILD_DIR" --target "$TARGET" -j "$(nproc)"
