#!/usr/bin/env bash
# expect_last_line.sh EXPECTED COMMAND [ARGS...]: the command succeeds and its last line is EXPECTED.
set -uo pipefail
expected=$1
shift
output=$("$@")
status=$?
last=$(printf '%s\n' "$output" | tail -n 1)
if [ "$status" -ne 0 ] || [ "$last" != "$expected" ]; then
  echo "FAIL: $* -> exit $status, last line '$last', expected '$expected'"
  exit 1
fi
echo "ok: $* -> $last"
