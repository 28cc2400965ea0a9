#!/usr/bin/env python3
"""Holds the catalogs to the sources: exit status 1 and a line per fault.

    po/check.py

- po/chanbase.pot is what po/update.sh makes from the sources today;
- every po/LANG.po passes msgfmt --check and has exactly the template's
  messages (none missing, none left over, no obsolete ones);
- every translated message has the placeholders of its English, in each of
  its plural forms; one of the man page keeps its roff as po/man.py says
  (its requests, bold words, escapes and @WORD@s);
- each language of po/LINGUAS, which the build ships, is complete (no
  untranslated or fuzzy entry) and has the plural rule of CLDR for whole
  numbers, written as below.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compile import read_po  # noqa: E402
from man import faults as man_page_faults  # noqa: E402

# CLDR's plural categories for whole numbers, as gettext writes them; the
# editor's test holds each to the browser's Intl.PluralRules.
PLURAL_FORMS = {
    'de': 'nplurals=2; plural=(n != 1);',
    'es': 'nplurals=2; plural=(n != 1);',
    'fr': 'nplurals=2; plural=(n > 1);',
    'it': 'nplurals=2; plural=(n != 1);',
    'pl': 'nplurals=3; plural=(n == 1 ? 0 : n%10 >= 2 && n%10 <= 4 && (n%100 < 12 || n%100 > 14) ? 1 : 2);',
    'ru': 'nplurals=3; plural=(n%10 == 1 && n%100 != 11 ? 0 : n%10 >= 2 && n%10 <= 4 && (n%100 < 12 || n%100 > 14) ? 1 : 2);',
    'tr': 'nplurals=2; plural=(n != 1);',
}

PLACEHOLDER = re.compile(r'(?<!\{)\{([A-Za-z_][A-Za-z0-9_]*)\}')
HERE = os.path.dirname(os.path.abspath(__file__))


def placeholders(text):
    return sorted(set(PLACEHOLDER.findall(text)))


def key(e):
    return (e['ctxt'] or '', e['id'], e['plural'] or '')


def shown(e):
    ctxt = f"[{e['ctxt']}] " if e['ctxt'] else ''
    return f'{ctxt}"{e["id"]}"'


def linguas():
    with open(os.path.join(HERE, 'LINGUAS'), encoding='utf-8') as f:
        return [w for line in f if not line.startswith('#') for w in line.split()]


def main():
    faults = []
    with tempfile.TemporaryDirectory() as work:
        fresh = os.path.join(work, 'chanbase.pot')
        subprocess.run([os.path.join(HERE, 'update.sh'), '--pot', fresh], check=True)
        with open(fresh, encoding='utf-8') as f, \
                open(os.path.join(HERE, 'chanbase.pot'), encoding='utf-8') as g:
            if f.read() != g.read():
                faults.append('po/chanbase.pot: stale, the sources mark other messages: run po/update.sh')
    template = {key(e): e for e in read_po(os.path.join(HERE, 'chanbase.pot')) if e['id']}
    shipped = linguas()
    codes = sorted(p[:-3] for p in os.listdir(HERE) if p.endswith('.po'))
    for code in shipped:
        if code not in codes:
            faults.append(f'po/LINGUAS: {code} has no po/{code}.po')
    for code in codes:
        path = os.path.join(HERE, f'{code}.po')
        name = f'po/{code}.po'
        run = subprocess.run(['msgfmt', '--check', '-o', os.devnull, path],
                             capture_output=True, text=True)
        if run.returncode != 0:
            faults.append(f'{name}: msgfmt --check: {run.stderr.strip()}')
        with open(path, encoding='utf-8') as f:
            if re.search(r'^#~', f.read(), flags=re.M):
                faults.append(f'{name}: obsolete entries: run po/update.sh')
        entries = [e for e in read_po(path) if e['id']]
        have = {key(e) for e in entries}
        for k in sorted(set(template) - have):
            faults.append(f'{name}: missing {shown(template[k])}: run po/update.sh')
        for e in entries:
            if key(e) not in template:
                faults.append(f'{name}: stale {shown(e)}, gone from the sources: run po/update.sh')
        complete = code in shipped
        head = next((e for e in read_po(path) if e['id'] == '' and e['ctxt'] is None), None)
        m = re.search(r'^Plural-Forms:\s*(.*)$', head['strs'].get(0, '') if head else '', flags=re.M)
        forms = m.group(1).strip() if m else ''
        if complete and forms != PLURAL_FORMS.get(code):
            faults.append(f'{name}: Plural-Forms "{forms}" is not CLDR\'s "{PLURAL_FORMS.get(code)}"')
        for e in entries:
            strs = [e['strs'][i] for i in sorted(e['strs'])]
            if e['fuzzy'] or not all(strs):
                if complete:
                    faults.append(f'{name}: untranslated {shown(e)}')
                continue
            want = placeholders(e['id'] + ' ' + (e['plural'] or ''))
            for i, s in enumerate(strs):
                if placeholders(s) != want:
                    faults.append(f'{name}: {shown(e)} form {i} has {{{", ".join(placeholders(s))}}},'
                                  f' the English {{{", ".join(want)}}}')
            if (e['ctxt'] or '').startswith('man page'):
                for fault in man_page_faults(e['id'], strs[0]):
                    faults.append(f'{name}: {shown(e)}: {fault}')
    for fault in faults:
        print(fault)
    if faults:
        print(f'po/check.py: {len(faults)} faults')
        return 1
    print(f'po/check.py: {len(template)} messages; {len(shipped)} languages complete '
          f'({" ".join(shipped) or "none"}), {len(codes)} catalogs')
    return 0


if __name__ == '__main__':
    sys.exit(main())
