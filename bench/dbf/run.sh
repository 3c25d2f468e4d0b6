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

# measure <label> <command...>: runs the command once, prints one line and
# keeps "label<TAB>rows/s<TAB>MB" for the comparison at the end.
measure() {
    label=$1
    shift
    if ! /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err"; then
        echo "$label: failed" >&2
        cat "$work/out" "$work/err" >&2
        return 1
    fi
    read -r seconds rss_kb <"$work/time"
    awk -v label="$label" -v rows="$rows" -v s="$seconds" -v kb="$rss_kb" -v summary="$work/summary" 'BEGIN {
        rate = s > 0 ? rows / s : 0
        printf "%-22s %9d rows %8.2f s %12.0f rows/s   peak RSS %7.1f MB\n", label, rows, s, rate, kb / 1024
        printf "%s\t%.0f\t%.1f\n", label, rate, kb / 1024 >> summary
    }'
}

echo "DBF write benchmark, $rows rows"
status=0
if [ -x "$engine" ]; then
    # Like for like with shapelib: the same five columns of dBase III.
    measure "velmora" "$engine" "$work/velmora.dbf" "$rows" dbase3 peer || status=1
    # For information: ten columns with a memo, dBase VII and Visual FoxPro.
    measure "velmora dBase VII full" "$engine" "$work/velmora7.dbf" "$rows" dbase7 full || status=1
    measure "velmora VFP full" "$engine" "$work/velmoravfp.dbf" "$rows" vfp full || status=1
    rm -f "$work"/velmora*.*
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
    awk -F '\t' '
        $1 == "velmora"       { ours = $2; rss = $3 }
        $1 ~ /^velmora/       { if ($3 > peak) peak = $3 }
        $1 ~ /^shapelib/      { if ($2 > best) best = $2 }
        END {
            if (ours > 0 && best > 0)
                printf "velmora / best shapelib: %.2fx rows/s (target >= 3x)\n", ours / best
            if (peak > 0)
                printf "velmora peak RSS, largest run: %.1f MB (target < 50 MB)\n", peak
        }' "$work/summary"
fi
exit $status
