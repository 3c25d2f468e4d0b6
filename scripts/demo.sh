#!/bin/sh
# Installs what is needed, builds the program and runs its main job once from
# the command line.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
OUT="${OUT:-$PWD/demo-output}"
mkdir -p "$OUT"
./build/velmora logfile="$OUT/velmora.log"
echo "Run finished (exit status $?); log: $OUT/velmora.log"
