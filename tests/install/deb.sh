#!/usr/bin/env bash
# Checks the Debian packages that `make deb` made: their names, fields and
# contents, the library's trigger and symbols, the hardening of every
# binary, lintian's verdict on the .changes; then unpacks them into a
# scratch root with dpkg -x and uses them from there: the tool on its own
# sample, the editor's command, menu entry and AppStream record, C hosts of
# one and of both libraries built with the -dev package's pkg-config files
# and its CMake package against that root, and the Python package.
#   tests/install/deb.sh OUT_DIR VERSION [CC] [PYTHON] [EDITOR_PAGE]
# EDITOR_PAGE: the editor's HTML file the chanbase package must carry.
set -euo pipefail
out=$(cd "$1" && pwd)
version=$2
cc=${3:-cc}
python=${4:-python3}
editor=${5:+$(realpath "$5")}
here=$(cd "$(dirname "$0")" && pwd)
arch=$(dpkg --print-architecture)
triple=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
major=${version%%.*}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }
# grep for a pipeline's end: it reads to the end, so that the command before
# it never dies of a closed pipe, which pipefail would count as a failure.
matches() { grep "$@" > /dev/null; }

libpkg=libchanbase$major
toolpkg=libchanbase-tool$major
packages="$libpkg $toolpkg libchanbase-dev chanbase python3-chanbase"
deb() { echo "$out/${1}_${version}_${arch}.deb"; }
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
files() { dpkg-deb -c "$(deb "$1")" | awk '{print substr($6, 2)}' | grep -v '/$'; }

step "five packages, each with its own files"
for p in $packages; do
  [ -f "$(deb "$p")" ] || fail "no package $(basename "$(deb "$p")") in $out"
  [ "$(field "$p" Package)" = "$p" ] && [ "$(field "$p" Version)" = "$version" ] ||
    fail "$p: fields Package '$(field "$p" Package)', Version '$(field "$p" Version)'"
  files "$p" | matches -x "/usr/share/doc/$p/copyright" || fail "$p has no copyright file"
  files "$p" | matches -x "/usr/share/doc/$p/changelog.gz" || fail "$p has no changelog"
done
# debian/copyright holds the licence as a copy: it must be LICENSE's.
dpkg-deb --fsys-tarfile "$(deb chanbase)" | tar -xO ./usr/share/doc/chanbase/copyright |
  awk '/^License: MIT$/ {text = ""; next} {text = text $0 "\n"} END {printf "%s", text}' |
  sed 's/^ //; s/^\.$//' > "$root/licence.txt"
sed -n '/^Permission/,$p' "$here/../../LICENSE" | diff -u - "$root/licence.txt" ||
  fail "debian/copyright's licence is not LICENSE's"
rm "$root/licence.txt"
# What goes where: each pattern must match in its package and in no other.
expect() {
  local owner=$1 pattern=$2 p
  for p in $packages; do
    if files "$p" | matches -E "^$pattern\$"; then
      [ "$p" = "$owner" ] || fail "$p carries $pattern, which belongs in $owner"
    elif [ "$p" = "$owner" ]; then
      fail "$owner lacks $pattern"
    fi
  done
}
expect "$libpkg" "/usr/lib/$triple/libchanbase\\.so\\.$major(\\..*)?"
expect "$toolpkg" "/usr/lib/$triple/libchanbase-tool\\.so\\.$major(\\..*)?"
expect libchanbase-dev "/usr/lib/$triple/libchanbase\\.so"
expect libchanbase-dev "/usr/lib/$triple/libchanbase-tool\\.so"
expect libchanbase-dev "/usr/include/chanbase/Chanbase\\.h"
expect libchanbase-dev "/usr/include/chanbase/ChanbaseTool\\.h"
expect libchanbase-dev "/usr/lib/$triple/pkgconfig/chanbase\\.pc"
expect libchanbase-dev "/usr/lib/$triple/pkgconfig/chanbase-tool\\.pc"
expect libchanbase-dev "/usr/lib/$triple/cmake/chanbase/chanbaseConfig\\.cmake"
expect chanbase /usr/bin/chanbase
expect chanbase /usr/share/man/man1/chanbase\\.1\\.gz
expect chanbase /usr/share/doc/chanbase/README\\.md
expect python3-chanbase /usr/lib/python3/dist-packages/chanbase/__init__\\.py
expect python3-chanbase "/usr/lib/python3/dist-packages/chanbase-$version\\.dist-info/METADATA"
if [ -n "$editor" ]; then
  expect chanbase /usr/share/chanbase/chanbase-editor\\.html
  expect chanbase /usr/bin/chanbase-editor
  expect chanbase /usr/share/man/man1/chanbase-editor\\.1\\.gz
  expect chanbase '/usr/share/applications/[^/]*\.desktop'
  expect chanbase '/usr/share/icons/hicolor/scalable/apps/[^/]*\.svg'
  expect chanbase '/usr/share/metainfo/[^/]*\.metainfo\.xml'
fi

step "dependencies"
depends() { field "$1" Depends | tr ',' '\n' | sed 's/^ *//'; }
depends "$libpkg" | matches '^libc6 ' || fail "$libpkg does not depend on libc6"
for p in "$libpkg" "$toolpkg"; do
  depends libchanbase-dev | matches -x "$p (= $version)" ||
    fail "libchanbase-dev depends on: $(field libchanbase-dev Depends)"
done
depends "$toolpkg" | matches "^$libpkg (>= " || fail "$toolpkg depends on: $(field "$toolpkg" Depends)"
depends chanbase | matches "^$libpkg (>= " || fail "chanbase depends on: $(field chanbase Depends)"
for p in python3 "$libpkg (= $version)" "$toolpkg (= $version)"; do
  depends python3-chanbase | matches -xF "$p" ||
    fail "python3-chanbase depends on: $(field python3-chanbase Depends)"
done

# Each library: an ldconfig trigger and no maintainer scripts, and a
# symbols file of exactly the names it exports, which are those its header
# declares.
check_library() {
  local package=$1 soname=$2 header=$3 count=${4:-}
  local control=$root/control
  rm -rf "$control"
  dpkg-deb -e "$(deb "$package")" "$control"
  grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "$package has no ldconfig trigger"
  for script in preinst postinst prerm postrm; do
    [ ! -e "$control/$script" ] || fail "$package has a $script script"
  done
  dpkg -x "$(deb "$package")" "$root"
  sed -n 's/^ \([A-Za-z]*\)@Base .*/\1/p' "$control/symbols" | sort > "$root/symbols.txt"
  nm -D --defined-only "$root/usr/lib/$triple/$soname" |
    awk '$2 == "T" {print $3}' | sort > "$root/exports.txt"
  grep -oE '\b(CHANBASE_CALL )?[A-Z][A-Za-z]+\(' "$header" | sed 's/^CHANBASE_CALL //; s/($//' |
    sort -u > "$root/declared.txt"
  diff -u "$root/exports.txt" "$root/symbols.txt" || fail "$package: the symbols file and the exports differ"
  comm -23 "$root/exports.txt" "$root/declared.txt" > "$root/undeclared.txt"
  [ ! -s "$root/undeclared.txt" ] ||
    fail "$soname exports names its header does not declare: $(cat "$root/undeclared.txt")"
  [ -z "$count" ] || [ "$(wc -l < "$root/exports.txt")" -eq "$count" ] ||
    fail "$soname exports $(wc -l < "$root/exports.txt") names, not $count"
  echo "$package: $(wc -l < "$root/exports.txt") exports in its symbols file"
  rm -rf "$control" "$root"/*.txt
}
step "the libraries: ldconfig triggers, no scripts, symbols files of the exports"
check_library "$libpkg" "libchanbase.so.$major" "$here/../../include/chanbase/Chanbase.h" 14
check_library "$toolpkg" "libchanbase-tool.so.$major" "$here/../../include/chanbase/ChanbaseTool.h"

for p in $packages; do dpkg -x "$(deb "$p")" "$root"; done
lib=$root/usr/lib/$triple

step "every binary: hardened, no search path"
found=0
while IFS= read -r -d '' f; do
  file -b "$f" | matches '^ELF' || continue
  found=$((found + 1))
  name=${f#"$root"}
  dynamic=$(readelf -d "$f")
  ! grep -qE '\((RUNPATH|RPATH)\)' <<< "$dynamic" || fail "$name has a search path"
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<< "$dynamic" || fail "$name is not bound now"
  readelf -lW "$f" | matches GNU_RELRO || fail "$name has no read-only relocations"
  imports=$(nm -D --undefined-only "$f")
  grep -q ' U __stack_chk_fail' <<< "$imports" || fail "$name has no stack protector"
  grep -q ' U __.*_chk' <<< "$imports" || fail "$name calls no fortified function"
done < <(find "$root/usr" -type f -print0)
[ "$found" -ge 2 ] || fail "found $found binaries, not the library and the tool"

step "lintian"
changes=$out/chanbase_${version}_$arch.changes
[ -f "$changes" ] || fail "no $(basename "$changes") in $out"
lintian -I --show-overrides "$changes" > "$root/lintian.txt" 2>&1 || true
grep -v 'running with root privileges' "$root/lintian.txt" || true
# Errors and warnings fail, and so do the hardening notes lintian gives as
# information; an override counts only with the reason above it.
! grep -E '^(E|W): |^I: [^ ]+ hardening-' "$root/lintian.txt" ||
  fail "lintian finds errors or warnings"
for o in "$root"/usr/share/lintian/overrides/*; do
  [ -e "$o" ] || continue
  awk '/^#/ {reason = 1; next} /^[^ ]/ && !reason {exit 1} {reason = 0}' "$o" ||
    fail "an override in ${o#"$root"} has no reason above it"
done

step "the tool, from the scratch root"
export LD_LIBRARY_PATH=$lib
tool=$root/usr/bin/chanbase
loaded=$(ldd "$tool" | awk '$1 ~ /^libchanbase/ {print $3}')
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$lib/libchanbase.so.$major")" ] ||
  fail "the unpacked tool loads '$loaded', not the package's library"
cd "$root"
"$tool" sample sample.db
"$tool" info sample.db
"$tool" sort sample.db --by name -o sorted-tool.db

if [ -n "$editor" ]; then
  cmp "$editor" usr/share/chanbase/chanbase-editor.html ||
    fail "the package's editor page is not $editor"

  step "the editor's command, menu entry, icon and AppStream record"
  desktop=$(echo usr/share/applications/*.desktop)
  id=$(basename "$desktop" .desktop)
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
  appstreamcli validate --no-net "usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli rejects $id.metainfo.xml"
  grep -qx "Exec=chanbase-editor" "$desktop" && grep -qx "Icon=$id" "$desktop" ||
    fail "$desktop does not start chanbase-editor with the icon $id"
  [ -f "usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no icon $id.svg"
  matches -F "<release version=\"$version\"" < "usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream record has no release $version"
  # The command as installed names /usr's page: this copy names the scratch
  # root's, and the browser is a stand-in that notes what it was asked to
  # open.
  page=$root/usr/share/chanbase/chanbase-editor.html
  grep -qx "page='/usr/share/chanbase/chanbase-editor.html'" usr/bin/chanbase-editor ||
    fail "chanbase-editor does not open the package's page"
  mkdir -p bin
  sed "s|^page='/usr|page='$root/usr|" usr/bin/chanbase-editor > bin/chanbase-editor
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/opened"\n' "$root" > bin/xdg-open
  chmod +x bin/xdg-open bin/chanbase-editor
  PATH=$root/bin:$PATH chanbase-editor || fail "chanbase-editor failed"
  [ "$(cat opened)" = "$page" ] || fail "chanbase-editor opened: $(cat opened)"
  rm opened
  # Anything typed is refused before a browser sees it.
  for args in "sample.db" "--new-window" "-- x" "--help x"; do
    # shellcheck disable=SC2086  # the words of each case
    if PATH=$root/bin:$PATH chanbase-editor $args 2> /dev/null; then
      fail "chanbase-editor $args succeeded"
    fi
    [ ! -e opened ] || fail "chanbase-editor $args opened: $(cat opened)"
  done
  PATH=$root/bin:$PATH chanbase-editor --help | matches -F "$page" ||
    fail "chanbase-editor --help does not name the page"
fi

step "the man page"
page=$(zcat usr/share/man/man1/chanbase.1.gz)
for section in COMMANDS EXAMPLES FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
  grep -q "^\\.SH \"\\?$section\"\\?\$" <<< "$page" || fail "the man page has no $section section"
done
for f in 'FILE.lock' 'FILE.bak' 'FILE.tmp\-PID\-N'; do
  grep -qF "$f" <<< "$page" || fail "FILES does not name $f"
done
# Every document SEE ALSO names is in the package.
docdir=$(sed -n '/^\.SH "SEE ALSO"/,$p' <<< "$page" | sed -n 's/^\.IR \([^ ]*\)\/ ,$/\1/p' | sed 's/\\-/-/g')
[ "$docdir" = /usr/share/doc/chanbase ] || fail "SEE ALSO names the documents in '$docdir'"
named=$(sed -n '/^\.SH "SEE ALSO"/,$p' <<< "$page" | sed -n 's/^\.I \([A-Za-z/\\-]*\.md\)$/\1/p' |
  sed 's/\\-/-/g')
grep -qx README.md <<< "$named" || fail "SEE ALSO does not name README.md"
for d in $named; do
  [ -f "$root$docdir/$d" ] || fail "SEE ALSO names $docdir/$d, which no package ships"
done

step "the documents: every link between them holds where the package puts them"
"$python" "$here/doc_links.py" "$root$docdir" || fail "packaged documents with broken links"

step "a C host built against the -dev package"
export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$lib/pkgconfig
# shellcheck disable=SC2046  # flag list
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror "$here/host/host.c" -o host \
  $(pkg-config --cflags --libs chanbase)
./host sample.db sorted-host.db
cmp sorted-host.db sorted-tool.db || fail "the host saved other bytes than chanbase sort"
"$tool" export sample.db --format csv > export-tool.csv
# shellcheck disable=SC2046  # flag list
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror "$here/host/tool_host.c" -o tool-host \
  $(pkg-config --cflags --libs chanbase-tool)
./tool-host sample.db > export-host.csv
cmp export-host.csv export-tool.csv || fail "the pkg-config host of both libraries exported other text"

step "C hosts built against the -dev package's CMake package"
cmake -S "$here/host" -B host-cmake -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_C_COMPILER="$cc" \
  > host-cmake.log 2>&1 && cmake --build host-cmake >> host-cmake.log 2>&1 ||
  { cat host-cmake.log; fail "the find_package hosts do not build"; }
host-cmake/host sample.db sorted-cmake.db > /dev/null
cmp sorted-cmake.db sorted-tool.db || fail "the find_package host saved other bytes than chanbase sort"
host-cmake/tool_host sample.db > export-cmake.csv
cmp export-cmake.csv export-tool.csv || fail "the find_package host of both libraries exported other text"

step "the Python package"
# It finds the packages' libraries through the links beside it.
out=$(env -u CHANBASE_LIBRARY -u CHANBASE_TOOL_LIBRARY -u LD_LIBRARY_PATH \
  PYTHONDONTWRITEBYTECODE=1 \
  PYTHONPATH="$root/usr/lib/python3/dist-packages" "$python" -c '
import os, chanbase
print(len(chanbase.read("sample.db").programs))
print(os.path.realpath(chanbase._tool.lib()._name))
print(os.path.realpath(chanbase._tool.tool()._name))
import importlib.metadata
print(importlib.metadata.version("chanbase"))')
[ "$out" = "12
$(realpath "$lib/libchanbase.so.$major")
$(realpath "$lib/libchanbase-tool.so.$major")
$version" ] ||
  fail "the package's Python binding printed: $out"
echo "package test passed: $packages"
