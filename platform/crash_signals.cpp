/*
 * Catches fatal signals, copies the machine state into a plain record and hands it to one
 * callback, then restores the default action so that the fault still ends the process.
 * Installation records the stack top and sets up the alternate stack before the handlers go in.
 * The handler and the installer share the globals below.
 */
#include "platform/crash_signals.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

FaultCallback gFaultCallback = nullptr;
uint64_t gMainStackTop = 0;
bool gInstalled = false;
// Set at the first fault and not cleared, so a fault raised inside the callback goes straight to
// the default action instead of calling it again.
bool gInFault = false;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// Registers are filled in only on x86-64 and stay 0 elsewhere. ds and es are not in the saved
// context and stay 0 there too.
void describe(int signal, siginfo_t* info, void* context, FaultInfo& fault) {
  fault.signal = signal;
  fault.signalCode = info != nullptr ? info->si_code : 0;
  fault.faultAddress = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  fault.stackTop = gMainStackTop;
#if defined(__x86_64__)
  if (context != nullptr) {
    const mcontext_t& m = static_cast<ucontext_t*>(context)->uc_mcontext;
    fault.ax = static_cast<uint64_t>(m.gregs[REG_RAX]);
    fault.bx = static_cast<uint64_t>(m.gregs[REG_RBX]);
    fault.cx = static_cast<uint64_t>(m.gregs[REG_RCX]);
    fault.dx = static_cast<uint64_t>(m.gregs[REG_RDX]);
    fault.si = static_cast<uint64_t>(m.gregs[REG_RSI]);
    fault.di = static_cast<uint64_t>(m.gregs[REG_RDI]);
    fault.bp = static_cast<uint64_t>(m.gregs[REG_RBP]);
    fault.stackPointer = static_cast<uint64_t>(m.gregs[REG_RSP]);
    fault.instructionAddress = static_cast<uint64_t>(m.gregs[REG_RIP]);
    fault.flags = static_cast<uint64_t>(m.gregs[REG_EFL]);
    // A value of 0x002b000000000033 splits into cs 0x33 and ss 0x2b.
    const uint64_t segments = static_cast<uint64_t>(m.gregs[REG_CSGSFS]);  // cs, gs, fs, ss in 16-bit fields
    fault.cs = static_cast<uint16_t>(segments);
    fault.gs = static_cast<uint16_t>(segments >> 16);
    fault.fs = static_cast<uint16_t>(segments >> 32);
    fault.ss = static_cast<uint16_t>(segments >> 48);
    // Page-fault error code bit 1: the access was a write.
    fault.isWrite = signal == SIGSEGV && (m.gregs[REG_ERR] & 2) != 0;
  }
#else
  (void)context;
#endif
}

// Returning from a real fault runs the same instruction again, which now meets the default action.
void onFault(int signal, siginfo_t* info, void* context) {
  if (!gInFault && gFaultCallback != nullptr) {
    gInFault = true;
    FaultInfo fault;
    describe(signal, info, context, fault);
    gFaultCallback(fault);
  }
  // Let the system handle the fault its own way when the faulting instruction runs again.
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // A signal sent by a process has no faulting instruction to repeat, and its code is 0 or below.
  // The signal is blocked while its handler runs, so the one raised here is delivered on return.
  if (info == nullptr || info->si_code <= 0) raise(signal);  // sent by a process: send it again
}

uint64_t currentStackTop() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* base = nullptr;
  size_t size = 0;
  uint64_t top = 0;
  // getstack gives the lowest address and the size, so their sum is one past the highest: 0x10000
  // and 0x8000 give 0x18000.
  if (pthread_attr_getstack(&attributes, &base, &size) == 0) top = reinterpret_cast<uintptr_t>(base) + size;
  pthread_attr_destroy(&attributes);
  return top;
}

}  // namespace

// The first call must come from the main thread, because both the recorded stack top and the
// alternate stack belong to the calling thread.
void installFaultHandler(FaultCallback callback) {
  gFaultCallback = callback;
  if (gInstalled) return;
  gInstalled = true;
  gMainStackTop = currentStackTop();

  // Static because the system keeps using this memory after the function returns. The callback
  // runs on it as well, so its locals have to fit in 64 KiB.
  static char alternateStack[64 * 1024];
  stack_t stack;
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  stack.ss_flags = 0;
  sigaltstack(&stack, nullptr);

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFaultSignals) sigaction(signal, &action, nullptr);
}

}  // namespace platform
