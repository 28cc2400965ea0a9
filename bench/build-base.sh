#!/bin/sh
# Builds the shared library of an earlier revision for chanbase_bench_vs:
#   bench/build-base.sh OUT [REVISION]
# exports REVISION (HEAD~1 unless given) of the repository this script is
# in to OUT/src-HASH, builds only its library there and copies it to
# OUT/libchanbase-base.so. A revision already built is built again only
# when its build is gone.
set -eu
out=$1
rev=${2:-HEAD~1}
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
  -DCHANBASE_BUILD_TESTS=OFF -DCHANBASE_BUILD_CLI=OFF \
  -DCHANBASE_BUILD_BENCH=OFF > "$src/configure.log" 2>&1 ||
  { cat "$src/configure.log" >&2; exit 1; }
cmake --build "$src/build" --target chanbase -j "${JOBS:-4}" > "$src/build.log" 2>&1 ||
  { cat "$src/build.log" >&2; exit 1; }
cp -L "$src/build/libchanbase.so" "$out/libchanbase-base.so"
echo "base: $rev ($hash) -> $out/libchanbase-base.so"
