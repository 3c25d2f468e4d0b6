#!/bin/sh
# Saves one PNG of every window of the desktop interface into a folder, so
# that the windows can be looked at without clicking through the program.
# Runs under a virtual X server (xvfb) with its own temporary settings,
# logged on to nwind.mdb of the shared fixtures and a temporary DBF folder.
#
#   sh scripts/screenshots.sh OUT_DIR [ACCESS_FILE]
set -eu
cd "$(dirname "$0")/.."
OUT="${1:?usage: screenshots.sh OUT_DIR [ACCESS_FILE]}"
FIXTURES="${VELMORA_FIXTURES:-../shared/fixtures}"
ACCESS="$(realpath "${2:-$FIXTURES/access/real/nwind.mdb}")"
BUILD_DIR="${BUILD_DIR:-build}"
[ -f "$ACCESS" ] || { echo "Access file not found: $ACCESS" >&2; exit 1; }
if [ ! -x "$BUILD_DIR/tests/ui/velmora_screenshots" ]; then
  cmake --build "$BUILD_DIR" --target velmora_screenshots
fi
mkdir -p "$OUT"
# The X11 platform, not offscreen: what a user's desktop draws.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$BUILD_DIR/tests/ui/velmora_screenshots" "$OUT" "$ACCESS"
