#!/usr/bin/env bash
# Runs the binding's pytest suite with the given interpreter:
#   python/run-tests.sh PYTHON [PYTEST OPTIONS...]
# CHANBASE_LIBRARY and CHANBASE_TOOL name the library and the tool to test.
set -uo pipefail
python=${1:?usage: $0 PYTHON [PYTEST OPTIONS...]}
shift
cd "$(dirname "$0")"
if ! "$python" -c 'import pytest' 2>/dev/null; then
  echo "FAIL: $python has no pytest (tools/deps.sh pkg installs python3-pytest)" >&2
  exit 1
fi
"$python" -m pytest "$@" tests
rc=$?
# pytest's 5 is "no tests collected": here that means the suite went missing.
if [ $rc -eq 5 ]; then
  echo "FAIL: pytest collected no tests in $(pwd)/tests" >&2
fi
exit $rc
