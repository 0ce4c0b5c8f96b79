#!/usr/bin/env bash
# Runs the whole suite (scripts/run-tests.sh on a build folder) N times in a row under extra load: as
# many busy loops as this process may use cores (nproc, so a run under taskset gets as many as it was
# given) run beside each run and are ended with it. Prints per run its time and the CTest entries that
# failed, and a summary at the end; each run's whole output is kept in <build>/stress/run-<i>.log.
# Nothing is run again: a failed entry counts as failed.
#
#   scripts/stress-tests.sh N [build folder]      (build folder: build/test)
#   RACING_STRESS_LOOPS=<n>   busy loops beside each run instead of nproc (0: none)
#
# The exit code is 0 when every run passed, 1 otherwise.
set -uo pipefail
runs=${1:?usage: scripts/stress-tests.sh N [build folder]}
build=${2:-build/test}
here=$(cd "$(dirname "$0")/.." && pwd)
case "$runs" in '' | *[!0-9]*) echo "N must be a whole number: $runs" >&2; exit 2 ;; esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "not a test build folder: $build" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
loops=${RACING_STRESS_LOOPS:-$(nproc)}
logs="$build/stress"
mkdir -p "$logs"

busy=()
stop_load() {
  if [ "${#busy[@]}" -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null
    wait "${busy[@]}" 2>/dev/null
  fi
  busy=()
}
trap 'stop_load' EXIT
trap 'stop_load; exit 130' INT TERM

start_load() {
  local i
  for ((i = 0; i < loops; i++)); do
    bash -c 'while :; do :; done' &
    busy+=("$!")
  done
}

summary=()
failed_runs=0
echo "stress: $runs run(s) of $build, $loops busy loop(s) beside each, on $(nproc) core(s); logs in $logs"
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  rm -f "$build/Testing/Temporary/LastTestsFailed.log"
  start_load
  began=$(date +%s.%N)
  bash "$here/scripts/run-tests.sh" "$build" >"$log" 2>&1
  code=$?
  ended=$(date +%s.%N)
  stop_load
  seconds=$(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.0f", b - a }')
  failed=()
  if [ -f "$build/Testing/Temporary/LastTestsFailed.log" ]; then
    # Lines "<number>:<entry>".
    while IFS= read -r line; do failed+=("${line#*:}"); done <"$build/Testing/Temporary/LastTestsFailed.log"
  fi
  if [ "$code" -ne 0 ] && [ "${#failed[@]}" -eq 0 ]; then failed=("(the run itself failed with exit code $code: see $log)"); fi
  if [ "${#failed[@]}" -eq 0 ]; then
    line="run $run: passed in ${seconds} s ($(grep -oE '[0-9]+% tests passed.*' "$log" | tail -1))"
  else
    failed_runs=$((failed_runs + 1))
    line="run $run: FAILED in ${seconds} s: ${failed[*]}"
  fi
  echo "$line"
  summary+=("$line")
done

echo
echo "stress summary: $((runs - failed_runs)) of $runs run(s) passed ($loops busy loop(s) beside each)"
for line in "${summary[@]}"; do echo "  $line"; done
[ "$failed_runs" -eq 0 ]
