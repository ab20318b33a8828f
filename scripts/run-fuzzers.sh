#!/usr/bin/env bash
# run-fuzzers.sh BIN_DIR SECONDS: runs every *_fuzzer in BIN_DIR for SECONDS each, starting from
# its seed corpus in core/fuzz/corpus/<target>/. Fails when any target finds a crash, a leak or
# a time-out. New corpus entries go to a scratch folder, never into the repository.
set -uo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:?usage: run-fuzzers.sh BIN_DIR SECONDS}
seconds=${2:?usage: run-fuzzers.sh BIN_DIR SECONDS}

shopt -s nullglob
fuzzers=("$bin_dir"/*_fuzzer)
if ((${#fuzzers[@]} == 0)); then
  echo "run-fuzzers: no fuzz target in $bin_dir (run make fuzz)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$(realpath -m "$bin_dir/../artifacts")
mkdir -p "$artifacts"

passed=0
failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzzer)
  corpus="$work/$name"
  mkdir -p "$corpus"
  log="$work/$name.log"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$corpus" "core/fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ok, ${runs:-?} runs in ${seconds}s"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (exit $status), artifact and log in $artifacts"
    cp "$log" "$artifacts/$name.log"
    grep -E 'ERROR|round trip|SUMMARY|Test unit written' "$log" | head -n 20
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $((failed > 0))
