/*
 * Writes a text log whose output all passes through qvu_LogPrintf, which does nothing while
 * gLogFile is null. qvu_InitLog opens the file, empties the trace ring and writes a description of
 * the machine into a new file; the variable and comment blocks can then be appended until
 * qvu_ExitLog. Opening and closing both put the dump flags, dump depth and trace level back to the
 * same settings.
 */
#include "engine/base/trace_log.h"

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/base/game_hooks.h"
#include "engine/base/trace_log_internal.h"
#include "engine/base/color_bits.h"
#include "engine/base/vram.h"
#include "platform/os_error.h"
#include "platform/paths.h"

int32_t gLogDumpFlags = -1;
int16_t gTraceDumpDepth = 256;

namespace {

// Null means closed; this is the one record of the log's state. qvu_InitLog and qvu_ExitLog are
// the routines that change it.
std::FILE* gLogFile = nullptr;

// Runs on closing as well as opening, so recording goes on at level 1 after the log is closed.
void resetLogSettings() {
  gLogDumpFlags = -1;
  gTraceLevel = 1;
  gTraceDumpDepth = 256;
}

// A message entry of the ring: the text between double quotes, as a constant.
void recordMessage(const char* quoted) { qv_TraceCall(quoted, nullptr, 0); }

int32_t megabytes(uint64_t bytes) {
  // Adding one byte less than a megabyte before the shift rounds up: 1048577 bytes give 2, and 0
  // stays 0.
  return static_cast<int32_t>((bytes + (1u << 20) - 1) >> 20);  // a started megabyte counts whole
}

void writeHeader(const char* path) {
  qvu_LogPrintf("Log name: \"%s\"\n\n", path);
  qvu_LogPrintf("compile time: %s   %s\n", __TIME__, __DATE__);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char when[64];
  if (localtime_r(&now, &local) != nullptr && std::strftime(when, sizeof when, "%X   %b %d %Y", &local) != 0) {
    qvu_LogPrintf("1st log time: %s \n\n", when);
  } else {
    qvu_LogPrintf("ANSI localtime error, NIL returned \n\n");
  }

  char module[1024];
  // readlink writes no terminator, so one byte is held back for the one added below. A failure
  // returns -1, which selects the "unknown module" text.
  ssize_t length = ::readlink("/proc/self/exe", module, sizeof module - 1);
  const char* user = std::getenv("USER");
  if (length > 0) module[length] = '\0';
  qvu_LogPrintf("Module %s, run by %s \n\n", length > 0 ? module : "unknown module",
                user != nullptr && user[0] != '\0' ? user : "Unknown user");

  // The operating system's name and release in place of the Windows version.
  struct utsname names {};
  int major = 0;
  int minor = 0;
  // Reads just the first two numbers of the release, so "6.8.0-31" gives 6 and 8. If uname fails,
  // the zeroed struct leads to "<unknown>" and release 0.0.
  if (::uname(&names) == 0) std::sscanf(names.release, "%d.%d", &major, &minor);
  qvu_LogPrintf("Windows version: %s rel %d.%d \n", names.sysname[0] != '\0' ? names.sysname : "<unknown>", major,
                minor);

#if defined(__x86_64__) || defined(__i386__)
  const bool x86 = true;
#if defined(__x86_64__)
  const int processorType = 8664;
#else
  const int processorType = 586;
#endif
#else
  const bool x86 = false;
  const int processorType = 0;
#endif
  qvu_LogPrintf("CPU: %s ", x86 ? "Intel" : "<unknown>");
  qvu_LogPrintf("%d ", processorType);
  // Both x86 values pass this test and get a measured clock; the 0 of other processors takes the
  // branch without one.
  if (processorType >= 487) {
    qvu_LogPrintf("at ~ %d MHz\n", static_cast<int>(qvu_MeasureCpuMHz()));
  } else {
    qvu_LogPrintf("at %s \n", "<unknown clock/not pentium>");
  }
  long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, so the line is left out then as well as for a single processor.
  if (cpus > 1) qvu_LogPrintf("num CPUs: %d \n", static_cast<int>(cpus));
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    // The kernel counts memory in units of mem_unit bytes; widening to 64 bits first keeps the
    // product from overflowing where long has 32 bits.
    qvu_LogPrintf("physical memory: %d Mb\n", megabytes(uint64_t{info.totalram} * info.mem_unit));
    qvu_LogPrintf("virtual memory: %d Mb\n",
                  megabytes((uint64_t{info.totalram} + info.totalswap) * info.mem_unit));
  }

  // No display-driver registry here: the key cannot be opened.
  qvu_LogPrintf("\nVRAM:\n");
  qvu_LogPrintf(" RegOpenKeyEx error\n");
  // Must come before the lines below, which print the fields it fills in.
  qvu_QueryVRAM();
  qvu_LogPrintf(" org resolution: %d x %d x %d \n", static_cast<int>(qvu_VRAM.width), static_cast<int>(qvu_VRAM.height),
                static_cast<int>(qvu_VRAM.depth));
  qvu_LogPrintf(" RGB mask:       %d/%d/%d \n", qvu_VRAM.redBits, qvu_VRAM.greenBits, qvu_VRAM.blueBits);
  qvu_LogPrintf(" total VRAM:     %d Kb \n", trace_log::kilobytes(qvu_VRAM.totalVideoMemory));
  qvu_LogPrintf(" free VRAM:      %d Kb \n", trace_log::kilobytes(qvu_VRAM.freeVideoMemory));
  qvu_LogPrintf("\n*** machine specs end ***\n\n");
}

}  // namespace

namespace trace_log {

// Without the sign test, -1 / 1024 would truncate to 0 and an unknown size would read as no
// memory. Other sizes round down: 2047 gives 1.
int32_t kilobytes(int32_t bytes) { return bytes < 0 ? -1 : bytes / 1024; }

void writeTimeLine(const char* message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char when[48] = "";
  if (localtime_r(&now, &local) != nullptr) {
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. Clearing the lowest bit
    // makes the seconds even: 37 prints as 36.
    std::snprintf(when, sizeof when, "%d/%d/%d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec & ~1);
  }
  qvu_LogPrintf("%s %s\n\n", message, when);
}

}  // namespace trace_log

bool qvu_IsLogOpen() { return gLogFile != nullptr; }

void qvu_SetLogDumpFlags(int32_t flags) { gLogDumpFlags = flags; }

void qvu_SetTraceDumpDepth(int16_t depth) {
  QV_REQUIRE(depth >= 1 && depth <= qv_kTraceRingSize, qv_illegalLogDepth, );
  gTraceDumpDepth = depth;
}

void qvu_InitLog(const char* path, int32_t limitKB) {
  QV_TRACE("qvu_InitLog");
  QV_REQUIRE_PTRS(, path);
  // ExitLog's closing message goes into the ring, but the clearing further down removes it, so a
  // reopened log starts with an empty trace.
  if (gLogFile != nullptr) qvu_ExitLog();
  resetLogSettings();

  const std::string host = platform::resolvePath(path);
  gLogFile = std::fopen(host.c_str(), "ab");
  // errno is read straight after fopen, before another call can change it.
  if (gLogFile == nullptr) platform::recordOsError(errno);
  QV_REQUIRE_STR(gLogFile != nullptr, qvu_CantCreateLogFile, path, );
  long length = std::ftell(gLogFile);
  // The mask keeps the low 24 bits, so the limit is never negative, and the product is formed in
  // 64 bits. A limitKB of 64 gives 65536: a file of exactly that size is kept, one byte more
  // starts anew.
  const int64_t limit = int64_t{limitKB & 0xFFFFFF} * 1024;
  if (length > limit) {
    std::fclose(gLogFile);
    std::remove(host.c_str());
    gLogFile = std::fopen(host.c_str(), "ab");
    if (gLogFile == nullptr) platform::recordOsError(errno);
    QV_REQUIRE_STR(gLogFile != nullptr, qvu_CantCreateLogFile, path, );
    // Makes the replacement file count as empty, so that it gets a header.
    length = 0;
  }

  qv_ClearTraceRing();
  recordMessage("\"TraceTab initialized\"");
  if (length == 0) writeHeader(path);
  recordMessage("\"qvu_InitLog done\"");
}

void qvu_ExitLog() {
  if (gLogFile == nullptr) return;
  std::fclose(gLogFile);
  gLogFile = nullptr;
  // Read before the reset, which sets the level to 1; otherwise the closing message would be
  // recorded even when tracing had been off.
  const bool tracing = gTraceLevel != 0;
  resetLogSettings();
  if (tracing) recordMessage("\"----------- qvu_ExitLog -----------\"");
}

void qvu_LogPrintf(const char* format, ...) {
  if (gLogFile == nullptr || format == nullptr) return;
  char buffer[2000];
  va_list args;
  va_start(args, format);
  // Longer output is cut to 1999 characters and a terminator. The result is then the length the
  // full text would have had, so only a negative value means failure.
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return;
  // The text is already formatted; fputs writes any percent sign in it as it stands.
  std::fputs(buffer, gLogFile);
  // Flushing each time hands the text to the system at once, so lines already logged survive a
  // crash of the program.
  std::fflush(gLogFile);
}

// Shows the value in signed decimal and as its 32-bit pattern: -1 appears as -1 (0xFFFFFFFF). A
// null name prints as an empty one.
void qvu_LogVar(int32_t value, const char* name, const char* comment) {
  if (gLogFile == nullptr) return;
  qvu_LogPrintf("\n*** <LOG VAR> ***********************************************\n\n");
  const char* shown = name != nullptr ? name : "";
  if (comment != nullptr) {
    qvu_LogPrintf(" %s = %i (0x%08X), comment: %s\n\n", shown, value, static_cast<unsigned>(value), comment);
  } else {
    qvu_LogPrintf(" %s = %i (0x%08X)\n\n", shown, value, static_cast<unsigned>(value));
  }
}

void qvu_LogComment(const char* text) {
  if (gLogFile == nullptr) return;
  qvu_LogPrintf("\n*** <LOG COMMENT> ***********************************************\n\n");
  if (text != nullptr) {
    qvu_LogPrintf(" %s\n\n", text);
  } else {
    qvu_LogPrintf(" <missing comment>\n\n");
  }
}

void qvu_QueryVRAM() {
  qvu_VRAM.totalVideoMemory = -1;
  qvu_VRAM.freeVideoMemory = -1;
  qvu_CalcVRAMColorBits(&qvu_VRAM);
  qvu_VRAM.queryAnswered = 1;
}
