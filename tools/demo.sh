#!/usr/bin/env bash
# The chanbase tool at work on its synthetic sample database, one command
# after another as a user would type them.
#   tools/demo.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tool="$build/cli/chanbase"
dir="$build/demo"
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

run() {
  printf '\n$ chanbase %s\n' "$*"
  "$tool" "$@"
}

run sample sample.db
run info sample.db
run tree sample.db
run sort sample.db --by name -o sorted.db
run list sorted.db progs
run check sorted.db
printf '\nThe files are in %s.\n' "$dir"
