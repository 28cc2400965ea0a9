#!/usr/bin/env bash
# make deb: the Debian packages of Chanbase from its source package
# (debian/), built by dpkg-buildpackage as a distribution builds them:
#   libchanbase1       the shared library
#   libchanbase-tool1  the tool's workflows as a C library
#   libchanbase-dev    headers, the .so links, pkg-config and CMake files
#   chanbase           the tool, chanbase-editor, the man pages, the
#                      documents, the editor page and its menu entry
#   python3-chanbase   the Python module
# dpkg-buildpackage writes the packages beside the tree it builds, so it
# builds a copy of this one (its files as git lists them, committed or not)
# in BUILD_DIR; the .deb files, the .changes and the .buildinfo then go to
# OUT_DIR. The test suites are left to make check (nocheck), and so are the
# debug symbol packages (noautodbgsym).
# Usage: tools/deb.sh BUILD_DIR OUT_DIR. Environment: JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR OUT_DIR}
out=${2:?usage: $0 BUILD_DIR OUT_DIR}
jobs=${JOBS:-$(nproc)}

fail() {
  echo "deb: $*" >&2
  exit 1
}
version=$(dpkg-parsechangelog -S Version)
header=$(sed -n 's/^#define CHANBASE_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' \
  include/chanbase/Chanbase.h | paste -sd.)
[ "$version" = "$header" ] ||
  fail "debian/changelog ends at $version, Chanbase.h says $header: add an entry"

rm -rf "$build"
source=$build/chanbase-$version
mkdir -p "$source" "$out"
out=$(cd "$out" && pwd)
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf - | tar -xf - -C "$source"
else
  tar --exclude='./build*' --exclude=./out --exclude=./web/node_modules -cf - . |
    tar -xf - -C "$source"
fi
# The npm packages already fetched serve the copy too (debian/README.source).
[ ! -d web/node_modules ] || cp -al web/node_modules "$source/web/node_modules"

echo "deb: dpkg-buildpackage in $source (log: $build/build.log)"
(cd "$source" &&
   DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$jobs" \
     dpkg-buildpackage -us -uc -b) > "$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log" >&2; fail "dpkg-buildpackage failed"; }

rm -f "$out"/libchanbase*.deb "$out"/chanbase_*.deb "$out"/python3-chanbase_*.deb \
      "$out"/chanbase_*.changes "$out"/chanbase_*.buildinfo
cp "$build"/*.deb "$build"/chanbase_*.changes "$build"/chanbase_*.buildinfo "$out/"
ls "$out"/*.deb "$out"/chanbase_*.changes
