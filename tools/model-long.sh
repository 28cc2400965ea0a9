#!/usr/bin/env bash
# The long comparison with the model: SEQUENCES random call sequences from
# seed 1000 on, split into SHARDS processes that run side by side. A failure
# prints its seed and how to replay it.
#   tools/model-long.sh TEST_BINARY SEQUENCES SHARDS
set -uo pipefail
bin=${1:?test binary}
sequences=${2:-400}
shards=${3:-2}
[ "$shards" -ge 1 ] || shards=1
per=$(((sequences + shards - 1) / shards))
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for ((k = 0; k < shards; k++)); do
  CHANBASE_MODEL_SEED=$((1000 + k * per)) CHANBASE_MODEL_SEQUENCES=$per \
    "$bin" --gtest_filter='RandomCalls.*' >"$logs/$k.log" 2>&1 &
  pids+=($!)
done
status=0
for ((k = 0; k < shards; k++)); do
  if ! wait "${pids[$k]}"; then
    status=1
    cat "$logs/$k.log"
  fi
done
echo "model: $((per * shards)) sequences in $shards shards, $([ $status = 0 ] && echo all agree || echo DISAGREEMENT)"
exit $status
