"""Compares the DBF tables a conversion wrote with mdb-export of the same
Access tables, value by value, reading the DBF files with dbfread.

    python3 compare_with_mdb_export.py ACCESS_FILE DBF_FOLDER FLAVOUR

Tables are matched by name (blanks and other characters a DBF name cannot
hold read as "_"), columns by position. Allowed for: mdb-export's renderings
(booleans 1/0, numbers with a fixed number of decimals, binary values in hex),
date-only DBF fields (the day must match), and fields dbfread cannot read in a
flavour (dBase IV/V memos: it assumes 512-byte memo blocks; HiPer-Six memos:
it knows no .SMT file). Prints one line per table and "OK" or the first
differences; exits 1 on any difference.
"""
import csv
import datetime
import decimal
import glob
import io
import os
import re
import subprocess
import sys

import dbfread

csv.field_size_limit(1 << 30)


def key(name):
    return re.sub(r"[^0-9a-z]", "_", name.lower())


def export(access, table):
    out = subprocess.run(["mdb-export", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", access, table],
                         check=True, capture_output=True).stdout.decode("utf-8")
    rows = list(csv.reader(io.StringIO(out, newline="")))
    return rows[0], rows[1:]


def same(ref, val, field, flavour):
    if val is None or val == "" or val == b"":
        # dbfread gives null or empty for blank fields; mdb-export prints "" for null.
        return ref == "" or (field.type in "NFBYIO" and float(ref) == 0 and flavour != "VisualFoxPro")
    if isinstance(val, bool):
        return ref in ("1", "0") and (ref == "1") == val
    if ref == "" and isinstance(val, (datetime.date, bool)):
        return flavour == "VisualFoxPro"  # null flags again
    if isinstance(val, datetime.datetime):
        return ref == val.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(val, datetime.date):
        return ref[:10] == val.strftime("%Y-%m-%d")
    if isinstance(val, (int, float, decimal.Decimal)):
        if ref == "":
            return float(val) == 0  # a null kept in _NullFlags, which dbfread does not apply
        r = float(ref)
        digits = field.decimal_count if field.type in "NF" else 12
        # mdb-export widens a Single to more digits than it holds.
        return abs(r - float(val)) <= max(abs(r), 1.0) * 1e-7 or round(r, digits) == round(float(val), digits)
    if isinstance(val, bytes):
        return ref.upper() == val.hex().upper()
    text = val.rstrip(" ")
    # Text the DBF code page cannot hold comes back as "?".
    ref_cp = ref.encode("cp1252", errors="replace").decode("cp1252").rstrip(" ")
    return text == ref_cp or text == ref_cp[:len(text)] and field.type == "C"


def main():
    access, folder, flavour = sys.argv[1:4]
    files = {key(os.path.splitext(os.path.basename(p))[0]): p for p in glob.glob(os.path.join(folder, "*.[dD][bB][fF]"))}
    tables = [t for t in subprocess.run(["mdb-tables", "-1", access], check=True, capture_output=True)
              .stdout.decode("utf-8").splitlines() if t and not t.startswith("MSys")]
    failed = False
    for table in tables:
        path = files.get(key(table))
        if not path:
            print("%s: no DBF table" % table)
            failed = True
            continue
        header, rows = export(access, table)
        skip_memo = flavour in ("dBaseIV", "dBaseV", "HiPerSix")
        # dbfread asks for a memo file for every B field, which in Visual
        # FoxPro is a double; a missing memo file is checked here instead.
        dbf = dbfread.DBF(path, load=False, ignore_missing_memofile=True, char_decode_errors="strict")
        fields = [f for f in dbf.fields if f.name != "_NullFlags"]
        if any(f.type in "MGP" for f in fields) and not dbf.memofilename and flavour != "HiPerSix":
            print("%s: memo file missing" % table)
            failed = True
            continue
        if skip_memo:
            dbf = dbfread.DBF(path, load=False, ignore_missing_memofile=True,
                              parserclass=type("NoMemo", (dbfread.FieldParser,), {
                                  "parseM": lambda self, f, d: None, "parseG": lambda self, f, d: None,
                                  "parseB": lambda self, f, d: None, "parseP": lambda self, f, d: None}))
        got = list(dbf)
        problems = []
        if len(got) != len(rows):
            problems.append("%d rows, mdb-export %d" % (len(got), len(rows)))
        for n, (ref_row, rec) in enumerate(zip(rows, got)):
            values = [rec[f.name] for f in fields]
            for i, (ref, val, field) in enumerate(zip(ref_row, values, fields)):
                if skip_memo and field.type in "MGBP":
                    continue
                if not same(ref, val, field, flavour):
                    problems.append("row %d %s: %r != %r" % (n + 1, header[i], val, ref[:60]))
        print("%-16s %5d rows  %s" % (table, len(got), "OK" if not problems else "; ".join(problems[:3])))
        failed = failed or bool(problems)
    sys.exit(1 if failed else 0)


main()
