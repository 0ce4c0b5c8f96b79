#!/usr/bin/env bash
# Tests of scripts/run-test-program.sh: every program runs once and its exit code and output stand,
# a crash of the leak check's tracer included; the program sees intercept_tls_get_addr=0 in
# ASAN_OPTIONS, before the caller's own settings, which win.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
runner=$root/scripts/run-test-program.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fake test program: counts its runs in $scratch/runs, prints $1 and exits $2.
cat > "$scratch/fake" <<'FAKE'
#!/usr/bin/env bash
runs=$(( $(cat "$SCRATCH/runs" 2>/dev/null || echo 0) + 1 ))
echo "$runs" > "$SCRATCH/runs"
printf '%b\n' "$1"
exit "$2"
FAKE
chmod +x "$scratch/fake"
export SCRATCH=$scratch

tracer='[  PASSED  ] 3 tests.\nTracer caught signal 11: addr=0xe40 pc=0x1 sp=0x2\n==1==LeakSanitizer has encountered a fatal error.'
# case <name> <output> <exit>
case_() {
  rm -f "$scratch/runs"
  "$runner" "$scratch/fake" "$2" "$3" > /dev/null 2>&1
  local status=$? runs
  runs=$(cat "$scratch/runs")
  if [ "$status" -ne "$3" ] || [ "$runs" -ne 1 ]; then
    echo "FAILED: $1 (exit $status after $runs runs, wanted exit $3 after 1)"
    failures=$((failures + 1))
  fi
}
case_ "a pass runs once" '[  PASSED  ] 1 test.' 0
case_ "a plain failure stands" '[  FAILED  ] A.B' 1
case_ "the tracer's crash stands" "$tracer" 1
case_ "a leak report stands" "ERROR: LeakSanitizer: detected memory leaks" 23
# The program's own output reaches the caller.
out=$("$runner" echo "through the runner" 2>&1)
[ "$out" = "through the runner" ] || { echo "FAILED: output not passed through: $out"; failures=$((failures + 1)); }
# The sanitizer setting comes first; the caller's own come after it.
# shellcheck disable=SC2016
out=$(ASAN_OPTIONS= "$runner" bash -c 'echo "$ASAN_OPTIONS"')
[ "$out" = "intercept_tls_get_addr=0" ] || { echo "FAILED: alone: ASAN_OPTIONS=$out"; failures=$((failures + 1)); }
# shellcheck disable=SC2016
out=$(ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=1 "$runner" bash -c 'echo "$ASAN_OPTIONS"')
[ "$out" = "intercept_tls_get_addr=0:detect_leaks=1:intercept_tls_get_addr=1" ] ||
  { echo "FAILED: with the caller's: ASAN_OPTIONS=$out"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "run-test-program: all cases passed"
