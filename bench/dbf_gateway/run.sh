#!/bin/sh
# The "DBF" SQL gateway against the engine API: prepared 10-parameter INSERTs
# committed every 1,000 rows, SELECT * over a 10-column table, (dbase7, vfp)
# count(*) with one and two indexed conditions; then the five dBase III
# columns of the shapelib peer through the gateway, the engine API and
# shapelib, the same rows, rates per CPU second.
#
#   bench/dbf_gateway/run.sh <build folder> [rows] [dbase3|dbase7|vfp]
#
# Build first: cmake --build <build folder> --target velmora_bench_dbf_gateway
# velmora_bench_dbf_shapelib (the latter only where libshp-dev is installed).
# Targets: the gateway appends at least 60% of the engine API's rows/s, the
# scan returns at least 1,000,000 rows/s, and the gateway writes the five
# peer columns at least 1.5x as fast as the faster shapelib run.
set -eu

build=${1:?usage: run.sh <build folder> [rows] [flavour]}
rows=${2:-1000000}
flavour=${3:-dbase3}
bench=$build/bench/dbf_gateway/velmora_bench_dbf_gateway
shapelib=$build/bench/dbf/velmora_bench_dbf_shapelib

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-gateway.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

mkdir "$work/insert" "$work/scan"
"$bench" "$work/insert" insert "$rows" "$flavour"
rm -rf "$work/insert"
"$bench" "$work/scan" scan "$rows" "$flavour"
if [ "$flavour" != dbase3 ]; then
  mkdir "$work/search"
  "$bench" "$work/search" search "$rows" "$flavour"
fi

# Like for like with shapelib: the five peer columns, dBase III.
mkdir "$work/peer"
"$bench" "$work/peer" peer "$rows" | tee "$work/peer.txt"
rm -rf "$work/peer"
if [ ! -x "$shapelib" ]; then
    echo "shapelib: $shapelib not built (is libshp-dev installed?)" >&2
    exit 0
fi
# Best of three runs of each mode, as the gateway's figure is.
best=0
for mode in attr raw; do
    for run in 1 2 3; do
        sync
        /usr/bin/time -f '%U %S' -o "$work/time" "$shapelib" "$work/shapelib.dbf" "$rows" "$mode" >/dev/null
        rm -f "$work/shapelib.dbf"
        read -r user sys <"$work/time"
        rate=$(awk -v r="$rows" -v u="$user" -v s="$sys" 'BEGIN { c = u + s; printf "%.0f", (c > 0 ? r / c : 0) }')
        printf '  shapelib (%s) %7.2f s CPU %29.0f rows/s\n' "$mode" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$rate"
        [ "$rate" -gt "$best" ] && best=$rate
    done
done
gateway=$(awk '/SQL gateway/ { for (i = 1; i <= NF; ++i) if ($i == "rows/s") { print $(i - 1); exit } }' "$work/peer.txt")
awk -v g="$gateway" -v b="$best" 'BEGIN {
    if (b > 0) printf "gateway / best shapelib, five peer columns: %.2fx rows/s by cpu time (target >= 1.5x)\n", g / b }'
