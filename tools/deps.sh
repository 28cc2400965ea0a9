#!/usr/bin/env bash
# Installs the Debian packages a build needs, when they are missing.
#   tools/deps.sh base      compiler, CMake, GoogleTest, Google Benchmark
#   tools/deps.sh cli       libraries of the command-line tool, Python for
#                           the tests that read its tables and for the
#                           message catalogs' build, gettext for their
#                           template and checks (po/)
#   tools/deps.sh windows   MinGW-w64 cross compilers, Wine, and the LLVM
#                           dlltool and linker for the MSVC import library
#   tools/deps.sh pkg       the man page, pkg-config, the Debian packages
#                           (debhelper) and lintian, the desktop entry's and
#                           AppStream record's validators, the Python
#                           binding's wheel, tests and type check
#   tools/deps.sh fuzz      clang with libFuzzer, the sanitizer runtimes and
#                           the symbolizer for their reports
#   tools/deps.sh web       emscripten, Chromium for the browser tests, poppler
#                           (reads back the printed PDF), and
#                           Node with npm when no node is installed
set -euo pipefail

declare -A PKGS=(
  [base]="g++ cmake make googletest libbenchmark-dev binutils"
  [cli]="libcli11-dev nlohmann-json3-dev python3 gettext"
  [windows]="g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 llvm lld zip"
  [pkg]="help2man groff-base pkgconf dpkg-dev debhelper file lintian desktop-file-utils appstream python3 python3-pytest python3-setuptools python3-pip python3-wheel python3-mypy"
  [fuzz]="clang libclang-rt-14-dev llvm-14"
  [web]="emscripten chromium poppler-utils"
)
# A node installed from elsewhere (with its own npm) serves as well; Debian's
# npm would conflict with it.
command -v node >/dev/null 2>&1 || PKGS[web]+=" nodejs"
command -v npm >/dev/null 2>&1 || PKGS[web]+=" npm"

want=()
for group in "${@:-base}"; do
  for pkg in ${PKGS[$group]:?unknown group $group}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      want+=("$pkg")
  done
done
[ ${#want[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing: ${want[*]}" >&2
if printf '%s\n' "${want[@]}" | grep -q ':i386'; then
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${want[@]}"
