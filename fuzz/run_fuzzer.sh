#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a scratch copy of its seed corpus,
# so that the committed seeds are only read. Prints executions and coverage.
set -euo pipefail
# The target works in a scratch directory of its own, so every path given
# to it must be absolute.
fuzzer=$(realpath "$1") seeds=$(realpath "$2") seconds=$3
work=$(mktemp -d /tmp/vantor-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
log="$work/log"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
grep -E '^#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units|cov:' "$log" | tail -n 4 || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  for f in "$work"/artifacts/*; do [ -e "$f" ] && { echo "finding: $f"; od -c "$f" | head -20; }; done
  exit "$status"
fi
