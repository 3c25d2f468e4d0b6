#!/bin/sh
# Writes the same rows into a DBF table with our engine and with shapelib and
# prints rows/s and peak resident set size of each run.
#
#   bench/dbf/run.sh [build folder] [rows]
#
# The build folder defaults to ./build beside the sources, rows to 1000000.
# Build the targets first:
#   cmake --build <build folder> --target velmora_bench_dbf velmora_bench_dbf_shapelib
# Timing and memory come from /usr/bin/time for every program alike; run it
# on an otherwise idle machine for meaningful wall times.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
rows=${2:-1000000}
engine=${VELMORA_BENCH_DBF:-$build/bench/dbf/velmora_bench_dbf}
shapelib=$build/bench/dbf/velmora_bench_dbf_shapelib

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-dbf.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# measure <label> <command...>: runs the command once, prints one line and
# keeps "label<TAB>rows/s wall<TAB>rows/s cpu<TAB>MB" for the comparison at
# the end. CPU time (user + system) is shown beside wall time because on a
# busy machine the wall time mostly measures waiting for a processor.
measure() {
    label=$1
    shift
    if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err"; then
        echo "$label: failed" >&2
        cat "$work/out" "$work/err" >&2
        return 1
    fi
    read -r wall user sys rss_kb <"$work/time"
    awk -v label="$label" -v rows="$rows" -v w="$wall" -v u="$user" -v s="$sys" \
        -v kb="$rss_kb" -v summary="$work/summary" 'BEGIN {
        cpu = u + s
        wrate = w > 0 ? rows / w : 0
        crate = cpu > 0 ? rows / cpu : 0
        printf "%-22s %9d rows  wall %7.2f s %10.0f rows/s  cpu %7.2f s %10.0f rows/s  peak RSS %6.1f MB\n",
               label, rows, w, wrate, cpu, crate, kb / 1024
        printf "%s\t%.0f\t%.0f\t%.1f\n", label, wrate, crate, kb / 1024 >> summary
    }'
}

echo "DBF write benchmark, $rows rows"
status=0
# The like-for-like runs (the same five dBase III columns) come first, each
# after a sync, so that writing back an earlier run's files does not slow a
# later one.
if [ -x "$engine" ]; then
    sync
    measure "velmora" "$engine" "$work/velmora.dbf" "$rows" dbase3 peer || status=1
    rm -f "$work/velmora.dbf"
else
    echo "velmora: $engine not built" >&2
    status=1
fi
if [ -x "$shapelib" ]; then
    for mode in attr raw; do
        sync
        measure "shapelib ($mode)" "$shapelib" "$work/shapelib.dbf" "$rows" $mode || status=1
        rm -f "$work/shapelib.dbf"
    done
else
    echo "shapelib: $shapelib not built (is libshp-dev installed?)" >&2
fi
# For information: ten columns with a memo, dBase VII and Visual FoxPro.
if [ -x "$engine" ]; then
    for flavour in dbase7 vfp; do
        sync
        measure "velmora $flavour full" "$engine" "$work/full.dbf" "$rows" $flavour full || status=1
        rm -f "$work"/full.*
    done
fi

# Our engine against the faster of the two shapelib runs.
if [ -s "$work/summary" ]; then
    awk -F '\t' '
        $1 == "velmora"       { wall = $2; cpu = $3 }
        $1 ~ /^velmora/       { if ($4 > peak) peak = $4 }
        $1 ~ /^shapelib/      { if ($2 > bestwall) bestwall = $2; if ($3 > bestcpu) bestcpu = $3 }
        END {
            if (wall > 0 && bestwall > 0)
                printf "velmora / best shapelib: %.2fx rows/s by wall time, %.2fx by cpu time (target >= 3x)\n",
                       wall / bestwall, cpu / bestcpu
            if (peak > 0)
                printf "velmora peak RSS, largest run: %.1f MB (target < 50 MB)\n", peak
        }' "$work/summary"
fi
exit $status
