// The work buffers, their guard word, the per-view-port tables and the masks.
#include <gtest/gtest.h>

#include <array>

#include "engine/base/prefs.h"
#include "tests/engine/soft/soft_raster_fixture.h"

namespace {

using soft_raster_test::RasterTest;

// Gives the raster fixture a main work buffer of 2252800 bytes and a tag percentage of 80, so the
// offsets can be checked as exact numbers.
class GameSizedBuffer : public RasterTest {
 protected:
  void adjustPrefs(qv_AppPrefsRecord& prefs) const override {
    prefs.mainWorkBufferSize = 2252800;
    prefs.memTagPercentage = 80;
  }
};

TEST_F(GameSizedBuffer, LimitAndGuardWordSitAt80PerCent) {
  // 80 per cent of 2252800 is 1802240. The guard word takes the last four bytes before that point,
  // so it and the limit both sit at 1802236.
  EXPECT_EQ(gMainWorkLimit - gMainWorkBuffer, 1802236);
  ASSERT_NE(gMainWorkTag, nullptr);
  EXPECT_EQ(gMainWorkTag - gMainWorkBuffer, 1802236);
  EXPECT_EQ(std::memcmp(gMainWorkTag, "gaTm", 4), 0);
  EXPECT_TRUE(CheckWorkBufferTag());
  // One changed byte of the guard word is enough for the check to fail and report the overflow.
  gMainWorkTag[0] = 0;
  EXPECT_FALSE(CheckWorkBufferTag());
  EXPECT_EQ(gErrorCode, qv_MainWorkBufferOverflow);
}

TEST_F(RasterTest, LayingOutAgainReleasesTheBufferItHolds) {
  // The fixture has already laid the buffer out, so this call replaces a live one. The ID table
  // must again read -1 at both its first and last entry.
  qv_Soft_LayoutMainWorkBuffer();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_NE(gMainWorkBuffer, nullptr);
  EXPECT_EQ(gIDtoSpanNbr[0], -1);
  EXPECT_EQ(gIDtoSpanNbr[qv_AppPrefs.maxProjPrims - 1], -1);
  // (The sanitizers' leak check would find a lost block at the end of the program.)
}

TEST_F(RasterTest, TablesGrowNeverShrinkAndFollowTheVisibilityMode) {
  // The capacities are the view size plus 2: 64 by 48 gives 66 and 50.
  ASSERT_EQ(gXBucketCap, 66);
  ASSERT_EQ(gYBucketCap, 50);
  EXPECT_EQ(gZBuffZTexel, nullptr);
  viewPort_.width = 30;
  ASSERT_TRUE(qv_Soft_CheckViewPortChanged(&viewPort_));
  // Width 30 needs only 32 columns, so the 66 stay; width 65 needs 67 and makes the table grow.
  EXPECT_EQ(gXBucketCap, 66);
  viewPort_.width = 65;
  ASSERT_TRUE(qv_Soft_CheckViewPortChanged(&viewPort_));
  EXPECT_EQ(gXBucketCap, 67);
  EXPECT_EQ(gYBucketCap, 50);
  viewPort_.passMode = 2;
  ASSERT_TRUE(qv_Soft_CheckViewPortChanged(&viewPort_));
  EXPECT_EQ(gXBucketCap, 67);
  // Mode 2 brings in the z-texel table, as wide as the column table; going back to mode 0 drops it
  // and zeroes its width.
  ASSERT_NE(gZBuffZTexel, nullptr);
  EXPECT_EQ(gZBuffZTexelWidth, 67);
  viewPort_.passMode = 0;
  ASSERT_TRUE(qv_Soft_CheckViewPortChanged(&viewPort_));
  EXPECT_EQ(gZBuffZTexel, nullptr);
  EXPECT_EQ(gZBuffZTexelWidth, 0);
}

TEST_F(RasterTest, ZeroWidthReports415AfterTheTablesWereRebuilt) {
  viewPort_.width = 0;
  viewPort_.passMode = 1;  // forces a rebuild, at width 0 + 2
  EXPECT_FALSE(qv_Soft_CheckViewPortChanged(&viewPort_));
  EXPECT_EQ(gErrorCode, qv_illegalViewPortWidth);
  // A mode change rebuilds at the current size, so the capacity falls from 66 to 2, whereas a
  // narrower view alone keeps the larger table. The failed call therefore still leaves changed
  // tables behind.
  EXPECT_EQ(gXBucketCap, 2);
  qv_ClearError();
  viewPort_.width = 64;
  viewPort_.height = 0;
  EXPECT_FALSE(qv_Soft_CheckViewPortChanged(&viewPort_));
  EXPECT_EQ(gErrorCode, qv_illegalViewPortHeight);
}

TEST_F(RasterTest, MasksEnterTheirRunsAsPrimitivesOneToSixteen) {
  struct Case {
    const char* name;
    std::array<int32_t, 4> run;  // y, x0, x1, end
    uint8_t interlace;
    std::vector<std::pair<int32_t, int32_t>> entries;  // column, line
  };
  const Case cases[] = {
      {"inside", {10, 5, 15, kMaskRunsEnd}, 0, {{5, 10}, {15, 10}}},
      {"above the view", {-1, 5, 15, kMaskRunsEnd}, 0, {}},
      {"on line height", {48, 5, 15, kMaskRunsEnd}, 0, {{5, 48}, {15, 48}}},
      {"below line height", {49, 5, 15, kMaskRunsEnd}, 0, {}},
      {"past the right edge", {3, 60, 90, kMaskRunsEnd}, 0, {{60, 3}, {64, 3}}},
      {"odd line interlaced", {11, 5, 15, kMaskRunsEnd}, 1, {}},
      {"even line interlaced", {10, 5, 15, kMaskRunsEnd}, 1, {{5, 5}, {15, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<int32_t, 4> run = c.run;
    viewPort_.masks[2].runs = run.data();
    viewPort_.masks[2].runsSize = static_cast<int32_t>(sizeof run);
    viewPort_.masks[2].active = 1;
    viewPort_.softFlag2 = c.interlace;
    ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
    std::vector<std::pair<int32_t, int32_t>> found;
    // Column 64 is included because cut runs end there. Entries left over from the previous case
    // would make the comparison fail too.
    for (int32_t x = 0; x <= 64; ++x) {
      for (const auto& e : column(x)) {
        // The ID is the mask's slot plus one, so slot 2 gives 3.
        EXPECT_EQ(e.id, 3);
        EXPECT_FLOAT_EQ(e.ooz, 65530.0f / viewPort_.yon);
        found.emplace_back(x, e.line);
      }
    }
    EXPECT_EQ(found, c.entries);
  }
}

TEST_F(RasterTest, MaskChecks) {
  viewPort_.masks[0].active = 1;
  EXPECT_FALSE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
  EXPECT_EQ(gErrorCode, qv_MissingMaskPtr);
  qv_ClearError();
  // The runs pointer has not changed since the first call, so the different error shows that the
  // state is checked before the pointer.
  viewPort_.masks[0].state = 0;
  EXPECT_FALSE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
  EXPECT_EQ(gErrorCode, qv_MaskWasntInitialized);
}

}  // namespace
