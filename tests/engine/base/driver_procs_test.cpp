/*
 * Installs small test procedures in the global preferences and checks that the engine's call
 * wrappers reach them with the right arguments, and answer 0 when none is installed. The fixture
 * resets the preferences around its tests because the procedures live in one shared record. The
 * last test works on the global statistics record instead, outside the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/prefs.h"
#include "engine/base/driver_procs.h"
#include "engine/base/statistics.h"
#include "tests/doubles/game_doubles.h"

namespace {

class DriverProcsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    displayLocked = 0;
    calls.clear();
  }
  void TearDown() override { qv_ResetAppPrefs(); }

  // Static, because the procedures are handed over as plain function pointers and cannot carry an
  // object or a capture.
  static inline uint8_t displayLocked = 0;
  static inline std::vector<int32_t> calls;
  // Returns the state it replaces; that return value is what the engine remembers and later hands
  // back on recall.
  static uint8_t lockProc(uint8_t wanted) {
    uint8_t previous = displayLocked;
    displayLocked = wanted;
    return previous;
  }
};

TEST_F(DriverProcsTest, VRAMAccessRemembersOneStateSoPairsDoNotNest) {
  EXPECT_EQ(qv_CallVRAMAccessProc(1), 0);  // no procedure: 0
  qv_SetVRAMAccessProc(lockProc);
  EXPECT_EQ(qv_CallVRAMAccessProc(1), 0);
  EXPECT_EQ(displayLocked, 1);
  qv_RecallVRAMAccessProc();
  EXPECT_EQ(displayLocked, 0);  // restored to unlocked

  qv_CallVRAMAccessProc(1);
  // The second lock gets 1 back as the previous state, which overwrites the remembered 0, so both
  // recalls leave the display locked.
  qv_CallVRAMAccessProc(1);  // remembers "locked"
  qv_RecallVRAMAccessProc();
  qv_RecallVRAMAccessProc();
  EXPECT_EQ(displayLocked, 1);  // still locked, as the design says
}

TEST_F(DriverProcsTest, ClearDriverProcsKeepsTheSwapProcedure) {
  auto swap = [](int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) -> int32_t {
    calls = {a, b, c, d, e, f, g, h};
    return 77;
  };
  EXPECT_EQ(qv_CallSwapScreenBufferProc(1, 2, 3, 4, 5, 6, 7, 8), 0);
  qv_SetSwapScreenBufferProc(swap);
  qv_SetVRAMAccessProc(lockProc);
  qv_SetRandomProc([](int32_t n) { return n - 1; });
  // Packs mode and value into one number: a step of 5 arrives as mode 1 and gives 105, the end
  // arrives as mode 2 and gives 200.
  qv_SetProgressProc([](int32_t mode, const char*, int32_t value) { return mode * 100 + value; });
  EXPECT_EQ(qv_CallSwapScreenBufferProc(1, 2, 3, 4, 5, 6, 7, 8), 77);
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(qv_CallRandomProc(10), 9);
  EXPECT_EQ(qv_ProgressBegin("sorting"), 0);
  EXPECT_EQ(qv_ProgressStep(5), 105);
  EXPECT_EQ(qv_ProgressEnd(), 200);

  qv_ClearDriverProcs();
  EXPECT_EQ(qv_AppPrefs.vramAccessProc, nullptr);
  EXPECT_EQ(qv_AppPrefs.randomProc, nullptr);
  EXPECT_EQ(qv_AppPrefs.progressProc, nullptr);
  EXPECT_NE(qv_AppPrefs.swapScreenBufferProc, nullptr);
  EXPECT_EQ(qv_CallRandomProc(10), 0);
  EXPECT_EQ(qv_ProgressStep(5), 0);
  qv_ClearSwapScreenBufferProc();
  EXPECT_EQ(qv_CallSwapScreenBufferProc(1, 2, 3, 4, 5, 6, 7, 8), 0);
}

TEST(Statistics, ResetKeepsThreeCountersAndProcessGivesThePercentage) {
  qv_Statistics.inPolys = 5;
  qv_Statistics.lastUsedMaterial = 12;
  qv_Statistics.swMaxMainWorkBuffPercentage = 40;
  qv_Statistics.hwNumTMUs = 2;
  qv_Statistics.hwTexMemUploaded[1] = 9;
  qv_Statistics.swTempMainWorkBuffSize = 300;
  qv_ResetStatistics();
  EXPECT_EQ(qv_Statistics.inPolys, 0);
  EXPECT_EQ(qv_Statistics.hwTexMemUploaded[1], 0);
  EXPECT_EQ(qv_Statistics.swTempMainWorkBuffSize, 0);
  EXPECT_EQ(qv_Statistics.lastUsedMaterial, 12);
  EXPECT_EQ(qv_Statistics.swMaxMainWorkBuffPercentage, 40);
  EXPECT_EQ(qv_Statistics.hwNumTMUs, 2);

  qv_ResetAppPrefs();
  qv_ProcessStatistics();
  EXPECT_EQ(qv_Statistics.swTempMainWorkBuffPercentage, 0);
  // 524288 giving 50 percent means the default preferences set a main work buffer of about
  // 1048576.
  qv_Statistics.swTempMainWorkBuffSize = 524288;
  qv_ProcessStatistics();
  EXPECT_EQ(qv_Statistics.swTempMainWorkBuffPercentage, 50);
  // No fixture cleans up here, so the shared record is emptied by hand for later tests.
  qv_Statistics = {};
}

}  // namespace
