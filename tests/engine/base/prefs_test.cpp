/*
 * Checks the application preferences record and two small calculations that go with it: a memory
 * tag offset and usage percentages. Preferences are read into a caller's record, edited there and
 * written back, and a write is refused for a null pointer, once the engine is started, or for a
 * bad percentage. The record, the started flag and the error code are globals, so the fixture
 * restores defaults around each test.
 */
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "tests/doubles/game_doubles.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
  }
  void TearDown() override {
    // A flag left at 1 would make later preference writes fail.
    gQARVStarted = 0;
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
};

TEST_F(PrefsTest, DefaultsAndTheComputedNonFlatLimit) {
  qv_AppPrefsRecord prefs;
  ASSERT_TRUE(qv_GetAppPrefs(&prefs));
  EXPECT_EQ(prefs.mainWorkBufferSize, 1048576);
  EXPECT_EQ(prefs.procPrimBufferSize, 102400);
  EXPECT_EQ(prefs.memTagPercentage, 95);
  EXPECT_EQ(prefs.anglePrecisionBits, 14);
  EXPECT_EQ(prefs.rendererKind, qv_kRendererSoftware);
  EXPECT_EQ(prefs.maxNonFlatPrims, 0);
  prefs.maxProjPrims = 15000;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  // The limit is computed while storing: 15000 projected primitives give 15016, 16 more. It is
  // read from the global record, not from the caller's copy.
  EXPECT_EQ(qv_AppPrefs.maxNonFlatPrims, 15016);
}

// The row with percentage 0 and a started engine fixes the order: the started check is reported
// before the percentage check. Percentages 1 to 99 are accepted.
TEST_F(PrefsTest, SetChecksInOrder) {
  struct Case {
    int32_t percentage;
    bool started;
    int16_t code;
  };
  const Case cases[] = {
      {0, false, qv_illegalMemoryTagPercentage}, {100, false, qv_illegalMemoryTagPercentage},
      {1, false, 0},  {99, false, 0},  {50, true, qv_QARVAlreadyInitialized},
      {0, true, qv_QARVAlreadyInitialized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    qv_ResetAppPrefs();
    qv_ClearError();
    gQARVStarted = c.started ? 1 : 0;
    qv_AppPrefsRecord prefs = qv_AppPrefs;
    prefs.memTagPercentage = c.percentage;
    // 7 differs from the default 64, so it shows whether the record was stored.
    prefs.maxTextures = 7;
    EXPECT_EQ(qv_SetAppPrefs(&prefs), c.code == 0);
    EXPECT_EQ(gErrorCode, c.code);
    EXPECT_EQ(qv_AppPrefs.maxTextures, c.code == 0 ? 7 : 64);  // unchanged after a failed check
  }
  gQARVStarted = 1;
  qv_ClearError();
  EXPECT_FALSE(qv_SetAppPrefs(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);  // the null check comes first
  qv_ClearError();
  EXPECT_FALSE(qv_GetAppPrefs(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(PrefsTest, TagOffset) {
  // The percentage share less 4: 2048000 * 80 / 100 = 1638400, giving 1638396.
  EXPECT_EQ(qv_MemTagOffset(2048000, 80), 1638396);
  EXPECT_EQ(qv_MemTagOffset(102400, 95), 97276);
}

TEST_F(PrefsTest, PrivateStatistics) {
  // With a size of 1000, level 999 is 99.9 percent and is cut to 99, not rounded up.
  qv_AppPrefs.mainWorkBufferSize = 1000;
  qv_ResetPrivateStatistics();
  gPrivateStatistics.level[0] = 999;
  gPrivateStatistics.level[4] = 500;
  qv_ProcessPrivateStatistics();
  EXPECT_EQ(gPrivateStatistics.percentage[0], 99);
  EXPECT_EQ(gPrivateStatistics.percentage[4], 50);
  gPrivateStatistics.level[0] = 10;
  qv_ProcessPrivateStatistics();
  EXPECT_EQ(gPrivateStatistics.percentage[0], 1);
  // The maximum keeps the earlier peak although the current percentage fell to 1; only a reset
  // clears it.
  EXPECT_EQ(gPrivateStatistics.maximum[0], 99);
  qv_ResetPrivateStatistics();
  EXPECT_EQ(gPrivateStatistics.maximum[0], 0);
}

}  // namespace
