#!/usr/bin/env bash
# Makes po/chanbase.pot again from the sources, with Debian's gettext tools,
# and merges it into every po/LANG.po: run it after marking or changing a
# message, then translate what each catalog's new and fuzzy entries ask.
#   po/update.sh           the template and the catalogs
#   po/update.sh --pot F   only the template, written to F (for po/check.py)
set -euo pipefail
cd "$(dirname "$0")/.."
pot=po/chanbase.pot
[ "${1:-}" = --pot ] && pot=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every C++ and TypeScript file a person's words come from, and the man
# page's; tests and benchmarks speak to developers.
sources() {
  local dirs=()
  for d in tool capi cli web/module web/src; do [ -d "$d" ] && dirs+=("$d"); done
  find "${dirs[@]}" -type f -name "$1" -not -path '*/tests/*' -not -path '*/bench/*' \
    -not -name '*_test.cc' | LC_ALL=C sort
}
# No line numbers: the template changes only when a message does.
common=(--from-code=UTF-8 --add-location=file --sort-by-file --no-wrap
        --add-comments=TRANSLATORS: --package-name=chanbase
        --force-po --copyright-holder="The Chanbase authors")
sources '*.cc' > "$work/cc"
sources '*.h' >> "$work/cc"
sources '*.ts' > "$work/ts"
# xgettext asks for a bug address, which the project has none of.
quiet() { "$@" 2>&1 | { grep -v -e msgid-bugs-address -e Makevars -e MSGID_BUGS_ADDRESS -e 'line option\.$' >&2 || true; }; }
quiet xgettext -L C++ "${common[@]}" --keyword= --keyword=Tr --keyword=TrN:1,2 \
  --keyword=TrC:1c,2 --keyword=TrNoop -f "$work/cc" -o "$work/cc.pot"
# Joined into the C++ template, so that a message both use carries the
# references of both (the build's compile.py picks the page's by them).
cp "$work/cc.pot" "$work/all.pot"
quiet xgettext -L JavaScript "${common[@]}" --keyword= --keyword=t --keyword=tn:1,2 \
  --keyword=tc:1c,2 --keyword=tNoop -j -f "$work/ts" -o "$work/all.pot"
# The man page's own words (po/man.py reads them from its help2man include).
python3 po/man.py pot > "$work/man.pot"
msgcat --use-first --no-wrap --add-location=file -o "$work/all.pot" "$work/all.pot" "$work/man.pot"
# Named placeholders are python-brace-format to msgfmt, whose --check then
# holds each translation to its message's; the header is the project's.
python3 - "$work/all.pot" "$pot" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
text = re.sub(r'^"POT-Creation-Date: .*\\n"\n', '', text, flags=re.M)
text = text.replace('# SOME DESCRIPTIVE TITLE.', '# The messages of chanbase, its tool and its editor.')
text = text.replace('"Content-Type: text/plain; charset=CHARSET\\n"', '"Content-Type: text/plain; charset=UTF-8\\n"')
text = re.sub(r'^# FIRST AUTHOR.*\n', '', text, flags=re.M)
out = []
for block in text.split('\n\n'):
    ids = ''.join(re.findall(r'^msgid(?:_plural)? "(.*)"$', block, flags=re.M))
    if re.search(r'(?<!\{)\{[A-Za-z_][A-Za-z0-9_]*\}', ids) and 'python-brace-format' not in block:
        lines = block.split('\n')
        at = next(i for i, l in enumerate(lines) if l.startswith('msgctxt') or l.startswith('msgid'))
        flags = [i for i, l in enumerate(lines[:at]) if l.startswith('#,')]
        if flags:
            lines[flags[0]] += ', python-brace-format'
        else:
            lines.insert(at, '#, python-brace-format')
        block = '\n'.join(lines)
    out.append(block)
open(sys.argv[2], 'w', encoding='utf-8').write('\n\n'.join(out))
PY
[ "${1:-}" = --pot ] && exit 0
shopt -s nullglob
for po in po/*.po; do
  msgmerge --quiet --force-po --update --backup=none --no-wrap --previous "$po" "$pot"
  # Entries gone from the sources go, not kept commented out.
  msgattrib --force-po --no-obsolete --no-wrap -o "$po" "$po"
done
echo "po/update.sh: $(($(grep -c "^msgid " "$pot") - 1)) messages in $pot"
