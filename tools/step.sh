#!/usr/bin/env bash
# step.sh TITLE COMMAND...: one step of a make command (a configure, a
# build), run quietly. A step that succeeds prints one line: its title, how
# many build steps it ran where it is a build, and how long it took. A step
# that fails prints all it said, then that line. With VERBOSE=1 everything
# is printed as it comes.
set -uo pipefail
title=$1
shift
start=$(date +%s%N)
verbose=${VERBOSE:-0}
status=0
if [ "$verbose" != 0 ] && [ -n "$verbose" ]; then
  echo "$title: $*"
  "$@" || status=$?
  steps=""
else
  log=$(mktemp "${TMPDIR:-/tmp}/vantor-step.XXXXXX")
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -ne 0 ] && cat "$log"
  # Ninja numbers its steps "[done/all]"; the last one says how many ran.
  steps=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$log" | tail -n 1 | sed -E 's/^\[[0-9]+\/([0-9]+)\]$/\1/')
  if [ -z "$steps" ] && grep -q '^ninja: no work to do' "$log"; then steps=0; fi
  rm -f "$log"
fi
tenths=$((($(date +%s%N) - start) / 100000000))
took="$((tenths / 10)).$((tenths % 10)) s"
if [ -n "$steps" ]; then took="$steps steps, $took"; fi
if [ "$status" -eq 0 ]; then
  echo "$title: done ($took)"
else
  echo "$title: FAILED with exit status $status ($took)"
fi
exit "$status"
