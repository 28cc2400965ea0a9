#!/bin/sh
# Builds the shared library of an earlier revision for chanbase_bench_vs,
# and with "tool" its chanbase tool for the tool's benchmark:
#   bench/build-base.sh OUT [REVISION [tool]]
# exports REVISION (HEAD~1 unless given) of the repository this script is
# in to OUT/src-HASH, builds its library there (and the tool) and copies it
# to OUT/libchanbase-base.so (and OUT/chanbase-base). A revision already
# built is built again only when its build is gone.
set -eu
out=$1
rev=${2:-HEAD~1}
tool=${3:-}
cli=OFF
target=chanbase
if [ "$tool" = tool ]; then
  cli=ON
  target="chanbase chanbase_cli"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
hash=$(git -C "$root" rev-parse --short "$rev^{commit}")
src=$out/src-$hash
if [ ! -d "$src" ]; then
  rm -rf "$src.part"
  mkdir -p "$src.part"
  git -C "$root" archive "$hash" | tar -x -C "$src.part"
  mv "$src.part" "$src"
fi
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHANBASE_BUILD_TESTS=OFF -DCHANBASE_BUILD_CLI=$cli \
  -DCHANBASE_BUILD_BENCH=OFF > "$src/configure.log" 2>&1 ||
  { cat "$src/configure.log" >&2; exit 1; }
# shellcheck disable=SC2086 # the targets are words
cmake --build "$src/build" --target $target -j "${JOBS:-4}" > "$src/build.log" 2>&1 ||
  { cat "$src/build.log" >&2; exit 1; }
cp -L "$src/build/libchanbase.so" "$out/libchanbase-base.so"
echo "base: $rev ($hash) -> $out/libchanbase-base.so"
if [ "$tool" = tool ]; then
  cp "$src/build/cli/chanbase" "$out/chanbase-base"
  echo "base: $rev ($hash) -> $out/chanbase-base"
fi
