#!/bin/sh
# Builds the editor of an earlier revision for make bench-web to time
# alternately with this one:
#   bench/build-web-base.sh OUT [REVISION]
# exports REVISION (HEAD~1 unless given) of the repository this script is
# in to OUT/src-HASH, builds its page there (tools/web-suite.sh build) and
# prints the folder of its files. A revision already built is built again
# only when its page is gone.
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
if [ ! -f "$src/out/web/index.html" ]; then
  (cd "$src" && tools/web-suite.sh build) > "$src/build.log" 2>&1 ||
    { cat "$src/build.log" >&2; exit 1; }
fi
echo "$src/out/web"
