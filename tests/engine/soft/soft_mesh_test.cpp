// The edge stepper, sub-pixels, depth modes, the mean 1/z and the mesh walk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/prefs.h"
#include "engine/scene/proc_prim.h"
#include "engine/soft/soft_mesh.h"
#include "tests/engine/soft/soft_raster_fixture.h"

namespace {

using soft_raster_test::RasterTest;

// Checks how the software rasterizer turns primitives into per-line edge entries. Most tests start
// from a frame prepared by the fixture, call one stage directly, then read back the linked X
// buckets, whose entries hold line, id and 1/z. The last tests run the whole walk over a
// hand-built node chain, from shape to primitive to edges. The stages share global state (buckets,
// depth mode, current dots, error code), so a test that needs empty buckets again has to set up
// the rasterizer globals first.
struct EdgeCase {
  const char* name;
  int32_t xa, ya, xb, yb;
  std::vector<std::pair<int32_t, int32_t>> entries;  // (line, column) in line order
};

TEST_F(RasterTest, EdgesCoverTheLinesWhoseSampleLiesOnOrBelowTheirTop) {
  const EdgeCase cases[] = {
      {"(0,0)-(0,16) covers line 0", 0, 0, 0, 16, {{0, 0}}},
      {"(0,1)-(0,17) covers line 1", 0, 1, 0, 17, {{1, 0}}},
      {"horizontal", 0, 40, 160, 40, {}},
      {"between two samples", 0, 17, 32, 31, {}},
      {"crossing at 3.5 gives column 4", 56, 0, 56, 32, {{0, 4}, {1, 4}}},
      {"crossing at exactly 4.0 gives column 4", 64, 0, 64, 32, {{0, 4}, {1, 4}}},
      {"slanted: a quarter pixel per line", 0, 0, 16, 64, {{0, 0}, {1, 1}, {2, 1}, {3, 1}}},
      {"leaning left", 160, 8, 0, 72, {{1, 9}, {2, 7}, {3, 4}, {4, 2}}},
      {"above the view is cut", 32, -64, 32, 32, {{0, 2}, {1, 2}}},
      {"below the view is cut at line height", 16, 16 * 46, 16, 16 * 60, {{46, 1}, {47, 1}, {48, 1}}},
      {"columns are clamped", -1600, 0, 3200, 16, {{0, 0}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the buckets, or entries of the previous case would be counted in this one.
    ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
    AddEdgeToXBuckets(17, c.xa, c.ya, 0.5f, c.xb, c.yb, 0.5f);
    ASSERT_EQ(gErrorCode, 0);
    std::vector<std::pair<int32_t, int32_t>> found;
    for (int32_t line = -2; line <= 50; ++line) {
      for (int32_t x : columnsOfLine(line)) found.emplace_back(line, x);
    }
    EXPECT_EQ(found, c.entries);
  }
}

TEST_F(RasterTest, EdgeDepthGoesLinearlyPerLine) {
  AddEdgeToXBuckets(20, 0, 0, 1.0f, 0, 64, 0.0f);
  const auto entries = column(0);
  ASSERT_EQ(entries.size(), 4u);
  // Pushed on the head: the last line first.
  EXPECT_EQ(entries[3].line, 0);
  EXPECT_FLOAT_EQ(entries[3].ooz, 1.0f);
  EXPECT_FLOAT_EQ(entries[2].ooz, 0.75f);
  EXPECT_FLOAT_EQ(entries[0].ooz, 0.25f);
  EXPECT_EQ(entries[0].id, 20);
}

TEST(SoftSubPixel, RoundsToNearestEvenAndRefusesWhatDoesNotFit) {
  struct Case {
    float screen;
    bool ok;
    int32_t value;
  };
  // The value is screen * 16, with ties going to the even number: 0.03125 gives 0.5 and so 0,
  // 0.09375 gives 1.5 and so 2.
  const Case cases[] = {{-0.01f, true, 0},       {3.5f, true, 56},         {0.03125f, true, 0},
                        {0.09375f, true, 2},      {-0.03125f, true, 0},     {1.0e9f, false, 0},
                        {std::numeric_limits<float>::quiet_NaN(), false, 0}, {std::numeric_limits<float>::infinity(), false, 0}};
  for (const Case& c : cases) {
    int32_t v = -7;
    EXPECT_EQ(qv_SoftSubPixel(c.screen, &v), c.ok) << c.screen;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.screen;
    }
  }
}

TEST_F(RasterTest, DepthModesRewriteTheDots) {
  const float k = viewPort_.yon / 65530.0f;
  const qv_ProjectedDot src[3] = {{1, 2, 50000, k / 50000}, {3, 4, 65500, k / 65500}, {5, 6, 1, k / 1}};
  qv_ProjectedDot dst[3];
  gShapeDepthMode = 2;
  gShapeDepthValue = 100;
  // Mode 2 adds the value to the depth and derives 1/z again as k / depth. 65500 + 100 would pass
  // the limit, so it stays at 65534.
  DoDotsDepthMode_LL(src, dst, 0, 3);
  EXPECT_NEAR(dst[0].depth, 50100.0f, 0.5f);
  EXPECT_FLOAT_EQ(dst[0].invDepth, k / dst[0].depth);
  EXPECT_EQ(dst[1].depth, 65534.0f);
  EXPECT_NEAR(dst[2].depth, 101.0f, 0.01f);
  EXPECT_EQ(dst[0].x, 1.0f);
  gShapeDepthMode = 1;
  gShapeDepthValue = 4;
  DoDotsDepthMode_LL(src, dst, 0, 3);
  EXPECT_EQ(dst[2].invDepth, 0.25f);
  EXPECT_EQ(dst[2].depth, 1.0f);
  gShapeDepthMode = 3;
  DoDotsDepthMode_LL(src, dst, 0, 3);
  EXPECT_EQ(gErrorCode, qv_illegalShapeDepthMode);
  // The mode is a global and outlives this test.
  gShapeDepthMode = 0;
}

TEST_F(RasterTest, MeanOneOverZUsesTheSinglePrecisionThird) {
  qv_ProjectedDot dots[5] = {{0, 0, 0, 0.1f}, {0, 0, 0, 0.2f}, {0, 0, 0, 0.7f}, {0, 0, 0, 0.3f}, {0, 0, 0, 0.9f}};
  // CalcMeanOOZ gets only indices and reads the dots through this pointer.
  gCurDots = dots;
  const int32_t three[3] = {0, 1, 2};
  const int32_t four[4] = {0, 1, 2, 3};
  const int32_t five[5] = {0, 1, 2, 3, 4};
  // The comparisons are exact, so the additions must keep this order: float sums depend on it.
  const float sum3 = (0.1f + 0.2f) + 0.7f;
  EXPECT_EQ(CalcMeanOOZ(three, 3), sum3 * 0.33333334f);
  EXPECT_EQ(CalcMeanOOZ(four, 4), (sum3 + 0.3f) * 0.25f);
  EXPECT_EQ(CalcMeanOOZ(five, 5), ((sum3 + 0.3f) + 0.9f) / 5.0f);
}

// A hand-made node list: a 'SHIN' of a triangle shape, its 'UPRI', then whatever tag is asked.
struct NodeList {
  alignas(16) uint8_t bytes[512] = {};
  qv_Shape shape{};
  qv_ProjectedDot dots[3] = {{10, 5, 100, 0.5f}, {30, 5, 100, 0.5f}, {20, 25, 100, 0.5f}};
  // Word 1 is the vertex count and words 9 to 11 are the dot indices.
  qv_Prim prim[13] = {qv_TexTri, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, kPrimListEnd};
  // The nodes point into this same object, so a copied list would still refer to the original's
  // dots and primitive.
  explicit NodeList(uint32_t lastTag) {
    shape.dotCount = 3;
    auto* shin = reinterpret_cast<qv_ProcShapeNode*>(bytes);
    auto* upri = reinterpret_cast<qv_ProcFlatPoly*>(bytes + 48);
    auto* last = reinterpret_cast<qv_ProcNode*>(bytes + 112);
    auto* end = reinterpret_cast<qv_ProcNode*>(bytes + 128);
    *shin = qv_ProcShapeNode{{kProcTagShape, 0, &upri->head.link}, &shape, dots, 0, 0};
    upri->head = qv_ProcUniPrim{{kProcTagPrim, 0, last}, prim, dots, 17, 0, 0, 0, 0.0f, 0.0f};
    *last = qv_ProcNode{lastTag, 0, end};
    *end = qv_ProcNode{kProcTagEnd, 0, nullptr};
  }
  qv_ProcShapeNode* first() { return reinterpret_cast<qv_ProcShapeNode*>(bytes); }
};

TEST_F(RasterTest, TheMeshWalkStopsAtAnUnknownTagKeepingWhatCameBefore) {
  NodeList ok(kProcTagMeshDiff);
  qv_Soft_RasterizeMesh(ok.first(), 0);
  ASSERT_EQ(gErrorCode, 0);
  const size_t entries = entryCount();
  // The top edge is horizontal and adds nothing; the sides run from y = 80 to 400 in sixteenths.
  EXPECT_EQ(entries, 2u * 20u);  // two slanted edges over lines 5 .. 24
  EXPECT_EQ(gPrivateStatistics.level[0], static_cast<int32_t>(entries * sizeof(XBucketEntry)));

  ASSERT_TRUE(qv_Soft_SetupRasterizerGlobals(&viewPort_));
  NodeList bad(0x41424344);
  qv_Soft_RasterizeMesh(bad.first(), 0);
  EXPECT_EQ(gErrorCode, qv_illegalProcPrimitiveType);
  EXPECT_EQ(entryCount(), entries);
}

TEST_F(RasterTest, APrimitiveWithAnUnusableDotOrFewerThanThreeVerticesAddsNothing) {
  NodeList nan(kProcTagMeshDiff);
  nan.dots[1].y = std::numeric_limits<float>::quiet_NaN();
  qv_Soft_RasterizeMesh(nan.first(), 0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(entryCount(), 0u);
  NodeList huge(kProcTagMeshDiff);
  huge.dots[0].x = 3.0e9f;
  qv_Soft_RasterizeMesh(huge.first(), 0);
  EXPECT_EQ(entryCount(), 0u);
  NodeList two(kProcTagMeshDiff);
  two.prim[1] = 2;
  two.prim[11] = kPrimListEnd;
  two.shape.dotCount = 3;
  gSoftFogOn = 1;
  qv_Soft_RasterizeMesh(two.first(), 0);
  EXPECT_EQ(entryCount(), 0u);
  // The dots' 1/z is 0.5, so a stored mean would differ from the initial 0.
  EXPECT_EQ(reinterpret_cast<qv_ProcUniPrim*>(two.bytes + 48)->depth, 0.0f);  // no mean either
}

}  // namespace
