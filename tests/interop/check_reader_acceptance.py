#!/usr/bin/env python3
"""Which DBF readers open the tables of each flavour, as users meet them.

Converts every table of nwind.mdb and types.mdb into each flavour with the
program itself (a table-set session that creates the tables), then opens
every written table with python3 dbfread, python3 dbf and LibreOffice Calc's
dBase import (soffice --headless --convert-to csv; its rows are counted
against the header's record count) and prints a table of flavour x reader.
Fails when a reader refuses a table of a flavour that it is expected to read:

  dbfread, dbf, LibreOffice: dBase III, IV, V, FoxPro 2 and Visual FoxPro
  tables, and HiPer-Six tables without a memo (they carry the dBase III
  version byte); python dbf does not know dBase IV memo files (0x8B).

Without soffice on the PATH the LibreOffice column says so and is skipped.

dBase VII and HiPer-Six tables with a memo are reported, not asserted: few
readers know them. FoxPro 2 and HiPer-Six tables also go through ALTER
TABLE adding and dropping a memo column, with the version byte checked at
each step.

  check_reader_acceptance.py --program build/velmora [--keep DIR]
"""
import argparse
import csv
import os
import shutil
import subprocess
import sys
import tempfile

FLAVOURS = ['dBaseIII', 'dBaseIV', 'dBaseV', 'dBaseVII', 'FoxPro2', 'VisualFoxPro', 'HiPerSix']
FIXTURES = ['real/nwind.mdb', 'generated/types.mdb']


def fixtures_root():
    return os.environ.get('VELMORA_FIXTURES') or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'shared', 'fixtures')


def session_text(tables):
    quoted = ','.join('"%s"' % t if ' ' in t else t for t in tables)
    maps = '|'.join('-1;%s;To Be Created' % t for t in tables)
    lines = ['[Load]', 'ConvertType=TableSetToTableSet', 'SourceType=TableSet', 'DestType=TableSet',
             'SourceStoreType=', 'SourceSchema=', 'ShowViews=0', 'SelectedItems=' + quoted, 'DestSchema=',
             'LoadType=Append', 'TableMaps=' + maps, 'FieldsMaps=', 'LoadRowsType=All', 'LoadRows=0',
             'SkipRows=0', 'ErrorsToAllow=100000', 'LogFile=']
    return '\r\n'.join(lines) + '\r\n'


def opens_with_dbfread(path):
    import dbfread
    try:
        # dbfread takes a Visual FoxPro double ("B") for a memo field and then
        # asks for a memo file that a table without memo columns has not.
        for _ in dbfread.DBF(path, char_decode_errors='replace', ignore_missing_memofile=True):
            pass
        return True, ''
    except Exception as e:  # noqa: BLE001 - any refusal counts
        return False, str(e)


def opens_with_dbf(path):
    import dbf
    try:
        table = dbf.Table(path)
        table.open(dbf.READ_ONLY)
        for _ in table:
            pass
        table.close()
        return True, ''
    except Exception as e:  # noqa: BLE001
        return False, str(e)


def soffice_program():
    return shutil.which('soffice') or shutil.which('libreoffice')


def libreoffice_row_counts(folder, work):
    """Rows LibreOffice reads from each .DBF of folder (one soffice run for
    the folder); a table it refuses has no entry."""
    out = os.path.join(folder, 'lo-csv')
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    tables = sorted(n for n in os.listdir(folder) if n.upper().endswith('.DBF'))
    subprocess.run([soffice_program(), '-env:UserInstallation=file://' + os.path.join(work, 'lo-profile'),
                    '--headless', '--convert-to', 'csv', '--outdir', out] +
                   [os.path.join(folder, t) for t in tables], capture_output=True, timeout=300)
    counts = {}
    for t in tables:
        path = os.path.join(out, os.path.splitext(t)[0] + '.csv')
        if os.path.exists(path):
            with open(path, newline='', encoding='utf-8', errors='replace') as f:
                counts[t] = max(0, sum(1 for _ in csv.reader(f)) - 1)  # less the header line
    return counts


def header_record_count(path):
    with open(path, 'rb') as f:
        head = f.read(8)
    return int.from_bytes(head[4:8], 'little')


def expected(reader, flavour, has_memo):
    if flavour == 'dBaseVII':
        return None
    if flavour == 'HiPerSix' and has_memo:
        return None
    # python dbf knows no dBase IV memo files (version 0x8B).
    if reader == 'dbf' and flavour in ('dBaseIV', 'dBaseV') and has_memo:
        return None
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--keep')
    args = parser.parse_args()
    root = fixtures_root()
    if not os.path.isdir(os.path.join(root, 'access')):
        print('fixtures folder not found (set VELMORA_FIXTURES): nothing checked')
        return 0
    work = args.keep or tempfile.mkdtemp(prefix='velmora-readers-')
    failures = []
    rows = []
    readers = ['dbfread', 'dbf'] + (['LibreOffice'] if soffice_program() else [])
    if not soffice_program():
        print('soffice not found: the LibreOffice column is skipped')
    for fixture in FIXTURES:
        access = os.path.join(root, 'access', fixture)
        tables = subprocess.run(['mdb-tables', '-1', access], capture_output=True, text=True,
                                check=True).stdout.split('\n')
        tables = [t for t in tables if t]
        for flavour in FLAVOURS:
            folder = os.path.join(work, os.path.basename(fixture), flavour)
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            session = os.path.join(folder, 'all.ula')
            with open(session, 'w', encoding='utf-8', newline='') as f:
                f.write(session_text(tables))
            env = dict(os.environ, HOME=work, VELMORA_CONFIG_HOME=work + '/config',
                       VELMORA_APPDATA=work + '/data', VELMORA_DOCUMENTS=work + '/docs')
            env.pop('DISPLAY', None)
            subprocess.run([args.program, 'session=' + session, 'access_database=' + access,
                            'dbf_database=' + folder, 'dbf_format=' + flavour,
                            'logfile=' + os.path.join(work, 'run.log')], env=env, capture_output=True)
            written = sorted(n for n in os.listdir(folder) if n.upper().endswith('.DBF'))
            if len(written) != len(tables):
                failures.append('%s %s: %d of %d tables written' % (fixture, flavour, len(written), len(tables)))
            lo_counts = libreoffice_row_counts(folder, work) if 'LibreOffice' in readers else {}

            def opens_with_libreoffice(path):
                name = os.path.basename(path)
                if name not in lo_counts:
                    return False, 'source file could not be loaded'
                want = header_record_count(path)
                if lo_counts[name] != want:
                    return False, '%d rows read, the header counts %d' % (lo_counts[name], want)
                return True, ''

            openers = {'dbfread': opens_with_dbfread, 'dbf': opens_with_dbf, 'LibreOffice': opens_with_libreoffice}
            for name in written:
                path = os.path.join(folder, name)
                with open(path, 'rb') as f:
                    version = f.read(1)[0]
                has_memo = any(os.path.exists(os.path.splitext(path)[0] + ext) for ext in ('.DBT', '.FPT', '.SMT'))
                for reader in readers:
                    ok, why = openers[reader](path)
                    rows.append((flavour, has_memo, version, reader, ok))
                    if expected(reader, flavour, has_memo) and not ok:
                        failures.append('%s refuses %s %s (version 0x%02X): %s' % (reader, flavour, path, version, why))
    # A memo column added and dropped again: the version byte follows, and
    # both readers open the table at each step.
    nwind = os.path.join(root, 'access', FIXTURES[0])
    for flavour, with_memo in (('FoxPro2', 0xF5), ('HiPerSix', 0xE5)):
        folder = os.path.join(work, 'alter', flavour)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        steps = [('CREATE TABLE T (A CHAR(5))', 0x03),
                 ('INSERT INTO T (A) VALUES (\'x\')', 0x03),
                 ('ALTER TABLE T ADD COLUMN M MEMO', with_memo),
                 ('UPDATE T SET M = \'memo text\'', with_memo),
                 ('ALTER TABLE T DROP COLUMN M', 0x03)]
        for sql, version in steps:
            script = os.path.join(folder, 'step.sql')
            with open(script, 'w', encoding='utf-8') as f:
                f.write(sql + ';\n')
            env = dict(os.environ, HOME=work, VELMORA_CONFIG_HOME=work + '/config',
                       VELMORA_APPDATA=work + '/data', VELMORA_DOCUMENTS=work + '/docs')
            env.pop('DISPLAY', None)
            # Both sides log on for an SQL file, as for every run.
            run = subprocess.run([args.program, 'dest_sql=' + script, 'access_database=' + nwind,
                                  'dbf_database=' + folder,
                                  'dbf_format=' + flavour, 'logfile=' + os.path.join(work, 'alter.log')],
                                 env=env, capture_output=True, text=True)
            path = os.path.join(folder, 'T.DBF')
            with open(path, 'rb') as f:
                got = f.read(1)[0]
            if run.returncode != 0 or got != version:
                failures.append('%s after "%s": exit %d, version 0x%02X, expected 0x%02X' %
                                (flavour, sql, run.returncode, got, version))
            has_memo = version != 0x03
            for reader, opens in (('dbfread', opens_with_dbfread), ('dbf', opens_with_dbf)):
                ok, why = opens(path)
                if expected(reader, flavour, has_memo) and not ok:
                    failures.append('%s refuses %s after "%s": %s' % (reader, flavour, sql, why))
    print('flavour        memo  version  ' + ''.join('%-12s' % r for r in readers))
    for flavour in FLAVOURS:
        for has_memo in (False, True):
            cells = {r: [ok for (fl, m, v, rd, ok) in rows if fl == flavour and m == has_memo and rd == r]
                     for r in readers}
            versions = sorted({v for (fl, m, v, rd, ok) in rows if fl == flavour and m == has_memo})
            if not versions:
                continue
            def cell(oks):
                return '%d/%d' % (sum(oks), len(oks))
            print('%-14s %-5s %-8s %s' % (flavour, 'yes' if has_memo else 'no',
                                         ','.join('0x%02X' % v for v in versions),
                                         ''.join('%-12s' % cell(cells[r]) for r in readers)))
    for f in failures:
        print('FAIL ' + f)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
