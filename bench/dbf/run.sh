#!/bin/sh
# Writes the same rows into a DBF table with our engine and with shapelib and
# prints rows/s and peak resident set size of each run.
#
#   bench/dbf/run.sh [build folder] [rows]
#
# The build folder defaults to ./build beside the sources, rows to 1000000.
# Build the targets first:
#   cmake --build <build folder> --target velmora_bench_dbf velmora_bench_dbf_shapelib
# Timing and memory come from /usr/bin/time for every program alike.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
rows=${2:-1000000}
engine=${VELMORA_BENCH_DBF:-$build/bench/dbf/velmora_bench_dbf}
shapelib=$build/bench/dbf/velmora_bench_dbf_shapelib

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-dbf.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# measure <label> <command...>: runs the command once, prints one line.
measure() {
    label=$1
    shift
    if ! /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err"; then
        echo "$label: failed" >&2
        cat "$work/out" "$work/err" >&2
        return 1
    fi
    read -r seconds rss_kb <"$work/time"
    awk -v label="$label" -v rows="$rows" -v s="$seconds" -v kb="$rss_kb" 'BEGIN {
        rate = s > 0 ? rows / s : 0
        printf "%-18s %9d rows %8.2f s %12.0f rows/s   peak RSS %7.1f MB\n", label, rows, s, rate, kb / 1024
    }' | tee -a "$work/summary"
}

echo "DBF write benchmark, $rows rows"
status=0
if [ -x "$engine" ]; then
    measure "velmora" "$engine" "$work/velmora.dbf" "$rows" || status=1
else
    echo "velmora: $engine not built" >&2
    status=1
fi
if [ -x "$shapelib" ]; then
    measure "shapelib (attr)" "$shapelib" "$work/shapelib.dbf" "$rows" attr || status=1
    measure "shapelib (raw)" "$shapelib" "$work/shapelib_raw.dbf" "$rows" raw || status=1
else
    echo "shapelib: $shapelib not built (is libshp-dev installed?)" >&2
fi

# Our engine against the faster of the two shapelib runs.
if [ -s "$work/summary" ]; then
    awk '
        /^velmora /            { ours = $(NF-5); rss = $(NF-1) }
        /^shapelib/            { if ($(NF-5) > best) best = $(NF-5) }
        END {
            if (ours > 0 && best > 0)
                printf "velmora / best shapelib: %.2fx rows/s (target >= 3x); velmora peak RSS %.1f MB (target < 50 MB)\n",
                       ours / best, rss
        }' "$work/summary"
fi
exit $status
