#!/usr/bin/env bash
# Tests of scripts/lsan-tracer-retry.sh: a passing program runs once; a program whose only fault is the
# leak sanitizer's tracer crash runs a second time and its second result stands; a failed test, a leak
# report or a sanitizer error beside the tracer crash is never run again.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
runner=$root/scripts/lsan-tracer-retry.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fake test program: counts its runs in $scratch/runs; on run 1 prints $1 and exits $2, later runs
# exit $3.
cat > "$scratch/fake" <<'FAKE'
#!/usr/bin/env bash
runs=$(( $(cat "$SCRATCH/runs" 2>/dev/null || echo 0) + 1 ))
echo "$runs" > "$SCRATCH/runs"
if [ "$runs" -eq 1 ]; then printf '%b\n' "$1"; exit "$2"; fi
exit "$3"
FAKE
chmod +x "$scratch/fake"
export SCRATCH=$scratch

tracer='[  PASSED  ] 3 tests.\nTracer caught signal 11: addr=0xe40 pc=0x1 sp=0x2\n==1==LeakSanitizer has encountered a fatal error.'
# case <name> <first output> <first exit> <later exit> <wanted exit> <wanted runs>
case_() {
  rm -f "$scratch/runs"
  "$runner" "$scratch/fake" "$2" "$3" "$4" > /dev/null 2>&1
  local status=$? runs
  runs=$(cat "$scratch/runs")
  if [ "$status" -ne "$5" ] || [ "$runs" -ne "$6" ]; then
    echo "FAILED: $1 (exit $status after $runs runs, wanted exit $5 after $6)"
    failures=$((failures + 1))
  fi
}
case_ "a pass runs once" '[  PASSED  ] 1 test.' 0 1 0 1
case_ "a plain failure stands" '[  FAILED  ] A.B' 1 0 1 1
case_ "the tracer crash runs again and passes" "$tracer" 1 0 0 2
case_ "the tracer crash runs again and its failure stands" "$tracer" 1 1 1 2
case_ "a failed test beside the crash stands" "[  FAILED  ] A.B\n$tracer" 1 0 1 1
case_ "a leak report beside the crash stands" "ERROR: LeakSanitizer: detected memory leaks\n$tracer" 1 0 1 1
case_ "a sanitizer error beside the crash stands" "x.cpp:3: runtime error: signed overflow\n$tracer" 1 0 1 1
# The program's own output reaches the caller.
out=$("$runner" echo "through the runner" 2>&1)
[ "$out" = "through the runner" ] || { echo "FAILED: output not passed through: $out"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "lsan-tracer-retry: all cases passed"
