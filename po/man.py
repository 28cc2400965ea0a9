#!/usr/bin/env python3
"""The man page's own words through the message catalog.

    man.py pot                          the page's messages, as a template
    man.py sections [--catalog LANG.po] --docdir DIR [--editor FILE]
                    --top TOP --out OUT SECTIONS DOCUMENT...
                                        SECTIONS (help2man's include) in
                                        the catalog's language, filled in
    man.py help --catalog LANG.po TOOL ARG...
                                        TOOL's help for help2man, whose
                                        patterns know only English headings
    man.py page --catalog LANG.po PAGE  help2man's headings, date and
                                        manual in the catalog's language

The words the help holds come translated from the tool itself; the others
(the description's paragraphs, files, environment, exit status, examples,
see also) are written once, in English, in cmake/chanbase.1.h2m. Each of
its paragraphs, headings and example comments is a message of context "man
page"; roff requests and the line after a .TP (the tag: a file, an exit
status) stay as they are. A section named @WORD@ is no section of the page:
its text fills in @WORD@ where the page says it.
"""
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compile import read_po  # noqa: E402

SOURCE = 'cmake/chanbase.1.h2m'
HERE = 'po/man.py'
CONTEXT = 'man page'

# help2man writes these in English under a C locale (its own catalogs name
# a locale the build machine need not have, and have no Turkish).
HEADINGS = ['NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'COMMANDS', 'EXIT STATUS',
            'ENVIRONMENT', 'FILES', 'EXAMPLES', 'SEE ALSO']
MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
          'September', 'October', 'November', 'December']
MANUAL = 'User Commands'

FONT_REQUESTS = {'.B', '.I', '.BR', '.RB', '.IR', '.RI', '.BI', '.IB'}
TOKEN = re.compile(r'@[A-Z_]+@')
ESCAPE = re.compile(r'\\(\(..|f[BIRP]|[-e&~ ])')


# ---- Reading the include into messages and the text around them ------------

def units(text):
    """SOURCE as a list of (kind, text): 'raw' stays as it is, 'text' (a
    paragraph), 'heading' and 'comment' are messages."""
    out = []
    para = []
    section = None
    verbatim = after_tag = False

    def flush():
        if not para:
            return
        body = ''.join(para)[:-1]
        if any(not line.startswith('.') and TOKEN.sub('', line).strip()
               for line in body.split('\n')):
            out.append(('text', body, section))
            out.append(('raw', '\n', section))
        else:
            out.append(('raw', body + '\n', section))
        para.clear()

    for line in text.splitlines(keepends=True):
        bare = line.rstrip('\n')
        m = re.match(r'^\[([^\]]+)\]\s*$', bare)
        if m and not verbatim:
            flush()
            section = m.group(1).lstrip('<>=').strip()
            out.append(('raw', line, section))
        elif section is None:
            out.append(('raw', line, section))
        elif verbatim:
            c = re.match(r'^(.*?(?:^|\s)# )(.+)$', bare)
            if bare == '.fi':
                verbatim = False
                out.append(('raw', line, section))
            elif c:
                out += [('raw', c.group(1), section), ('comment', c.group(2), section),
                        ('raw', line[len(bare):], section)]
            else:
                out.append(('raw', line, section))
        elif after_tag:
            after_tag = False
            out.append(('raw', line, section))
        elif bare in ('.nf', '.TP', '.PP', '.P', '.LP', ''):
            flush()
            verbatim = bare == '.nf'
            after_tag = bare == '.TP'
            out.append(('raw', line, section))
        elif re.match(r'^\.SS "[^"]*"$', bare):
            flush()
            out += [('raw', '.SS "', section), ('heading', bare[5:-1], section),
                    ('raw', '"' + line[len(bare):], section)]
        elif section == 'NAME' and re.match(r'^\S+ \\- ', bare):
            flush()
            cut = bare.index(' \\- ') + 4
            out += [('raw', bare[:cut], section), ('heading', bare[cut:], section),
                    ('raw', line[len(bare):], section)]
        else:
            para.append(line)
    flush()
    return out


def where(section):
    return section if not section.startswith('@') else f'the words that fill in {section}'


def messages(text):
    """(context, English, comment) of every message: the include's, then
    help2man's headings, months and manual."""
    seen = set()
    found = []
    for kind, body, section in units(text):
        if kind == 'raw' or body in seen:
            continue
        seen.add(body)
        if kind == 'text':
            note = (f'Man page, {where(section)}: roff. Keep each line that starts with a dot'
                    ' as a line of its own, with its bold words (.B, .BR) as they are'
                    ' (its punctuation may change); keep every @WORD@.')
        elif kind == 'comment':
            note = f'Man page, {where(section)}: a comment in an example, after "# ".'
        else:
            note = f'Man page, {where(section)}: a heading or a line, plain text.'
        found.append((CONTEXT, body, note, SOURCE))
    for h in HEADINGS:
        found.append(('man page section', h, 'The heading of a man page section, in capitals'
                      ' as man pages of the language write them.', HERE))
    for month in MONTHS:
        found.append(('man page date', month + ' {year}', 'The date in the man page\'s'
                      ' header line: month and year.', HERE))
    found.append(('man page header', MANUAL, 'The name of the manual, in the man page\'s'
                  ' header line, as man pages of the language write it.', HERE))
    return found


def po_string(text):
    text = text.replace('\\', '\\\\').replace('"', '\\"').replace('\t', '\\t')
    lines = text.split('\n')
    if len(lines) == 1:
        return f'"{text}"'
    parts = [line + '\\n' for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + '\n'.join(f'"{p}"' for p in parts)


def write_pot(top):
    with open(os.path.join(top, SOURCE), encoding='utf-8') as f:
        found = messages(f.read())
    out = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', '']
    for ctxt, body, note, ref in found:
        out += [f'#. {note}', f'#: {ref}', f'msgctxt "{ctxt}"', f'msgid {po_string(body)}',
                'msgstr ""', '']
    sys.stdout.write('\n'.join(out))


# ---- Holding a translation to its English ------------------------------------

def font_words(text):
    """The bold words of a roff paragraph: what a person types as it stands
    (italic ones name what a person puts there, which a language may say
    in its words, as the help does)."""
    words = []
    for line in text.split('\n'):
        parts = line.split(None, 1)
        if not parts or parts[0] not in FONT_REQUESTS:
            continue
        args = re.findall(r'"[^"]*"|\S+', parts[1] if len(parts) > 1 else '')
        request = parts[0][1:]
        for i, arg in enumerate(args):
            if request[i % len(request)] == 'B':
                words.append(arg.strip('"'))
    return sorted(words)


def faults(english, translation):
    """What is wrong with one translation of a man page message."""
    out = []
    lines = translation.split('\n')
    if '\n' not in english and not english.startswith('.'):
        # A heading, a comment or a line of help2man's: quoted by the page.
        if len(lines) > 1 or translation.startswith(('.', "'")) or '"' in translation:
            out.append('one line of plain text expected, without a double quote')
        if translation != translation.strip():
            out.append('spaces around it')
    for line in lines:
        if line.startswith(('.', "'")) and line.split(None, 1)[0] not in FONT_REQUESTS:
            out.append(f'a line starts a roff request: {line}')
        if line.startswith(('[', '/')):
            out.append(f'a line would start a help2man section: {line}')
        if not line.strip():
            out.append('an empty line')
    for bad in re.findall(r'\\.?', ESCAPE.sub('', translation)):
        out.append(f'a backslash roff does not take as written: {bad}')
    if font_words(translation) != font_words(english):
        out.append(f'bold words {font_words(translation)}, '
                   f'the English {font_words(english)}')
    if sorted(TOKEN.findall(translation)) != sorted(TOKEN.findall(english)):
        out.append(f'{sorted(TOKEN.findall(translation))}, the English '
                   f'{sorted(TOKEN.findall(english))}')
    return out


# ---- Writing a language's page ----------------------------------------------

def catalog(path):
    """{(context, English): translation} of one LANG.po (empty for English)."""
    if not path:
        return {}
    table = {}
    for e in read_po(path):
        if e['id'] and not e['fuzzy'] and e['plural'] is None and e['strs'].get(0):
            table[(e['ctxt'], e['id'])] = e['strs'][0]
    return table


def tr(table, ctxt, english):
    return table.get((ctxt, english), english)


def roff_path(path):
    return path.replace('\\', '\\e').replace('-', '\\-')


def write_sections(args):
    table = catalog(args.catalog)
    with open(args.sections, encoding='utf-8') as f:
        pieces = units(f.read())
    bodies = {}
    order = []
    for kind, body, section in pieces:
        text = body if kind == 'raw' else tr(table, CONTEXT, body)
        if section not in bodies:
            bodies[section] = []
            order.append(section)
        bodies[section].append(text)
    words = {s: ''.join(bodies[s]).split('\n', 1)[1].rstrip('\n')
             for s in order if s and s.startswith('@')}
    if args.editor:
        editor = words['@EDITOR@'].replace('@PAGE@', roff_path(args.editor))
    else:
        editor = words['@NO_EDITOR@']
    documents = []
    for document in args.documents:
        name = os.path.relpath(document, args.top)
        if name == 'README.md':
            title = words['@README@']
        else:
            with open(document, encoding='utf-8') as f:
                title = f.readline().strip().lstrip('#').strip()
            title = title.replace('\\', '\\e')
            title = re.sub(r'^([.\'])', r'\\&\1', title)
        documents.append(f'.TP\n.I {roff_path(name)}\n{title}')
    fill = {'@EDITOR@': editor, '@DOCDIR@': roff_path(args.docdir),
            '@DOCUMENTS@': '\n'.join(documents)}
    text = ''.join(t for s in order if s and not s.startswith('@') for t in bodies[s])
    text = TOKEN.sub(lambda m: fill.get(m.group(0), m.group(0)), text)
    left = TOKEN.findall(text)
    if left:
        raise SystemExit(f'{args.sections}: nothing fills in {" ".join(sorted(set(left)))}')
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write(text)


def help_text(args):
    """TOOL's help with the two headings help2man looks for in English, so
    that the page has its synopsis and options in every language."""
    table = catalog(args.catalog)
    run = subprocess.run([args.tool] + args.rest, capture_output=True, text=True)
    text = run.stdout
    if not args.rest or args.rest[0] != '--version':
        for english in ('Usage', 'Options'):
            said = table.get((None, english), english)
            text = re.sub(r'^' + re.escape(said) + ':', english + ':', text, count=1,
                          flags=re.M)
    sys.stdout.write(text)
    sys.stderr.write(run.stderr)
    return run.returncode


def write_page(args):
    table = catalog(args.catalog)
    with open(args.page, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for i, line in enumerate(lines):
        m = re.match(r'^\.SH "?([^"]*)"?$', line)
        if m and m.group(1) in HEADINGS:
            heading = tr(table, 'man page section', m.group(1))
            lines[i] = f'.SH "{heading}"' if re.search(r'\W', heading) else f'.SH {heading}'
        m = re.match(r'^(\.TH \S+ "[^"]*" )"(\S+) (\d+)"( "[^"]*" )"([^"]*)"$', line)
        if m and m.group(2) in MONTHS:
            date = tr(table, 'man page date', m.group(2) + ' {year}').replace('{year}', m.group(3))
            manual = tr(table, 'man page header', m.group(5))
            # groff breaks words by English patterns, which split others wrongly.
            lines[i] = f'{m.group(1)}"{date}"{m.group(4)}"{manual}"\n.nh'
    with open(args.page, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    sub = parser.add_subparsers(dest='mode', required=True)
    pot = sub.add_parser('pot')
    pot.add_argument('--top', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    sections = sub.add_parser('sections')
    sections.add_argument('--catalog', default='')
    sections.add_argument('--docdir', required=True)
    sections.add_argument('--editor', default='')
    sections.add_argument('--top', required=True)
    sections.add_argument('--out', required=True)
    sections.add_argument('sections')
    sections.add_argument('documents', nargs='*')
    helped = sub.add_parser('help')
    helped.add_argument('--catalog', default='')
    helped.add_argument('tool')
    helped.add_argument('rest', nargs=argparse.REMAINDER)
    page = sub.add_parser('page')
    page.add_argument('--catalog', default='')
    page.add_argument('page')
    args = parser.parse_args(argv[1:])
    if args.mode == 'pot':
        write_pot(args.top)
    elif args.mode == 'sections':
        write_sections(args)
    elif args.mode == 'help':
        return help_text(args)
    else:
        write_page(args)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
