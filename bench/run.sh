#!/bin/sh
# Builds the benchmarks in release mode and runs every bench/<area>/run.sh,
# printing the figures each reports.
set -eu
cd "$(dirname "$0")/.."
export BUILD_DIR="${BUILD_DIR:-$PWD/build-bench}"
sh scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_UI=OFF
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  echo "== $script"
  sh "$script" "$BUILD_DIR"
done
