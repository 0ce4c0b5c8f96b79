// Fault handling: SIGSEGV, SIGBUS, SIGILL and SIGFPE are caught on an alternate stack (so a stack
// overflow is caught too), described to a callback of the program's, and then handled the system's
// way (the default action runs, so a core dump or the shell's message still happens).
#pragma once

#include <cstdint>

namespace platform {

struct FaultInfo {
  int signal = 0;
  int signalCode = 0;              // si_code
  uint64_t faultAddress = 0;       // the address the access touched (memory faults)
  bool isWrite = false;            // the access was a write (when the machine tells)
  uint64_t instructionAddress = 0;
  uint64_t stackPointer = 0;
  uint64_t stackTop = 0;           // one past the highest address of the main thread's stack; 0 unknown
  // General registers as the machine has them (x86-64: rax..rdi, rbp, rsp, rip, eflags, segments).
  uint64_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, flags = 0;
  uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
};

using FaultCallback = void (*)(const FaultInfo& fault);

// Installs the handlers once; a later call only replaces the callback. The callback runs inside the
// signal handler: it should write what it must and return.
void installFaultHandler(FaultCallback callback);

}  // namespace platform
