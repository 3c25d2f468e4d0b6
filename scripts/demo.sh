#!/bin/sh
# Installs what is needed, builds the program and runs it from the command
# line against the sample Access database of the fixtures: a query on the
# Access side, then a table written on the DBF side. Prints the run's log.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
OUT="${OUT:-$PWD/demo-output}"
FIXTURES="${VELMORA_FIXTURES:-$PWD/../shared/fixtures}"
SOURCE="$FIXTURES/access/real/nwind.mdb"
rm -rf "$OUT" && mkdir -p "$OUT/dbf"
cat > "$OUT/source.sql" <<'SQL'
SELECT TOP 5 CompanyName, City FROM Customers ORDER BY CompanyName;
SQL
cat > "$OUT/dest.sql" <<'SQL'
CREATE TABLE CITIES (NAME CHAR(40), COUNTRY CHAR(20), SINCE DATE);
INSERT INTO CITIES VALUES ('Berlin', 'Germany', '2020-01-31');
INSERT INTO CITIES VALUES ('M' || char(252) || 'nchen', 'Germany', '2021-06-15');
SQL
status=0
for target in source_sql dest_sql; do
  file="$OUT/${target%_sql}.sql"
  ./build/velmora access_database="$SOURCE" dbf_database="$OUT/dbf" dbf_format=dBaseIV "$target=$file" \
    logfile="$OUT/velmora.log" || status=$?
done
cat "$OUT/velmora.log"
ls -l "$OUT/dbf"
# Read the new table back with an independent DBF reader.
/usr/bin/python3 -c 'import sys, dbfread; [print(dict(r)) for r in dbfread.DBF(sys.argv[1])]' "$OUT/dbf/CITIES.DBF"
echo "Runs finished with exit status $status; log: $OUT/velmora.log; tables: $OUT/dbf"
exit $status
