#!/usr/bin/env bash
# Runs every fuzz target for SECONDS, side by side, from seeds that the
# targets write themselves, and reports executions and findings per target.
# Fails when a target finds a crash, a leak, a timeout or a disagreement
# with the model; its input is kept under BUILD/fuzz-out/artifacts/.
#   fuzz/run.sh BUILD SECONDS
# With CHANBASE_STATS_DIR set, the counts also go to stats.txt there.
set -uo pipefail
build=${1:?build directory}
seconds=${2:-60}
out=$build/fuzz-out
targets=(load calls)
mkdir -p "$out"

# Every allocation of a run records a short stack only, and freed memory is
# recycled sooner: the targets move whole database images on every input.
export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=8:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=()
for t in "${targets[@]}"; do
  bin=$build/fuzz/chanbase_fuzz_$t
  rm -rf "$out/seeds/$t" "$out/artifacts/$t"
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t" "$out/seeds"
  CHANBASE_FUZZ_WRITE_SEEDS=$out/seeds/$t "$bin" >/dev/null || exit 1
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -timeout=60 \
         -rss_limit_mb=4096 -max_len=4096 -artifact_prefix="$out/artifacts/$t/" \
         "$out/corpus/$t" "$out/seeds/$t" >"$out/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$t.log" | tail -1)
  findings=$(find "$out/artifacts/$t" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  corpus=$(find "$out/corpus/$t" -type f | wc -l)
  printf 'fuzz %-6s %4s s  %8s executions (%s/s)  %3s crashes  corpus %s\n' \
         "$t" "$seconds" "${runs:-0}" "${rate:-0}" "$findings" "$corpus"
  if [ -n "${CHANBASE_STATS_DIR:-}" ]; then
    {
      echo "fuzz_${t}_seconds $seconds"
      echo "fuzz_${t}_runs ${runs:-0}"
      echo "fuzz_${t}_rate ${rate:-0}"
      echo "fuzz_${t}_crashes $findings"
    } >>"$CHANBASE_STATS_DIR/stats.txt"
  fi
  if [ "$findings" -ne 0 ]; then
    status=1
    echo "---- $t: the end of its log ($out/$t.log) ----"
    tail -n 60 "$out/$t.log"
    ls "$out/artifacts/$t"
  fi
done
exit $status
