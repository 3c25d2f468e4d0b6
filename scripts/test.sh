#!/bin/sh
# Installs what is needed, builds, and runs every test suite (unit, e2e,
# interop, ui). Exits non-zero when anything fails.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-test-deps.sh
sh scripts/check-format.sh
sh scripts/build.sh -DVELMORA_UNITY_BUILD=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --timeout 600
