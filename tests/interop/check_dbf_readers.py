#!/usr/bin/python3
"""Reads the tables that velmora_interop_writer wrote with independent DBF
readers and compares every value with expected.json.

    check_dbf_readers.py --writer PATH --reader dbfread|dbf|pgdbf [--keep DIR]

Exit status 0 when every table the reader can read matches, 1 on any
difference (each one is printed), 2 when the reader or the writer fails.

Where a reader does not understand part of a format, this script says so
and either adapts (dbfread: see DbfreadTable) or leaves that part out; every
such case is printed as a "note" line so that nothing is skipped silently.
"""
import argparse
import datetime
import decimal
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

NOTES = []


def note(text):
    if text not in NOTES:
        NOTES.append(text)


# ---------------------------------------------------------------------------
# Normalising reader values

def norm(value):
    """Reader value -> plain Python value comparable with expected.json."""
    if type(value).__name__ == 'NullType':  # python3-dbf's Null
        return None
    if isinstance(value, datetime.datetime):
        value = value.replace(microsecond=0) if value.microsecond < 500000 else \
            (value + datetime.timedelta(seconds=1)).replace(microsecond=0)
        return value.strftime('%Y-%m-%d %H:%M:%S')
    if isinstance(value, datetime.date):
        return value.strftime('%Y-%m-%d')
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    return value


def numbers_equal(a, b, tolerance):
    if isinstance(a, bool) or isinstance(b, bool):
        return False
    if not isinstance(a, (int, float)) or not isinstance(b, (int, float)):
        return False
    return math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=tolerance)


def matches(column, expected, actual, caps):
    """True when a reader's value stands for the value that was written.

    caps: what the reader understands of the table (see the reader classes).
    """
    kind = column['kind']
    ctype = column['type']
    if kind == 'text':
        # Character fields cannot tell an empty text from a null one, and
        # trailing blanks are padding.
        e = (expected or '').rstrip(' ')
        a = actual if actual is not None else ''
        if isinstance(a, bytes):
            return False
        if a.rstrip(' ') == e:
            return True
        if ctype == 'VARCHAR' and caps.get('varchar_raw'):
            # A reader that ignores the length byte of a short value sees the
            # padded field with that byte at its end.
            return a.rstrip(''.join(chr(c) for c in range(0, 33))) == e
        return False
    if kind in ('number', 'currency'):
        if expected is None:
            if actual is None:
                return True
            never_null = caps.get('never_null', ())
            return (ctype in never_null or not caps.get('null_flags', True)) and actual == 0
        return numbers_equal(expected, actual, 1e-4 if kind == 'currency' else 1e-9)
    if kind == 'bool' and expected is None and caps.get('blank_logical_false'):
        return actual in (None, False)
    if kind in ('date', 'datetime', 'bool'):
        return expected == actual
    if kind == 'memo':
        return (expected or None) == (actual or None)
    if kind == 'bytes':
        e = bytes.fromhex(expected) if expected else b''
        a = actual if actual is not None else b''
        if isinstance(a, str):
            a = a.encode('latin-1')
        if a == e:
            return True
        if ctype == 'VARBINARY' and caps.get('varbinary_raw'):
            # Raw field bytes: the value, then padding and its length byte.
            return a[:len(e)] == e and (len(e) == len(a) or a[-1] == len(e) or not e)
        return False
    if kind == 'auto':
        return actual == expected
    raise ValueError('unknown kind ' + kind)


# ---------------------------------------------------------------------------
# dbfread

def dbfread_reader():
    import dbfread
    from dbfread import DBF, FieldParser
    from dbfread.memo import MemoFile

    class DB4Memo(MemoFile):
        """dBase IV/V/VII memo file.

        dbfread 2.0.7 reads these with a fixed 512-byte block and takes the
        8-byte block header as part of the value; here the block size comes
        from the file header (offset 20) and the length excludes the header.
        """
        def _init(self):
            self._seek(0)
            head = self._read(22)
            self.block_size = struct.unpack('<H', head[20:22])[0]

        def __getitem__(self, index):
            if index <= 0:
                return None
            self._seek(index * self.block_size)
            sign, length = struct.unpack('<LL', self._read(8))
            if sign != 0x0008FFFF:
                raise ValueError('bad memo block header at block %d' % index)
            return self._read(length - 8)

    class SMTMemo(MemoFile):
        """HiPer-Six memo file: the record holds length and block; dbfread
        has no reader for it."""
        def _init(self):
            self._seek(0)
            head = self._read(16)
            self.block_size = struct.unpack('<L', head[4:8])[0]

        def get(self, block, length):
            self._seek(block * self.block_size)
            return self._read(length)

        def __getitem__(self, index):
            raise ValueError('HiPer-Six memos are read through get()')

    def dbase7_int(data):
        value = struct.unpack('>I', data)[0]
        if value == 0:
            return 0
        return struct.unpack('>i', struct.pack('>I', value ^ 0x80000000))[0]

    class Parser(FieldParser):
        def parseW(self, field, data):
            # Visual FoxPro blob: a memo reference like G.
            return self.get_memo(self._parse_memo_index(data))

        def parseQ(self, field, data):
            # Visual FoxPro varbinary: dbfread has no parser; hand back the
            # raw field.
            return data

        def parseM(self, field, data):
            if self.dbversion == 0xE5:
                if data[:2] != b'\x01\x00':
                    return None
                length, block = struct.unpack('<LL', data[2:10])
                if block <= 0:
                    return None
                return self.decode_text(self.table.smt.get(block, length))
            return FieldParser.parseM(self, field, data)

        # dBase VII encodings (dbfread reads them as Visual FoxPro's).
        def parseI(self, field, data):
            if self.table.dbase7:
                return dbase7_int(data)
            return FieldParser.parseI(self, field, data)

        def parse2B(self, field, data):
            value = struct.unpack('>I', data)[0]
            return value & 0x7FFFFFFF

        def parseO(self, field, data):
            if data == b'\0' * 8:
                return 0.0
            bits = struct.unpack('>Q', data)[0]
            bits = bits & 0x7FFFFFFFFFFFFFFF if bits >> 63 else ~bits & 0xFFFFFFFFFFFFFFFF
            return struct.unpack('>d', struct.pack('>Q', bits))[0]

        def parse40(self, field, data):
            if data == b'\0' * 8:
                return None
            ms = int(struct.unpack('>d', data)[0])
            day, ms_of_day = divmod(ms, 86400000)
            return datetime.datetime.fromordinal(day) + datetime.timedelta(milliseconds=ms_of_day)

    class Field:
        pass

    class DbfreadTable(DBF):
        """dbfread's DBF, plus the dBase VII header (68 bytes, 48-byte field
        descriptors) and HiPer-Six memo files, which dbfread 2.0.7 lacks."""
        def _read_header(self, infile):
            DBF._read_header(self, infile)
            self.dbase7 = (self.header.dbversion & 0x07) == 4 and self.header.dbversion not in (0x30, 0x31, 0x32)
            if self.dbase7:
                infile.read(36)

        def _read_field_headers(self, infile):
            if not self.dbase7:
                return DBF._read_field_headers(self, infile)
            while True:
                first = infile.read(1)
                if first in (b'\r', b''):
                    break
                raw = first + infile.read(47)
                field = Field()
                field.name = self._decode_text(raw[:32].split(b'\0')[0])
                field.type = chr(raw[32])
                field.length = raw[33]
                field.decimal_count = raw[34]
                self.field_names.append(field.name)
                self.fields.append(field)

        def _get_memofilename(self):
            if self.header.dbversion == 0xE5:
                name = os.path.splitext(self.filename)[0] + '.SMT'
                return name if os.path.exists(name) else None
            return DBF._get_memofilename(self)

        def _open_memofile(self):
            version = self.header.dbversion
            if version == 0xE5 and self.memofilename:
                self.smt = SMTMemo(self.memofilename)
                return self.smt
            if self.memofilename and self.memofilename.upper().endswith('.DBT') and version != 0x83:
                return DB4Memo(self.memofilename)
            return DBF._open_memofile(self)

    note('dbfread: dBase IV/V/VII memo blocks sized from the memo header, dBase VII '
         'descriptors and I/O/@/+ encodings, HiPer-Six .SMT memos and VFP Q fields are '
         'decoded by this script around dbfread (dbfread %s lacks them); VFP W fields '
         'are read as memo references' % dbfread.__version__)

    class Reader:
        name = 'dbfread'

        def caps(self, table):
            flavour = table['flavour']
            caps = {'never_null': ('INTEGER', 'DOUBLE')} if flavour == 'dfdBaseVII' else {}
            if flavour == 'dfVisualFoxPro':
                # dbfread ignores the _NullFlags column and the length byte
                # of short V and Q values.
                caps.update(null_flags=False, varchar_raw=True, varbinary_raw=True)
            return caps

        def read(self, path, table, codepage):
            t = DbfreadTable(path, encoding=codepage, parserclass=Parser)
            return [{k: norm(v) for k, v in rec.items()} for rec in t]

    return Reader()


# ---------------------------------------------------------------------------
# dbf (python3-dbf)

def dbf_reader():
    import dbf

    class Reader:
        name = 'dbf'
        # python3-dbf reads dBase III, FoxPro with memo and Visual FoxPro,
        # the latter without V, Q and W columns. It decodes a G field as text
        # unless the field carries the binary flag, which Visual FoxPro
        # gives to B, I, T and Y fields only.
        supported = {'dfdBaseIII', 'dfFoxPro2', 'dfVisualFoxPro'}
        unreadable_types = {'VARCHAR', 'VARBINARY', 'BLOB'}
        unchecked_types = {'GENERAL'}

        def caps(self, table):
            # python3-dbf numbers the null bits by field position, not among
            # the nullable fields as Visual FoxPro does, so its null answers
            # only hold by chance; nulls are then accepted as empty values.
            return {'null_flags': False} if table['flavour'] == 'dfVisualFoxPro' else {}

        def read(self, path, table, codepage):
            t = dbf.Table(path, codepage=codepage)
            t.open(dbf.READ_ONLY)
            try:
                rows = []
                names = [c['name'] for c in table['columns'] if c['type'] not in self.unchecked_types]
                for rec in t:
                    row = {}
                    for name in names:
                        value = rec[name.lower()]
                        if isinstance(value, str):
                            value = value.rstrip(' ')
                        row[name] = norm(value)
                    rows.append(row)
                return rows
            finally:
                t.close()

    return Reader()


# ---------------------------------------------------------------------------
# pgdbf

def pgdbf_reader():
    if not shutil.which('pgdbf'):
        raise ImportError('pgdbf not found on PATH')

    def unescape(field):
        # PostgreSQL COPY text format.
        if field == '\\N':
            return None
        out, i = [], 0
        while i < len(field):
            c = field[i]
            if c == '\\' and i + 1 < len(field):
                n = field[i + 1]
                out.append({'n': '\n', 'r': '\r', 't': '\t', 'b': '\b', 'f': '\f', 'v': '\v'}.get(n, n))
                i += 2
            else:
                out.append(c)
                i += 1
        return ''.join(out)

    def convert(column, text):
        if text is None:
            return None
        kind = column['kind']
        if kind in ('number', 'currency'):
            return float(text)
        if kind == 'auto':
            return int(text)
        if kind == 'bool':
            return {'t': True, 'f': False}[text]
        if kind == 'datetime':
            if text.startswith('J'):
                # "J<julian day> hh:mm:ss"
                day, clock = text[1:].split(' ')
                date = datetime.date.fromordinal(int(day) - 1721425)
                return date.strftime('%Y-%m-%d') + ' ' + clock[:8]
            return text[:19]
        if kind == 'bytes':
            # bytea escape output: \x followed by hex digits
            return bytes.fromhex(text[2:]) if text.startswith('\\x') else text.encode('latin-1')
        return text

    class Reader:
        name = 'pgdbf'
        # pgdbf reads the xBase layout of dBase III and Visual FoxPro, with
        # ".DBT" and ".FPT" memos. It rejects FoxPro 2 headers that carry the
        # 264-byte area behind the field descriptors (as ours do), knows no
        # V, Q or W fields and writes G fields as empty values.
        supported = {'dfdBaseIII', 'dfVisualFoxPro'}
        unreadable_types = {'VARCHAR', 'VARBINARY', 'BLOB'}
        unchecked_types = {'GENERAL'}

        def caps(self, table):
            # No null flags; a blank logical comes out as false.
            return {'null_flags': False, 'blank_logical_false': True}

        def read(self, path, table, codepage):
            command = ['pgdbf', '-s', codepage]
            if table['memo']:
                command += ['-m', os.path.join(os.path.dirname(path), table['memo'])]
            done = subprocess.run(command + [path], capture_output=True)
            if done.returncode != 0:
                raise RuntimeError('pgdbf failed: ' + done.stderr.decode('utf-8', 'replace'))
            lines = done.stdout.decode('utf-8').split('\n')
            start = next(i for i, line in enumerate(lines) if line.startswith('\\COPY '))
            create = next(line for line in lines if line.startswith('CREATE TABLE'))
            names = [c.strip().split(' ')[0] for c in create[create.index('(') + 1:].split(', ')
                     if c.strip() and not c.strip()[0].isdigit()]
            by_name = {c['name'].lower(): c for c in table['columns']}
            rows = []
            for line in lines[start + 1:]:
                if line == '\\.':
                    break
                fields = [unescape(f) for f in line.split('\t')]
                row = {}
                for name, text in zip(names, fields):
                    column = by_name.get(name)
                    if column is not None:
                        row[column['name']] = convert(column, text)
                rows.append(row)
            return rows

    return Reader()


READERS = {'dbfread': dbfread_reader, 'dbf': dbf_reader, 'pgdbf': pgdbf_reader}


# ---------------------------------------------------------------------------

def compare(reader, table, rows):
    failures = []
    expected_rows = table['rows']
    if len(rows) != len(expected_rows):
        return ['%s: %d rows read, %d written' % (table['dir'], len(rows), len(expected_rows))]
    caps = reader.caps(table)
    unchecked = getattr(reader, 'unchecked_types', set())
    for r, (want, got) in enumerate(zip(expected_rows, rows), start=1):
        for column, expected in zip(table['columns'], want):
            name = column['name']
            if column['type'] in unchecked:
                continue
            if name not in got:
                failures.append('%s row %d: column %s missing' % (table['dir'], r, name))
                continue
            if not matches(column, expected, got[name], caps):
                failures.append('%s row %d column %s (%s): wrote %r, %s read %r' % (
                    table['dir'], r, name, column['type'], expected, reader.name, got[name]))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--writer', required=True)
    parser.add_argument('--reader', required=True, choices=sorted(READERS))
    parser.add_argument('--keep', help='write the tables here and keep them')
    args = parser.parse_args()

    try:
        reader = READERS[args.reader]()
    except ImportError as e:
        print('reader %s is not installed: %s' % (args.reader, e))
        return 2

    work = args.keep or tempfile.mkdtemp(prefix='velmora-interop-')
    try:
        os.makedirs(work, exist_ok=True)
        try:
            done = subprocess.run([args.writer, work], capture_output=True, text=True)
        except OSError as e:
            print('cannot run the writer %s: %s' % (args.writer, e))
            return 2
        if done.returncode != 0:
            print('writer failed:', done.stdout, done.stderr)
            return 2
        with open(os.path.join(work, 'expected.json'), encoding='utf-8') as f:
            expected = json.load(f)

        failures = []
        checked = 0
        for table in expected['tables']:
            supported = getattr(reader, 'supported', None)
            if supported is not None and table['flavour'] not in supported:
                note('%s does not read %s tables' % (reader.name, table['flavour']))
                continue
            types = {c['type'] for c in table['columns']}
            unreadable = types & getattr(reader, 'unreadable_types', set())
            if unreadable:
                note('%s does not read %s columns: table %s left out' % (
                    reader.name, ', '.join(sorted(unreadable)), table['dir']))
                continue
            unchecked = types & getattr(reader, 'unchecked_types', set())
            if unchecked:
                note('%s: %s columns of table %s not compared' % (
                    reader.name, ', '.join(sorted(unchecked)), table['dir']))
            path = os.path.join(work, table['dir'], table['file'])
            try:
                rows = reader.read(path, table, expected['codepage'])
            except Exception as e:  # a reader that cannot read our file is a failure
                failures.append('%s: %s could not read %s: %s: %s' % (
                    table['dir'], reader.name, path, type(e).__name__, e))
                continue
            failures += compare(reader, table, rows)
            checked += 1

        for line in NOTES:
            print('note:', line)
        for line in failures:
            print('FAIL:', line)
        print('%s: %d tables checked, %d differences' % (reader.name, checked, len(failures)))
        if checked == 0:
            return 1
        return 1 if failures else 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
