#!/bin/sh
# Stands in for Wine in the runner's test: plays the end of a gtest program
# as $FAKE_WINE_CASE describes it. The runner hands its report path over in
# GTEST_OUTPUT, as xml:Z:/unix/path.
case $1 in wineboot.exe|cmd.exe) exit 0 ;; esac
ulimit -c 0 2>/dev/null  # its crashes are staged: no core files
report=${GTEST_OUTPUT#xml:Z:}
write_report() {  # tests failures [complete]
  [ -n "$report" ] || return 0
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo "<testsuites tests=\"$1\" failures=\"$2\" disabled=\"0\" errors=\"0\" time=\"0.01\" name=\"AllTests\">"
    [ "${3:-complete}" = complete ] && echo '</testsuites>'
  } >"$report"
}
echo "[  PASSED  ] the program's own output"
case $FAKE_WINE_CASE in
  passed) write_report 2 0; exit 0 ;;
  passed-then-sigsegv) write_report 2 0; kill -SEGV $$ ;;
  failed-then-sigsegv) write_report 2 1; kill -SEGV $$ ;;
  sigsegv-before-the-report) kill -SEGV $$ ;;
  half-a-report-then-sigsegv) write_report 2 0 cut; kill -SEGV $$ ;;
  no-test-then-sigsegv) write_report 0 0; kill -SEGV $$ ;;
  passed-then-sigabrt) write_report 2 0; kill -ABRT $$ ;;
  passed-then-windows-exception) write_report 2 0; exit 5 ;;
  passed-then-exit-1) write_report 2 0; exit 1 ;;
esac
exit 99
