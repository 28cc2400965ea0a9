#!/usr/bin/env bash
# Runs the fuzz targets for SECONDS with WORKERS processes at once (one per
# core unless given; at least one per target of the library, the rest shared
# out in turn, and one more process for names, the tool's rules on names and
# tables, whose inputs are cheap),
# from seeds that the targets write themselves, and reports executions and
# findings per target and their combined rate. The workers of a target
# share its corpus: each picks up what the others found as libFuzzer
# reloads it. Every worker runs with the same checks a lone one would.
# Fails when a worker finds a crash, a leak, a timeout or a disagreement
# with the model; its input is kept under BUILD/fuzz-out/artifacts/.
#   fuzz/run.sh BUILD SECONDS [WORKERS]
# With CHANBASE_STATS_DIR set, the counts also go to stats.txt there.
set -uo pipefail
build=${1:?build directory}
seconds=${2:-60}
workers=${3:-$(nproc)}
out=$build/fuzz-out
targets=(load calls)
all=(load calls names)
mkdir -p "$out"
[ "$workers" -ge "${#targets[@]}" ] 2>/dev/null || workers=${#targets[@]}

# Every allocation of a run records a short stack only, and freed memory is
# recycled sooner: the targets move whole database images on every input.
export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=8:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for t in "${all[@]}"; do
  rm -rf "$out/seeds/$t" "$out/artifacts/$t"
  rm -f "$out/$t".*.log
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t" "$out/seeds"
  CHANBASE_FUZZ_WRITE_SEEDS=$out/seeds/$t "$build/fuzz/chanbase_fuzz_$t" \
    >/dev/null || exit 1
done

# Worker w runs target w mod the number of targets; the last one, names.
pids=()
logs=()
for ((w = 0; w <= workers; ++w)); do
  t=${targets[$((w % ${#targets[@]}))]}
  [ "$w" -eq "$workers" ] && t=names
  log=$out/$t.$w.log
  "$build/fuzz/chanbase_fuzz_$t" -max_total_time="$seconds" \
         -print_final_stats=1 -timeout=60 -rss_limit_mb=4096 -max_len=4096 \
         -artifact_prefix="$out/artifacts/$t/" \
         "$out/corpus/$t" "$out/seeds/$t" >"$log" 2>&1 &
  pids+=($!)
  logs+=("$log")
done

# Exit codes by log, for the report per target.
declare -A failed
for w in "${!pids[@]}"; do
  wait "${pids[$w]}" || failed[${logs[$w]}]=1
done

status=0
total=0
for t in "${all[@]}"; do
  runs=0 rate=0 n=0 crashed=0
  for log in "$out/$t".*.log; do
    r=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    runs=$((runs + ${r:-0}))
    rate=$((rate + ${s:-0}))
    n=$((n + 1))
    [ -n "${failed[$log]:-}" ] && crashed=1
  done
  # The combined rate is the library's: names' cheap inputs would hide it.
  [ "$t" = names ] || total=$((total + rate))
  findings=$(find "$out/artifacts/$t" -type f | wc -l)
  if [ "$crashed" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  corpus=$(find "$out/corpus/$t" -type f | wc -l)
  printf 'fuzz %-6s %4s s  %2s workers  %9s executions (%s/s)  %3s crashes  corpus %s\n' \
         "$t" "$seconds" "$n" "$runs" "$rate" "$findings" "$corpus"
  if [ -n "${CHANBASE_STATS_DIR:-}" ]; then
    {
      echo "fuzz_${t}_seconds $seconds"
      echo "fuzz_${t}_workers $n"
      echo "fuzz_${t}_runs $runs"
      echo "fuzz_${t}_rate $rate"
      echo "fuzz_${t}_crashes $findings"
    } >>"$CHANBASE_STATS_DIR/stats.txt"
  fi
  if [ "$findings" -ne 0 ]; then
    status=1
    for log in "$out/$t".*.log; do
      [ -n "${failed[$log]:-}" ] || continue
      echo "---- $t: the end of $log ----"
      tail -n 60 "$log"
    done
    ls "$out/artifacts/$t"
  fi
done
echo "fuzz combined: $total executions per second of load and calls with $workers workers"
[ -n "${CHANBASE_STATS_DIR:-}" ] && echo "fuzz_rate $total" >>"$CHANBASE_STATS_DIR/stats.txt"
exit $status
