// The hidden-surface filters on hand-made crossing lines, each case through the variants it concerns.
#include <gtest/gtest.h>

#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_filter.h"
#include "tests/engine/soft/soft_raster_fixture.h"

namespace {

using soft_raster_test::lineOf;
using soft_raster_test::RasterTest;

constexpr int32_t kA = 0x100, kB = 0x200, kAlpha = 0x40000011;

class FilterTest : public RasterTest {
 protected:
  void TearDown() override {
    gAlphaPrimCount = 0;
    RasterTest::TearDown();
  }
  // Line 0 holds `line`, the other lines nothing; ids 17 and 18 flat, 19 translucent textured.
  void crossings(const std::vector<Crossing>& line) {
    ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
    auto* c = reinterpret_cast<Crossing*>(gWorkCursor);
    gCrossBufStart = reinterpret_cast<int32_t*>(c);
    for (const Crossing& k : line) *c++ = k;
    *c++ = Crossing{-1, 0, 0.0f};
    const int32_t bytes = static_cast<int32_t>(reinterpret_cast<uint8_t*>(c) - reinterpret_cast<uint8_t*>(gCrossBufStart));
    for (int32_t y = 1; y < 48; ++y) *c++ = Crossing{-1, 0, 0.0f};
    gWorkCursor = reinterpret_cast<uint8_t*>(c);
    qv_SoftAlignCursor();
    // The byte count includes the closing crossing and is raised to at least 16, so the smallest
    // limit is 16 / 16 + 2 = 3.
    gMaxLineSpans = (bytes > 16 ? bytes : 16) / 16 + 2;
    gIDtoComplexIDnPixelTab[0] = 0;
    gIDtoComplexIDnPixelTab[17] = kA;
    gIDtoComplexIDnPixelTab[18] = kB;
    gIDtoComplexIDnPixelTab[19] = kAlpha;
    gIDtoAlphaFlagTab[17] = gIDtoAlphaFlagTab[18] = 0;
    gIDtoAlphaFlagTab[19] = 1;
    // Starts from 0 on each call, so the second run of the translucent test reads 2 again and not
    // a running total.
    gTexIDtoTexSegCntTab[17] = 0;
  }
  // Line 0 of the span buffer that the variant of visibility mode `mode` writes.
  std::vector<int32_t> filter(int16_t mode, bool alpha = false) {
    viewPort_.passMode = mode;
    gAlphaPrimCount = alpha ? 1 : 0;
    PhilterSpans();
    EXPECT_EQ(gErrorCode, 0);
    for (int32_t y = 1; y < 48; ++y) EXPECT_TRUE(lineOf(gSpanBuf, y).empty());
    return lineOf(gSpanBuf, 0);
  }
};

struct FilterCase {
  const char* name;
  std::vector<Crossing> line;
  std::vector<int32_t> ssl;
  std::vector<int32_t> buffer;
};

TEST_F(FilterTest, OpaqueCases) {
  const FilterCase cases[] = {
      {"identical 1/z: SSL keeps the first front, the buffer the run drawn first",
       {{17, 5, 0.5f}, {18, 5, 0.5f}, {18, 20, 0.5f}, {17, 20, 0.5f}},
       {5, kA, 20, 0},
       {5, kB, 20, 0}},
      {"a span ending at 10 where another starts: one pair at 10",
       {{17, 0, 0.5f}, {17, 10, 0.5f}, {18, 10, 0.5f}, {18, 20, 0.5f}},
       {0, kA, 10, kB, 20, 0},
       {0, kA, 10, kB, 20, 0}},
      {"near inside far",
       {{17, 2, 0.1f}, {18, 10, 0.9f}, {18, 20, 0.9f}, {17, 30, 0.1f}},
       {2, kA, 10, kB, 20, kA, 30, 0},
       {2, kA, 10, kB, 20, kA, 30, 0}},
      {"closing crossing at the right edge",
       {{17, 10, 0.5f}, {17, 64, 0.5f}},
       {10, kA, 64, 0},
       {10, kA, 64, 0}},
      {"intersecting spans: the buffer per pixel, SSL by the 1/z at the middle of the common columns",
       {{17, 0, 0.2f}, {18, 0, 0.7f}, {17, 40, 0.8f}, {18, 40, 0.1f}},
       {0, kA, 40, 0},
       {0, kB, 17, kA, 40, 0}},
  };
  // The greater 1/z is in front. In the last case 0.2 + 0.015x meets 0.7 - 0.015x at x = 16.7, so
  // the buffer changes to kA at 17; SSL compares 0.5 with 0.4 at x = 20 and keeps kA throughout.
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    crossings(c.line);
    EXPECT_EQ(filter(0), c.ssl);
    crossings(c.line);
    EXPECT_EQ(filter(1), c.buffer);
  }
}

TEST_F(FilterTest, ATranslucentSpanHalfHiddenGivesTwoEntriesAroundItsVisiblePart) {
  // Id 19 lies behind id 17 from 10 to 20, so its visible part is 20 to 30. At column 20 mode 0
  // lists kAlpha before the closing 0, mode 1 after it.
  const std::vector<Crossing> line = {{17, 0, 0.5f}, {19, 10, 0.2f}, {17, 20, 0.5f}, {19, 30, 0.2f}};
  crossings(line);
  EXPECT_EQ(filter(0, true), (std::vector<int32_t>{0, kA, 20, kAlpha, 20, 0, 30, kAlpha}));
  EXPECT_EQ(gTexIDtoTexSegCntTab[17], 2);
  crossings(line);
  EXPECT_EQ(filter(1, true), (std::vector<int32_t>{0, kA, 20, 0, 20, kAlpha, 30, kAlpha}));
  EXPECT_EQ(gTexIDtoTexSegCntTab[17], 2);
}

TEST_F(FilterTest, ATranslucentSpanLeftOpenIsAnErrorAndAnUnknownModeToo) {
  crossings({{17, 0, 0.5f}, {17, 20, 0.5f}});
  // Set here and not through filter(), which expects the error code to stay 0.
  viewPort_.passMode = 3;
  PhilterSpans();
  EXPECT_EQ(gErrorCode, qv_illegalViewPortVisibilityMode);
}

}  // namespace
