// View ports: defaults, creation checks, the clear pixel, masks, and the projection values loaded for
// a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/pipeline.h"
#include "tests/engine/support/render_fixture.h"

namespace {

using render_test::RenderTest;

// Takes view ports and masks through initialising, creation and release, and checks the stored
// fields and the code left in gErrorCode. Tests that build their own view port initialise it, fill
// in world and dimensions, then create it; the others adjust the fixture's viewPort_ and load it
// into gPipelineState. Since gErrorCode is shared state, an expected failure is cleared before the
// next step that reads it. The second fixture repeats the projection checks under the software
// renderer, where line modes halve the height.
class ViewPortTest : public RenderTest {};

TEST_F(ViewPortTest, InitFillsTheDefaults) {
  qv_ViewPort vp;
  // The 0xAB fill makes fields that the initialiser leaves alone recognisable, which is how
  // softFlag2 is checked below.
  std::memset(&vp, 0xAB, sizeof vp);
  vp.clientData = 77;
  qv_InitViewPort(&vp);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(vp.state, kViewPortInitialised);
  EXPECT_EQ(vp.active, 1);
  EXPECT_EQ(vp.imageBuffer, nullptr);
  EXPECT_EQ(vp.width, -1);
  EXPECT_EQ(vp.height, -1);
  EXPECT_EQ(vp.rowBytes, -1);
  EXPECT_EQ(vp.fieldOfView, 16384);
  EXPECT_EQ(vp.centerX, -32768);
  EXPECT_EQ(vp.aspectY, 100);
  EXPECT_FLOAT_EQ(vp.hither, 10.0f);
  EXPECT_FLOAT_EQ(vp.yon, 20000.0f);
  EXPECT_EQ(vp.backColor[3], 255);
  EXPECT_EQ(vp.workBufferSize, 102400);
  EXPECT_EQ(vp.backFaceCulling, 1);
  EXPECT_EQ(vp.fogStart, -1);
  EXPECT_EQ(vp.spareValue, 64);
  EXPECT_EQ(vp.frustumCulling, 1);
  EXPECT_EQ(vp.world, nullptr);
  EXPECT_EQ(vp.clientData, 77u);  // kept unless clearClientPointers
  EXPECT_EQ(vp.softFlag2, 0xAB);  // not the initialiser's
  for (const qv_Mask& m : vp.masks) {
    EXPECT_EQ(m.state, kMaskInitialised);
    EXPECT_EQ(m.active, 0);
    EXPECT_EQ(m.runsSize, -1);
    EXPECT_EQ(m.valueB, -1);
  }
  qv_InitViewPort(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(ViewPortTest, CreationChecksInOrderAndLeavesTheStateOnFailure) {
  struct Case {
    const char* name;
    // Takes the world as well as the view port, because one row breaks the world's state instead
    // of a view port field.
    void (*spoil)(qv_ViewPort&, qv_World&);
    int16_t code;
  };
  const Case cases[] = {
      {"no world", [](qv_ViewPort& v, qv_World&) { v.world = nullptr; }, qv_MissingWorld},
      {"world not created", [](qv_ViewPort&, qv_World& w) { w.state = kWorldInitialised; }, qv_WorldWasntNewed},
      {"width 0", [](qv_ViewPort& v, qv_World&) { v.width = 0; }, qv_illegalOrMissingViewPortWidth},
      {"height -3", [](qv_ViewPort& v, qv_World&) { v.height = -3; }, qv_illegalOrMissingViewPortHeight},
      {"no row bytes", [](qv_ViewPort& v, qv_World&) { v.rowBytes = -1; }, qv_MissingRowBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a complete record and a created world, so the expected code comes from
    // the one thing that spoil changes.
    qv_World world{};
    qv_InitWorld(&world);
    qv_NewWorld(&world);
    qv_ViewPort vp;
    qv_InitViewPort(&vp);
    vp.world = &world;
    vp.width = 320;
    vp.height = 200;
    vp.rowBytes = 640;
    c.spoil(vp, world);
    qv_NewViewPort(&vp);
    EXPECT_EQ(gErrorCode, c.code);
    EXPECT_EQ(vp.state, kViewPortInitialised);
    qv_ClearError();
  }
  // Creation accepts only the initialised state, and the fixture's view port is expected to be
  // refused for not being in it.
  qv_NewViewPort(&viewPort_);
  EXPECT_EQ(gErrorCode, qv_ViewPortWasntInitialized);
}

TEST_F(ViewPortTest, CreationComputesTheClearPixelAndAsksTheBackEnd) {
  qv_ViewPort vp;
  qv_InitViewPort(&vp);
  vp.world = &world_;
  vp.width = 320;
  vp.height = 200;
  vp.rowBytes = 640;
  vp.backColor[0] = 255;  // 5-5-5: red 31 at bit 10
  vp.backColor[1] = 8;    // green 1 at bit 5
  vp.backColor[2] = 7;    // blue 0
  vp.softFlag = 1;
  // Compared as a difference, so calls counted before this point do not matter.
  const int before = qv_TestBackEnd().count(qv_BackEndOp::CheckViewPortChanged);
  qv_NewViewPort(&vp);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(vp.state, kViewPortCreated);
  EXPECT_EQ(vp.changed, 1);
  // Each 8-bit channel keeps its top five bits: 255 gives 31, 8 gives 1 and 7 gives 0, so the
  // pixel is 31744 + 32 = 31776.
  EXPECT_EQ(vp.clearPixel, (31u << 10) | (1u << 5));
  EXPECT_EQ(vp.softFlagApplied3Dfx, 0);
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::CheckViewPortChanged), before + 1);
  vp.backColor[2] = 255;
  // clearPixel is a stored value, so a new backColor takes effect only once it is recomputed; blue
  // 255 adds 31.
  qv_SetViewPortClearPixel(&vp);
  EXPECT_EQ(vp.clearPixel, (31u << 10) | (1u << 5) | 31u);
  qv_ReleaseViewPort(&vp);
  EXPECT_EQ(vp.state, kViewPortReleased);
  qv_ReleaseViewPort(&vp);
  EXPECT_EQ(gErrorCode, qv_ViewPortWasntNewed);
  qv_ClearError();

  DaColorPort = nullptr;
  qv_SetViewPortClearPixel(&vp);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntSet);
  qv_ClearError();
  // Puts back the global port that was set to null above, so later code finds it again.
  qv_SetColorPort(&colorPort_);
}

TEST_F(ViewPortTest, MasksFromPixelsAndCombined) {
  qv_Mask a, b, out;
  qv_InitMask(&a);
  qv_InitMask(&b);
  qv_InitMask(&out);
  int32_t runsA[16], runsB[16], runsOut[32];
  a.runs = runsA;
  // The size is in bytes, not in run values.
  a.runsSize = sizeof runsA;
  const uint8_t pixels[] = {0, 5, 5, 0, 5,   // row 0: runs [1, 3) and [4, 5)
                            9, 9, 9, 9, 9,   // (row step skips this row)
                            0, 0, 0, 0, 0};  // row 1: none
  qv_MakeMaskFromPixels(&a, pixels, 5, 2, 10, 0);
  ASSERT_EQ(gErrorCode, 0);
  // A run is three values: row, first column and the column after the last. Pixel 4 reaches the
  // row's end, so its run closes at 5.
  const std::vector<int32_t> expectA = {0, 1, 3, 0, 4, 5, kMaskRunsEnd};
  EXPECT_EQ(std::vector<int32_t>(runsA, runsA + 7), expectA);

  b.runs = runsB;
  b.runsSize = sizeof runsB;
  const uint8_t row[] = {1, 1, 0};
  qv_MakeMaskFromPixels(&b, row, 3, 1, 3, 0);
  // The offsets are applied while combining: b's own run 0, 0, 2 comes out as row 2, columns 10 to
  // 12.
  b.offsetX = 10;
  b.offsetY = 2;
  out.runs = runsOut;
  out.runsSize = sizeof runsOut;
  qv_CombineMasks(&a, &b, &out);
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<int32_t> expectOut = {0, 1, 3, 0, 4, 5, 2, 10, 12, kMaskRunsEnd};
  EXPECT_EQ(std::vector<int32_t>(runsOut, runsOut + 10), expectOut);

  // Too small: six values do not leave room for the end value.
  int32_t small[7] = {0, 0, 0, 0, 0, 0, 0x5555};
  a.runs = small;
  a.runsSize = 6 * sizeof(int32_t);
  qv_MakeMaskFromPixels(&a, pixels, 5, 2, 10, 0);
  EXPECT_EQ(gErrorCode, qv_MaskOverflow);
  EXPECT_EQ(small[6], 0x5555);  // nothing past runsSize
  qv_ClearError();

  qv_Mask bare{};
  qv_MakeMaskFromPixels(&bare, pixels, 5, 2, 10, 0);
  EXPECT_EQ(gErrorCode, qv_MaskWasntInitialized);
  qv_ClearError();
  qv_InitMask(&bare);
  // Initialising left runsSize at -1, so a buffer without a size is still refused.
  bare.runs = small;
  qv_MakeMaskFromPixels(&bare, pixels, 5, 2, 10, 0);
  EXPECT_EQ(gErrorCode, qv_MissingMaskSize);
  qv_ClearError();
}

TEST_F(ViewPortTest, GlobalsGiveTheProjectionValues) {
  viewPort_.camera.x = 1;
  viewPort_.camera.y = 2;
  viewPort_.camera.z = 3;
  viewPort_.aspectX = 50;
  viewPort_.yon = 1000;
  viewPort_.x = 10;
  viewPort_.y = 4;
  qv_SetViewPortGlobals(&viewPort_);
  const qv_PipelineState& p = gPipelineState;
  EXPECT_EQ(p.viewPort, &viewPort_);
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.centerX, 320);
  EXPECT_EQ(p.centerY, 240);
  // A quarter-turn field of view: the scale is half the width.
  EXPECT_FLOAT_EQ(viewPort_.focal, 320.0f);
  // aspectX is a percentage of the focal length: 320 * 50 / 100 = 160, while yScale keeps the full
  // 320.
  EXPECT_FLOAT_EQ(p.xScale, 160.0f);
  EXPECT_FLOAT_EQ(p.yScale, 320.0f);
  EXPECT_FLOAT_EQ(viewPort_.projScale, 320.0f);
  // Depends on yon: 65.53 times the yon of 1000 set above is 65530.
  EXPECT_FLOAT_EQ(p.depthScale, 65.53f);
  EXPECT_FLOAT_EQ(p.cameraZ, 3.0f);
  // The view port's origin is 4 rows of 1280 bytes down and 10 two-byte pixels in, 5140 bytes from
  // the image start.
  EXPECT_EQ(viewPort_.workImage, image_.data() + 4 * 1280 + 10 * 2);
  EXPECT_EQ(viewPort_.halfHeight, 0);
  // Camera angles 0: the camera light shines along -y.
  EXPECT_FLOAT_EQ(p.cameraLightDir[1], -1.0f);
  // Line modes apply only under the software renderer.
  viewPort_.lineMode = 1;
  qv_SetViewPortGlobals(&viewPort_);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(viewPort_.halfHeight, 0);
}

class SoftViewPortTest : public RenderTest {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
};

TEST_F(SoftViewPortTest, HalfHeightModes) {
  struct Case {
    int16_t lineMode;
    int16_t height;
    int32_t rowBytes;
    int16_t centerY;
    float yScale;
  };
  // Mode 1 doubles the row step to 2560 and mode 2 keeps 1280; both halve height, centre and y
  // scale.
  const Case cases[] = {{0, 480, 1280, 240, 320.0f}, {1, 240, 2560, 120, 160.0f}, {2, 240, 1280, 120, 160.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineMode);
    // The same view port goes through all three modes, so mode 2 giving 240 rather than 120 shows
    // that the halving starts from its full height each time.
    viewPort_.lineMode = c.lineMode;
    qv_SetViewPortGlobals(&viewPort_);
    EXPECT_EQ(gPipelineState.height, c.height);
    EXPECT_EQ(gPipelineState.rowBytes, c.rowBytes);
    EXPECT_EQ(gPipelineState.centerY, c.centerY);
    EXPECT_FLOAT_EQ(gPipelineState.yScale, c.yScale);
    EXPECT_EQ(viewPort_.halfHeight, c.lineMode != 0 ? 1 : 0);
  }
  // Kind 1 needs an image buffer.
  qv_ViewPort vp;
  // Initialising sets imageBuffer to null and nothing below fills it in, so it is the one missing
  // item.
  qv_InitViewPort(&vp);
  vp.world = &world_;
  vp.width = 10;
  vp.height = 10;
  vp.rowBytes = 20;
  qv_NewViewPort(&vp);
  EXPECT_EQ(gErrorCode, qv_MissingImageBuffer);
  qv_ClearError();
}

}  // namespace
