#!/usr/bin/env bash
# Checks the Debian package that `make deb` made: its name and fields, then
# unpacks it into a scratch root with dpkg -x and uses it from there: the
# tool on its own sample, a C host built with the package's pkg-config
# file against that root, and the Python package.
#   tests/install/deb.sh PACKAGE.deb VERSION [CC] [PYTHON]
set -euo pipefail
deb=$1
version=$2
cc=${3:-cc}
python=${4:-python3}
here=$(cd "$(dirname "$0")" && pwd)
arch=$(dpkg --print-architecture)
triple=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(basename "$deb")" = "chanbase_${version}_${arch}.deb" ] ||
  fail "package file is named $(basename "$deb")"
for field in Package=chanbase Version="$version" Architecture="$arch"; do
  [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] ||
    fail "field ${field%%=*} is '$(dpkg-deb -f "$deb" "${field%%=*}")'"
done
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "no dependency on libc6"

dpkg -x "$deb" "$root"
lib=$root/usr/lib/$triple
for f in usr/bin/chanbase usr/include/chanbase/Chanbase.h \
         "usr/lib/$triple/libchanbase.so.${version%%.*}" \
         "usr/lib/$triple/pkgconfig/chanbase.pc" \
         "usr/lib/$triple/cmake/chanbase/chanbaseConfig.cmake" \
         usr/share/man/man1/chanbase.1.gz \
         usr/lib/python3/dist-packages/chanbase/__init__.py; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done

tool=$root/usr/bin/chanbase
loaded=$(env -u LD_LIBRARY_PATH ldd "$tool" | awk '$1 ~ /^libchanbase/ {print $3}')
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$lib/libchanbase.so.${version%%.*}")" ] ||
  fail "the unpacked tool loads '$loaded', not the package's library"
cd "$root"
env -u LD_LIBRARY_PATH "$tool" sample sample.db
env -u LD_LIBRARY_PATH "$tool" info sample.db
env -u LD_LIBRARY_PATH "$tool" sort sample.db --by name -o sorted-tool.db
zcat usr/share/man/man1/chanbase.1.gz | grep -q '^\.SH COMMANDS' ||
  fail "the man page has no COMMANDS section"

# The package's pkg-config file, seen from the scratch root.
export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$lib/pkgconfig
# shellcheck disable=SC2046  # flag list
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror "$here/host/host.c" -o host \
  $(pkg-config --cflags --libs chanbase) -Wl,-rpath,"$lib"
env -u LD_LIBRARY_PATH ./host sample.db sorted-host.db
cmp sorted-host.db sorted-tool.db || fail "the host saved other bytes than chanbase sort"
# The Python package finds the package's library through the link beside it.
out=$(env -u CHANBASE_LIBRARY -u LD_LIBRARY_PATH PYTHONDONTWRITEBYTECODE=1 \
  PYTHONPATH="$root/usr/lib/python3/dist-packages" "$python" -c '
import os, chanbase
print(len(chanbase.read("sample.db").programs), os.path.realpath(chanbase._tool.lib()._name))')
[ "$out" = "12 $(realpath "$lib/libchanbase.so.${version%%.*}")" ] ||
  fail "the package's Python binding printed: $out"
echo "package test passed: $(basename "$deb")"
