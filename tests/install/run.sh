#!/usr/bin/env bash
# Installs a build into a fresh prefix and uses it the way host developers
# do: C hosts of the library and of both libraries, built with pkg-config
# and with find_package, each run on the installed tool's sample, and the
# Python package (with its metadata) on the same file; then the tree is
# moved and used again.
#   tests/install/run.sh BUILD_DIR WORK_DIR [CMAKE] [CC] [PYTHON]
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
cmake=${3:-cmake}
cc=${4:-cc}
python=${5:-python3}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir=$(cache CMAKE_INSTALL_LIBDIR)
pydir=$(cache CHANBASE_PYTHON_DIR)
version=$(cache CMAKE_PROJECT_VERSION)
[ -n "$libdir" ] && [ -n "$pydir" ] && [ -n "$version" ] || fail "no install directories in $build"
major=${version%%.*}
c_flags="-std=c11 -Wall -Wextra -Wpedantic -Werror"

step "install into $prefix"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log"

step "exactly the package's files"
{
  echo bin/chanbase
  (cd "$top" && find include/chanbase -name '*.h')
  (cd "$top/python" && find chanbase -name '*.py' -o -name py.typed |
    sed "s|^|$pydir/|")
  echo "$pydir/chanbase-$version.dist-info/METADATA"
  echo "$pydir/chanbase/libchanbase.so.$major"
  echo "$pydir/chanbase/libchanbase-tool.so.$major"
  echo share/doc/chanbase/README.md
  # A build that installs the editor page gives a desktop its way in.
  if [ -n "$(cache CHANBASE_EDITOR_PAGE)" ]; then
    id=$(cache CHANBASE_APP_ID)
    printf '%s\n' bin/chanbase-editor share/chanbase/chanbase-editor.html \
      share/man/man1/chanbase-editor.1.gz "share/applications/$id.desktop" \
      "share/icons/hicolor/scalable/apps/$id.svg" "share/metainfo/$id.metainfo.xml"
  fi
  (cd "$top" && find docs -maxdepth 1 -name '*.md' | sed 's|^|share/doc/chanbase/|')
  echo share/doc/chanbase/web/editor.png
  echo share/doc/chanbase/web/editor-beside.png
  printf '%s\n' "$libdir/libchanbase.so" "$libdir/libchanbase.so.$major" \
    "$libdir/libchanbase.so.$version" "$libdir/pkgconfig/chanbase.pc" \
    "$libdir/pkgconfig/chanbase-tool.pc" \
    "$libdir/libchanbase-tool.so" "$libdir/libchanbase-tool.so.$major" \
    "$libdir/libchanbase-tool.so.$version" \
    "$libdir/cmake/chanbase/chanbaseConfig.cmake" \
    "$libdir/cmake/chanbase/chanbaseConfigVersion.cmake" \
    "$libdir/cmake/chanbase/chanbaseTargets.cmake" \
    "$libdir/cmake/chanbase/chanbaseTargets-CONFIG.cmake" \
    share/man/man1/chanbase.1.gz
  # The man page again in each language the build ships.
  grep -v '^#' "$top/po/LINGUAS" | xargs -rn1 printf 'share/man/%s/man1/chanbase.1.gz\n'
} | sort > "$work/expected.txt"
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' |
  sed 's|chanbaseTargets-[a-z]*\.cmake$|chanbaseTargets-CONFIG.cmake|' |
  sort) > "$work/installed.txt"
diff -u "$work/expected.txt" "$work/installed.txt" ||
  fail "the installed files differ from the package's (- expected, + installed)"
for h in "$top"/include/chanbase/*.h; do
  cmp -s "$h" "$prefix/include/chanbase/${h##*/}" || fail "$h installed changed"
done

step "library: SONAME and links"
lib=$prefix/$libdir
soname=$(objdump -p "$lib/libchanbase.so.$version" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libchanbase.so.$major" ] || fail "SONAME is '$soname'"
[ "$(readlink "$lib/libchanbase.so")" = "libchanbase.so.$major" ] ||
  fail "libchanbase.so does not point to libchanbase.so.$major"
[ "$(readlink "$lib/libchanbase.so.$major")" = "libchanbase.so.$version" ] ||
  fail "libchanbase.so.$major does not point to libchanbase.so.$version"

step "tool: runs from the prefix on the prefix's library"
tool=$prefix/bin/chanbase
loaded=$(env -u LD_LIBRARY_PATH ldd "$tool" | awk '$1 ~ /^libchanbase/ {print $3}')
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$lib/libchanbase.so.$major")" ] ||
  fail "the installed tool loads '$loaded', not $lib/libchanbase.so.$major"
env -u LD_LIBRARY_PATH "$tool" sample "$work/sample.db" > /dev/null
"$tool" sort "$work/sample.db" --by name -o "$work/sorted-tool.db" > /dev/null

step "man page: one section per command of chanbase --help"
page=$(zcat "$prefix/share/man/man1/chanbase.1.gz")
grep -q '^\.TH CHANBASE "1"' <<< "$page" || fail "the man page has no title line"
commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "chanbase --help lists no commands"
for c in $commands; do
  grep -qx "\.SS \"chanbase $c\"" <<< "$page" || fail "the man page lacks '$c'"
done
# The page names the files of this prefix, not of the one configured, and
# each of them is there: the documents' folder and the documents in it.
named=$(sed 's/\\-/-/g' <<< "$page" | grep -o "/[^ ]*/share/[^ ]*" || true)
[ -n "$named" ] || fail "the man page names no installed file"
for f in $named; do
  case $f in "$prefix"/*) ;; *) fail "the man page names $f, outside $prefix" ;; esac
  [ -e "$f" ] || fail "the man page names $f, which the install lacks"
done
docdir=$prefix/share/doc/chanbase
for d in $(sed -n '/^\.SH "SEE ALSO"/,$s/^\.I \([^ ]*\.md\)$/\1/p' <<< "$page" | sed 's/\\-/-/g'); do
  [ -f "$docdir/$d" ] || fail "SEE ALSO names $docdir/$d, which the install lacks"
done

step "man page in each language: its commands, its own words translated, roff that renders"
english_words=$(sed -n '/^\.SH "EXIT STATUS"/,/^\.SH EXAMPLES/{/^[.[]/d;/^$/d;p}' <<< "$page")
[ -n "$english_words" ] || fail "the man page has no EXIT STATUS to FILES sections"
for language in "" $(grep -v '^#' "$top/po/LINGUAS"); do
  file=$prefix/share/man/${language:+$language/}man1/chanbase.1.gz
  text=$(zcat "$file")
  for c in $commands; do
    grep -qx "\.SS \"chanbase $c\"" <<< "$text" || fail "$file lacks '$c'"
  done
  [ "$(grep -c '^\.SH' <<< "$text")" = "$(grep -c '^\.SH' <<< "$page")" ] ||
    fail "$file has other sections than the English page"
  # Every warning but a line it cannot fill out (a long path does that).
  warnings=$(zcat "$file" | groff -k -mandoc -Tutf8 -ww -Wbreak -z 2>&1)
  [ -z "$warnings" ] || fail "$file: groff warns: $warnings"
  [ -z "$language" ] && continue
  left=$(grep -Fx -f <(printf '%s\n' "$english_words") <<< "$text" || true)
  [ -z "$left" ] || fail "$file still says in English: $left"
done

step "documents: every link between them holds where they are installed"
"$python" "$here/doc_links.py" "$docdir" || fail "installed documents with broken links"

# Each host prints what the sample holds and saves it sorted by name, which
# must be the file the tool's sort writes.
expected_out="checksum stored 0x37C2, computed 0x37C2
3 satellites, 5 transponders, 12 programs
first program: Nordlicht TV"
run_host() {
  local name=$1 host=$2
  local out
  out=$(env -u LD_LIBRARY_PATH "$host" "$work/sample.db" "$work/sorted-$name.db")
  [ "$out" = "$expected_out" ] || fail "$name host printed: $out"
  cmp "$work/sorted-$name.db" "$work/sorted-tool.db" ||
    fail "$name host saved other bytes than chanbase sort"
}
# A host of both libraries writes the tool's CSV export through them.
"$tool" export "$work/sample.db" --format csv > "$work/export-tool.csv"
run_tool_host() {
  local name=$1 host=$2
  env -u LD_LIBRARY_PATH "$host" "$work/sample.db" > "$work/export-$name.csv" ||
    fail "$name tool host failed"
  cmp "$work/export-$name.csv" "$work/export-tool.csv" ||
    fail "$name tool host exported other text than chanbase export"
}

step "pkg-config host"
export PKG_CONFIG_PATH=$lib/pkgconfig
[ "$(pkg-config --modversion chanbase)" = "$version" ] || fail "pkg-config version"
[ "$(pkg-config --variable=prefix chanbase)" = "$prefix" ] ||
  fail "chanbase.pc names prefix $(pkg-config --variable=prefix chanbase)"
# shellcheck disable=SC2046,SC2086  # flag lists
"$cc" $c_flags "$here/host/host.c" -o "$work/host-pc" \
  $(pkg-config --cflags --libs chanbase) \
  -Wl,-rpath,"$(pkg-config --variable=libdir chanbase)"
run_host pc "$work/host-pc"
[ "$(pkg-config --modversion chanbase-tool)" = "$version" ] || fail "chanbase-tool.pc version"
# Requires: chanbase brings the library the tool's functions work on.
pkg-config --libs chanbase-tool | grep -q -- '-lchanbase-tool .*-lchanbase\b' ||
  fail "chanbase-tool.pc links: $(pkg-config --libs chanbase-tool)"
# shellcheck disable=SC2046,SC2086  # flag lists
"$cc" $c_flags "$here/host/tool_host.c" -o "$work/tool-host-pc" \
  $(pkg-config --cflags --libs chanbase-tool) \
  -Wl,-rpath,"$(pkg-config --variable=libdir chanbase-tool)"
run_tool_host pc "$work/tool-host-pc"

cmake_host() {
  local name=$1 root=$2
  "$cmake" -S "$here/host" -B "$work/host-$name" -DCMAKE_PREFIX_PATH="$root" \
    -DCMAKE_C_COMPILER="$cc" "-DCMAKE_C_FLAGS=$c_flags" > "$work/host-$name.log" ||
    { cat "$work/host-$name.log"; fail "find_package host ($name) does not configure"; }
  "$cmake" --build "$work/host-$name" >> "$work/host-$name.log" ||
    { cat "$work/host-$name.log"; fail "find_package host ($name) does not build"; }
  run_host "$name" "$work/host-$name/host"
  run_tool_host "$name" "$work/host-$name/tool_host"
}

step "find_package host"
cmake_host cmake "$prefix"

step "find_package refuses another major version"
mkdir -p "$work/major"
cat > "$work/major/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(major LANGUAGES NONE)
find_package(chanbase $((major + 1)).0 QUIET)
if(chanbase_FOUND)
  message(FATAL_ERROR "version $((major + 1)).0 accepted")
endif()
EOF
"$cmake" -S "$work/major" -B "$work/major/build" -DCMAKE_PREFIX_PATH="$prefix" \
  > "$work/major.log" || { cat "$work/major.log"; fail "a wrong major version was accepted"; }

# The package, on the PYTHONPATH alone, loads the library of its own tree.
python_reads() {
  local root=$1
  local out
  out=$(cd "$work" && env -u CHANBASE_LIBRARY -u CHANBASE_TOOL_LIBRARY \
    -u LD_LIBRARY_PATH \
    PYTHONPATH="$root/$pydir" PYTHONDONTWRITEBYTECODE=1 "$python" -c '
import os, sys, chanbase
snapshot = chanbase.read(sys.argv[1])
print(len(snapshot.programs), snapshot.programs[0].name_text)
print(os.path.realpath(chanbase._tool.lib()._name))
print(os.path.realpath(chanbase._tool.tool()._name))
import importlib.metadata
print(importlib.metadata.version("chanbase"))' "$work/sample.db") ||
    fail "the installed Python package does not read the sample"
  [ "$out" = "12 Nordlicht TV
$(realpath "$root/$libdir/libchanbase.so.$major")
$(realpath "$root/$libdir/libchanbase-tool.so.$major")
$version" ] ||
    fail "the installed Python package printed: $out"
}

step "Python package"
python_reads "$prefix"

step "the tree moved elsewhere: find_package host, tool and Python"
mv "$prefix" "$work/moved"
rm -f "$work/sorted-moved.db"
cmake_host moved "$work/moved"
env -u LD_LIBRARY_PATH "$work/moved/bin/chanbase" info "$work/sample.db" > /dev/null ||
  fail "the moved tool does not run"
python_reads "$work/moved"

echo "install test passed"
