#!/usr/bin/env bash
# run-tests.sh BUILD-DIR [CTEST-ARGUMENTS...]: the tests of one build tree,
# as `make test` shows them: a line per test program, the output of those
# that fail (of a GoogleTest program, only its failing cases), and ctest's
# closing lines. With VERBOSE=1, every test's whole output.
set -uo pipefail
directory=$1
shift
cd "$directory" || exit 1
verbose=${VERBOSE:-0}
if [ "$verbose" != 0 ] && [ -n "$verbose" ]; then
  exec ctest --output-on-failure -V "$@"
fi
# ctest announces each test it starts as well as its result; the result
# line is the one kept.
GTEST_BRIEF=1 ctest --output-on-failure --no-label-summary "$@" | grep --line-buffered -vE '^ +Start +[0-9]+: '
exit "${PIPESTATUS[0]}"
