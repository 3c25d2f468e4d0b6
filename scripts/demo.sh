#!/bin/sh
# The program's main job, once: installs what is needed, builds, converts
# every table of an Access file into DBF tables of one flavour through the
# saved table-set session examples/sample-all.ula, prints the run's log and
# reads every table back with an independent DBF reader (python3 dbfread).
#
#   sh scripts/demo.sh [file.mdb|file.accdb] [flavour]
#
# Without arguments it converts examples/sample.accdb into Visual FoxPro. The
# flavour is one of dBaseIII, dBaseIV, dBaseV, dBaseVII, FoxPro2,
# VisualFoxPro, HiPerSix (dbfread reads all but dBase VII). With a file of
# your own, every user table of it is converted: a session of the same kind
# that lists that file's tables is written next to the output.
set -eu
cd "$(dirname "$0")/.."
ROOT="$PWD"
SOURCE="$(realpath "${1:-examples/sample.accdb}")"
FLAVOUR="${2:-VisualFoxPro}"
if [ "${VELMORA_DEMO_SKIP_BUILD:-}" != 1 ]; then
  sh scripts/install-deps.sh
  sh scripts/build.sh
fi
OUT="${OUT:-$ROOT/demo-output}"
rm -rf "$OUT" && mkdir -p "$OUT/dbf"
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

SESSION="$ROOT/examples/sample-all.ula"
if [ "$SOURCE" != "$ROOT/examples/sample.accdb" ]; then
  SESSION="$OUT/all-tables.ula"
  mdb-tables -1 "$SOURCE" | grep -v '^MSys' > "$OUT/tables.txt" || true
  "$PY" - "$SESSION" "$OUT/tables.txt" <<'PYEOF'
import sys
session = sys.argv[1]
tables = [t for t in open(sys.argv[2], encoding="utf-8").read().splitlines() if t.strip()]
def quoted(name):
    return '"' + name.replace('"', '""') + '"' if any(c in name for c in ' ,"') else name
lines = ["[Load]", "ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
         "SourceStoreType=", "SourceSchema=", "ShowViews=0",
         "SelectedItems=" + ",".join(quoted(t) for t in tables), "DestSchema=", "LoadType=Replace",
         "TableMaps=" + "|".join("-1;%s;To Be Created" % t for t in tables), "FieldsMaps=",
         "LoadRowsType=All", "LoadRows=0", "SkipRows=0", "ErrorsToAllow=0", "LogFile="]
open(session, "w", encoding="utf-8", newline="").write("\r\n".join(lines) + "\r\n")
PYEOF
fi

status=0
./build/velmora session="$SESSION" access_database="$SOURCE" dbf_database="$OUT/dbf" dbf_format="$FLAVOUR" \
  logfile="$OUT/velmora.log" || status=$?
echo "--- log ($OUT/velmora.log) ---"
cat "$OUT/velmora.log"
echo "--- tables read back with dbfread ---"
"$PY" - "$OUT/dbf" <<'PYEOF'
import glob, os, sys, dbfread
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.[dD][bB][fF]"))):
    try:
        try:
            table = dbfread.DBF(path, load=False, char_decode_errors="replace")
        except dbfread.exceptions.MissingMemoFile:
            # dbfread asks for a memo file whenever a B field is present, but
            # in Visual FoxPro B is a double: read again when no field needs one.
            table = dbfread.DBF(path, load=False, char_decode_errors="replace", ignore_missing_memofile=True)
            if any(f.type in "MGP" for f in table.fields):
                raise
        rows = sum(1 for _ in table)
        print("%-40s %6d rows, %d fields" % (os.path.basename(path), rows, len(table.field_names)))
    except Exception as e:  # a flavour the reader does not know is reported, the others go on
        print("%-40s not read: %s" % (os.path.basename(path), e))
PYEOF
echo "exit status of the conversion: $status"
exit "$status"
