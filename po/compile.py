#!/usr/bin/env python3
"""Compiles the translations in po/*.po for the build.

    compile.py cc OUT.cc LANG.po...     the tool's messages as a C++ table
    compile.py json OUT.json LANG.po... the page's messages as JSON

A message goes to the tool when a C++ file uses it and to the page when a
TypeScript file does (the catalog's #: lines say which); the man page's
own words stay out of both. Untranslated and
fuzzy entries are left out: the reader then shows the English text. The
Plural-Forms expression is C, so the table carries it as code, and the page
gets its text for the page's own small evaluator.
"""
import json
import re
import sys

MAX_FORMS = 4


def unquote(text, where):
    if not (text.startswith('"') and text.endswith('"')):
        raise SystemExit(f"{where}: not a quoted string: {text}")
    body = text[1:-1]
    out = []
    i = 0
    escapes = {'n': '\n', 't': '\t', '"': '"', '\\': '\\', 'r': '\r'}
    while i < len(body):
        c = body[i]
        if c == '\\':
            i += 1
            if i >= len(body) or body[i] not in escapes:
                raise SystemExit(f"{where}: unknown escape in {text}")
            out.append(escapes[body[i]])
        else:
            out.append(c)
        i += 1
    return ''.join(out)


def read_po(path):
    """The entries of a PO file: dicts of ctxt, id, plural, strs, refs, fuzzy."""
    entries = []
    cur = None
    field = None

    def finish():
        if cur is not None and 'id' in cur:
            entries.append(cur)

    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        where = f"{path}:{number}"
        if line.startswith('#~') or (not line and cur is None):
            continue
        if not line:
            finish()
            cur, field = None, None
            continue
        if cur is None:
            cur = {'ctxt': None, 'plural': None, 'strs': {}, 'refs': [], 'fuzzy': False}
        if line.startswith('#:'):
            cur['refs'] += line[2:].split()
        elif line.startswith('#,'):
            cur['fuzzy'] = cur['fuzzy'] or 'fuzzy' in [w.strip() for w in line[2:].split(',')]
        elif line.startswith('#'):
            pass
        elif line.startswith('"'):
            if field is None:
                raise SystemExit(f"{where}: a string outside a field")
            kind, key = field
            if kind == 'str':
                cur['strs'][key] += unquote(line, where)
            else:
                cur[kind] += unquote(line, where)
        else:
            m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$', line)
            if not m:
                raise SystemExit(f"{where}: cannot read: {raw}")
            name, index, value = m.group(1), m.group(2), unquote(m.group(3), where)
            if name.startswith('msgstr'):
                key = int(index) if index is not None else 0
                cur['strs'][key] = value
                field = ('str', key)
            else:
                kind = {'msgctxt': 'ctxt', 'msgid': 'id', 'msgid_plural': 'plural'}[name]
                cur[kind] = value
                field = (kind, None)
    finish()
    return entries


def header(entries, path):
    head = next((e for e in entries if e['id'] == '' and e['ctxt'] is None), None)
    if head is None:
        raise SystemExit(f"{path}: no header")
    fields = {}
    for line in head['strs'].get(0, '').split('\n'):
        if ':' in line:
            name, value = line.split(':', 1)
            fields[name.strip()] = value.strip()
    language = fields.get('Language', '')
    m = re.match(r'^nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*(.+?)\s*;?\s*$',
                 fields.get('Plural-Forms', ''))
    if not language or not m:
        raise SystemExit(f"{path}: the header needs Language and Plural-Forms")
    nplurals, plural = int(m.group(1)), m.group(2)
    # Only the C operators gettext allows on n, so the text is safe to
    # compile as code.
    if not 1 <= nplurals <= MAX_FORMS or not re.fullmatch(r'[n0-9\s()!<>=&|?:%+*/-]+', plural):
        raise SystemExit(f"{path}: Plural-Forms not understood: {fields['Plural-Forms']}")
    return language, nplurals, plural


def messages(path, want):
    """The translated messages of one catalog that a front end uses."""
    entries = read_po(path)
    language, nplurals, plural = header(entries, path)
    chosen = {}
    for e in entries:
        if e['id'] == '' or e['fuzzy'] or not any(want(r) for r in e['refs']):
            continue
        forms = [e['strs'].get(i, '') for i in range(nplurals if e['plural'] is not None else 1)]
        if any(not s for s in forms):
            continue
        key = e['id'] if e['ctxt'] is None else e['ctxt'] + '\x04' + e['id']
        chosen[key] = forms
    return language, nplurals, plural, chosen


def for_tool(ref):
    name = ref.split(':')[0]
    return not name.endswith('.ts') and not for_man_page(name)


def for_man_page(ref):
    # Those words reach the man page when it is built (po/man.py).
    return ref.split(':')[0] in ('cmake/chanbase.1.h2m', 'po/man.py')


def for_page(ref):
    return ref.split(':')[0].endswith('.ts')


def c_string(text):
    out = []
    for b in text.encode('utf-8'):
        c = chr(b)
        if 0x20 <= b < 0x7f and c not in '"\\?':
            out.append(c)
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


def write_cc(out, paths):
    lines = [
        '// Made by po/compile.py from the catalogs in po/; edit those instead.',
        '#include "Catalog.h"',
        '',
        '#if defined(__GNUC__)',
        '#pragma GCC diagnostic ignored "-Wparentheses"',
        '#endif',
        '',
        'namespace chanbase_i18n {',
        'namespace {',
    ]
    table = []
    for path in paths:
        language, nplurals, plural, chosen = messages(path, for_tool)
        ident = re.sub(r'[^A-Za-z0-9]', '_', language)
        lines.append(f'unsigned long Plural_{ident}(unsigned long n) {{')
        lines.append(f'  return static_cast<unsigned long>({plural});')
        lines.append('}')
        lines.append(f'const CatalogEntry kEntries_{ident}[] = {{')
        # Byte order, as strcmp compares, for the lookup's binary search.
        for key in sorted(chosen, key=lambda k: k.encode('utf-8')):
            forms = ', '.join(c_string(s) for s in chosen[key])
            lines.append(f'    {{{c_string(key)}, {len(chosen[key])}, {{{forms}}}}},')
        if not chosen:
            lines.append('    {"", 0, {nullptr}},')
        lines.append('};')
        table.append(f'    {{"{language}", {nplurals}, Plural_{ident}, kEntries_{ident}, '
                     f'{len(chosen)}}},')
    lines.append('}  // namespace')
    lines.append('')
    lines.append(f'const Catalog kCatalogs[] = {{')
    lines += table or ['    {"", 1, nullptr, nullptr, 0},']
    lines.append('};')
    lines.append(f'const int kCatalogCount = {len(table)};')
    lines.append('')
    lines.append('}  // namespace chanbase_i18n')
    write_if_changed(out, '\n'.join(lines) + '\n')


def write_json(out, paths):
    catalogs = {}
    for path in paths:
        language, nplurals, plural, chosen = messages(path, for_page)
        catalogs[language] = {
            'nplurals': nplurals,
            'plural': plural,
            'messages': {k: (v[0] if len(v) == 1 else v) for k, v in sorted(chosen.items())},
        }
    write_if_changed(out, json.dumps(catalogs, ensure_ascii=False, indent=1, sort_keys=True) + '\n')


def write_if_changed(out, text):
    try:
        with open(out, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(out, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    if len(argv) < 3 or argv[1] not in ('cc', 'json'):
        raise SystemExit(__doc__)
    (write_cc if argv[1] == 'cc' else write_json)(argv[2], argv[3:])


if __name__ == '__main__':
    main(sys.argv)
