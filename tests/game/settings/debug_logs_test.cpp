// The debug loggers in a scratch game root: the rotating log with its deletions, the AI loggers opened
// on first use, the lap-times lines, the printers with their mask and re-opened streams, and the printer
// that ends the program through the quit point.
#include "game/settings/debug_logs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/quit.h"
#include "game/settings/text_utils.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

class DebugLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = platform::gameRoot();
    root_ = testing_support::freshScratchFolder();
    platform::setGameRoot(root_);
    resetDebugLogs();
  }
  void TearDown() override {
    closeLogFiles();
    resetDebugLogs();
    platform::setGameRoot(oldRoot_);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(root_ + "/" + name); }
  std::string read(const std::string& name) const {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void touch(const std::string& name) const { std::ofstream(root_ + "/" + name) << "old"; }

  std::string root_;
  std::string oldRoot_;
};

TEST_F(DebugLogsTest, TheRotatingLogDeletesOldFilesAndKeepsTen) {
  touch("KV-Log-0003.txt");
  touch("KV-Log-0042.txt");
  touch("KV-Log-notes.txt");  // any "KV-Log-*.txt" goes
  touch("KV-Log-0001.log");   // other extensions stay
  EXPECT_EQ(rotatingLogNumber(), -1);
  ASSERT_TRUE(startRotatingLog());
  EXPECT_EQ(rotatingLogNumber(), 0);
  EXPECT_FALSE(exists("KV-Log-0003.txt"));
  EXPECT_FALSE(exists("KV-Log-0042.txt"));
  EXPECT_FALSE(exists("KV-Log-notes.txt"));
  EXPECT_TRUE(exists("KV-Log-0001.log"));
  ASSERT_TRUE(exists("KV-Log-0000.txt"));
  printRotatingLog("lap %d\n", 1);
  EXPECT_EQ(read("KV-Log-0000.txt"), "lap 1\n");

  for (int n = 1; n <= 9; ++n) ASSERT_TRUE(rotateLog());
  EXPECT_EQ(rotatingLogNumber(), 9);
  EXPECT_TRUE(exists("KV-Log-0000.txt"));  // ten files: 0 to 9
  ASSERT_TRUE(rotateLog());                // 10 opens, 0 (ten back) goes
  EXPECT_FALSE(exists("KV-Log-0000.txt"));
  EXPECT_TRUE(exists("KV-Log-0001.txt"));
  EXPECT_TRUE(exists("KV-Log-0010.txt"));
  ASSERT_TRUE(rotateLog());
  EXPECT_FALSE(exists("KV-Log-0001.txt"));
  printRotatingLog("%s", "last");
  closeLogFiles();  // the fatal exit's close reaches it
  EXPECT_EQ(gDebugLogFiles[kRotatingLogSlot], nullptr);
  EXPECT_EQ(read("KV-Log-0011.txt"), "last");
}

TEST_F(DebugLogsTest, AiLoggersOpenOnFirstUseAndCutTheirMessages) {
  touch("AI_Visualization_log.txt");
  EXPECT_FALSE(exists("VisualizationAiSpline_log.txt"));
  logAiSpline("spline %d ", 1);
  logAiSpline("%s", std::string(5000, 's').c_str());
  logAiVisualization("%s", std::string(2000, 'v').c_str());
  logAiVisualization("|");
  // Written and flushed at once; the files were made afresh.
  EXPECT_EQ(read("VisualizationAiSpline_log.txt"), "spline 1 " + std::string(4095, 's'));
  EXPECT_EQ(read("AI_Visualization_log.txt"), std::string(1023, 'v') + "|");
  EXPECT_NE(gDebugLogFiles[kAiSplineLogSlot], nullptr);
  closeLogFiles();
  EXPECT_EQ(gDebugLogFiles[kAiSplineLogSlot], nullptr);
  EXPECT_EQ(gDebugLogFiles[kAiVisualizationLogSlot], nullptr);
}

TEST_F(DebugLogsTest, LapTimesPrintersAndTheQuittingPrinter) {
  ASSERT_TRUE(appendLapTimeLine("Bear Junction 1:02.50"));
  ASSERT_TRUE(appendLapTimeLine("Bear Junction 0:59.10"));
  EXPECT_EQ(read("Laptimes.txt"), "Bear Junction 1:02.50\nBear Junction 0:59.10\n");

  ASSERT_TRUE(reopenOutputStream("out.txt"));
  ASSERT_TRUE(reopenErrorStream("err.txt"));
  setOutputLevelMask(0x4);
  printToOutput(0x1, "hidden\n");
  printToOutput(0x6, "shown %d\n", 6);
  printToErrorStream("warning %s\n", "w");
  try {
    printToErrorStreamAndQuit("fatal %d\n", 9);
    ADD_FAILURE() << "returned";
  } catch (const QuitProgram& quit) {
    EXPECT_EQ(quit.exitCode(), -1);
    EXPECT_EQ(quit.message(), "fatal 9\n");
  }
  EXPECT_EQ(read("out.txt"), "shown 6\n");
  EXPECT_EQ(read("err.txt"), "warning w\nfatal 9\n");
  // A stream that cannot be re-opened stays where it was.
  EXPECT_FALSE(reopenErrorStream("no-such-folder/err.txt"));
  printToErrorStream("again\n");
  EXPECT_EQ(read("err.txt"), "warning w\nfatal 9\nagain\n");
  // The stubs do nothing at all.
  logStubText("x");
  logStubFormat("%d", 1);
  logStubVector(1, 2, 3);
  logStubFlush();
}

}  // namespace
