// The frame pipeline's own stages: crossings, spans and deltas of a frame, fog levels, order of equal
// columns, the span-buffer check, the background fill switch.
#include <gtest/gtest.h>

#include <new>

#include "engine/base/prefs.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_fill.h"
#include "engine/soft/soft_mesh.h"
#include "tests/engine/soft/soft_raster_fixture.h"

namespace {

using soft_raster_test::lineOf;
using soft_raster_test::RasterTest;

TEST_F(RasterTest, AnEmptyFramesThreeBuffers) {
  viewPort_.backColor[0] = 255;  // red background
  render();
  ASSERT_EQ(gErrorCode, 0);
  const auto* crossing = reinterpret_cast<const Crossing*>(gCrossBufStart);
  for (int32_t y = 0; y < 48; ++y) EXPECT_EQ(crossing[y].id, -1) << y;
  for (int32_t y = 0; y < 48; ++y) EXPECT_TRUE(lineOf(gSpanBuf, y).empty()) << y;
  const std::vector<int32_t> delta = {0, 0xF800, 64, 0xF800};
  for (int32_t y = 0; y < 48; ++y) EXPECT_EQ(lineOf(gDeltaBuf, y), delta) << y;
  EXPECT_EQ(viewPort_.clearPixel, 0xF800u);
  EXPECT_EQ(pixel(0, 0), 0xF800);
  EXPECT_EQ(pixel(63, 47), 0xF800);
}

TEST_F(RasterTest, AFrameEmptiesTheCacheOnlyWhenThePortMarksItDirty) {
  int32_t rows[4] = {3, 3, 3, 3};
  colorPort_.realTimeLumNFog = 1;
  colorPort_.lumSteps = 1;
  colorPort_.fogSteps = 1;
  colorPort_.lumNFogCacheTexID = rows;
  colorPort_.lumNFogCacheDirty = 0;
  render();
  EXPECT_EQ(rows[0], 3);
  colorPort_.lumNFogCacheDirty = 1;
  render();
  colorPort_.lumNFogCacheTexID = nullptr;
  colorPort_.realTimeLumNFog = 0;
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(colorPort_.lumNFogCacheDirty, 0);
  for (int32_t row : rows) EXPECT_EQ(row, -1);
}

TEST_F(RasterTest, EqualColumnsKeepTheOrderTheyWereMadeIn) {
  AddEdgeToXBuckets(20, 80, 0, 0.5f, 80, 16, 0.5f);
  AddEdgeToXBuckets(18, 80, 0, 0.5f, 80, 16, 0.5f);
  AddEdgeToXBuckets(19, 32, 0, 0.5f, 32, 16, 0.5f);
  XtoYBucket();
  YBucketToSpanBuffer();
  ASSERT_EQ(gErrorCode, 0);
  const auto* c = reinterpret_cast<const Crossing*>(gCrossBufStart);
  EXPECT_EQ(c[0].id, 19);
  EXPECT_EQ(c[0].x, 2);
  EXPECT_EQ(c[1].id, 20);
  EXPECT_EQ(c[1].x, 5);
  EXPECT_EQ(c[2].id, 18);
  EXPECT_EQ(c[3].id, -1);
  EXPECT_EQ(gMaxLineSpans, 32 / 16 + 2);
}

TEST_F(RasterTest, AnOddSpanLineWithExtraChecksStopsTheFrameWith1200) {
  auto* words = reinterpret_cast<int32_t*>(gWorkCursor);  // a span buffer of 48 lines in the work buffer
  std::fill(words, words + 60, -1);
  words[0] = 1, words[1] = 2, words[2] = 3;  // line 0: three words
  gSpanBuf = words;
  CheckSpanBuffer();
  EXPECT_EQ(gErrorCode, qv_ScreenBufferCorrupt);
  qv_ClearError();
  words[2] = -1;
  words[3] = -1;
  CheckSpanBuffer();
  EXPECT_EQ(gErrorCode, 0);
}

// Fog levels from a hand-made primitive list in the pipeline's buffer.
class FogTest : public RasterTest {
 protected:
  // Nodes: 'SHIN' (depth mode of `shape`) and one 'UPRI' per mean depth, then the end.
  std::vector<qv_ProcUniPrim*> list(const std::vector<float>& depths, int16_t depthMode) {
    shape_.depthMode = depthMode;
    uint8_t* at = gProcPrimBuffer;
    auto* shin = new (at) qv_ProcShapeNode{{kProcTagShape, 0, nullptr}, &shape_, nullptr, 0, 0};
    qv_ProcNode* last = &shin->link;
    at += 48;
    std::vector<qv_ProcUniPrim*> prims;
    const float f = 65530.0f / viewPort_.yon;
    for (float d : depths) {
      auto* u = new (at) qv_ProcUniPrim{{kProcTagPrim, 0, nullptr}, nullptr, nullptr, 17, 0, 0, 777, 0.0f,
                                        1.0f / (d * f)};
      last->next = &u->link;
      last = &u->link;
      prims.push_back(u);
      at += 64;
    }
    auto* end = new (at) qv_ProcNode{kProcTagEnd, 0, nullptr};
    last->next = end;
    return prims;
  }
  qv_Shape shape_{};
};

TEST_F(FogTest, LevelsGrowFromFogStartToFogEnd) {
  viewPort_.fogStart = 1000;
  viewPort_.fogEnd = 3000;
  const auto prims = list({2000, 999, 3000, 5000, 1500}, 0);
  MakeFog(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(prims[0]->fogLevel, 128);
  EXPECT_EQ(prims[1]->fogLevel, 0);
  EXPECT_EQ(prims[2]->fogLevel, 256);
  EXPECT_EQ(prims[3]->fogLevel, 256);
  EXPECT_EQ(prims[4]->fogLevel, 64);
  const auto forced = list({2000}, 1);
  MakeFog(&viewPort_);
  EXPECT_EQ(forced[0]->fogLevel, 0);
}

TEST_F(FogTest, MissingDistancesReportAndWriteNoLevel) {
  const auto prims = list({2000}, 0);
  viewPort_.fogStart = -1;
  viewPort_.fogEnd = 3000;
  MakeFog(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_illegalOrMissingFogStart);
  EXPECT_EQ(prims[0]->fogLevel, 777);
  qv_ClearError();
  viewPort_.fogStart = 1000;
  viewPort_.fogEnd = -1;
  MakeFog(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_illegalOrMissingFogEnd);
  EXPECT_EQ(prims[0]->fogLevel, 777);
}

TEST_F(RasterTest, ValueZeroRunsStayUndrawnWithoutBackFill) {
  // A black background is the pixel 0: without the back-fill byte its runs keep the image.
  fillImage(0x1234);
  viewPort_.backColor[3] = 0;
  render();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(pixel(3, 3), 0x1234);
  viewPort_.backColor[3] = 255;
  render();
  EXPECT_EQ(pixel(3, 3), 0);
  // Visibility mode 2 never fills value 0 (the flat stage run again on the frame's delta buffer).
  fillImage(0x1234);
  viewPort_.passMode = 2;
  DrawFlatShadedViewPortAndAntiAlias(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(pixel(3, 3), 0x1234);
}

}  // namespace
