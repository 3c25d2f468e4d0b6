"""Prints fields of a DBF table's live records as the bytes the file holds,
read without any DBF library:

    python3 dbf_fields.py TABLE.DBF FIELD[,FIELD...]

One line per record, the fields joined by "|". Fields of text (C, N, F, D, L)
print their bytes as they are, blanks included; binary fields (T, @, O, B,
I, Y, +) print as hex; a Visual FoxPro field whose null flag is set prints
NULL.
"""
import struct
import sys


def main():
    path, wanted = sys.argv[1], sys.argv[2].upper().split(",")
    data = open(path, "rb").read()
    version = data[0]
    header_len, record_len = struct.unpack_from("<HH", data, 8)
    count = struct.unpack_from("<i", data, 4)[0]
    dbase7 = version & 0x07 == 4
    size, at = (48, 68) if dbase7 else (32, 32)
    fields, offset, bit = {}, 1, 0
    while data[at] != 0x0D:
        d = data[at:at + size]
        if dbase7:
            name, kind, length, decimals, flags = d[:32], chr(d[32]), d[33], d[34], 0
        else:
            name, kind, length, decimals, flags = d[:11], chr(d[11]), d[16], d[17], d[18]
        name = name.split(b"\0")[0].decode("latin-1").upper()
        null_bit = None
        if version == 0x30 and not flags & 0x01:
            if kind in "VQ":
                bit += 1
            if flags & 0x02:
                null_bit = bit
                bit += 1
        fields[name] = (kind, offset, length, null_bit)
        offset += length
        at += size
    nulls = fields.get("_NULLFLAGS")
    for r in range(count):
        rec = data[header_len + r * record_len:header_len + (r + 1) * record_len]
        if rec[:1] == b"*":
            continue
        out = []
        for name in wanted:
            kind, off, length, null_bit = fields[name]
            raw = rec[off:off + length]
            if nulls is not None and null_bit is not None:
                flag = rec[nulls[1] + null_bit // 8]
                if flag >> (null_bit % 8) & 1:
                    out.append("NULL")
                    continue
            out.append(raw.decode("latin-1") if kind in "CNFDL" else raw.hex())
        print("|".join(out))


main()
