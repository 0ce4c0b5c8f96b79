#!/usr/bin/env bash
# Runs every test of a build folder headless and in parallel, confined to this machine: CTest runs
# inside a network namespace of its own where only loopback is up, so nothing a test sends (a LAN
# broadcast, a datagram or DNS query for a service) can leave the machine. As root the namespace is
# made directly; otherwise inside a user namespace where the system allows one. Where neither can be
# made the run says so, and the tests that would send skip with the reason (RACING_TESTS_UNCONFINED).
set -euo pipefail
build=${1:-build/test}
here=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${RACING_TESTS_CONFINED:-}" ] && [ -z "${RACING_TESTS_UNCONFINED:-}" ]; then
  for how in "--net" "--user --map-root-user --net"; do
    # shellcheck disable=SC2086
    if unshare $how true 2>/dev/null; then
      # shellcheck disable=SC2086
      exec unshare $how -- env RACING_TESTS_CONFINED=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
    fi
  done
  export RACING_TESTS_UNCONFINED="no network namespace could be made here (neither root nor user namespaces)"
fi
if [ -n "${RACING_TESTS_CONFINED:-}" ]; then
  echo "Test run confined: a network namespace of its own with only loopback up; nothing a test sends leaves this machine."
else
  echo "Test run NOT confined: ${RACING_TESTS_UNCONFINED}; the tests that start the program or open network sockets are skipped."
fi

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
export LP_NUM_THREADS=2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# The limit per entry only guards against a hang: a whole-race entry takes two to three minutes on an
# idle machine and several times that when every core runs a test beside other work. CTest is given two
# slots per core: an entry takes two, the real-time runs that mostly wait one (racing_waiting_tests).
ctest --output-on-failure -j "$((2 * $(nproc)))" --timeout 1200
