#!/bin/sh
# The program's main job, once: installs what building and running need,
# builds the program (not the tests), converts
# every table of an Access file into DBF tables of one flavour through the
# saved table-set session examples/sample-all.ula, prints the run's log and
# reads every table back with an independent DBF reader (python3 dbfread).
#
#   sh scripts/demo.sh [file.mdb|file.accdb] [flavour]
#
# Without arguments it converts examples/sample.accdb into Visual FoxPro. The
# flavour is one of dBaseIII, dBaseIV, dBaseV, dBaseVII, FoxPro2,
# VisualFoxPro, HiPerSix (dbfread reads all but dBase VII). With a file of
# your own, every table of it is converted with tables=*, and the session
# that run made is kept next to the output.
set -eu
cd "$(dirname "$0")/.."
ROOT="$PWD"
SOURCE="$(realpath "${1:-examples/sample.accdb}")"
FLAVOUR="${2:-VisualFoxPro}"
if [ "${VELMORA_DEMO_SKIP_BUILD:-}" != 1 ]; then
  sh scripts/install-deps.sh
  sh scripts/build.sh --program -DVELMORA_UNITY_BUILD=ON
fi
OUT="${OUT:-$ROOT/demo-output}"
rm -rf "$OUT" && mkdir -p "$OUT/dbf"
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

status=0
if [ "$SOURCE" = "$ROOT/examples/sample.accdb" ]; then
  ./build/velmora session="$ROOT/examples/sample-all.ula" access_database="$SOURCE" dbf_database="$OUT/dbf" \
    dbf_format="$FLAVOUR" logfile="$OUT/velmora.log" || status=$?
else
  # Every table of the file, in one line; the session it ran is kept.
  ./build/velmora "tables=*" load=replace errors=0 save_session="$OUT/all-tables.ula" \
    access_database="$SOURCE" dbf_database="$OUT/dbf" dbf_format="$FLAVOUR" logfile="$OUT/velmora.log" || status=$?
fi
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
