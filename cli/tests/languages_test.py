#!/usr/bin/env python3
"""The tool under every language it ships, and under the environments that
choose one: what scripts read (CSV, JSON, list's columns, saved bytes, exit
statuses) is the same in all; the words people read are in the language the
environment names.

    languages_test.py CHANBASE PO_DIR
"""
import os
import subprocess
import sys
import tempfile

TOOL, PO_DIR = sys.argv[1], sys.argv[2]
SHIPPED = [w for line in open(os.path.join(PO_DIR, 'LINGUAS'), encoding='utf-8')
           if not line.startswith('#') for w in line.split()]

# Environments, each with the language it must choose ('en' where none).
ENVIRONMENTS = [({}, 'en'), ({'LANG': 'C'}, 'en'), ({'LANG': 'C.UTF-8'}, 'en'),
                # LANGUAGE is passed over under the plain C locale.
                ({'LANGUAGE': 'de', 'LANG': 'C'}, 'en'),
                ({'LANGUAGE': 'xx', 'LANG': 'yy_YY.UTF-8'}, 'en')]
for code in SHIPPED:
    ENVIRONMENTS += [({'LANG': f'{code}_XX.UTF-8'}, code),
                     ({'LC_ALL': f'{code}.UTF-8', 'LANG': 'en_US.UTF-8'}, code),
                     ({'LC_MESSAGES': f'{code}', 'LANG': 'en_GB.UTF-8'}, code),
                     ({'LANGUAGE': f'xx:{code}', 'LANG': 'en_US.UTF-8'}, code),
                     ({'LANGUAGE': code, 'LANG': 'C.UTF-8'}, code)]

# Commands whose standard output, or the file OUT they write, is for
# scripts; FILE is the sample. An edit's report on standard output is for
# people.
MACHINE = [
    ['export', 'FILE', '--format', 'json'],
    ['export', 'FILE', '--format', 'csv'],
    ['export', 'FILE', '--format', 'csv', '--encoding', 'utf-8'],
    ['list', 'FILE', 'sats'],
    ['list', 'FILE', 'tps'],
    ['list', 'FILE', 'progs', '--sat', '1'],
    ['list', 'FILE', 'progs', '--sat', '9'],
    ['sort', 'FILE', '--by', 'name', '-o', 'OUT'],
    ['delete', 'FILE', '--type', '2', '-o', 'OUT'],
    ['move', 'FILE', '--prog', '7', '--to-index', '0', '-o', 'OUT'],
]
# Commands for people: only their exit status must agree, and they must
# speak the language chosen.
PEOPLE = [
    ['info', 'FILE'], ['check', 'FILE'], ['tree', 'FILE'], ['dupes', 'FILE'],
    ['diff', 'FILE', 'OTHER'], ['info', 'MISSING'], ['list', 'FILE', 'sats', '--tp', '1'],
    ['rename', 'FILE', '--prog', '99', 'X', '-o', 'OUT'], ['move', 'FILE', '--prog', '3', '-n', '--to-index', '0'],
    ['frobnicate'], ['--help'], ['sort', '--help'],
]
# The parser's refusals of a command line, one of each kind: in another
# language no line of them may read as it does in English.
REFUSED = [
    ['list', 'FILE', 'frob'], ['info'], ['info', 'FILE', 'one', 'two'],
    ['delete', 'FILE', '--prog', '0', '-o', 'OUT', '--in-place'],
    ['list', 'FILE', 'progs', '--sat'], ['list', 'FILE', 'progs', '--sat', '1', '--sat', '2'],
    ['list', 'FILE', 'progs', '--encoding', 'ebcdic'],
    ['delete', 'FILE', '--prog', '0', '--force=maybe', '-o', 'OUT'],
]


def run(args, env, work):
    out = os.path.join(work, 'out.db')
    if os.path.exists(out):
        os.remove(out)
    names = {'FILE': os.path.join(work, 'sample.db'), 'OTHER': os.path.join(work, 'other.db'),
             'MISSING': os.path.join(work, 'missing.db'), 'OUT': out}
    full = {k: v for k, v in os.environ.items()
            if k not in ('LANGUAGE', 'LC_ALL', 'LC_MESSAGES', 'LANG')}
    full.update(env)
    p = subprocess.run([TOOL] + [names.get(a, a) for a in args], env=full, capture_output=True)
    saved = open(out, 'rb').read() if os.path.exists(out) else None
    return p.returncode, p.stdout, p.stderr, saved


def main():
    faults = []
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([TOOL, 'sample', os.path.join(work, 'sample.db')], check=True, capture_output=True)
        subprocess.run([TOOL, 'sort', os.path.join(work, 'sample.db'), '--by', 'name', '-o',
                        os.path.join(work, 'other.db')], check=True, capture_output=True)
        english = {tuple(c): run(c, {}, work) for c in MACHINE + PEOPLE + REFUSED}
        for env, code in ENVIRONMENTS:
            shown = ' '.join(f'{k}={v}' for k, v in env.items()) or '(none)'
            for c in MACHINE:
                rc, out, err, saved = run(c, env, work)
                want = english[tuple(c)]
                if (rc, saved) != (want[0], want[3]) or ('OUT' not in c and out != want[1]):
                    faults.append(f'{shown}: chanbase {" ".join(c)}: other output, exit status or saved bytes than in English')
            spoken = False
            for c in PEOPLE:
                rc, out, err, _ = run(c, env, work)
                want = english[tuple(c)]
                if rc != want[0]:
                    faults.append(f'{shown}: chanbase {" ".join(c)}: exit status {rc}, in English {want[0]}')
                spoken |= (out, err) != (want[1], want[2])
            for c in REFUSED:
                rc, out, err, _ = run(c, env, work)
                want = english[tuple(c)]
                if rc != 2 or want[0] != 2:
                    faults.append(f'{shown}: chanbase {" ".join(c)}: exit status {rc}, in English {want[0]}, not 2')
                left = set(err.splitlines()) & set(want[2].splitlines()) if code != 'en' else set()
                if left:
                    faults.append(f'{shown}: chanbase {" ".join(c)}: still English: {sorted(left)}')
            # A shipped language says something otherwise; English is English.
            if spoken != (code != 'en'):
                faults.append(f'{shown}: the words are {"not " if code != "en" else ""}those of English, '
                              f'where the environment chooses {code}')
    for f in faults:
        print(f)
    print(f'languages_test: {len(ENVIRONMENTS)} environments, {len(MACHINE)} commands for scripts, '
          f'{len(PEOPLE)} for people, {len(REFUSED)} refused; {len(faults)} faults')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
