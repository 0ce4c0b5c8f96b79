/*
 * Drives the Glide frame and drawing code against a recording board and compares the recorded
 * calls, depth samples, vertices and triangles with worked numbers. The usual path is
 * qv_InitRasterizer to start the frame, mesh() to turn projected dots into Glide vertices, then a
 * draw function that queues triangles, and fx_FlushTriangles, after which they appear in
 * board().triangles. Nodes and draw functions share the global gFx, gFxDraw and gErrorCode, so the
 * order of the steps inside a test matters. A test that provokes an error clears it before it
 * looks for the next one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_draw.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "tests/engine/glide/glide_fixture.h"
#include "tests/engine/support/glide_recorder.h"

namespace {

using glide_testing::GlideTest;
using namespace platform;

// The view port starts at (8, 4) on the screen, so the screen positions in the tests are the dot's
// position plus that origin: a dot at x 10 ends up at 18, one at y 20 at 24.
class GlideFrameTest : public GlideTest {
 protected:
  void SetUp() override {
    GlideTest::SetUp();
    // An ASSERT that fails in the base set-up returns from that function alone, so without this
    // check the world and view port would be built on a half-prepared board.
    if (HasFatalFailure()) return;
    qv_InitWorld(&world_);
    qv_NewWorld(&world_);
    qv_InitViewPort(&viewPort_);
    viewPort_.x = 8;
    viewPort_.y = 4;
    viewPort_.width = 320;
    viewPort_.height = 200;
    viewPort_.rowBytes = 640;
    viewPort_.world = &world_;
    viewPort_.backColor[0] = 10;
    viewPort_.backColor[1] = 20;
    viewPort_.backColor[2] = 30;
    qv_NewViewPort(&viewPort_);
    ASSERT_EQ(gErrorCode, 0);
    // Drops what was recorded during set-up, so that counts and call sequences in a test begin
    // with its own first call.
    board().calls.clear();
  }

  // A mesh node over a shape of the given projected dots (x, y, inverse depth).
  qv_ProcShapeNode* mesh(const std::vector<std::array<float, 3>>& points, int16_t depthMode = 0,
                         int32_t depthValue = 0) {
    // Shape, dots and node are reused, so a second mesh() replaces the first and changes what
    // earlier nodes point at. Draw the polygons of one mesh before building the next.
    shape_ = qv_Shape{};
    shape_.dotCount = static_cast<int32_t>(points.size());
    shape_.depthMode = depthMode;
    shape_.depthValue = depthValue;
    dots_.clear();
    // The third value, 1.0, is a starting depth that the formatting replaces: a dot with inverse
    // depth 0.25 is later expected to have depth 4.
    for (const auto& p : points) dots_.push_back(qv_ProjectedDot{p[0], p[1], 1.0f, p[2]});
    node_ = qv_ProcShapeNode{};
    node_.shape = &shape_;
    // Taken after the loop, because push_back may move the dots while the vector grows.
    node_.projDots = dots_.data();
    qv_MeshState state{};
    fx_FormatMeshDots(&node_, &state);
    return &node_;
  }

  // A flat polygon node of the given prim words in colour rgb.
  qv_ProcUniPrim* flat(std::vector<qv_Prim> prim, uint8_t r, uint8_t g, uint8_t b) {
    // The outer vector may grow on later calls, but moving an inner vector keeps its buffer, so
    // prim pointers given out earlier stay valid. The same does not hold for flats_, whose nodes
    // are stored directly: the returned pointer lasts until the next call that makes flats_ grow.
    // The tests therefore pass it straight to the draw function.
    prims_.push_back(std::move(prim));
    flats_.emplace_back();
    qv_ProcFlatPoly& node = flats_.back();
    node = qv_ProcFlatPoly{};
    node.head.prim = prims_.back().data();
    // Points at the dots of the latest mesh(), so that call has to come first.
    node.head.projDots = dots_.data();
    node.color[0] = r;
    node.color[1] = g;
    node.color[2] = b;
    node.color[3] = 255;
    return &node.head;
  }

  qv_World world_{};
  qv_ViewPort viewPort_{};
  qv_Shape shape_{};
  std::vector<qv_ProjectedDot> dots_;
  qv_ProcShapeNode node_{};
  std::vector<std::vector<qv_Prim>> prims_;
  std::vector<qv_ProcFlatPoly> flats_ = std::vector<qv_ProcFlatPoly>();
};

TEST_F(GlideFrameTest, FogTableEntries) {
  // The fill reads each entry's W from gFx.fogW. Setting it here makes the test independent of any
  // earlier call that loads it from the board.
  for (int32_t i = 0; i < 64; ++i) gFx.fogW[i] = glide_recorder::fogW(i);
  uint8_t table[64];
  qv_3Dfx_FillFogTable(10400.0f, 20800.0f, table);
  EXPECT_EQ(table[5], 0);
  EXPECT_EQ(table[10], 0);
  // A W halfway from start to end gives 255 / 2 = 127.5, which is cut to 127.
  EXPECT_EQ(table[15], 127);
  EXPECT_EQ(table[20], 255);
  EXPECT_EQ(table[30], 255);
  // The last entry is 254 although entry 30 has already reached 255, so the table does not simply
  // stay at its maximum to the end.
  EXPECT_EQ(table[63], 254);
  // Start equal to end: 0 below, 255 from it on, no division by zero.
  qv_3Dfx_FillFogTable(10400.0f, 10400.0f, table);
  EXPECT_EQ(table[9], 0);
  EXPECT_EQ(table[10], 255);
  EXPECT_EQ(table[11], 255);
}

TEST_F(GlideFrameTest, TheFrameSetsFogOrReportsAMissingDistance) {
  viewPort_.fogOn = 1;
  // A distance of -1 counts as missing. The start is tested with a valid end and the end with a
  // valid start, so that either error has one possible cause.
  viewPort_.fogStart = -1;
  viewPort_.fogEnd = 1000;
  EXPECT_FALSE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(gErrorCode, qv_illegalOrMissingFogStart);
  qv_ClearError();
  viewPort_.fogStart = 100;
  viewPort_.fogEnd = -1;
  EXPECT_FALSE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(gErrorCode, qv_illegalOrMissingFogEnd);
  qv_ClearError();
  viewPort_.fogEnd = 20000;  // the far distance: W 65535 is the end
  board().fogTables.clear();
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  // One frame loads one table. For entry 32 the formula below gives 32952.3 x 255 / 65207.3 =
  // 128.9, cut to 128.
  ASSERT_EQ(board().fogTables.size(), 1u);
  EXPECT_EQ(board().fogTables[0][63], 254);
  EXPECT_EQ(board().fogTables[0][0], 0);
  // W of entry 32 is 33280; start' = 100 x 65535 / 20000 = 327.675.
  EXPECT_EQ(board().fogTables[0][32], static_cast<uint8_t>((33280.0f - 327.675f) * 255.0f / (65535.0f - 327.675f)));
  EXPECT_EQ(board().last("grFogMode"), (std::vector<int64_t>{kGlideFogWithTable}));
  // The colour is packed as alpha, red, green, blue. The fixture sets no fog colour, and opaque
  // black is what comes out.
  EXPECT_EQ(board().last("grFogColorValue"), (std::vector<int64_t>{0xFF000000}));
  viewPort_.fogOn = 0;
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(board().last("grFogMode"), (std::vector<int64_t>{kGlideFogDisable}));
}

TEST_F(GlideFrameTest, MasksAreWrittenIntoTheDepthBufferOnlyWhenTheyChange) {
  // Runs are triples of row, first column and end column, with the end excluded. Row 1 from 2 to 5
  // covers pixels 2, 3 and 4; row 3 from 318 to 330 reaches past the width of 320 and has to stop
  // at 319.
  std::vector<int32_t> runs = {1, 2, 5, 3, 318, 330, kMaskRunsEnd};
  qv_Mask& mask = viewPort_.masks[0];
  mask.runs = runs.data();
  // The size is in bytes, not in entries: 7 x 4 = 28.
  mask.runsSize = static_cast<int32_t>(runs.size() * sizeof(int32_t));
  mask.active = 1;
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(board().count("grLfbLock"), 1);
  EXPECT_EQ(viewPort_.maskValue3Dfx, 1);
  // The recorded depth buffer has 1024 samples to a row and is addressed in screen coordinates,
  // hence the 8 and 4 added to the mask's own positions below.
  const auto depth = [&](int32_t x, int32_t y) { return board().depth[static_cast<size_t>(y) * 1024 + x]; };
  EXPECT_EQ(depth(8 + 2, 4 + 1), 1);
  EXPECT_EQ(depth(8 + 4, 4 + 1), 1);
  EXPECT_EQ(depth(8 + 5, 4 + 1), 0xFFFF);
  EXPECT_EQ(depth(8 + 319, 4 + 3), 1);
  EXPECT_EQ(depth(8 + 320, 4 + 3), 0xFFFF);  // clipped to the view port
  // The clear goes around the mask: a far quad compared with the bias level.
  EXPECT_EQ(board().count("grBufferClear"), 0);
  // names() keeps the listed calls in the order they were made. Depth mode and function are set
  // for the quad and set again after it, so that normal drawing does not inherit the mask
  // comparison.
  EXPECT_EQ(board().names({"grDepthBufferMode", "grDepthBufferFunction", "grDepthBiasLevel",
                           "grDrawPolygonVertexList"}),
            (std::vector<std::string>{"grDepthBufferMode", "grDepthBufferFunction", "grDepthBiasLevel",
                                      "grDrawPolygonVertexList", "grDepthBufferMode", "grDepthBufferFunction"}));
  // The level is the value just written into the masked pixels, which is how the quad tells them
  // from the others.
  EXPECT_EQ(board().last("grDepthBiasLevel"), (std::vector<int64_t>{1}));
  ASSERT_EQ(board().polygons.size(), 1u);
  EXPECT_FLOAT_EQ(board().polygons[0][0].oow, 1.0f / 65535.0f);
  EXPECT_EQ(board().last("grDepthBufferMode"), (std::vector<int64_t>{kGlideDepthWBuffer}));
  // Unchanged: not written again. Moved: written with the other value.
  board().calls.clear();
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(board().count("grLfbLock"), 0);
  // Moving the mask is enough to make it count as changed. Column 2 of the run now lies at 102,
  // and the value written is 0 where the first write used 1.
  mask.offsetX = 100;
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(board().count("grLfbLock"), 1);
  EXPECT_EQ(depth(8 + 102, 4 + 1), 0);
  // No mask: the whole clear.
  mask.active = 0;
  board().calls.clear();
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  // Back colour 10, 20, 30 in hexadecimal is 0A, 14, 1E, below a full alpha byte; 0xFFFF is the
  // farthest depth.
  EXPECT_EQ(board().last("grBufferClear"), (std::vector<int64_t>{0xFF0A141E, 0, 0xFFFF}));
}

TEST_F(GlideFrameTest, TheFrameLaysOutMemoryAndSwitchesMipmapping) {
  // The first frame applies the view port's switch (off), a change applies it again.
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_TRUE(gFx.layoutValid);
  EXPECT_EQ(board().last("grTexMipMapMode"), (std::vector<int64_t>{0, kGlideMipMapDisable, 0}));
  // The window is given by its edges, not its size: 8 + 320 = 328 and 4 + 200 = 204.
  EXPECT_EQ(board().last("grClipWindow"), (std::vector<int64_t>{8, 4, 328, 204}));
  board().calls.clear();
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(board().count("grTexMipMapMode"), 0);
  // softFlag is the view port's mipmap switch. The frame before showed that an unchanged switch
  // sends no call.
  viewPort_.softFlag = 1;
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  EXPECT_EQ(board().last("grTexMipMapMode"), (std::vector<int64_t>{0, kGlideMipMapNearest, 0}));
  EXPECT_EQ(board().last("grDepthBufferFunction"), (std::vector<int64_t>{kGlideCmpLessEqual}));
}

TEST_F(GlideFrameTest, MeshDotsAreSnappedWithTheirWByDepthMode) {
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  mesh({{10.03f, 20.0f, 0.8f}, {10.05f, 20.5f, 0.25f}});
  const GlideVertex* v = gFx.vertices;
  // Positions go to the nearest sixteenth: 18.03 x 16 = 288.48 becomes 288, or 18.0, while 18.05 x
  // 16 = 288.8 becomes 289, or 18.0625.
  EXPECT_FLOAT_EQ(v[0].x, 18.0f);  // 8 + 10.03 snapped to 1/16
  EXPECT_FLOAT_EQ(v[1].x, 18.0625f);
  EXPECT_FLOAT_EQ(v[0].y, 24.0f);
  // The inverse depth is limited to 0.5, which is a W of 2, so 0.8 is cut while 0.25 passes
  // unchanged.
  EXPECT_FLOAT_EQ(v[0].oow, 0.5f);
  EXPECT_FLOAT_EQ(v[1].oow, 0.25f);
  EXPECT_FLOAT_EQ(v[1].tmu[0].oow, 0.25f);
  EXPECT_FLOAT_EQ(v[1].tmu[1].oow, 0.25f);
  EXPECT_FLOAT_EQ(dots_[1].depth, 4.0f);
  // Mode 1 puts the whole mesh at the given depth, here 4, brought slightly nearer by the factor.
  // Both dots get the same value although their own inverse depths are 0.8 and 0.1.
  mesh({{0, 0, 0.8f}, {0, 0, 0.1f}}, 1, 4);
  // Vertices of successive meshes follow one another within a frame, so from the second mesh on
  // they are found from meshFirst instead of index 0.
  EXPECT_FLOAT_EQ(gFx.vertices[gFxDraw.meshFirst].oow, 1.0f / (4.0f * 0.99928284f));
  EXPECT_FLOAT_EQ(gFx.vertices[gFxDraw.meshFirst + 1].oow, 1.0f / (4.0f * 0.99928284f));
  const float u = gPipelineState.depthUnit;
  // Mode 2 adds the value to the dot's own depth, counted in depth units: u / 0.5 plus 100, kept
  // at 2 or more before it is inverted.
  mesh({{0, 0, 0.5f}}, 2, 100);
  EXPECT_FLOAT_EQ(gFx.vertices[gFxDraw.meshFirst].oow, u / std::max(100.0f + u / 0.5f, 2.0f));
  mesh({{0, 0, 0.5f}}, 3, 0);
  EXPECT_EQ(gErrorCode, qv_illegalShapeDepthMode);
  qv_ClearError();
  // One dot more than the whole vertex array can hold, so the mesh has to be refused however much
  // of the frame's space is already used.
  std::vector<std::array<float, 3>> many(static_cast<size_t>(gFx.vertexCapacity) + 1, {0, 0, 1});
  mesh(many);
  EXPECT_EQ(gErrorCode, qv_MaxViewPortDotNbrOverflow);
}

TEST_F(GlideFrameTest, PolygonsAreFansOrTesselatedWithDoubledColours) {
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  mesh({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}});
  // The word after the type is the corner count and the four before the end mark are the corners.
  // They become the fan (0, 1, 2) and (0, 2, 3).
  fx_DrawFlatPoly(flat({qv_TexPoly, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, kPrimListEnd}, 100, 200, 30));
  EXPECT_EQ(gFxDraw.triangles, 2);
  fx_FlushTriangles();
  ASSERT_EQ(board().triangles.size(), 2u);
  const GlideVertex& first = board().triangles[0][0];
  // Colours are doubled and limited to 255: 100 gives 200, 200 would give 400 and stops at 255, 30
  // gives 60.
  EXPECT_FLOAT_EQ(first.r, 200.0f);
  EXPECT_FLOAT_EQ(first.g, 255.0f);
  EXPECT_FLOAT_EQ(first.b, 60.0f);
  EXPECT_FLOAT_EQ(first.a, 255.0f);
  EXPECT_FLOAT_EQ(board().triangles[1][1].x, 18.0f);  // (0, 2, 3): the second is dot 2 at x 10
  // A concave U of eight corners goes through the tesselator: six triangles.
  mesh({{0, 0, 1}, {60, 0, 1}, {60, 60, 1}, {40, 60, 1}, {40, 20, 1}, {20, 20, 1}, {20, 60, 1}, {0, 60, 1}});
  // The concave bit shares a word with the corner count. A polygon of 8 corners splits into 8 - 2
  // = 6 triangles.
  fx_DrawFlatPoly(flat({qv_TexPoly, 8 | kPrimConcaveBit, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7,
                        kPrimListEnd},
                       1, 1, 1));
  // Six and not eight, so the flush above also started the count again.
  EXPECT_EQ(gFxDraw.triangles, 6);
  // A full queue: 413, nothing written past it.
  fx_FlushTriangles();
  // A quad takes 4 places in the queue. The first fits into 6, the second would need 8 and is
  // refused whole, which leaves queued at 4.
  gFx.queueCapacity = 6;
  mesh({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}});
  fx_DrawFlatPoly(flat({qv_TexPoly, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, kPrimListEnd}, 1, 1, 1));
  EXPECT_EQ(gErrorCode, 0);
  fx_DrawFlatPoly(flat({qv_TexPoly, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, kPrimListEnd}, 1, 1, 1));
  EXPECT_EQ(gErrorCode, qv_MaxViewPortPrimOverflow);
  EXPECT_EQ(gFxDraw.queued, 4);
}

TEST_F(GlideFrameTest, TexturedTrianglesTakeTheirCoordinatesTimesScaleAndW) {
  Picture picture = solid(256, 128, 1, 2, 3);
  const int16_t texture = define(picture);
  ASSERT_GE(texture, 0);
  const uint8_t colour[4] = {255, 255, 255, 255};
  ASSERT_TRUE(qv_NewMaterial(5));
  ASSERT_TRUE(qv_DefineMaterial(5, texture, colour, colour, colour, colour, "m"));
  // The texture is defined before the frame begins, since the first frame lays out texture memory
  // for the textures it knows.
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  mesh({{0, 0, 0.5f}, {10, 0, 0.5f}, {10, 10, 0.25f}});
  // After the material come the three u values 0, 256, 256, then the three v values 0, 0, 256,
  // then the dots.
  fx_DrawTexPoly(flat({qv_TexTri, 3, 5, 0, 256, 256, 0, 0, 256, 0, 1, 2, kPrimListEnd}, 128, 128, 128));
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(board().count("grTexDownloadMipMap"), 1);
  fx_FlushTriangles();
  ASSERT_EQ(board().triangles.size(), 1u);
  const auto& t = board().triangles[0];
  // Glide takes coordinates already multiplied by the inverse depth: 256 x 0.5 = 128 here, 256 x
  // 0.25 = 64 and 256 x 0.5 x 0.25 = 32 below.
  EXPECT_FLOAT_EQ(t[1].tmu[0].sow, 256.0f * 0.5f);
  EXPECT_FLOAT_EQ(t[2].tmu[0].sow, 256.0f * 0.25f);
  EXPECT_FLOAT_EQ(t[2].tmu[0].tow, 256.0f * 0.5f * 0.25f);  // t scale 1/2 for a 2:1 texture
}

TEST_F(GlideFrameTest, SwapClearAndTheTwoPasses) {
  const int32_t frame = gFx.frame;
  qv_AppPrefs.vblSync = 1;
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  // The vblSync preference arrives as the swap interval, and both kinds of swap advance the frame
  // number by one.
  EXPECT_EQ(board().last("grBufferSwap"), (std::vector<int64_t>{1}));
  qv_AppPrefs.vblSync = 0;
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(board().last("grBufferSwap"), (std::vector<int64_t>{0}));
  EXPECT_EQ(gFx.frame, frame + 2);
  board().calls.clear();
  qv_ClearViewPort(&viewPort_);
  // Two buffers are selected and cleared in turn; the third grRenderBuffer selects the one that
  // drawing goes on with.
  EXPECT_EQ(board().names({"grRenderBuffer", "grBufferClear", "grClipWindow"}),
            (std::vector<std::string>{"grClipWindow", "grRenderBuffer", "grBufferClear", "grRenderBuffer",
                                      "grBufferClear", "grRenderBuffer"}));
  EXPECT_EQ(board().last("grBufferClear"), (std::vector<int64_t>{0xFF0A141E, 0, 0xFFFF}));
  // An empty frame: depth writes go off for the translucent pass and come back, the clip window
  // becomes the whole screen.
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  board().calls.clear();
  qv_RasterizePrimitives(&viewPort_);
  EXPECT_EQ(board().names({"grDepthMask"}), (std::vector<std::string>{"grDepthMask", "grDepthMask"}));
  EXPECT_EQ(board().last("grDepthMask"), (std::vector<int64_t>{1}));
  EXPECT_EQ(board().last("grClipWindow"), (std::vector<int64_t>{0, 0, 640, 480}));
}

TEST_F(GlideFrameTest, SpritesAreScreenQuadsLimitedToTheScreen) {
  Picture picture = solid(32, 16, 1, 2, 3);
  const int16_t texture = define(picture, 0, true);
  const uint8_t colour[4] = {255, 255, 255, 255};
  ASSERT_TRUE(qv_NewMaterial(6));
  ASSERT_TRUE(qv_DefineMaterial(6, texture, colour, colour, colour, colour, "sprite"));
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  mesh({{2, 100, 0.5f}});
  prims_.push_back({qv_Sprite, 1, 6, 0, 0, 0, kPrimListEnd});
  qv_ProcSprite node{};
  node.head.prim = prims_.back().data();
  node.head.projDots = dots_.data();
  node.color[0] = node.color[1] = node.color[2] = node.color[3] = 128;
  // The size is in pixels around the dot, which lies at (10, 104) on the screen. Across, that is
  // -10 to 30 with the left edge limited to 0; down, it starts at 94.
  node.width = 40;
  node.height = 20;
  qv_3Dfx_DrawSprite(&node.head);
  ASSERT_EQ(gErrorCode, 0);
  fx_FlushTriangles();
  ASSERT_EQ(board().triangles.size(), 2u);
  const GlideVertex& topLeft = board().triangles[0][0];
  const GlideVertex& bottomRight = board().triangles[0][2];
  EXPECT_FLOAT_EQ(topLeft.x, 0.0f);  // 8 + 2 - 20, limited to the screen
  EXPECT_FLOAT_EQ(topLeft.y, 104.0f - 10.0f);
  EXPECT_FLOAT_EQ(bottomRight.x, 30.0f);
  EXPECT_FLOAT_EQ(bottomRight.tmu[0].sow, 32.0f * gFx.texSlots[texture].sScale * 0.5f);
  // 128 doubled is 256, limited to 255.
  EXPECT_FLOAT_EQ(topLeft.r, 255.0f);
}

class GlideTwoUnitFrameTest : public GlideFrameTest {
 protected:
  // Gives the board a second texture unit; everything else comes from the one-unit fixture.
  void adjust() override { board().textureUnits = 2; }
};

TEST_F(GlideTwoUnitFrameTest, ASecondTextureIsDrawnOnTheSecondUnit) {
  Picture base = solid(16, 16, 1, 2, 3);
  Picture second = solid(16, 16, 4, 5, 6);
  const int16_t a = define(base), b = define(second);
  const uint8_t colour[4] = {255, 255, 255, 255};
  ASSERT_TRUE(qv_NewMaterial(7));
  ASSERT_TRUE(qv_DefineMaterial(7, a, colour, colour, colour, colour, "dual"));
  // The second texture is set directly in the material table after qv_DefineMaterial, which takes
  // just the first.
  gMaterialTab[7].envMapTexture = b;
  gMaterialTab[7].envMapMode = 101;
  ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
  mesh({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}});
  prims_.push_back({qv_TexTri, 3, 7, 0, 256, 256, 0, 0, 256, 0, 1, 2, kPrimListEnd});
  qv_ProcSmoothPoly node{};
  node.head.prim = prims_.back().data();
  node.head.projDots = dots_.data();
  node.head.flags = kProcPrimSmooth;
  node.vertex[1].envU = 512;
  DrawSmoothTexPoly(&node.head);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gFx.selected[0], a);
  EXPECT_EQ(gFx.selected[1], b);
  fx_FlushTriangles();
  ASSERT_EQ(board().triangles.size(), 1u);
  // Corner 1 has inverse depth 1. Its u of 256 reaches the first unit unchanged, while its envU of
  // 512 reaches the second as 2, a factor of 1/256.
  EXPECT_FLOAT_EQ(board().triangles[0][1].tmu[0].sow, 256.0f);
  EXPECT_FLOAT_EQ(board().triangles[0][1].tmu[1].sow, 2.0f);
}

}  // namespace
