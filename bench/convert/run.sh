#!/bin/sh
# The main job timed against its peers: the 200,000-row Sales table of
# bench_200k.mdb and .accdb converted into Visual FoxPro and dBase IV by a
# table-set session on the command line, beside mdb-export of the same table
# to a CSV file and GDAL's ogr2ogr over ODBC (MDBTools driver) into a
# shapefile's DBF. Best of three wall and processor times, ratios (wall and
# processor time against mdb-export's), and peak RSS; the peak RSS of a
# 50,000-row window shows that memory does not grow with the rows. The same
# conversion with verify=1 (each item's rows read back and compared) shows
# what verification adds, in wall and processor time. Then the 40 tables of
# many_tables.mdb in one run against mdb-export of the tables one by one.
# On a busy machine the processor times and the ratios of one run say more
# than the wall times.
#   bench/convert/run.sh [build-dir]
#   VELMORA_BENCH_EXE=/path/to/velmora bench/convert/run.sh   # times that program, builds nothing
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-bench}
fixtures=${VELMORA_FIXTURES:-$here/../shared/fixtures}
velmora=${VELMORA_BENCH_EXE:-$build/velmora}
if [ -z "$VELMORA_BENCH_EXE" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_UI=OFF >/dev/null
  cmake --build "$build" --target velmora -j2 >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELMORA_CONFIG_HOME="$work/config" VELMORA_APPDATA="$work/appdata" VELMORA_DOCUMENTS="$work/docs"

session() { # $1 file, $2 rows (0: all)
  if [ "$2" = 0 ]; then rows="LoadRowsType=All"; else rows="LoadRowsType=Part"; fi
  printf '[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\nSourceStoreType=\r\nSourceSchema=\r\nShowViews=0\r\nSelectedItems=Sales\r\nDestSchema=\r\nLoadType=Replace\r\nTableMaps=-1;Sales;To Be Created\r\nFieldsMaps=\r\n%s\r\nLoadRows=%s\r\nSkipRows=0\r\nErrorsToAllow=0\r\nLogFile=\r\n' "$rows" "$2" > "$1"
}
session "$work/all.ula" 0
session "$work/50k.ula" 50000

# best-of-three "seconds rss_kb cpu_seconds" of a command (cpu: user + system;
# it says more than wall time on a busy machine)
best() {
  best_s=""; best_rss=""; best_cpu=""
  for run in 1 2 3; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
    read -r s rss user sys < "$work/time"
    cpu=$(awk "BEGIN{print $user + $sys}")
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
    if [ -z "$best_cpu" ] || awk "BEGIN{exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
    if [ -z "$best_rss" ] || [ "$rss" -gt "$best_rss" ]; then best_rss=$rss; fi
  done
  echo "$best_s $best_rss $best_cpu"
}

printf '%-18s %-14s %7s %7s %13s %10s %9s %7s %10s %9s %9s %7s %7s %9s\n' file converter "best s" "cpu s" "vs mdb-export" "cpu vs mdb" "ogr/ours" "RSS MB" "RSS 50k MB" "verify s" "v cpu s" "+wall" "+cpu" "v RSS MB"
for f in bench_200k.mdb bench_200k.accdb; do
  src="$fixtures/access/generated/$f"
  set -- $(best sh -c "mdb-export '$src' Sales > '$work/out/sales.csv'"); export_s=$1; export_cpu=$3
  set -- $(best ogr2ogr -f "ESRI Shapefile" "$work/out" "ODBC:DRIVER=MDBTools;DBQ=$src" Sales); ogr_s=$1; ogr_cpu=$3
  printf '%-18s %-14s %7s %7s\n' "$f" mdb-export "$export_s" "$export_cpu"
  printf '%-18s %-14s %7s %7s\n' "$f" ogr2ogr "$ogr_s" "$ogr_cpu"
  for flavour in VisualFoxPro dBaseIV; do
    set -- $(best "$velmora" session="$work/all.ula" access_database="$src" dbf_database="$work/out" \
      dbf_format=$flavour logfile="$work/out/run.log"); ours_s=$1; ours_rss=$2; ours_cpu=$3
    set -- $(best "$velmora" session="$work/50k.ula" access_database="$src" dbf_database="$work/out" \
      dbf_format=$flavour logfile="$work/out/run.log"); rss50=$2
    set -- $(best "$velmora" session="$work/all.ula" access_database="$src" dbf_database="$work/out" \
      dbf_format=$flavour logfile="$work/out/run.log" verify=1); v_s=$1; v_rss=$2; v_cpu=$3
    grep -q "Verified: 200000 rows" "$work/out/run.log" || { echo "verify=1 did not verify the rows" >&2; exit 1; }
    awk -v f="$f" -v c="$flavour" -v s="$ours_s" -v cpu="$ours_cpu" -v e="$export_s" -v ec="$export_cpu" \
      -v o="$ogr_s" -v r="$ours_rss" -v r5="$rss50" -v vs="$v_s" -v vc="$v_cpu" -v vr="$v_rss" \
      'BEGIN{printf "%-18s %-14s %7s %7s %13.2f %10.2f %9.1f %7.1f %10.1f %9s %9s %6.0f%% %6.0f%% %9.1f\n", f, c, s, cpu, s/e, cpu/ec, o/s, r/1024, r5/1024, vs, vc, 100*(vs-s)/s, 100*(vc-cpu)/cpu, vr/1024}'
  done
done

# Many small tables: one run for the whole database against mdb-export of
# each table in turn (best of three for both).
src="$fixtures/access/generated/many_tables.mdb"
tables=$(mdb-tables -1 "$src")
set -- $(best sh -c "for t in \$(mdb-tables -1 '$src'); do mdb-export '$src' \"\$t\" > '$work/out/t.csv' || exit 1; done")
export_s=$1; export_cpu=$3
set -- $(best "$velmora" tables='*' access_database="$src" dbf_database="$work/out" dbf_format=VisualFoxPro \
  logfile="$work/out/run.log"); ours_s=$1; ours_rss=$2; ours_cpu=$3
echo
printf '%-18s %-14s %7s %7s %13s %10s %7s\n' file converter "best s" "cpu s" "vs mdb-export" "cpu vs mdb" "RSS MB"
printf '%-18s %-14s %7s %7s\n' many_tables.mdb "mdb-export x$(echo "$tables" | wc -l)" "$export_s" "$export_cpu"
awk -v s="$ours_s" -v cpu="$ours_cpu" -v e="$export_s" -v ec="$export_cpu" -v r="$ours_rss" \
  'BEGIN{printf "%-18s %-14s %7s %7s %13.2f %10.2f %7.1f\n", "many_tables.mdb", "VisualFoxPro", s, cpu, s/e, cpu/ec, r/1024}'
