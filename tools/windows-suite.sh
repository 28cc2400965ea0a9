#!/usr/bin/env bash
# Cross-builds Chanbase.dll and the whole test suite for one Windows width
# and runs it under Wine:
#   tools/windows-suite.sh win32|win64 [configure|build|test|sdk]...
# (configure, build and test when no step is named; sdk builds only the DLL
# and its import libraries and installs them into the kit at $SDK_DIR). When the cross compiler, Wine or the
# LLVM tools are missing it says so and skips, with exit status 0; with
# CHANBASE_REQUIRE_WINDOWS=1 a skip is an error.
# Environment: CMAKE_FLAGS, JOBS, BUILD_WIN32, BUILD_WIN64, SDK_DIR, and
# CHANBASE_CTEST_JUNIT, a file for ctest's JUnit report of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:?usage: $0 win32|win64 [configure|build|test]...}
shift
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(configure build test)

case $arch in
  win32)
    triple=i686-w64-mingw32 toolchain=cmake/mingw-w64-i686.cmake
    build=${BUILD_WIN32:-build-win32} title="32-bit Windows"
    wine_loader=wine ;;
  win64)
    triple=x86_64-w64-mingw32 toolchain=cmake/mingw-w64-x86_64.cmake
    build=${BUILD_WIN64:-build-win64} title="64-bit Windows"
    wine_loader=wine64 ;;
  *) echo "$0: unknown width $arch" >&2; exit 2 ;;
esac

missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have "$triple-g++-posix" || have "$triple-g++" || missing+=("$triple-g++")
have wine || missing+=(wine)
# Debian puts the loader of each width apart; either may be missing.
if [ -d /usr/lib/wine ] && [ ! -x "/usr/lib/wine/$wine_loader" ]; then
  missing+=("$wine_loader")
fi
have llvm-dlltool || missing+=(llvm-dlltool)
have lld-link || missing+=(lld-link)
if [ ${#missing[@]} -gt 0 ]; then
  msg="the $title suite, for want of: ${missing[*]} (tools/deps.sh windows installs them)"
  if [ "${CHANBASE_REQUIRE_WINDOWS:-0}" = 1 ]; then
    echo "ERROR: CHANBASE_REQUIRE_WINDOWS=1 but cannot run $msg" >&2
    exit 1
  fi
  echo "SKIPPED: $msg"
  exit 0
fi

jobs=${JOBS:-$(nproc)}
for step in "${steps[@]}"; do
  case $step in
    configure)
      # shellcheck disable=SC2086  # CMAKE_FLAGS is a list of options
      cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        ${CMAKE_FLAGS:-} ;;
    build)
      cmake --build "$build" -j "$jobs" ;;
    test)
      echo "== $title suite under Wine ($build)"
      start=$SECONDS
      "$build/wine-run" --start
      trap '"$build/wine-run" --stop' EXIT
      ctest --test-dir "$build" --output-on-failure -j "$jobs" \
        ${CHANBASE_CTEST_JUNIT:+--output-junit "$CHANBASE_CTEST_JUNIT"}
      echo "== $title suite passed in $((SECONDS - start)) s" ;;
    sdk)
      cmake --build "$build" -j "$jobs" --target chanbase_sdk
      cmake --install "$build" --component sdk --strip \
        --prefix "${SDK_DIR:-out/chanbase-windows-sdk}" ;;
    *) echo "$0: unknown step $step" >&2; exit 2 ;;
  esac
done
