#!/usr/bin/env bash
# Builds the Debian packages of Chanbase the way Debian's own helpers would,
# from a build of its own configured for /usr with Debian's hardening flags:
#   libchanbase1       the shared library (component lib)
#   libchanbase-tool1  the tool's workflows as a C library (tool-lib)
#   libchanbase-dev    headers, the .so links, pkg-config and CMake files (dev)
#   chanbase           the tool, its man page, the documents and the editor
#                      page (tool)
#   python3-chanbase   the Python module (python)
# Usage: tools/deb.sh BUILD_DIR OUT_DIR [EDITOR_PAGE]
# Each component is installed into debian/PACKAGE under BUILD_DIR/deb;
# dpkg-gensymbols holds the library's exports to the symbols file,
# dpkg-shlibdeps finds the dependencies and dpkg-gencontrol writes each
# control file from packaging/debian/control.in. The maintainer is the
# build's CHANBASE_MAINTAINER. Environment: JOBS, CMAKE (cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${1:?usage: $0 BUILD_DIR OUT_DIR [EDITOR_PAGE]}
out=${2:?usage: $0 BUILD_DIR OUT_DIR [EDITOR_PAGE]}
editor=${3:-}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake=${CMAKE:-cmake}
jobs=${JOBS:-$(nproc)}

fail() {
  echo "deb: $*" >&2
  exit 1
}
[ -z "$editor" ] || [ -f "$editor" ] || fail "no editor page at $editor"

# relro, bindnow, fortify and the stack protector for every binary.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cppflags=$(flags CPPFLAGS)
ldflags=$(flags LDFLAGS)
"$cmake" -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DCHANBASE_WERROR=ON \
  -DCHANBASE_BUILD_TESTS=OFF -DCHANBASE_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$cppflags $(flags CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$cppflags $(flags CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" \
  "-DCHANBASE_EDITOR_PAGE=${editor:+$(realpath "$editor")}" > "$build.configure.log" ||
  { cat "$build.configure.log" >&2; fail "configure failed"; }
rm -f "$build.configure.log"
build=$(cd "$build" && pwd)
echo "deb: building in $build (log: $build/build.log)"
"$cmake" --build "$build" -j "$jobs" > "$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log" >&2; fail "the build failed"; }

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
maintainer=$(cache CHANBASE_MAINTAINER)
[ -n "$version" ] && [ -n "$maintainer" ] || fail "no version or maintainer in $build"
soversion=${version%%.*}
lib_package=libchanbase$soversion
tool_lib_package=libchanbase-tool$soversion

work=$build/deb
rm -rf "$work/debian"
mkdir -p "$work/debian"
cd "$work"
sed "s|@MAINTAINER@|$maintainer|" "$top/packaging/debian/control.in" > debian/control
sed "s|@MAINTAINER@|$maintainer|" "$top/packaging/debian/changelog" > debian/changelog
logged=$(dpkg-parsechangelog -S Version)
[ "$logged" = "$version" ] ||
  fail "packaging/debian/changelog ends at $logged, the build is $version: add an entry"

# The machine-readable copyright file, its licence text LICENSE's own.
{
  cat <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Chanbase
Upstream-Contact: $maintainer

Files: *
Copyright: 2026 The Chanbase authors
License: MIT

License: MIT
EOF
  sed -n '/^Permission/,$p' "$top/LICENSE" | sed 's/^$/./; s/^/ /'
} > copyright

# Strips what Debian strips: the debug information and the compiler's notes.
strip_elf() {
  local f=$1
  case $(file -b "$f") in
    *"shared object"*) strip --remove-section=.comment --remove-section=.note \
                             --strip-unneeded "$f" ;;
    *ELF*) strip --remove-section=.comment --remove-section=.note "$f" ;;
  esac
}

elf_files() {
  find "$1" -type f ! -path "$1/DEBIAN/*" -print0 |
    while IFS= read -r -d '' f; do
      case $(file -b "$f") in *ELF*) printf '%s\n' "$f" ;; esac
    done
}

rm -rf "$out.tmp"
mkdir -p "$out.tmp"
for entry in "$lib_package:lib" "$tool_lib_package:tool-lib" libchanbase-dev:dev \
             chanbase:tool python3-chanbase:python; do
  package=${entry%%:*}
  component=${entry#*:}
  root=debian/$package
  DESTDIR=$work/$root "$cmake" --install "$build" --component "$component" > /dev/null
  find "$root" -name __pycache__ -prune -exec rm -rf {} +
  mkdir -p "$root/DEBIAN" "$root/usr/share/doc/$package"
  install -m 644 copyright "$root/usr/share/doc/$package/copyright"
  gzip -9n < debian/changelog > "$root/usr/share/doc/$package/changelog.gz"
  if [ -f "$top/packaging/debian/$package.lintian-overrides" ]; then
    install -D -m 644 "$top/packaging/debian/$package.lintian-overrides" \
      "$root/usr/share/lintian/overrides/$package"
  fi
  elves=$(elf_files "$root")
  for f in $elves; do strip_elf "$f"; done

  echo "shlibs:Depends=" > "debian/$package.substvars"
  if [ "$package" = "$lib_package" ] || [ "$package" = "$tool_lib_package" ]; then
    # The loader's cache is renewed by the trigger, not by scripts.
    echo "activate-noawait ldconfig" > "$root/DEBIAN/triggers"
    echo "${package%$soversion} $soversion $package (>= $version)" > "$root/DEBIAN/shlibs"
  fi
  if [ "$package" = "$lib_package" ]; then
    # -c4: the package fails when the library exports other names than
    # the symbols file lists.
    dpkg-gensymbols -q -c4 -p"$package" -P"$root" -v"$version" \
      -I"$build/deb/symbols" -O"$root/DEBIAN/symbols" ||
      fail "the library's exports differ from the symbols file"
  elif [ "$package" = "$tool_lib_package" ]; then
    # Its functions as this version exports them (the package's test holds
    # them to the header).
    dpkg-gensymbols -q -p"$package" -P"$root" -v"$version" -O"$root/DEBIAN/symbols"
    sed -i "1a * Build-Depends-Package: libchanbase-dev" "$root/DEBIAN/symbols"
  fi
  if [ -n "$elves" ]; then
    # shellcheck disable=SC2086  # one word per file, no blanks in the paths
    dpkg-shlibdeps -T"debian/$package.substvars" $elves
  fi
  dpkg-gencontrol -p"$package" -P"$root" -T"debian/$package.substvars" \
    -fdebian/files 2> "debian/$package.gencontrol.log" ||
    { cat "debian/$package.gencontrol.log" >&2; fail "no control file for $package"; }
  if [ -s "debian/$package.gencontrol.log" ]; then
    cat "debian/$package.gencontrol.log" >&2
    fail "dpkg-gencontrol warned for $package"
  fi

  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z |
     xargs -0 -r md5sum) > "$root/DEBIAN/md5sums"
  find "$root" -type d -exec chmod 755 {} +
  find "$root" -type f -exec chmod go-w,a+r {} +
  chmod 644 "$root"/DEBIAN/*
  arch=$(sed -n 's/^Architecture: //p' "$root/DEBIAN/control")
  dpkg-deb --root-owner-group -Zxz --build "$root" \
    "$out.tmp/${package}_${version}_${arch}.deb" > /dev/null
done

rm -f "$out"/libchanbase*.deb "$out"/chanbase_*.deb "$out"/python3-chanbase_*.deb
mv "$out.tmp"/*.deb "$out/"
rmdir "$out.tmp"
ls "$out"/*.deb
