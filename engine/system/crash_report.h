// The crash report: what the engine writes into its log when the program faults, and the debug
// helpers around it. The report is written once per run and only while the log is open (the game
// never opens it). The platform layer's fault handler (platform/crash_signals.h) describes the fault;
// the shell turns that description into a qvu_ExceptionInfo and calls qvu_HandleException.
#pragma once

#include <cstddef>
#include <cstdint>

// System exception codes the report names (signals map onto them: see qvu_ExceptionCodeForSignal).
enum : uint32_t {
  qvu_kExceptionControlC = 0x40010005u,
  qvu_kExceptionBreakpoint = 0x80000003u,
  qvu_kExceptionAccessViolation = 0xC0000005u,
  qvu_kExceptionIllegalInstruction = 0xC000001Du,
  qvu_kExceptionFloatInvalid = 0xC0000090u,
  qvu_kExceptionIntegerDivideByZero = 0xC0000094u,
  qvu_kExceptionStackOverflow = 0xC00000FDu,
};

// The registers the report lists. Values are the machine's full register width (on x86-64 the
// 64-bit registers stand under their 32-bit names).
struct qvu_ExceptionRegisters {
  uint64_t eax, ebx, ecx, edx, esi, edi, ebp, esp, eip, eflags;
  uint16_t cs, ss, ds, es, fs, gs;
};

struct qvu_ExceptionInfo {
  uint32_t code;             // one of the system exception codes
  uint64_t address;          // the faulting instruction
  int32_t paramCount;        // 2 for an access violation: params[0] 1 = write, 0 = read; params[1] the address
  uint64_t params[2];
  qvu_ExceptionRegisters registers;
  uint64_t stackTop;         // one past the highest address of the faulting thread's stack; 0 unknown
};

// The report's text for an exception code ("an Access Violation", ..., "Unknown exception type").
const char* qvu_ExceptionText(uint32_t code);
// The exception code that stands for a POSIX fault signal (and its si_code); 0 for other signals.
uint32_t qvu_ExceptionCodeForSignal(int signal, int signalCode);

// Writes the crash report into the open log (once per run) and returns 0, so that the system's own
// handling goes on. Nothing is written while the log is closed. Memory that cannot be read is shown
// as "?? " (code bytes) or ends the stack dump with its message; the report never faults itself.
int32_t qvu_HandleException(const qvu_ExceptionInfo* info, const char* caller);
// True once a report was written this run.
bool qvu_CrashReportWritten();
// Forgets the report written this run, so that the next fault is reported again (the engine's tests
// walk the whole sequence more than once in one process).
void qvu_ResetCrashReport();

// The full path of the first loaded module whose path contains `name` (ignoring case), copied into
// `out` (cut to outSize - 1 characters); an empty text when none matches. 106 for a null argument.
void qvu_Win32_FindCodeModulePath(const char* name, char* out, size_t outSize);

// Stop in an attached debugger with the value at hand; nothing happens when no debugger is attached.
void DebugD0(int32_t value);
void DebugA0(const void* value);
void DebugFPR0(double value);

namespace platform {
struct FaultInfo;
}
// The report's description of a fault that the platform layer caught.
qvu_ExceptionInfo qvu_ExceptionInfoFromFault(const platform::FaultInfo& fault);
