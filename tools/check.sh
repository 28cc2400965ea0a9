#!/usr/bin/env bash
# make check: every suite in turn, each one's output in a log of its own
# under $BUILD/check/, then one table of what each suite did and a verdict:
#   native     the native build and its tests (ctest, without the two below)
#   python     the Python binding's pytest suite
#   install    the install into a fresh prefix, used as hosts use it
#   win32      the suite built for 32-bit Windows, under Wine
#   win64      the same for 64-bit Windows
#   web-unit   the editor's wrapper under Node (vitest)
#   web-browser  the editor in headless Chromium (Playwright)
# A suite whose tools are missing is skipped (tools/windows-suite.sh and
# tools/web-suite.sh say why, and fail instead under CHANBASE_REQUIRE_*).
# The exit status is 0 only when no suite failed.
# Environment: BUILD, CMAKE_FLAGS, JOBS, and what the suites' scripts read.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
logs=$build/check
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)
rm -f "$logs"/*.log "$logs"/*.xml
python=$(command -v /usr/bin/python3 || command -v python3)

names=() results=() times=()
# record NAME STATUS SECONDS [JUNIT...]: one row of the table; SECONDS "-"
# takes the time the reports give.
record() {
  local name=$1 status=$2 seconds=$3
  shift 3
  local counts reported
  counts=$("$python" tools/junit-count.py "$@" 2>/dev/null) || counts="- - - -"
  reported=${counts##* }
  [ "$seconds" = - ] && seconds=$reported
  names+=("$name")
  results+=("$status ${counts% *}")
  times+=("$seconds")
}

# run NAME LOG COMMAND...: the command's output goes to LOG; prints its
# status word (passed, failed, skipped) from the exit status and a
# SKIPPED line at the start of a line.
run() {
  local log=$1
  shift
  "$@" > "$log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    echo failed
  elif grep -q '^SKIPPED: ' "$log"; then
    echo skipped
  else
    echo passed
  fi
}

echo "make check: the logs are in $logs/"

# ---- native, python, install: one build ------------------------------------
start=$SECONDS
echo "-- native build"
# shellcheck disable=SC2086  # CMAKE_FLAGS is a list of options
status=$(run "$logs/native.log" sh -c \
  "cmake -S . -B '$build' ${CMAKE_FLAGS:-} && cmake --build '$build' -j '$jobs'")
if [ "$status" = passed ]; then
  echo "-- native tests"
  status=$(run "$logs/native-tests.log" ctest --test-dir "$build" \
    --output-on-failure -j "$jobs" -E '^chanbase_(python|install)$' \
    --output-junit "$logs/native.xml")
  cat "$logs/native-tests.log" >> "$logs/native.log"
  rm -f "$logs/native-tests.log"
  record native "$status" $((SECONDS - start)) "$logs/native.xml"
  for suite in python install; do
    start=$SECONDS
    echo "-- $suite"
    [ "$suite" = python ] && rm -f "$build/python-tests.xml"
    status=$(run "$logs/$suite.log" ctest --test-dir "$build" \
      --output-on-failure -R "^chanbase_$suite\$" --output-junit "$logs/$suite.xml")
    # pytest's own report counts the Python tests one by one.
    if [ "$suite" = python ] && [ -f "$build/python-tests.xml" ]; then
      record "$suite" "$status" $((SECONDS - start)) "$build/python-tests.xml"
    else
      record "$suite" "$status" $((SECONDS - start)) "$logs/$suite.xml"
    fi
  done
else
  record native failed $((SECONDS - start))
  record python failed 0
  record install failed 0
fi

# ---- Windows under Wine ------------------------------------------------------
for width in win32 win64; do
  start=$SECONDS
  echo "-- $width"
  status=$(CHANBASE_CTEST_JUNIT="$logs/$width.xml" \
    run "$logs/$width.log" tools/windows-suite.sh "$width")
  record "$width" "$status" $((SECONDS - start)) "$logs/$width.xml"
done

# ---- the editor --------------------------------------------------------------
start=$SECONDS
echo "-- web"
status=$(CHANBASE_WEB_REPORTS="$logs" BUILD="$build" \
  run "$logs/web.log" tools/web-suite.sh test)
# The two share one run; each takes the time its report gives.
# failures_in PART: the failed count its report gives, or - without one.
failures_in() {
  local counts
  counts=$("$python" tools/junit-count.py "$logs/web-$1.xml" 2>/dev/null) || {
    echo -
    return
  }
  set -- $counts
  echo "$2"
}
unit_failures=$(failures_in unit)
browser_failures=$(failures_in browser)
for part in unit browser; do
  part_status=$status
  if [ "$part" = unit ]; then own=$unit_failures; other=$browser_failures
  else own=$browser_failures; other=$unit_failures; fi
  # A suite that left no report did not run to its end.
  if [ "$status" = passed ] && [ "$own" = - ]; then
    part_status=failed
  fi
  # When the run failed, the part whose report is clean passed only if the
  # other part's report shows the failure; a failure no report shows (a
  # build, a crash) stays on both.
  if [ "$status" = failed ] && [ "$own" = 0 ] && [ "$other" != - ] &&
     [ "$other" -gt 0 ]; then
    part_status=passed
  fi
  record "web-$part" "$part_status" - "$logs/web-$part.xml"
done

# ---- the verdict ---------------------------------------------------------------
failed=() skipped=()
{
  echo
  echo "make check: the suites"
  printf '  %-12s %-8s %7s %7s %8s %7s\n' suite result passed failed skipped time
  for i in "${!names[@]}"; do
    read -r status pass fail skip <<< "${results[$i]}"
    # A suite whose tests failed has failed, whatever its exit status said.
    if [ "$fail" != - ] && [ "$fail" -gt 0 ]; then status=failed; fi
    printf '  %-12s %-8s %7s %7s %8s %6ss\n' "${names[$i]}" "$status" \
      "$pass" "$fail" "$skip" "${times[$i]}"
    case $status in
      failed) failed+=("${names[$i]}") ;;
      skipped) skipped+=("${names[$i]}") ;;
    esac
  done
} > "$logs/summary.txt"

# The end of each failed suite's log first, so that the table stays last.
for name in "${failed[@]}"; do
  log=$logs/$name.log
  case $name in web-*) log=$logs/web.log ;; esac
  echo
  echo "==== the end of $log"
  grep -vE '^g?make\[[0-9]+\]: (Entering|Leaving) directory' "$log" | tail -n 40
done
cat "$logs/summary.txt"
if [ ${#failed[@]} -gt 0 ]; then
  echo "make check: FAILED: ${failed[*]} (logs in $logs/)"
  exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
  echo "make check: every suite that ran passed; skipped: ${skipped[*]}"
else
  echo "make check: all ${#names[@]} suites passed"
fi
