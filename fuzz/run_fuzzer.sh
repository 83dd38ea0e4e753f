#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEEDS SECONDS [FORKS [LIBFUZZER-FLAGS...]]
# Runs one fuzz target for a bounded time on a scratch copy of its seed
# corpus, so that the committed seeds are only read; with FORKS above 1, in
# that many processes at once (libFuzzer's -fork). It runs at a low
# priority: beside the tests (`make test` runs them together) it takes the
# time they leave, and alone it takes all. Prints executions, executions
# per second and coverage.
set -euo pipefail
fuzzer=$(realpath "$1") seeds=$(realpath "$2") seconds=$3 forks=${4:-1}
shift $(($# < 4 ? $# : 4))
work=$(mktemp -d /tmp/vantor-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
log="$work/log"
parallel=()
if [ "$forks" -gt 1 ]; then parallel=(-fork="$forks"); fi
status=0
(cd "$work" && nice -n 10 "$fuzzer" "${parallel[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds") \
  >"$log" 2>&1 || status=$?
if [ "$forks" -gt 1 ]; then
  # The parent's progress lines count every process's executions.
  grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 | sed -E 's/^#([0-9]+):.*/\1/')
  echo "executions in all: ${last:-0} in $seconds s with $forks processes"
else
  grep -E '^#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units|stat::average_exec_per_sec' "$log" \
    | tail -n 4 || true
fi
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  for f in "$work"/artifacts/* "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
    [ -e "$f" ] && { echo "finding: $f"; od -c "$f" | head -20; }
  done
  exit "$status"
fi
