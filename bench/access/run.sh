#!/bin/sh
# Builds and runs the Access provider benchmarks in a release build: reading
# the generated 200,000-row Sales table in both file formats (and the
# encrypted copy), and translating Access SQL of growing length.
#   bench/access/run.sh [build-dir]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-bench}
fixtures=${VELMORA_FIXTURES:-$here/../shared/fixtures}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_UI=OFF >/dev/null
cmake --build "$build" --target access_bench sample_bench crypt_bench translate_bench -j2 >/dev/null
for f in bench_200k.mdb bench_200k.accdb; do
  for run in 1 2 3; do
    "$build/bench/access/access_bench" "$fixtures/access/generated/$f" Sales
  done
done
for f in bench_200k.mdb bench_200k.accdb; do
  "$build/bench/access/sample_bench" "$fixtures/access/generated/$f" Sales
done
"$build/bench/access/crypt_bench" "$fixtures/access/generated/bench_200k.accdb" Sales
"$build/bench/access/translate_bench"
