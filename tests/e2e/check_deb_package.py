#!/usr/bin/env python3
"""The Debian package that `cpack -G DEB` makes from a build folder.

Builds the package into a temporary folder and checks:
  - its control file: name, version, architecture, and dependencies on the
    shared libraries the program links (found by dpkg-shlibdeps) plus the Qt
    platform plugins;
  - its contents: the program, the man page, the help pages, the .desktop
    entry and the icon, all under /usr;
  - the packaged program answers --version with the package's version;
  - the man page documents every argument that `velmora --help` lists, every
    exit status the program gives, and every VELMORA_ environment variable
    the sources read, and formats without warnings;
  - apt accepts the package's dependencies (a simulated install), where apt
    is there to ask.

  check_deb_package.py --build BUILD_DIR --source SOURCE_DIR
"""
import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXPECTED_FILES = [
    'usr/bin/velmora',
    'usr/share/man/man1/velmora.1.gz',
    'usr/share/applications/velmora.desktop',
    'usr/share/icons/hicolor/scalable/apps/velmora.svg',
    'usr/share/velmora/help/index.html',
]
EXPECTED_DEPENDS = ['qt6-qpa-plugins', 'libqt6widgets6', 'libmdb3', 'libsqlite3-0', 'libnettle8', 'libc6']


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def help_arguments(program):
    """The name= arguments and --options that the usage text lists."""
    text = run([program, '--help']).stdout
    body = text.split('Examples:')[0].split('\n', 1)[1]  # past "Usage: velmora [name=value ...]"
    names = set(re.findall(r'(?<![\w.-])([a-z_]+)=', body))
    names |= set(re.findall(r'(--[a-z]+)', text))
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', required=True)
    parser.add_argument('--source', required=True)
    args = parser.parse_args()
    failures = []
    work = tempfile.mkdtemp(prefix='velmora-deb-')
    try:
        made = run(['cpack', '-G', 'DEB', '--config', os.path.join(args.build, 'CPackConfig.cmake'), '-B', work])
        debs = glob.glob(os.path.join(work, 'velmora_*.deb'))
        if made.returncode != 0 or len(debs) != 1:
            print(made.stdout, made.stderr)
            print('FAIL cpack made no package')
            return 1
        deb = debs[0]

        control = run(['dpkg-deb', '-f', deb]).stdout
        fields = dict(re.findall(r'^([A-Za-z-]+): (.*)$', control, re.M))
        version = re.search(r'project\(velmora VERSION ([0-9.]+)',
                            open(os.path.join(args.source, 'CMakeLists.txt')).read()).group(1)
        arch = run(['dpkg', '--print-architecture']).stdout.strip()
        for key, want in (('Package', 'velmora'), ('Version', version), ('Architecture', arch)):
            if fields.get(key) != want:
                failures.append('control %s is %r, expected %r' % (key, fields.get(key), want))
        depends = [d.strip().split(' ')[0] for d in fields.get('Depends', '').split(',')]
        for dep in EXPECTED_DEPENDS:
            if dep not in depends:
                failures.append('Depends lacks %s: %s' % (dep, fields.get('Depends')))
        if os.path.basename(deb) != 'velmora_%s_%s.deb' % (version, arch):
            failures.append('package file is named %s' % os.path.basename(deb))

        listing = run(['dpkg-deb', '-c', deb]).stdout
        files = {line.split()[-1].lstrip('./') for line in listing.splitlines() if line.strip()}
        for f in EXPECTED_FILES:
            if f not in files:
                failures.append('package lacks /%s' % f)
        stray = sorted(f for f in files if f and not f.startswith('usr/'))
        if stray:
            failures.append('files outside /usr: %s' % stray)

        root = os.path.join(work, 'root')
        run(['dpkg-deb', '-x', deb, root])
        program = os.path.join(root, 'usr/bin/velmora')
        answer = run([program, '--version']).stdout.strip()
        if not answer.startswith('velmora ' + version):
            failures.append('packaged program says %r for --version' % answer)

        with gzip.open(os.path.join(root, 'usr/share/man/man1/velmora.1.gz'), 'rt', encoding='utf-8') as f:
            man = f.read()
        plain = man.replace('\\-', '-').replace('\\fR', '').replace('\\fP', '').replace('\\e', '\\')
        for name in sorted(help_arguments(program)):
            token = name if name.startswith('--') else name + '='
            # Documented means: a term of the page (.B/.BI/.BR line), not a mention.
            if not re.search(r'^\.B[IR]? ' + re.escape(token), plain, re.M):
                failures.append('the man page does not document %s' % token)
        status = plain.split('.SH EXIT STATUS')[1].split('.SH ')[0] if '.SH EXIT STATUS' in plain else ''
        for code in ('0', '1', '130', '143'):
            if not re.search(r'^\.B %s$' % code, status, re.M):
                failures.append('the man page does not document exit status %s' % code)
        env_names = set()
        for path in glob.glob(os.path.join(args.source, 'src', '**', '*.cpp'), recursive=True):
            env_names |= set(re.findall(r'"(VELMORA_[A-Z_]+)"', open(path, encoding='utf-8').read()))
        for name in sorted(env_names):
            if name not in plain:
                failures.append('the man page does not document %s' % name)
        if shutil.which('groff'):
            lint = run(['groff', '-man', '-ww', '-z', '-K', 'utf-8', '-Tutf8'],
                       input=man)
            if lint.stderr.strip():
                failures.append('groff warns about the man page: %s' % lint.stderr.strip())

        if shutil.which('apt-get') and os.geteuid() == 0:
            sim = run(['apt-get', 'install', '-s', '-q', deb])
            if sim.returncode != 0:
                failures.append('apt-get cannot install the package: %s' % (sim.stdout + sim.stderr)[-600:])

        print('%s: %d files, Depends: %s' % (os.path.basename(deb), len(files), fields.get('Depends')))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print('FAIL ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
