#!/usr/bin/env bash
# make dist: the release's files in one folder, each for one kind of user,
# with their checksums:
#   chanbase-editor.html              the editor in one file, for anyone with
#                                     a browser
#   chanbase-VERSION-windows.zip      for a person who edits a list on
#                                     Windows: the editor, chanbase.exe of
#                                     each width with its DLL, README.txt and
#                                     LICENSE
#   chanbase-windows-sdk-VERSION.zip  the host developers' kit (make
#                                     windows-sdk)
#   chanbase-VERSION.tar.gz           the source of HEAD, debian/ included
#   SHA256SUMS                        sha256sum -c SHA256SUMS checks them
# Usage: tools/dist.sh OUT_DIR, after make web-build and make windows-sdk.
# Environment: SDK_DIR (out/chanbase-windows-sdk), EDITOR_PAGE
# (out/web/chanbase-editor.html).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=${1:?usage: $0 OUT_DIR}
sdk=${SDK_DIR:-out/chanbase-windows-sdk}
page=${EDITOR_PAGE:-out/web/chanbase-editor.html}

fail() {
  echo "dist: $*" >&2
  exit 1
}
version=$(sed -n 's/^#define CHANBASE_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' \
  include/chanbase/Chanbase.h | paste -sd.)
[ -f "$page" ] || fail "no editor page at $page (make web-build)"
for w in x64 x86; do
  for f in chanbase.exe Chanbase.dll; do
    [ -f "$sdk/$w/$f" ] || fail "no $sdk/$w/$f (make windows-sdk)"
  done
done
git rev-parse --verify -q HEAD > /dev/null || fail "the source tarball is made from git's HEAD"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "dist: note: the source tarball is HEAD's; changes not committed are not in it" >&2

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$page" "$out/chanbase-editor.html"

# Windows' own line ends for the two texts, which Notepad shows either way
# but older editors only so.
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }
people=chanbase-$version-windows
mkdir -p "$work/$people/64-bit" "$work/$people/32-bit"
cp "$page" "$work/$people/chanbase-editor.html"
sed "s/@VERSION@/$version/" packaging/windows/README.txt | crlf > "$work/$people/README.txt"
crlf LICENSE > "$work/$people/LICENSE"
cp "$sdk/x64/chanbase.exe" "$sdk/x64/Chanbase.dll" "$work/$people/64-bit/"
cp "$sdk/x86/chanbase.exe" "$sdk/x86/Chanbase.dll" "$work/$people/32-bit/"
(cd "$work" && zip -qrX "$out/$people.zip" "$people")

kit=chanbase-windows-sdk-$version
cp -r "$sdk" "$work/$kit"
(cd "$work" && zip -qrX "$out/$kit.zip" "$kit")

git archive --format=tar --prefix="chanbase-$version/" HEAD | gzip -9n > "$out/chanbase-$version.tar.gz"

(cd "$out" && sha256sum -- *.html *.zip *.tar.gz > SHA256SUMS)
echo "dist: in ${out#"$top/"}/:"
(cd "$out" && ls -1)
