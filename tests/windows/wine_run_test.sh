#!/bin/sh
# What the runner makes of a program's end: only Wine's own crash after a
# complete report of passed tests is forgiven; every other failure stays.
#   wine_run_test.sh RUNNER   (a runner configured with fake_wine.sh as Wine)
runner=${1:?usage: $0 RUNNER}
failed=0
expect() {  # case status [extra runner arguments]
  name=$1 want=$2
  shift 2
  stderr=$(FAKE_WINE_CASE=$name "$runner" prog.exe --gtest_filter=A.B "$@" \
           2>&1 >/dev/null)
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name $*: status $got, expected $want; stderr: $stderr"
    failed=1
  fi
  case $want:$stderr in
    0:*"counted as passed"*) [ "$name" = passed ] && {
        echo "FAIL: $name: a plain pass was reported as a crash"; failed=1; } ;;
    0:*) [ "$name" = passed ] || {
        echo "FAIL: $name: forgiven without a word"; failed=1; } ;;
  esac
}
expect passed 0
expect passed-then-sigsegv 0
expect failed-then-sigsegv 139
expect sigsegv-before-the-report 139
expect half-a-report-then-sigsegv 139
expect no-test-then-sigsegv 139
expect passed-then-sigabrt 134
expect passed-then-windows-exception 5
expect passed-then-exit-1 1
# A report the caller asked for is the caller's: no verdict from it.
expect passed-then-sigsegv 139 --gtest_output=xml:Z:/dev/null
export GTEST_OUTPUT=xml:Z:/dev/null
expect passed-then-sigsegv 139
unset GTEST_OUTPUT
exit $failed
