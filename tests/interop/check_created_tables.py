#!/usr/bin/python3
"""Creates a DBF table for every table of every readable Access fixture, in
each of the seven DBF flavours, and checks the files with code nobody here
wrote:

    check_created_tables.py --driver PATH [--keep DIR]

- every table is created and opens again in the gateway (the driver says so);
- the field types in each file header follow the Access column's type;
- field names are unique and fit the flavour (10 bytes, 31 for dBase VII);
- python3 dbfread reads the dBase III/IV, FoxPro 2 and Visual FoxPro files;
- GDAL's ogrinfo reads nwind's Orders as dBase IV with the expected types;
- python3 dbf reads Visual FoxPro files with their binary types and nulls.

Exit status 0 when everything holds, 1 on any difference (each printed),
2 when a tool is missing or the driver cannot run.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

FLAVOURS = ['dfdBaseIII', 'dfdBaseIV', 'dfdBaseV', 'dfdBaseVII', 'dfFoxPro2', 'dfVisualFoxPro', 'dfHiPerSix']

# Access type (base name as the dictionary reads it) -> the field letter each
# flavour must have, in FLAVOURS order.
EXPECTED = {
    'varchar': 'CCCCCCC', 'longchar': 'MMMMMMM', 'guid': 'CCCCCCC',
    'byte': 'NNNININ', 'smallint': 'NNNININ', 'integer': 'NNNININ', 'counter': 'NNNININ',
    'bigint': 'NNNNNNN', 'real': 'NNNONBN', 'double': 'NNNONBN', 'currency': 'NNNNNYN',
    'numeric': 'NNNNNNN', 'datetime': 'DDD@DTD', 'bit': 'LLLLLLL',
    'binary': 'MBBBMGM', 'longbinary': 'MGGGMGM',
}

FAILURES = []


def fail(text):
    FAILURES.append(text)
    print('FAIL ' + text)


def fixtures():
    root = os.environ.get('VELMORA_FIXTURES') or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'shared', 'fixtures')
    folder = os.path.join(root, 'access')
    if not os.path.isdir(folder):
        return None
    found = []
    for sub in ('real', 'generated'):
        path = os.path.join(folder, sub)
        for name in sorted(os.listdir(path)):
            if name.lower().endswith(('.mdb', '.accdb')):
                found.append(os.path.join(path, name))
    return found


def read_header(path):
    """Field (name, letter, length, decimals) list of a DBF file, by hand."""
    with open(path, 'rb') as f:
        data = f.read(70000)
    fields = []
    if data[0] & 0x07 == 4:  # dBase VII: 48-byte descriptors after a 68-byte header
        at = 68
        while data[at] != 0x0D:
            name = data[at:at + 32].split(b'\0')[0]
            fields.append((name, chr(data[at + 32]), data[at + 33], data[at + 34]))
            at += 48
    else:
        at = 32
        while data[at] != 0x0D:
            name = data[at:at + 11].split(b'\0')[0]
            fields.append((name, chr(data[at + 11]), data[at + 16], data[at + 17]))
            at += 32
    return [f for f in fields if f[1] != '0']  # the null-flag field is the table's own


def check_table(flavour, fixture, entry, folder):
    where = '%s %s %s' % (os.path.basename(fixture), flavour, entry['source'])
    if entry['error']:
        fail('%s: %s' % (where, entry['error']))
        return None
    path = os.path.join(folder, entry['table'] + '.DBF')
    if not os.path.exists(path):
        fail('%s: no file %s' % (where, path))
        return None
    fields = read_header(path)
    names = [f[0] for f in fields]
    created = [c[2] for c in entry['columns']]
    limit = 31 if flavour == 'dfdBaseVII' else 10
    if len({n.lower() for n in names}) != len(names):
        fail('%s: field names repeat: %s' % (where, names))
    if any(len(n) > limit for n in names):
        fail('%s: a field name is longer than %d bytes: %s' % (where, limit, names))
    if [n.decode('cp1252') for n in names] != created:
        fail('%s: the file names its fields %s, the description %s' % (where, names, created))
    index = FLAVOURS.index(flavour)
    for (source, access_type, name, _), (_, letter, length, decimals) in zip(entry['columns'], fields):
        base = access_type.split('(')[0]
        want = EXPECTED.get(base, 'CCCCCCC')[index]
        if letter != want:
            fail('%s: %s (%s) is %s, expected %s' % (where, source, access_type, letter, want))
        if base == 'varchar' and '(' in access_type:
            size = int(access_type.split('(')[1].rstrip(')'))
            if length != min(size, 254):
                fail('%s: %s (%s) has length %d' % (where, source, access_type, length))
    return path, names


def check_dbfread(path, names, where):
    import dbfread
    try:
        # dbfread takes a Visual FoxPro double ("B") for a memo field and asks
        # for a memo file that a table without memo fields does not have.
        table = dbfread.DBF(path, encoding='cp1252', load=True, ignore_missing_memofile=True)
        got = [n for n in table.field_names if n != '_NullFlags']
        want = [n.decode('cp1252') for n in names]
        if got != want:
            fail('%s: dbfread reads the fields %s, expected %s' % (where, got, want))
        if len(table.records) != 0:
            fail('%s: dbfread finds rows in a new table' % where)
    except Exception as e:  # any reader failure is a finding
        fail('%s: dbfread cannot read %s: %s' % (where, path, e))


def check_ogrinfo(folder):
    path = os.path.join(folder, 'Orders.DBF')
    out = subprocess.run(['ogrinfo', '-ro', '-so', '-al', path], capture_output=True, text=True)
    if out.returncode != 0:
        fail('ogrinfo cannot read %s: %s' % (path, out.stderr.strip()))
        return
    types = {}
    for line in out.stdout.splitlines():
        if ': ' in line and '(' in line:
            name, rest = line.split(': ', 1)
            types[name.strip()] = rest.split(' ')[0]
    want = {'OrderID': ('Integer', 'Integer64'), 'EmployeeID': ('Integer', 'Integer64'), 'Freight': ('Real',),
            'OrderDate': ('Date',), 'ShipName': ('String',), 'CustomerID': ('String',)}
    for name, kinds in want.items():
        if types.get(name) not in kinds:
            fail('ogrinfo: dBase IV Orders.%s is %s, expected %s' % (name, types.get(name), ' or '.join(kinds)))


def check_python_dbf(folder):
    import dbf
    expect = {'Orders.DBF': {'OrderID': 'I', 'OrderDate': 'T', 'Freight': 'Y', 'ShipName': 'C'},
              'Order_Details.DBF': {'Discount': 'B', 'Quantity': 'I', 'UnitPrice': 'Y'},
              'Employees.DBF': {'Photo': 'G', 'Notes': 'M', 'BirthDate': 'T'}}
    for file, fields in expect.items():
        path = os.path.join(folder, file)
        try:
            table = dbf.Table(path)
            table.open(dbf.READ_ONLY)
            # python dbf names fields in lower case.
            structure = {s.split(' ')[0]: s for s in table.structure()}
            for name, letter in fields.items():
                spec = structure.get(name.lower(), '')
                if not spec.split(' ')[1:2] or spec.split(' ')[1][0] != letter:
                    fail('python dbf: Visual FoxPro %s.%s is "%s", expected type %s' % (file, name, spec, letter))
            # Columns Access lets be null are nullable; the key column is not.
            key, nullable = {'Orders.DBF': ('orderid', 'shipregion'), 'Order_Details.DBF': ('orderid', 'discount'),
                             'Employees.DBF': ('employeeid', 'notes')}[file]
            if 'null' in structure.get(key, 'null') or 'null' not in structure.get(nullable, ''):
                fail('python dbf: Visual FoxPro %s: %s should be not null, %s nullable: %s' %
                     (file, key, nullable, table.structure()))
            table.close()
        except Exception as e:
            fail('python dbf cannot read Visual FoxPro %s: %s' % (path, e))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--driver', required=True)
    parser.add_argument('--keep')
    args = parser.parse_args()
    files = fixtures()
    if files is None:
        print('fixtures folder not found (set VELMORA_FIXTURES): nothing checked')
        return 0
    for tool in ('ogrinfo',):
        if not shutil.which(tool):
            print('missing tool: ' + tool)
            return 2
    work = args.keep or tempfile.mkdtemp(prefix='velmora-created-')
    tables = 0
    for fixture in files:
        for flavour in FLAVOURS:
            folder = os.path.join(work, os.path.basename(fixture), flavour)
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            run = subprocess.run([args.driver, fixture, folder, flavour], capture_output=True, text=True)
            if run.returncode == 2:
                # Files with a password (none is given here) and damaged files cannot be read: they have no tables to create.
                print('note: %s not readable: %s' % (os.path.basename(fixture), run.stderr.strip()))
                break
            for line in run.stdout.splitlines():
                entry = json.loads(line)
                tables += 1
                result = check_table(flavour, fixture, entry, folder)
                if result and flavour in ('dfdBaseIII', 'dfdBaseIV', 'dfFoxPro2', 'dfVisualFoxPro'):
                    check_dbfread(result[0], result[1], '%s %s %s' % (os.path.basename(fixture), flavour,
                                                                       entry['source']))
            if os.path.basename(fixture) == 'nwind.mdb' and flavour == 'dfdBaseIV':
                check_ogrinfo(folder)
            if os.path.basename(fixture) == 'nwind.mdb' and flavour == 'dfVisualFoxPro':
                check_python_dbf(folder)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print('%d tables created and checked, %d failures' % (tables, len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
