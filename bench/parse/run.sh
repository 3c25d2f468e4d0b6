#!/bin/sh
# Builds and runs the value-parsing benchmark in a release build.
#   bench/parse/run.sh [build-dir] [count]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_UI=OFF >/dev/null
cmake --build "$build" --target parse_bench -j2 >/dev/null
"$build/bench/parse/parse_bench" ${2:-1000000}
