#!/usr/bin/env bash
# Runs one test program for CTest (the test programs' CROSSCOMPILING_EMULATOR, cmake/racing.cmake).
# LeakSanitizer's exit-time check stops every thread under a tracer; under heavy load that tracer
# now and then crashes inside the sanitizer runtime ("Tracer caught signal 11 ... LeakSanitizer has
# encountered a fatal error") after the program itself has passed. Only that case, with no failed
# test, leak report or sanitizer error in the output, is run again, at most twice (a heavily loaded
# machine saw the tracer crash in two runs in a row); every other result stands.
# With RACING_CPU_LOG=<file> each run appends a line "<seconds> <user> <system> <command>": its wall
# seconds and the CPU time of the program and everything it started, which tells the real-time runs
# that mostly wait (racing_waiting_tests, tests/CMakeLists.txt) from those that keep a core busy.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The tracer's crash: a failed run whose output has the tracer's fatal error and nothing that fails a
# test or reports a leak or a sanitizer error.
tracerCrashedAlone() {
  grep -q '^Tracer caught signal' "$out" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$out" &&
    ! grep -q -e '\[  FAILED  \]' -e 'ERROR: LeakSanitizer: detected memory leaks' \
      -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$out"
}
"$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
for attempt in 2 3; do
  if [ "$rc" -eq 0 ] || ! tracerCrashedAlone; then break; fi
  echo "lsan-tracer-retry: the sanitizer's leak-check tracer crashed after the program passed; run $attempt"
  "$@" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
done
if [ -n "${RACING_CPU_LOG:-}" ]; then
  times >"$out" # in this shell, not a subshell: its second line is the children's time
  echo "$SECONDS $(tail -1 "$out") $*" >>"$RACING_CPU_LOG"
fi
exit "$rc"
