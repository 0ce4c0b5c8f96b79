/*
 * Turns a caught fault into a text report in the log. qvu_ExceptionInfoFromFault maps the signal
 * to an exception code and copies the registers; qvu_HandleException then writes the heading,
 * module, registers, code bytes, stack words and state dump, in that order. gCrashReportDone is
 * the state they depend on: after one report it blocks further ones until qvu_ResetCrashReport
 * clears it. The module search and the debugger stops work on their own and leave that flag alone.
 */
#include "engine/system/crash_report.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/trace_log.h"
#include "engine/system/trace_log_dump.h"
#include "engine/base/trace_log_internal.h"
#include "platform/crash_signals.h"

namespace {

uint8_t gCrashReportDone = 0;

// Reads memory of this process without faulting: false when the range is not readable.
bool readOwnMemory(uint64_t address, void* out, size_t size) {
  struct iovec local = {out, size};
  struct iovec remote = {reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size};
  // The kernel does the copy, so an unmapped address yields -1 or a short count instead of a
  // SIGSEGV. Anything less than the full size counts as unreadable.
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Accepts both slash kinds: "/usr/lib/libm.so" gives "libm.so", and a path without a separator
// comes back whole. The result points into the argument and lives only as long as it does.
const char* afterLastSeparator(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

// Folds only A to Z, so the result does not depend on the locale; bytes outside ASCII must match
// exactly.
bool equalIgnoringCase(char a, char b) {
  if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
  if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
  return a == b;
}

bool containsIgnoringCase(const char* text, const char* part) {
  size_t n = std::strlen(part);
  for (const char* p = text; *p != '\0'; ++p) {
    size_t i = 0;
    while (i < n && p[i] != '\0' && equalIgnoringCase(p[i], part[i])) ++i;
    if (i == n) return true;
  }
  // Reached with an empty part only when the text is empty too, since the loop already matches an
  // empty part at the first character.
  return n == 0;
}

bool debuggerAttached() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // The kernel reports the tracing process here, and 0 when there is none. If the status file
    // cannot be opened, the answer is that no debugger is attached.
    if (std::strncmp(line, "TracerPid:", 10) == 0) tracer = std::strtol(line + 10, nullptr, 10);
  }
  std::fclose(status);
  return tracer != 0;
}

void debugBreak() {
  // The check matters because an unhandled SIGTRAP ends the process by default.
  if (debuggerAttached()) ::raise(SIGTRAP);
}

void writeStackDump(const qvu_ExceptionInfo& info) {
  qvu_LogPrintf("\n\nStack dump:\n");
  uint64_t address = info.registers.esp;
  uint64_t end = info.stackTop;
  // With the stack top unknown or below the stack pointer, 128 bytes are tried, which is the
  // 32-word limit. Otherwise the distance decides: a pointer of 0x1000 and a top of 0x1014 give 5
  // words.
  if (end == 0 || end < address) end = address + 32 * 4;
  size_t words = static_cast<size_t>((end - address) / 4);
  if (words > 32) words = 32;
  char lines[1024];
  size_t used = 0;
  for (size_t i = 0; i < words; ++i, address += 4) {
    uint32_t word = 0;
    if (!readOwnMemory(address, &word, sizeof word)) {
      // The words gathered so far are written first, so the message follows them in the log.
      if (used > 0) qvu_LogPrintf("%s", lines);
      qvu_LogPrintf("Exception encountered during stack dump\n");
      return;
    }
    int written = 0;
    if (i % 8 == 0) {
      written = std::snprintf(lines + used, sizeof lines - used, "%08lx: ", static_cast<unsigned long>(address));
      used += static_cast<size_t>(written);
    }
    // Lines hold 8 words; the last word also ends its line, so a dump of 5 words still closes with
    // a newline.
    const bool lineEnd = i % 8 == 7 || i + 1 == words;
    written = std::snprintf(lines + used, sizeof lines - used, "%08x%s", word, lineEnd ? "\n" : " ");
    used += static_cast<size_t>(written);
    if (used > 950) {
      qvu_LogPrintf("%s", lines);
      used = 0;
      lines[0] = '\0';
    }
  }
  if (used > 0) qvu_LogPrintf("%s", lines);
}

}  // namespace

const char* qvu_ExceptionText(uint32_t code) {
  switch (code) {
    case 0x40010005u: return "a Control-C";
    case 0x40010008u: return "a Control-Break";
    case 0x80000002u: return "a Datatype Misalignment";
    case 0x80000003u: return "a Breakpoint";
    case 0xC0000005u: return "an Access Violation";
    case 0xC0000006u: return "an In Page Error";
    case 0xC0000017u: return "a No Memory";
    case 0xC000001Du: return "an Illegal Instruction";
    case 0xC0000025u: return "a Noncontinuable Exception";
    case 0xC0000026u: return "an Invalid Disposition";
    case 0xC000008Cu: return "a Array Bounds Exceeded";
    case 0xC000008Du: return "a Float Denormal Operand";
    case 0xC000008Eu: return "a Float Divide by Zero";
    case 0xC000008Fu: return "a Float Inexact Result";
    case 0xC0000090u: return "a Float Invalid Operation";
    case 0xC0000091u: return "a Float Overflow";
    case 0xC0000092u: return "a Float Stack Check";
    case 0xC0000093u: return "a Float Underflow";
    case 0xC0000094u: return "an Integer Divide by Zero";
    case 0xC0000095u: return "an Integer Overflow";
    case 0xC0000096u: return "a Privileged Instruction";
    case 0xC00000FDu: return "a Stack Overflow";
    case 0xC0000142u: return "a DLL Initialization Failed";
    case 0xE06D7363u: return "a C++ Exception";
    // Also taken for code 0, which qvu_ExceptionCodeForSignal returns for a signal it does not
    // list, such as SIGABRT.
    default: return "Unknown exception type";
  }
}

uint32_t qvu_ExceptionCodeForSignal(int signal, int signalCode) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS: return 0xC0000005u;
    case SIGILL: return 0xC000001Du;
    case SIGTRAP: return 0x80000003u;
    case SIGINT: return 0x40010005u;
    case SIGFPE:
      // SIGFPE covers integer faults as well, so si_code decides: FPE_INTDIV becomes 0xC0000094,
      // an integer divide by zero. Codes not listed fall back to the invalid float operation.
      switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        default: return 0xC0000090u;
      }
    default: return 0;
  }
}

bool qvu_CrashReportWritten() { return gCrashReportDone != 0; }

void qvu_ResetCrashReport() { gCrashReportDone = 0; }

int32_t qvu_HandleException(const qvu_ExceptionInfo* info, const char* caller) {
  if (!qvu_IsLogOpen() || info == nullptr || gCrashReportDone != 0) return 0;
  // Set before anything is written, so a fault raised while reporting returns at the test above
  // instead of starting a second report. A call made while the log is closed leaves the flag
  // clear, and a later fault can still be reported.
  gCrashReportDone = 1;

  qvu_LogPrintf("<EXCEPTION ERROR>\n\n");
  trace_log::writeTimeLine("occurred on: ");

  char program[4096] = "";
  // readlink adds no terminator, hence the byte held back and the zero stored at length. On
  // failure the name stays "Unknown".
  ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  const char* programName = "Unknown";
  if (length > 0) {
    program[length] = '\0';
    programName = afterLastSeparator(program);
  }
  const char* moduleName = "Unknown";
  Dl_info where{};
  // dladdr finds the loaded object that contains the address; for a jump to an address outside all
  // of them it returns 0 and "Unknown" stands.
  if (::dladdr(reinterpret_cast<void*>(static_cast<uintptr_t>(info->address)), &where) != 0 &&
      where.dli_fname != nullptr && where.dli_fname[0] != '\0') {
    moduleName = afterLastSeparator(where.dli_fname);
  }
  const qvu_ExceptionRegisters& r = info->registers;
  qvu_LogPrintf("%s caused %s in module %s at %04x:%08lx\n", programName, qvu_ExceptionText(info->code), moduleName,
                r.cs, static_cast<unsigned long>(info->address));
  qvu_LogPrintf("exception handler was called from %s\n", caller != nullptr ? caller : "<no caller message>");
  if (info->code == 0xC0000005u && info->paramCount >= 2) {
    qvu_LogPrintf("%s location %08lx maybe caused an access violation (unreliable info)\n",
                  info->params[0] != 0 ? "Write to" : "Read from", static_cast<unsigned long>(info->params[1]));
  }

  qvu_LogPrintf("\nRegisters:\n");
  qvu_LogPrintf("EAX=%08lx CS=%04x EIP=%08lx EFLGS=%08lx\n", static_cast<unsigned long>(r.eax), r.cs,
                static_cast<unsigned long>(r.eip), static_cast<unsigned long>(r.eflags));
  qvu_LogPrintf("EBX=%08lx SS=%04x ESP=%08lx EBP=%08lx\n", static_cast<unsigned long>(r.ebx), r.ss,
                static_cast<unsigned long>(r.esp), static_cast<unsigned long>(r.ebp));
  qvu_LogPrintf("ECX=%08lx DS=%04x ESI=%08lx FS=%04x\n", static_cast<unsigned long>(r.ecx), r.ds,
                static_cast<unsigned long>(r.esi), r.fs);
  qvu_LogPrintf("EDX=%08lx ES=%04x EDI=%08lx GS=%04x\n", static_cast<unsigned long>(r.edx), r.es,
                static_cast<unsigned long>(r.edi), r.gs);

  qvu_LogPrintf("\nBytes at Program Counter (CS:EIP):\n");
  // Both branches below write exactly 3 characters a byte, so 16 bytes take 48 and the terminator
  // makes 49.
  char bytes[16 * 3 + 1];
  size_t used = 0;
  for (int i = 0; i < 16; ++i) {
    uint8_t value = 0;
    // Reading byte by byte keeps the readable part when the 16 bytes run into an unmapped page.
    if (readOwnMemory(info->address + static_cast<uint64_t>(i), &value, 1)) {
      used += static_cast<size_t>(std::snprintf(bytes + used, sizeof bytes - used, "%02x ", value));
    } else {
      used += static_cast<size_t>(std::snprintf(bytes + used, sizeof bytes - used, "?? "));
    }
  }
  qvu_LogPrintf("%s", bytes);

  writeStackDump(*info);
  qvu_LogPrintf("\n");
  qvu_WriteStateDump(gLogDumpFlags);
  qvu_LogPrintf("\n*** exception end ***\n\n");
  return 0;
}

namespace {

// Carries the request through the untyped argument of dl_iterate_phdr. The pointers are borrowed
// from the caller and are used only while the iteration runs.
struct ModuleSearch {
  const char* name;
  char* out;
  size_t outSize;
  bool found;
};

// Returning 0 moves on to the next module and 1 ends the iteration, so the first match wins. If
// the program's own path cannot be read, it is skipped and the search continues.
int visitModule(struct dl_phdr_info* module, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  const char* path = module->dlpi_name;
  char self[4096];
  if (path == nullptr || path[0] == '\0') {  // the program itself
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 0;
    self[length] = '\0';
    path = self;
  }
  if (!containsIgnoringCase(path, search->name)) return 0;
  std::snprintf(search->out, search->outSize, "%s", path);
  search->found = true;
  return 1;
}

}  // namespace

void qvu_Win32_FindCodeModulePath(const char* name, char* out, size_t outSize) {
  QV_TRACE("qvu_Win32_FindCodeModulePath");
  QV_REQUIRE_PTRS(, name, out);
  // Without this test the next store would write past a buffer of size 0, which has no room even
  // for the terminator.
  if (outSize == 0) return;
  out[0] = '\0';
  ModuleSearch search{name, out, outSize, false};
  ::dl_iterate_phdr(visitModule, &search);
}

// The value is a parameter only so that it can be inspected in this frame once the debugger stops.
void DebugD0(int32_t value) {
  (void)value;
  debugBreak();
}

void DebugA0(const void* value) {
  (void)value;
  debugBreak();
}

void DebugFPR0(double value) {
  (void)value;
  debugBreak();
}

qvu_ExceptionInfo qvu_ExceptionInfoFromFault(const platform::FaultInfo& fault) {
  qvu_ExceptionInfo info{};
  info.code = qvu_ExceptionCodeForSignal(fault.signal, fault.signalCode);
  info.address = fault.instructionAddress;
  // Other codes keep paramCount at 0 from the zeroed record, and qvu_HandleException then leaves
  // out its read or write line.
  if (info.code == qvu_kExceptionAccessViolation) {
    info.paramCount = 2;
    info.params[0] = fault.isWrite ? 1 : 0;
    info.params[1] = fault.faultAddress;
  }
  qvu_ExceptionRegisters& r = info.registers;
  r.eax = fault.ax;
  r.ebx = fault.bx;
  r.ecx = fault.cx;
  r.edx = fault.dx;
  r.esi = fault.si;
  r.edi = fault.di;
  r.ebp = fault.bp;
  r.esp = fault.stackPointer;
  r.eip = fault.instructionAddress;
  r.eflags = fault.flags;
  r.cs = fault.cs;
  r.ss = fault.ss;
  r.ds = fault.ds;
  r.es = fault.es;
  r.fs = fault.fs;
  r.gs = fault.gs;
  info.stackTop = fault.stackTop;
  return info;
}
