/*
 * Checks the crash reporter from its small parts up to a real fault. Exception codes and signals
 * are first mapped to texts and codes. A hand-built exception record is then passed to
 * qvu_HandleException, and the text it adds to the log is read back from disk and searched for
 * fragments. The last steps repeat that path with a true memory fault in a child process, then
 * look up loaded modules. Whether a report was written is remembered for the whole process, so the
 * main test resets that state first and tries the closed log before the open one.
 */
#include "engine/system/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/trace.h"
#include "engine/base/trace_log.h"
#include "platform/crash_signals.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"

namespace {

// Binary mode keeps the bytes as written, so the length of the result can serve as an offset into
// the file. A file that can't be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(CrashReportTest, ExceptionTextsAndSignals) {
  struct Case {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0xC0000005u, "an Access Violation"},   {0x40010005u, "a Control-C"},
      {0xC000008Cu, "a Array Bounds Exceeded"}, {0xC00000FDu, "a Stack Overflow"},
      {0xC0000094u, "an Integer Divide by Zero"}, {0x12345678u, "Unknown exception type"},
  };
  for (const Case& c : cases) EXPECT_STREQ(qvu_ExceptionText(c.code), c.text) << std::hex << c.code;
  EXPECT_EQ(qvu_ExceptionCodeForSignal(SIGSEGV, 0), qvu_kExceptionAccessViolation);
  // The signal number alone doesn't identify an integer division: SIGFPE covers several arithmetic
  // faults, so the second argument carries the signal's own code.
  EXPECT_EQ(qvu_ExceptionCodeForSignal(SIGFPE, FPE_INTDIV), qvu_kExceptionIntegerDivideByZero);
  EXPECT_EQ(qvu_ExceptionCodeForSignal(SIGILL, 0), qvu_kExceptionIllegalInstruction);
  EXPECT_EQ(qvu_ExceptionCodeForSignal(SIGTERM, 0), 0u);
}

// The report is written once per run, so one test walks the whole sequence.
TEST(CrashReportTest, WritesOnceAndOnlyWithTheLogOpen) {
  game_doubles::resetGameDoubles();
  qvu_ResetCrashReport();  // a report another run of this test wrote in this process
  const std::string path = testing_support::freshScratchFolder() + "/engine.log";
  uint8_t code[16];
  for (int i = 0; i < 16; ++i) code[i] = static_cast<uint8_t>(0xA0 + i);
  uint32_t stack[10];
  for (int i = 0; i < 10; ++i) stack[i] = 0x1000u + static_cast<uint32_t>(i);

  qvu_ExceptionInfo info{};
  info.code = qvu_kExceptionAccessViolation;
  // The program counter points at a readable local array, which makes the sixteen dumped bytes
  // predictable: a0 up to af.
  info.address = reinterpret_cast<uintptr_t>(code);
  info.paramCount = 2;
  // The first parameter selects the word "Write" in the report and the second is the address that
  // was touched, so 0x44 is printed as 00000044.
  info.params[0] = 1;
  info.params[1] = 0x44;
  info.registers.eax = 0x11;
  info.registers.cs = 0x33;
  info.registers.esp = reinterpret_cast<uintptr_t>(stack);
  // This bounds the stack dump. Ten words of 4 bytes put the top 40 bytes above esp, so the dump
  // ends after 00001009.
  info.stackTop = info.registers.esp + sizeof stack;

  // A call with the log closed must not use up the single report, or the call after qvu_InitLog
  // would write nothing.
  EXPECT_EQ(qvu_HandleException(&info, "qvu_Win32Utils thread"), 0);  // log closed: nothing
  EXPECT_FALSE(qvu_CrashReportWritten());

  qvu_InitLog(path.c_str(), 512);
  ASSERT_EQ(gErrorCode, 0);
  // Whatever opening the log wrote is measured here and cut off below, so the text compared begins
  // with the report itself.
  const size_t before = readAll(path).size();
  EXPECT_EQ(qvu_HandleException(&info, nullptr), 0);
  EXPECT_TRUE(qvu_CrashReportWritten());
  const std::string report = readAll(path).substr(before);
  auto has = [&](const std::string& part) { return report.find(part) != std::string::npos; };
  EXPECT_EQ(report.rfind("<EXCEPTION ERROR>\n\noccurred on: ", 0), 0u);
  EXPECT_TRUE(has(" caused an Access Violation in module "));
  EXPECT_TRUE(has("exception handler was called from <no caller message>\n"));
  EXPECT_TRUE(has("Write to location 00000044 maybe caused an access violation (unreliable info)\n"));
  EXPECT_TRUE(has("\nRegisters:\nEAX=00000011 CS=0033 EIP="));
  EXPECT_TRUE(has("Bytes at Program Counter (CS:EIP):\na0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af "));
  EXPECT_TRUE(has("00001000 00001001 00001002 00001003 00001004 00001005 00001006 00001007\n"));
  EXPECT_TRUE(has(": 00001008 00001009\n"));  // ten words: a line of eight, then two
  EXPECT_TRUE(has("\n*** exception end ***\n\n"));

  info.address = 8;  // unreadable code bytes are shown, never read
  EXPECT_EQ(qvu_HandleException(&info, "again"), 0);
  EXPECT_EQ(readAll(path).size(), before + report.size());  // once per run
  qvu_ExitLog();
  qvu_SetTraceLevel(0);
  qv_ClearTraceRing();
}

// Joins the platform's fault handler to the reporter. It runs inside the faulting process, and its
// caller text is what the death test later looks for in the log.
void reportFault(const platform::FaultInfo& fault) {
  qvu_ExceptionInfo info = qvu_ExceptionInfoFromFault(fault);
  qvu_HandleException(&info, "qvu_Win32Utils thread");
}

TEST(CrashReportDeathTest, ARealFaultIsReportedAndThenEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test runs this body again in a new process: the path must not depend on the process.
  std::filesystem::create_directories(testing_support::scratchBase());
  const std::string path = testing_support::scratchBase() + "/crash_report_fault.log";
  // A log left by an earlier run could satisfy the checks below. The child also runs this line,
  // but before it opens its own log, so the new report survives.
  std::remove(path.c_str());
  // The write goes to address 24, which the report shows as 00000018; volatile keeps the compiler
  // from dropping it. The expected exit is death by SIGSEGV, so the handler must let the fault end
  // the process after reporting.
  EXPECT_EXIT(
      {
        qvu_InitLog(path.c_str(), 512);
        platform::installFaultHandler(reportFault);
        volatile int* wild = reinterpret_cast<volatile int*>(uintptr_t{24});
        *wild = 1;
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  const std::string log = readAll(path);
  EXPECT_NE(log.find("caused an Access Violation in module"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find("Write to location 00000018"), std::string::npos);
  EXPECT_NE(log.find("exception handler was called from qvu_Win32Utils thread"), std::string::npos);
  EXPECT_NE(log.find("*** exception end ***"), std::string::npos);
}

TEST(CrashReportTest, FindsLoadedModulesByPartOfTheirPath) {
  game_doubles::resetGameDoubles();
  char out[512];
  qvu_Win32_FindCodeModulePath("LIBC.so", out, sizeof out);
  // The part was asked for as "LIBC.so", so this match also shows that letter case is ignored.
  EXPECT_NE(std::strstr(out, "libc.so"), nullptr) << out;
  qvu_Win32_FindCodeModulePath("no-such-module-anywhere", out, sizeof out);
  EXPECT_STREQ(out, "");
  qvu_Win32_FindCodeModulePath(nullptr, out, sizeof out);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  game_doubles::resetGameDoubles();
  DebugD0(1);  // no debugger attached: nothing happens
}

}  // namespace
