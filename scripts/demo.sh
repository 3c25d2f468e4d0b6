#!/bin/sh
# Installs what is needed, builds the program and runs its main job once from
# the command line against the sample Access database of the fixtures,
# printing the run's log.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
OUT="${OUT:-$PWD/demo-output}"
FIXTURES="${VELMORA_FIXTURES:-$PWD/../shared/fixtures}"
SOURCE="$FIXTURES/access/real/nwind.mdb"
rm -rf "$OUT" && mkdir -p "$OUT/dbf"
cat > "$OUT/source.sql" <<'SQL'
SELECT COUNT(*) AS Orders FROM Orders;
SQL
status=0
./build/velmora access_database="$SOURCE" dbf_database="$OUT/dbf" source_sql="$OUT/source.sql" \
  logfile="$OUT/velmora.log" || status=$?
cat "$OUT/velmora.log"
echo "Run finished with exit status $status; log: $OUT/velmora.log"
exit $status
