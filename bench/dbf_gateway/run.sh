#!/bin/sh
# The "DBF" SQL gateway against the engine API: prepared 10-parameter INSERTs
# committed every 1,000 rows, SELECT * over a 10-column table, and (dbase7,
# vfp) count(*) with one and two indexed conditions.
#
#   bench/dbf_gateway/run.sh <build folder> [rows] [dbase3|dbase7|vfp]
#
# Build first: cmake --build <build folder> --target velmora_bench_dbf_gateway
# Targets: the gateway appends at least 60% of the engine API's rows/s, and
# the scan returns at least 1,000,000 rows/s.
set -eu

build=${1:?usage: run.sh <build folder> [rows] [flavour]}
rows=${2:-1000000}
flavour=${3:-dbase3}
bench=$build/bench/dbf_gateway/velmora_bench_dbf_gateway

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
