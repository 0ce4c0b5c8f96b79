#!/usr/bin/env bash
# The leak check of the sanitizer build against memory that only dynamic TLS holds, run as CTest runs
# a test program (scripts/run-test-program.sh):
#   held:    the probe's threads keep blocks only in a run-time library's thread-local, and one thread's
#            block of dynamic TLS starts where clang 14's runtime misread its bounds: the program exits
#            0, the leak check reports nothing and its tracer does not crash;
#   dropped: the same blocks with nothing pointing to them are reported as leaks, so the first case's
#            silence comes from the thread-locals that hold them.
#   dynamic_tls_roots_test.sh <runner> <probe> <module>
set -u
runner=$1 probe=$2 module=$3
failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

out=$("$runner" "$probe" "$module" held 2>&1)
status=$?
echo "$out" | grep -q 'starts 16 bytes into a page' ||
  fail "held: no block landed where the old guess misreads (exit $status): $out"
[ "$status" -eq 0 ] || fail "held: exit $status, wanted 0: $out"
if echo "$out" | grep -q -e 'Tracer caught' -e 'LeakSanitizer'; then fail "held: the leak check spoke: $out"; fi

out=$("$runner" "$probe" "$module" dropped 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "dropped: exit 0, wanted the leak check's failure: $out"
echo "$out" | grep -q 'ERROR: LeakSanitizer: detected memory leaks' || fail "dropped: no leak report: $out"
echo "$out" | grep -q 'holdInThreadLocal' || fail "dropped: the report does not name the probe's blocks: $out"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "dynamic TLS roots: all cases passed"
