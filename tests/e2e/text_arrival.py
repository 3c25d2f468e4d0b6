"""Checks the text columns a conversion wrote into a DBF table against
mdb-export of the Access table:

    python3 text_arrival.py ACCESS_FILE TABLE DBF_FILE CODEC COLUMN=FIELD[,COLUMN=FIELD...]

Each source value is encoded in the code page (CODEC as Python names it:
cp1252, utf-8, ...), characters it cannot hold as "?". Character fields (C,
V) must then hold those bytes cut to the field's length between characters
and padded with blanks, read straight from the file; memo fields (read with
dbfread, FoxPro memo files only) must hold the whole text. Records are
matched by position: the conversion keeps the source's order.

Prints per column "FIELD: unconvertible N cut M", the numbers of values
that changed each way, then one line per value that differs from what it
should be. mdb-export writes a character outside the Basic Multilingual
Plane as "??": such values are named ("FIELD record N: not readable by
mdb-export") and left out.
"""
import csv
import io
import struct
import subprocess
import sys

import dbfread

csv.field_size_limit(1 << 30)


def export(access, table):
    out = subprocess.run(["mdb-export", "-b", "hex", access, table], check=True, capture_output=True).stdout.decode("utf-8")
    rows = list(csv.reader(io.StringIO(out, newline="")))
    return rows[0], rows[1:]


def char_fields(path):
    """Name -> (type, offset, length), and the live records' bytes."""
    data = open(path, "rb").read()
    dbase7 = data[0] & 0x07 == 4
    header_len, record_len = struct.unpack_from("<HH", data, 8)
    count = struct.unpack_from("<i", data, 4)[0]
    size, at = (48, 68) if dbase7 else (32, 32)
    fields, offset = {}, 1
    while data[at] != 0x0D:
        d = data[at:at + size]
        if dbase7:
            name, kind, length = d[:32], chr(d[32]), d[33]
        else:
            name, kind, length = d[:11], chr(d[11]), d[16]
        fields[name.split(b"\0")[0].decode("latin-1").upper()] = (kind, offset, length)
        offset += length
        at += size
    records = []
    for r in range(count):
        rec = data[header_len + r * record_len:header_len + (r + 1) * record_len]
        if rec[:1] != b"*":
            records.append(rec)
    return fields, records


def stored_form(text, codec, length):
    """The bytes a field of `length` holds (None: no limit), and whether
    characters were replaced, and whether the text was cut."""
    try:
        data = text.encode(codec)
        replaced = False
    except UnicodeEncodeError:
        data = text.encode(codec, errors="replace")
        replaced = True
    cut = length is not None and len(data) > length
    if cut:
        data = data[:length]
        while data:
            try:
                data.decode(codec)
                break
            except UnicodeDecodeError:
                data = data[:-1]
    return data, replaced, cut


def main():
    access, table, path, codec, pairs = sys.argv[1:6]
    header, rows = export(access, table)
    fields, records = char_fields(path)
    memo_records = None
    if len(records) != len(rows):
        print("records: %d in the DBF, %d in the source" % (len(records), len(rows)))
    for pair in pairs.split(","):
        column, field = pair.split("=")
        index = header.index(column)
        kind, offset, length = fields[field.upper()]
        replaced_count = cut_count = 0
        problems = []
        for n, (row, rec) in enumerate(zip(rows, records)):
            source = row[index]
            if "??" in source:
                problems.append("%s record %d: not readable by mdb-export" % (field, n + 1))
                continue
            if kind in "CV":
                want, replaced, cut = stored_form(source, codec, length)
                got = rec[offset:offset + length]
                if kind == "V" and got[-1:] != b" " and len(want) < length:
                    got = got[:got[-1]]  # the length byte of a shorter value
                want = want.ljust(len(got) if kind == "V" else length, b" ")
            else:
                if memo_records is None:
                    memo_records = list(dbfread.DBF(path, encoding=codec, char_decode_errors="strict"))
                want, replaced, cut = stored_form(source, codec, None)
                want = want.decode(codec)
                got = memo_records[n][field] or ""
            replaced_count += replaced
            cut_count += cut
            if got != want:
                problems.append("%s record %d: %r instead of %r" % (field, n + 1, got, want))
        print("%s: unconvertible %d cut %d" % (field, replaced_count, cut_count))
        for p in problems:
            print(p)


main()
