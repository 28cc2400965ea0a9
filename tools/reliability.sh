#!/usr/bin/env bash
# The reliability run behind `make reliability`: the whole suite under the
# sanitizers, every fuzz target, and a long comparison with the model; then
# a summary of what they did. Every stage runs even when one before it
# failed, and the run fails when any of them did.
#   tools/reliability.sh MAKE STATS_DIR
set -uo pipefail
make=${1:?make command}
stats=${2:?directory for the counts}
mkdir -p "$stats"
export CHANBASE_STATS_DIR=$stats
: >"$stats/stats.txt"
: >"$stats/stages.txt"
started=$(date +%s)

stage() {
  local name=$1
  shift
  local begin
  begin=$(date +%s)
  echo "==== $name"
  "$@" 2>&1 | tee "$stats/$name.log"
  local rc=${PIPESTATUS[0]}
  echo "$name $rc $(($(date +%s) - begin))" >>"$stats/stages.txt"
}

stage check-sanitize $make --no-print-directory check-sanitize
stage fuzz $make --no-print-directory fuzz
stage model-long $make --no-print-directory model-long

# ---- summary ----------------------------------------------------------------
stat() { awk -v k="$1" '$1 == k { s += $2; n++ } END { print (n ? s : "-") }' "$stats/stats.txt"; }
verdict() { [ "$1" = 0 ] && echo ok || echo FAILED; }
status=0
echo
echo "==== reliability summary"
while read -r name rc secs; do
  printf '  %-16s %-7s %5s s\n' "$name" "$(verdict "$rc")" "$secs"
  [ "$rc" = 0 ] || status=1
done <"$stats/stages.txt"
suite=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$stats/check-sanitize.log" | tail -1)
echo "  sanitized suite (ASan, UBSan, LSan): ${suite:-no result}"
for t in load calls names; do
  printf '  fuzz %-6s %s s, %s workers, %s executions (%s per second), %s crashes\n' \
    "$t" "$(stat fuzz_${t}_seconds)" "$(stat fuzz_${t}_workers)" \
    "$(stat fuzz_${t}_runs)" "$(stat fuzz_${t}_rate)" "$(stat fuzz_${t}_crashes)"
done
printf '  fuzz combined %s executions per second of load and calls\n' "$(stat fuzz_rate)"
printf '  faults injected %s, survived %s\n' "$(stat faults_injected)" "$(stat faults_survived)"
printf '  library load/unload cycles %s\n' "$(stat library_load_cycles)"
printf '  model-checked calls %s in %s sequences, %s disagreeing\n' \
  "$(stat model_calls)" "$(stat model_sequences)" "$(stat model_sequences_failed)"
echo "  total $(($(date +%s) - started)) s"
exit $status
