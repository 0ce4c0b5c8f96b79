#!/usr/bin/env bash
# Runs one test program for CTest (the test programs' CROSSCOMPILING_EMULATOR, cmake/racing.cmake):
# once, with the sanitizer setting below in its environment (and so in every program it starts); its
# exit code and output stand as they are.
#
# intercept_tls_get_addr=0: the sanitizer runtime of clang 14 (and GCC 12) watches each thread's
# blocks of dynamic TLS (the thread-locals of libraries loaded at run time, Mesa's drivers among them)
# and guesses where a block starts and how long it is from the two words before it, a header glibc
# gave such blocks before 2.25. Today's glibc has no header there: a block that lands 16 bytes into a
# page (about one in 256, depending on which libraries hold thread-locals) gets those two words of the
# allocator's own bookkeeping as its bounds, and LeakSanitizer's exit-time check, scanning that range
# for pointers, crashed in its tracer ("Tracer caught signal 11 ... LeakSanitizer has encountered a
# fatal error") after the program had passed. With the setting off nothing is guessed, and the leak
# check loses no root: the blocks are the allocator's own, allocated by the dynamic linker, and the
# check counts what they hold as reachable (tests/scripts/dynamic_tls_roots_test.sh shows both).
# A setting of the caller's own ASAN_OPTIONS comes after it and wins.
#
# With RACING_CPU_LOG=<file> each run appends a line "<seconds> <user> <system> <command>": its wall
# seconds and the CPU time of the program and everything it started, which tells the real-time runs
# that mostly wait (racing_waiting_tests, tests/CMakeLists.txt) from those that keep a core busy.
set -u
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
"$@"
rc=$?
if [ -n "${RACING_CPU_LOG:-}" ]; then
  times_out=$(mktemp)
  times >"$times_out" # in this shell, not a subshell: its second line is the children's time
  echo "$SECONDS $(tail -1 "$times_out") $*" >>"$RACING_CPU_LOG"
  rm -f "$times_out"
fi
exit "$rc"
