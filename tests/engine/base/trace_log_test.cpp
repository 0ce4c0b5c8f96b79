/*
 * Checks the engine's text log against a real file in a scratch folder, together with the
 * in-memory trace ring whose entries the log can dump. Most tests open the log, note the file's
 * size, call one writer and compare only the text added after that point. The file is read back
 * while the log is still open, so these checks also need each writer's text to have reached the
 * file by the time the writer returns. Level, ring and log are process-wide state, which the
 * fixture puts back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/trace.h"
#include "engine/base/trace_log.h"
#include "engine/system/trace_log_dump.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"

namespace {

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    folder = testing_support::freshScratchFolder();
    path = folder + "/engine.log";
  }
  // The log is closed first because qvu_ExitLog itself adds an entry to the ring while tracing is
  // on; clearing the ring earlier would leave that entry for the next test. The level needs
  // resetting too, since closing the log leaves it at 1.
  void TearDown() override {
    qvu_ExitLog();
    qvu_SetTraceLevel(0);
    qv_ClearTraceRing();
    game_doubles::resetGameDoubles();
  }
  // Reads through a second stream of its own. Binary mode keeps the newlines as they are on disk,
  // so the size of the result can serve as an offset into a later reading. A file that can't be
  // opened gives an empty string.
  std::string contents() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string folder;
  std::string path;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TraceLogTest, ClosedLogWritesNothing) {
  qvu_LogComment("x");
  qvu_LogVar(1, "a", nullptr);
  qvu_SaveLogState(-1);
  qvu_LogPrintf("%d", 5);
  qvu_ExitLog();
  EXPECT_FALSE(qvu_IsLogOpen());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(gTraceLevel, 0);
}

TEST_F(TraceLogTest, OpeningANewLogWritesTheHeaderAndStartsTracing) {
  qvu_InitLog(path.c_str(), 512);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gTraceLevel, 1);
  EXPECT_EQ(gLogDumpFlags, -1);
  EXPECT_EQ(gTraceDumpDepth, 256);
  std::string text = contents();
  // rfind with position 0 can match only at the very start, so this is a "starts with" test.
  EXPECT_EQ(text.rfind("Log name: \"" + path + "\"\n\ncompile time: ", 0), 0u);
  EXPECT_TRUE(contains(text, "1st log time: "));
  EXPECT_TRUE(contains(text, "\nVRAM:\n RegOpenKeyEx error\n org resolution: "));
  EXPECT_TRUE(contains(text, " total VRAM:     -1 Kb \n"));
  // The end marker is 28 characters long with its newlines, so a distance of 28 from its last
  // occurrence to the end of the text means that nothing follows it.
  EXPECT_EQ(text.size() - text.rfind("\n*** machine specs end ***\n\n"), 28u);
  // The ring starts anew: the first message, the operations the header traced, the last message.
  EXPECT_STREQ(qv_TraceRing[0].name, "\"TraceTab initialized\"");
  EXPECT_STREQ(qv_TraceEntryBack(0)->name, "\"qvu_InitLog done\"");

  qvu_ExitLog();
  EXPECT_EQ(gTraceLevel, 1);  // the ring keeps recording
  EXPECT_STREQ(qv_TraceEntryBack(0)->name, "\"----------- qvu_ExitLog -----------\"");
}

TEST_F(TraceLogTest, SizeLimitRestartsTheFile) {
  // 600 KiB lies between the two limits used below: under 1024 the old file is kept, over 512 it
  // is replaced.
  std::string old(600 * 1024, 'o');
  std::ofstream(path, std::ios::binary) << old;
  qvu_InitLog(path.c_str(), 1024);
  qvu_ExitLog();
  std::string kept = contents();
  EXPECT_EQ(kept, old);  // appended to, no header

  qvu_InitLog(path.c_str(), 512);
  qvu_ExitLog();
  std::string fresh = contents();
  EXPECT_EQ(fresh.rfind("Log name: ", 0), 0u);
  // The old text alone is 614400 bytes, so this bound proves that it was dropped and not merely
  // placed behind a new header.
  EXPECT_LT(fresh.size(), 10000u);
}

TEST_F(TraceLogTest, OpenFailureReports10022) {
  std::string missing = folder + "/no/such/folder/engine.log";
  qvu_InitLog(missing.c_str(), 512);
  EXPECT_EQ(gErrorCode, qvu_CantCreateLogFile);
  EXPECT_FALSE(qvu_IsLogOpen());
}

TEST_F(TraceLogTest, BlocksAndTheirTexts) {
  qvu_InitLog(path.c_str(), 512);
  // Everything before this offset is the header, whose contents depend on the machine; cutting it
  // off leaves text that can be compared exactly.
  size_t start = contents().size();
  qvu_LogComment("OpenGL started");
  qvu_LogComment(nullptr);
  qvu_LogVar(255, "count", "textures");
  qvu_LogVar(-1, "flags", nullptr);
  std::string text = contents().substr(start);
  // A null comment is replaced by a placeholder, while a null remark on a variable drops the ",
  // comment:" part altogether. Negative values show their 32-bit pattern in hex.
  EXPECT_EQ(text,
            "\n*** <LOG COMMENT> ***********************************************\n\n OpenGL started\n\n"
            "\n*** <LOG COMMENT> ***********************************************\n\n <missing comment>\n\n"
            "\n*** <LOG VAR> ***********************************************\n\n count = 255 (0x000000FF), comment: textures\n\n"
            "\n*** <LOG VAR> ***********************************************\n\n flags = -1 (0xFFFFFFFF)\n\n");

  start = contents().size();
  qv_ErrorRecord record{qv_OutOfMemory, 1, 4096, nullptr, 0, 0};
  qvu_SetLogDumpFlags(0x01);
  qvu_LogError(&record);
  text = contents().substr(start);
  EXPECT_EQ(text.rfind("*** <QARV ERROR> ******************************************\n\noccurred on:  ", 0), 0u);
  EXPECT_TRUE(contains(text, "\n\nqv_Err: qv_OutOfMemory\n err param: 4096\n\nRAM:\n free physical memory: "));
  EXPECT_TRUE(contains(text, "\nQARV MEMORY:\n mem check:               <disabled>\n qv_HeavyCheck:           off\n\n"));
  EXPECT_EQ(text.substr(text.size() - 25), "\n*** QARV error end ***\n\n");

  start = contents().size();
  // Here the sections are chosen by the argument, whereas qvu_LogError above used the flags set
  // beforehand.
  qvu_SaveLogState(0x20 | 0x10);
  text = contents().substr(start);
  EXPECT_EQ(text.rfind("*** <LOG STATE> (no error) ***********************************************\n\noccurred on:  ", 0),
            0u);
  EXPECT_TRUE(contains(text, "VRAM:\n resolution:     "));
  EXPECT_TRUE(contains(text, " QARV driver:    [not set] \n exclusive mode: 0 \n"));
  EXPECT_TRUE(contains(text, "\nQARV MEMORY DETAILS:\n"));
  EXPECT_EQ(text.substr(text.size() - 20), "\n*** state end ***\n\n");
}

TEST_F(TraceLogTest, TracedCallsListTheNewestDepthEntriesOldestFirst) {
  qvu_InitLog(path.c_str(), 512);
  qv_ClearTraceRing();
  // With a depth of 256 the listing starts at 1030 - 256 = 774 and ends at 1029, so 773 must be
  // missing. The total still counts all 1030 calls, including those the ring has overwritten.
  for (int i = 0; i < 1030; ++i) QV_TRACE_INT("step", i);
  size_t start = contents().size();
  qvu_WriteStateDump(0x08);
  std::string text = contents().substr(start);
  EXPECT_EQ(text.rfind("TRACED CALLS:\n step   (774)\n step   (775)\n", 0), 0u);
  EXPECT_TRUE(contains(text, " step   (1029)\n\n Total traced: 1030\n\n"));
  EXPECT_FALSE(contains(text, "(773)"));

  qv_ClearTraceRing();
  // Eight operations, one call with text and one with an empty name make 10 entries. The other 256
  // - 10 = 246 lines are printed as empty, ahead of the real ones because the oldest come first.
  for (int i = 0; i < 8; ++i) QV_TRACE("op");
  QV_TRACE_TEXT("qvu_LoadFile", "data.mrg");
  qv_TraceCall("", nullptr, 0);
  start = contents().size();
  qvu_WriteStateDump(0x08);
  text = contents().substr(start);
  std::string empties;
  for (int i = 0; i < 246; ++i) empties += " <empty>\n";
  EXPECT_EQ(text.rfind("TRACED CALLS:\n" + empties + " op \n", 0), 0u);
  EXPECT_TRUE(contains(text, " qvu_LoadFile   (data.mrg)\n <null string error>\n\n Total traced: 10\n"));
}

TEST_F(TraceLogTest, DumpDepthLimits) {
  qvu_SetTraceDumpDepth(100);
  EXPECT_EQ(gTraceDumpDepth, 100);
  // The values just outside the accepted range: zero and one more than the ring's 1024 entries.
  // The error is cleared on each pass so that the second value can't pass on the code left by the
  // first.
  for (int16_t bad : {int16_t{0}, int16_t{1025}}) {
    qv_ClearError();
    qvu_SetTraceDumpDepth(bad);
    EXPECT_EQ(gErrorCode, qv_illegalLogDepth);
    EXPECT_EQ(gTraceDumpDepth, 100);
  }
  // The depth is a global, and the listing test above counts on 256.
  qvu_SetTraceDumpDepth(256);
}

}  // namespace
