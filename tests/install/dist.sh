#!/usr/bin/env bash
# Checks what make dist made, as each kind of user gets it: the checksums;
# the zip for people, exactly its files, the editor page the same as the
# single file, its texts with Windows' line ends, each chanbase.exe running
# under Wine from the folder it is unpacked in; the kit's zip with the same
# page, both DLLs and their import libraries, and a host of both built from
# it alone; the source tarball, HEAD's tree with its Debian source package.
#   tests/install/dist.sh DIST_DIR WINE_RUN_64 WINE_RUN_32
set -euo pipefail
dist=$(cd "$1" && pwd)
wine64=$(realpath "$2")
wine32=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }
version=$(sed -n 's/^#define CHANBASE_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' \
  "$top/include/chanbase/Chanbase.h" | paste -sd.)

step "the files and their checksums"
people=chanbase-$version-windows
kit=chanbase-windows-sdk-$version
printf '%s\n' SHA256SUMS chanbase-editor.html "$people.zip" "$kit.zip" \
  "chanbase-$version.tar.gz" | sort > "$work/expected"
(cd "$dist" && ls -1 | sort) | diff -u "$work/expected" - || fail "other files in $dist"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
[ "$(wc -l < "$dist/SHA256SUMS")" -eq 4 ] || fail "SHA256SUMS does not list the four files"

step "the zip for people"
(cd "$work" && unzip -q "$dist/$people.zip")
printf '%s\n' chanbase-editor.html README.txt LICENSE 64-bit/chanbase.exe 64-bit/Chanbase.dll \
  32-bit/chanbase.exe 32-bit/Chanbase.dll | sort > "$work/expected"
(cd "$work/$people" && find . -type f | sed 's|^\./||' | sort) | diff -u "$work/expected" - ||
  fail "$people.zip holds other files"
cmp "$work/$people/chanbase-editor.html" "$dist/chanbase-editor.html" ||
  fail "the zip's editor is not the single file"
tr -d '\r' < "$work/$people/LICENSE" | cmp - "$top/LICENSE" || fail "the zip's LICENSE is not LICENSE"
for t in README.txt LICENSE; do
  ! grep -qv $'\r$' "$work/$people/$t" || fail "$t has lines without Windows' line ends"
done
grep -q "^Chanbase $version: " "$work/$people/README.txt" || fail "README.txt does not name version $version"
# The person's README names the page and no build step.
grep -q 'Double-click chanbase-editor.html' "$work/$people/README.txt" ||
  fail "README.txt does not say how to open the editor"
! grep -qiE '\bmake\b|cmake|npm' "$work/$people/README.txt" || fail "README.txt speaks of building"
for run in "64-bit $wine64" "32-bit $wine32"; do
  width=${run%% *}
  said=$(cd "$work/$people/$width" && "${run#* }" ./chanbase.exe --version | tr -d '\r')
  [ "$said" = "chanbase $version" ] || fail "$width/chanbase.exe --version said: $said"
done

step "the kit"
(cd "$work" && unzip -q "$dist/$kit.zip")
cmp "$work/$kit/chanbase-editor.html" "$dist/chanbase-editor.html" ||
  fail "the kit's editor is not the single file"
for w in x64 x86; do
  for f in Chanbase.dll Chanbase.lib libChanbase.dll.a ChanbaseTool.dll ChanbaseTool.lib \
           libChanbaseTool.dll.a chanbase.exe; do
    [ -f "$work/$kit/$w/$f" ] || fail "the kit lacks $w/$f"
  done
done
# A host developer's build of a host of both DLLs from the kit alone, run
# beside them on a sample the kit's chanbase.exe writes.
for run in "x64 x86_64 $wine64" "x86 i686 $wine32"; do
  read -r w triple runner <<< "$run"
  host=$work/host-$w
  mkdir -p "$host"
  "$triple-w64-mingw32-gcc" -std=c11 -Wall -Werror -I "$work/$kit/include" \
    "$here/host/tool_host.c" -L "$work/$kit/$w" -lChanbaseTool -lChanbase -o "$host/tool_host.exe" ||
    fail "a host of both DLLs does not link with the $w kit"
  cp "$work/$kit/$w/"*.dll "$work/$kit/$w/chanbase.exe" "$host/"
  (cd "$host" && "$runner" ./chanbase.exe sample sample.db > /dev/null &&
     "$runner" ./chanbase.exe export sample.db --format csv > tool.csv &&
     "$runner" ./tool_host.exe sample.db | tr -d '\r' > host.csv) ||
    fail "the $w host or the kit's chanbase.exe failed"
  [ -s "$host/tool.csv" ] && cmp "$host/host.csv" "$host/tool.csv" ||
    fail "the $w kit's host of both DLLs exported other text than chanbase.exe"
done

step "the source tarball"
tar -xzf "$dist/chanbase-$version.tar.gz" -C "$work"
src=$work/chanbase-$version
for f in CMakeLists.txt LICENSE debian/rules debian/control web/package-lock.json; do
  [ -f "$src/$f" ] || fail "the source tarball lacks $f"
done
(cd "$src" && dpkg-parsechangelog -S Version) | grep -qx "$version" ||
  fail "the tarball's debian/changelog is not at $version"
(cd "$top" && git ls-tree -r --name-only HEAD | sort) > "$work/expected"
(cd "$src" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) |
  diff -u "$work/expected" - > /dev/null || fail "the tarball is not HEAD's tree"
echo "dist test passed: $(cd "$dist" && ls | paste -sd' ')"
