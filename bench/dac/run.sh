#!/bin/sh
# Builds and runs the data-access benchmark in a release build.
#   bench/dac/run.sh [build-dir] [rows]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_UI=OFF >/dev/null
cmake --build "$build" --target dac_bench -j2 >/dev/null
"$build/bench/dac/dac_bench" ${2:-1000000}
