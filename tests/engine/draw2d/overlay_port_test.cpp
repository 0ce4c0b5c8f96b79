// Overlay ports without GL: geometry, mirroring, table growth, depth order, dirty areas and the checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/draw2d/overlay_port.h"
#include "tests/engine/support/two_d_fixture.h"

namespace {

using two_d_test::reports;

struct Blit {
  int16_t texture;
  int32_t box[4];
  uint32_t colour;
};

// The blit procedure is a plain function pointer and cannot carry a test object, so recorded blits
// live in one static list that tests empty between passes.
std::vector<Blit>& blits() {
  static std::vector<Blit> list;
  return list;
}

bool recordBlit(int16_t texture, const int32_t clipBox[4], uint32_t colour, const float (*)[2]) {
  blits().push_back({texture, {clipBox[0], clipBox[1], clipBox[2], clipBox[3]}, colour});
  return true;
}

// Gives each test a created and current 640 x 480 port, a 64 x 32 texture and recordBlit as the
// drawing routine. The order in SetUp matters: the port is initialised, then gets its rectangle
// and row bytes, without which qv_NewOverlayPort refuses it, and is made current last because the
// overlay calls work on the current port.
class OverlayTest : public two_d_test::TwoDTest {
 protected:
  void SetUp() override {
    TwoDTest::SetUp();
    // A failed ASSERT in the base class leaves only that function, so the set-up has to be stopped
    // here as well.
    if (HasFatalFailure()) return;
    texture_ = newTexture(64, 32, "wide");
    ASSERT_GE(texture_, 0);
    qv_InitOverlayPort(&port_);
    port_.portRect[0] = 0;
    port_.portRect[1] = 0;
    port_.portRect[2] = 640;
    port_.portRect[3] = 480;
    port_.rowBytes = 1280;
    qv_NewOverlayPort(&port_);
    ASSERT_EQ(gErrorCode, 0);
    qv_SetCurrentOverlayPort(&port_);
    blits().clear();
    qv_SetOverlayBlitProc(recordBlit);
  }
  void TearDown() override {
    qv_SetOverlayBlitProc(nullptr);
    qv_ClearError();
    // State 34 marks a created port. A test that has released the port itself would otherwise
    // cause an error with a second release.
    if (port_.state == 34) qv_ReleaseOverlayPort(&port_);
    TwoDTest::TearDown();
  }

  // A new overlay at index with the texture at (x, y), default size and pivot, then the info read back.
  qv_Overlay place(int32_t index, float x, float y, float depth = 0.0f, uint8_t extraFlags = 0) {
    // Reads the defaults before changing them, since qv_SetOverlayInfo takes a whole record, and
    // adds to flags so that the in-use and visible bits survive. The second read fetches the
    // corners and box worked out by the write.
    qv_NewOverlay(index);
    qv_Overlay o;
    qv_GetOverlayInfo(index, &o);
    o.texture = texture_;
    o.x = x;
    o.y = y;
    o.depth = depth;
    o.flags |= extraFlags;
    qv_SetOverlayInfo(index, &o);
    qv_GetOverlayInfo(index, &o);
    return o;
  }

  qv_OverlayPort port_{};
  int16_t texture_ = -1;
};

// Corners are numbered by the texture: top-left, top-right, bottom-left, bottom-right. Mirroring
// and rotation move a corner on screen but keep its number.
void expectCorners(const qv_Overlay& o, const float expected[4][2]) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(o.corners[i][0], expected[i][0]) << "corner " << i;
    EXPECT_FLOAT_EQ(o.corners[i][1], expected[i][1]) << "corner " << i;
  }
}

// Half of 64 x 32 on either side of (100, 50) gives x from 68 to 132 and y from 34 to 66. The box
// is left, top, right, bottom.
TEST_F(OverlayTest, TextureSizedOverlayLiesAroundItsCentre) {
  const qv_Overlay o = place(0, 100, 50);
  ASSERT_EQ(gErrorCode, 0);
  const float corners[4][2] = {{68, 34}, {132, 34}, {68, 66}, {132, 66}};
  expectCorners(o, corners);
  EXPECT_EQ(o.box[0], 68);
  EXPECT_EQ(o.box[1], 34);
  EXPECT_EQ(o.box[2], 132);
  EXPECT_EQ(o.box[3], 66);
  EXPECT_FLOAT_EQ(o.width, 64);
  EXPECT_FLOAT_EQ(o.height, 32);
  EXPECT_EQ(o.flags & (qv_kOverlayInUse | qv_kOverlayVisible | qv_kOverlayRecompute),
            qv_kOverlayInUse | qv_kOverlayVisible);
}

struct GeometryCase {
  const char* name;
  uint8_t flags;
  float width, height, pivotX, pivotY;
  int16_t rotation;
  float corners[4][2];
};

TEST_F(OverlayTest, GeometryFollowsSizePivotMirrorAndRotation) {
  // As a size this value means the texture's own size, and as a pivot the texture's centre.
  constexpr float D = qv_kOverlayTextureSize;
  // Pivots are in texels and scale with the size. Drawn at 128 x 64, pivot row 32 of the texture
  // lies 64 pixels below the top, so y runs from 50 - 64 = -14 to 50. The quarter turn takes the
  // first corner's offset (-32, -16) to (-16, 32), which is (84, 82).
  const GeometryCase cases[] = {
      {"mirrored horizontally", qv_kOverlayMirrorH, D, D, D, D, 0, {{132, 34}, {68, 34}, {132, 66}, {68, 66}}},
      {"mirrored vertically", qv_kOverlayMirrorV, D, D, D, D, 0, {{68, 66}, {132, 66}, {68, 34}, {132, 34}}},
      {"both mirrors", qv_kOverlayMirrorH | qv_kOverlayMirrorV, D, D, D, D, 0,
       {{132, 66}, {68, 66}, {132, 34}, {68, 34}}},
      {"scaled to 128 x 16", 0, 128, 16, D, D, 0, {{36, 42}, {164, 42}, {36, 58}, {164, 58}}},
      {"pivot at the top-left texel", 0, D, D, 0, 0, 0, {{100, 50}, {164, 50}, {100, 82}, {164, 82}}},
      {"pivot scaled with the size", 0, 128, 64, 0, 32, 0, {{100, -14}, {228, -14}, {100, 50}, {228, 50}}},
      // A quarter turn: an offset (u, v) lands at (v, -u).
      {"quarter turn", 0, D, D, D, D, 0x4000, {{84, 82}, {84, 18}, {116, 82}, {116, 18}}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    qv_NewOverlay(1);
    qv_Overlay o;
    qv_GetOverlayInfo(1, &o);
    o.texture = texture_;
    o.x = 100;
    o.y = 50;
    o.flags |= c.flags;
    o.width = c.width;
    o.height = c.height;
    o.pivotX = c.pivotX;
    o.pivotY = c.pivotY;
    o.rotation = c.rotation;
    qv_SetOverlayInfo(1, &o);
    ASSERT_EQ(gErrorCode, 0);
    qv_GetOverlayInfo(1, &o);
    expectCorners(o, c.corners);
    qv_ReleaseOverlay(1);
  }
}

// The first write stores the mirror bit without touching the corners, so the second differs by the
// recompute bit alone. That bit is a one-time request and reads back as 0.
TEST_F(OverlayTest, MirroringAloneRecomputesOnlyWithTheRecomputeBit) {
  qv_Overlay o = place(0, 100, 50);
  o.flags |= qv_kOverlayMirrorH;
  qv_SetOverlayInfo(0, &o);
  qv_GetOverlayInfo(0, &o);
  EXPECT_FLOAT_EQ(o.corners[0][0], 68) << "a mirror change alone keeps the old geometry";
  o.flags |= qv_kOverlayRecompute;
  qv_SetOverlayInfo(0, &o);
  qv_GetOverlayInfo(0, &o);
  EXPECT_FLOAT_EQ(o.corners[0][0], 132);
  EXPECT_FLOAT_EQ(o.corners[1][0], 68);
  EXPECT_EQ(o.flags & qv_kOverlayRecompute, 0) << "the recompute bit is not stored";
}

// Colour does not affect geometry, so this write leaves the dirty area empty and asks for no
// redraw by itself.
TEST_F(OverlayTest, ColourChangeKeepsCornersAndDirtyArea) {
  qv_Overlay o = place(0, 100, 50);
  qv_DrawOverlays(1);  // empties the dirty area
  ASSERT_TRUE(qv_IsRectEmpty(port_.dirtyRect));
  o.color[0] = 10;
  o.color[3] = 77;
  qv_SetOverlayInfo(0, &o);
  qv_Overlay back;
  qv_GetOverlayInfo(0, &back);
  EXPECT_EQ(back.color[3], 77);
  EXPECT_FLOAT_EQ(back.corners[3][0], 132);
  EXPECT_TRUE(qv_IsRectEmpty(port_.dirtyRect));
}

// The old place has to be repainted as well as the new one. Moving by 200 joins x 68 to 132 and
// 268 to 332 into one area from 68 to 332.
TEST_F(OverlayTest, MovingWidensTheDirtyAreaByOldAndNewBoxes) {
  qv_Overlay o = place(0, 100, 50);
  qv_DrawOverlays(1);
  o.x = 300;
  qv_SetOverlayInfo(0, &o);
  EXPECT_EQ(port_.dirtyRect[0], 68);
  EXPECT_EQ(port_.dirtyRect[1], 34);
  EXPECT_EQ(port_.dirtyRect[2], 332);
  EXPECT_EQ(port_.dirtyRect[3], 66);
  EXPECT_EQ(port_.clearNeeded, 1);
}

// highestIndex is the last valid index, not a count: 18 x 1.3 = 23.4 gives 23. Asking for index 30
// grows the tables to 49, which leaves room beyond the request.
TEST_F(OverlayTest, TablesGrowOnDemandAndNewEntriesHaveDefaults) {
  EXPECT_EQ(port_.highestIndex, 23) << "capacity 16 holds (16 + 2) x 1.3 indexes";
  qv_NewOverlay(0);
  EXPECT_EQ(port_.highestIndex, 23);
  qv_NewOverlay(30);
  EXPECT_EQ(port_.highestIndex, 49);
  EXPECT_EQ(port_.activeCount, 2);
  EXPECT_EQ(port_.order[0], 0);
  EXPECT_EQ(port_.order[1], 30);
  // The first added entry, the one after the requested index and the last. Unused entries inside
  // the table can be read and hold the defaults.
  for (int32_t i : {24, 31, 49}) {
    qv_Overlay o;
    qv_GetOverlayInfo(i, &o);
    EXPECT_EQ(o.flags, qv_kOverlayVisible) << i;
    EXPECT_EQ(o.texture, -1) << i;
    EXPECT_FLOAT_EQ(o.width, qv_kOverlayTextureSize) << i;
    EXPECT_EQ(o.color[0], 128) << i;
    EXPECT_EQ(o.color[3], 255) << i;
  }
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(OverlayTest, FailedGrowthLeavesTheTablesAsTheyWere) {
  qv_NewOverlay(0);
  // Makes the growth for index 40 fail. Overlay 0 and the old limit must survive, so that the same
  // request can be repeated afterwards.
  qv_FailAllocationAfter(1);
  qv_NewOverlay(40);
  qv_FailAllocationAfter(0);
  EXPECT_EQ(takeCode(), qv_OutOfMemory);
  EXPECT_EQ(port_.highestIndex, 23);
  EXPECT_EQ(port_.activeCount, 1);
  qv_NewOverlay(40);  // works once memory is back
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(port_.highestIndex, 62);
}

TEST_F(OverlayTest, GetNewOverlayTakesTheLowestFreeIndex) {
  qv_NewOverlay(0);
  qv_NewOverlay(1);
  qv_NewOverlay(3);
  EXPECT_EQ(qv_GetNewOverlay(), 2);
  EXPECT_EQ(qv_GetNewOverlay(), 4);
}

// Sorting puts the largest depth first, here 5, -100, -200, and split counts the overlays at 0 or
// more. The non-final pass draws the entries before split, the final pass those from split on.
TEST_F(OverlayTest, FinalPassDrawsNegativeDepthsFarthestFirst) {
  const int16_t second = newTexture(16, 16, "second");
  const int16_t third = newTexture(16, 16, "third");
  place(0, 100, 100, -100.0f);
  qv_Overlay o = place(1, 100, 100, -200.0f);
  o.texture = second;
  qv_SetOverlayInfo(1, &o);
  o = place(2, 100, 100, 5.0f);
  o.texture = third;
  qv_SetOverlayInfo(2, &o);
  // Marks the whole port dirty, because a draw paints inside the dirty area and empties it
  // afterwards. The second pass needs the same call again.
  qv_AddRectToOverlayPort(0, 0, 640, 480);
  ASSERT_TRUE(qv_DrawOverlays(1));
  ASSERT_EQ(blits().size(), 2u);
  EXPECT_EQ(blits()[0].texture, texture_);
  EXPECT_EQ(blits()[1].texture, second) << "the -200 overlay is drawn last, on top";
  EXPECT_EQ(port_.split, 1);
  EXPECT_EQ(port_.order[0], 2);

  blits().clear();
  qv_AddRectToOverlayPort(0, 0, 640, 480);
  ASSERT_TRUE(qv_DrawOverlays(0));
  ASSERT_EQ(blits().size(), 1u);
  EXPECT_EQ(blits()[0].texture, third) << "the non-final pass draws depths of 0 and more";
}

// Without sorting, split stays 0 and the final pass takes both overlays, even the one at depth 5.
TEST_F(OverlayTest, UnsortedPortDrawsInOrderListOrderInTheFinalPass) {
  port_.sortEnabled = 0;
  place(0, 100, 100, 5.0f);
  place(1, 100, 100, -5.0f);
  qv_AddRectToOverlayPort(0, 0, 640, 480);
  ASSERT_TRUE(qv_DrawOverlays(1));
  EXPECT_EQ(port_.split, 0);
  EXPECT_EQ(blits().size(), 2u);
}

// Overlay 1 has alpha 0, 2 is hidden and 3 starts at x 568, outside the area. Overlay 0 covers 68
// to 132 by 84 to 116; cut to the area 90, 90, 110, 120 it leaves 90, 90, 110, 116.
TEST_F(OverlayTest, DrawSkipsHiddenTransparentAndClippedOverlays) {
  place(0, 100, 100, -1.0f);
  qv_Overlay o = place(1, 100, 100, -2.0f);
  o.color[3] = 0;
  qv_SetOverlayInfo(1, &o);
  place(2, 100, 100, -3.0f);
  qv_SetOverlayVisibility(2, false);
  place(3, 600, 400, -4.0f);
  // Without this draw, recomputeAll would widen the next one to the whole port and overlay 3 would
  // be blitted too.
  qv_DrawOverlays(1);  // the first draw covers the whole port
  blits().clear();

  qv_AddRectToOverlayPort(90, 90, 110, 120);
  ASSERT_TRUE(qv_DrawOverlays(1));
  ASSERT_EQ(blits().size(), 1u) << "only overlay 0 is visible, opaque and inside the dirty area";
  const int32_t box[4] = {90, 90, 110, 116};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(blits()[0].box[i], box[i]) << i;
  EXPECT_EQ(blits()[0].colour, 0xFF808080u);
}

// recomputeAll is still set before the first draw, which lowers it together with clearNeeded and
// empties the dirty area. The second draw then finds no work.
TEST_F(OverlayTest, FirstDrawRecomputesEveryOverlayOverThePort) {
  place(0, 100, 50, -1.0f);
  EXPECT_EQ(port_.recomputeAll, 1);
  ASSERT_TRUE(qv_DrawOverlays(1));
  EXPECT_EQ(port_.recomputeAll, 0);
  EXPECT_EQ(blits().size(), 1u);
  EXPECT_TRUE(qv_IsRectEmpty(port_.dirtyRect));
  EXPECT_EQ(port_.clearNeeded, 0);
  blits().clear();
  ASSERT_TRUE(qv_DrawOverlays(1));
  EXPECT_TRUE(blits().empty()) << "nothing changed, nothing drawn";
}

TEST_F(OverlayTest, NonFinalPassClearsTheDirtyAreaUnlessItRepaintsItself) {
  port_.backColor[0] = 9;
  // Left on, recomputeAll would make the draw cover the whole port, not just the rectangle added
  // here.
  port_.recomputeAll = 0;
  qv_AddRectToOverlayPort(10, 20, 30, 60);
  qv_ResetTestBackEnd();
  ASSERT_TRUE(qv_DrawOverlays(0));
  ASSERT_EQ(qv_TestBackEnd().count(qv_BackEndOp::DrawRect), 1);
  // The back end gets position and size: 10 and 20, then 30 - 10 = 20 and 60 - 20 = 40.
  EXPECT_EQ(qv_TestBackEnd().rect[0], 10);
  EXPECT_EQ(qv_TestBackEnd().rect[1], 20);
  EXPECT_EQ(qv_TestBackEnd().rect[2], 20);
  EXPECT_EQ(qv_TestBackEnd().rect[3], 40);
  EXPECT_EQ(qv_TestBackEnd().rgb[0], 9);
  EXPECT_EQ(qv_TestBackEnd().bufferFlags, 2);

  qv_ResetTestBackEnd();
  port_.updateRect[0] = 0;
  port_.updateRect[1] = 0;
  port_.updateRect[2] = 100;
  port_.updateRect[3] = 100;
  ASSERT_TRUE(qv_DrawOverlays(0));
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::DrawRect), 0) << "a self-repainting area needs no clear";

  qv_ResetTestBackEnd();
  // clearNeeded is raised and updateRect emptied below, so that the switched-off clearing is the
  // reason left for skipping the rectangle.
  port_.backgroundClearing = 0;
  port_.clearNeeded = 1;
  qv_SetEmptyRect(port_.updateRect);
  ASSERT_TRUE(qv_DrawOverlays(0));
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::DrawRect), 0) << "clearing switched off";
}

// The order list stays without gaps: releasing 1 from 0, 1, 2, 3 moves the last entry into its
// place and gives 0, 3, 2. That can break the depth order, so resortOrder is raised.
TEST_F(OverlayTest, ReleasingMovesTheLastOrderEntryIntoThePlace) {
  for (int32_t i = 0; i < 4; ++i) qv_NewOverlay(i);
  port_.resortOrder = 0;
  qv_ReleaseOverlay(1);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(port_.activeCount, 3);
  EXPECT_EQ(port_.order[0], 0);
  EXPECT_EQ(port_.order[1], 3);
  EXPECT_EQ(port_.order[2], 2);
  EXPECT_EQ(port_.resortOrder, 1);
  qv_Overlay o;
  qv_GetOverlayInfo(1, &o);
  EXPECT_EQ(o.flags & qv_kOverlayInUse, 0);
}

// One refused call and the report it must make. The call is a plain function pointer, so its
// lambdas capture nothing and get the fixture's texture as an argument.
struct RefusalCase {
  const char* name;
  void (*call)(int16_t texture);
  int16_t code;
  int32_t value;
};

// Overlay 0 is in use, 5 and 7 are free entries inside the table, and 24 is the first index past
// it. A texture left at -1 is reported with the overlay index, but one outside the table or unused
// is reported with its own number, 16 or 12.
TEST_F(OverlayTest, RefusalsReportTheirCodes) {
  qv_NewOverlay(0);
  qv_ClearError();
  const RefusalCase cases[] = {
      {"new with a negative index", [](int16_t) { qv_NewOverlay(-1); }, qv_OverlayOverflow, -1},
      {"new in use", [](int16_t) { qv_NewOverlay(0); }, qv_OverlayAlreadyUsed, 0},
      {"release negative", [](int16_t) { qv_ReleaseOverlay(-3); }, qv_OverlayOverflow, -3},
      {"release beyond the table", [](int16_t) { qv_ReleaseOverlay(24); }, qv_OverlayOverflow, 24},
      {"release unused", [](int16_t) { qv_ReleaseOverlay(5); }, qv_OverlayNotActive, 5},
      {"get negative",
       [](int16_t) {
         qv_Overlay o;
         qv_GetOverlayInfo(-1, &o);
       },
       qv_OverlayOverflow, -1},
      {"get into null", [](int16_t) { qv_GetOverlayInfo(0, nullptr); }, qv_NILPointerInParameter, 0},
      {"visibility negative", [](int16_t) { qv_SetOverlayVisibility(-1, true); }, qv_OverlayOverflow, -1},
      {"set unused",
       [](int16_t t) {
         qv_Overlay o;
         qv_InitOverlay(&o);
         o.texture = t;
         qv_SetOverlayInfo(7, &o);
       },
       qv_OverlayNotActive, 7},
      {"set without texture",
       [](int16_t) {
         qv_Overlay o;
         qv_InitOverlay(&o);
         qv_SetOverlayInfo(0, &o);
       },
       qv_OverlayTextureNotDefined, 0},
      {"set with a texture outside the table",
       [](int16_t) {
         qv_Overlay o;
         qv_InitOverlay(&o);
         o.texture = 16;
         qv_SetOverlayInfo(0, &o);
       },
       qv_TextureOverflow, 16},
      {"set with an unused texture",
       [](int16_t) {
         qv_Overlay o;
         qv_InitOverlay(&o);
         o.texture = 12;
         qv_SetOverlayInfo(0, &o);
       },
       qv_TextureNotActive, 12},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    reports().clear();
    c.call(texture_);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].code, c.code);
    EXPECT_EQ(reports()[0].value, c.value);
    qv_ClearError();
  }
  qv_Overlay o;
  qv_GetOverlayInfo(0, &o);
  EXPECT_EQ(o.texture, -1) << "failed writes change nothing";
  EXPECT_EQ(port_.activeCount, 1);
}

// Tells two states apart: no port is current, or the port given is not a created one. After its
// release the port is in the second state and can be neither made current nor released again.
TEST_F(OverlayTest, OperationsNeedACurrentCreatedPort) {
  qv_ReleaseOverlayPort(&port_);
  EXPECT_EQ(qv_GetCurrentOverlayPort(), nullptr) << "a released port stops being current";
  qv_NewOverlay(0);
  EXPECT_EQ(takeCode(), qv_OverlayPortWasntSet);
  EXPECT_FALSE(qv_DrawOverlays(1));
  EXPECT_EQ(takeCode(), qv_OverlayPortWasntSet);
  qv_SetCurrentOverlayPort(&port_);
  EXPECT_EQ(takeCode(), qv_OverlayPortWasntNewed);
  qv_ReleaseOverlayPort(&port_);
  EXPECT_EQ(takeCode(), qv_OverlayPortWasntNewed);
}

// The texture was valid when the overlay was written but can be released later, so drawing checks
// it again.
TEST_F(OverlayTest, DrawingAVisibleOverlayWithoutItsTextureIsRefused) {
  place(0, 100, 100, -1.0f);
  ASSERT_TRUE(qv_DrawOverlays(1));
  qv_AddRectToOverlayPort(0, 0, 640, 480);
  qv_ReleaseTexture(texture_);
  EXPECT_FALSE(qv_DrawOverlays(1));
  EXPECT_EQ(takeCode(), qv_OverlayTextureNotDefined);
}

TEST_F(OverlayTest, DrawingNeedsAColourPort) {
  DaColorPort = nullptr;
  EXPECT_FALSE(qv_DrawOverlays(1));
  EXPECT_EQ(takeCode(), qv_ColorPortWasntSet);
  qv_SetColorPort(&colorPort_);
}

// Each prepare step spoils one requirement of an otherwise complete port. A refused port does not
// reach state 34, so nothing has to be released.
TEST_F(OverlayTest, PortCreationChecks) {
  struct Case {
    const char* name;
    void (*prepare)(qv_OverlayPort&);
    int16_t code;
  };
  const Case cases[] = {
      {"not initialised", [](qv_OverlayPort& p) { p.state = 0; }, qv_OverlayPortWasntInitialized},
      {"empty rectangle", [](qv_OverlayPort& p) { p.portRect[2] = p.portRect[0]; }, qv_MissingOverlayPortRect},
      {"row bytes unset", [](qv_OverlayPort& p) { p.rowBytes = -1; }, qv_MissingOverlayPortRowBytes},
      {"software without image buffer",
       [](qv_OverlayPort&) { qv_AppPrefs.rendererKind = qv_kRendererSoftware; }, qv_MissingOverlayImageBuffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_OverlayPort p{};
    qv_InitOverlayPort(&p);
    p.portRect[0] = 0;
    p.portRect[1] = 0;
    p.portRect[2] = 10;
    p.portRect[3] = 10;
    p.rowBytes = 20;
    c.prepare(p);
    qv_NewOverlayPort(&p);
    EXPECT_EQ(takeCode(), c.code);
    EXPECT_NE(p.state, 34);
    // The software case changes a global preference, which is set back after every case.
    qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  }
  qv_NewOverlayPort(nullptr);
  EXPECT_EQ(takeCode(), qv_NILPointerInParameter);
}

// ---- Picking, pinning, intersection ---------------------------------------------------------------

TEST_F(OverlayTest, ScreenPointsMapToTexels) {
  place(0, 100, 50);
  qv_Overlay mirrored = place(1, 300, 50);
  mirrored.flags |= qv_kOverlayMirrorH | qv_kOverlayRecompute;
  qv_SetOverlayInfo(1, &mirrored);
  qv_Overlay turned = place(2, 100, 200);
  turned.rotation = 0x4000;
  qv_SetOverlayInfo(2, &turned);
  struct Case {
    const char* name;
    int32_t index;
    float x, y;
    uint8_t in256ths;
    bool on;
    float u, v;
  };
  const Case cases[] = {
      {"the pivot", 0, 100, 50, 0, true, 32, 16},
      {"the pivot in 256ths", 0, 100, 50, 1, true, 128, 128},
      {"the top-left corner", 0, 68, 34, 0, true, 0, 0},
      {"the far edge is outside the texture", 0, 132, 66, 0, false, 0, 0},
      {"outside the box", 0, 60, 50, 0, false, 0, 0},
      {"mirrored", 1, 270, 50, 0, true, 62, 16},
      {"a quarter turn: the first corner is texel 0, 0", 2, 84, 232, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float x = c.x, y = c.y;
    EXPECT_EQ(qv_ScreenXYtoOverlayUV(&x, &y, c.index, c.in256ths), c.on);
    if (c.on) {
      EXPECT_NEAR(x, c.u, 1e-3);
      EXPECT_NEAR(y, c.v, 1e-3);
    }
  }
  qv_SetOverlayVisibility(0, false);
  float x = 100, y = 50;
  EXPECT_FALSE(qv_ScreenXYtoOverlayUV(&x, &y, 0, 0)) << "a hidden overlay is not under any point";
  EXPECT_EQ(gErrorCode, 0);
}

// The search goes from the topmost overlay down. Both overlays cover x 105, and 0 wins because its
// smaller depth puts it on top; 105 - 68 = 37 texels gives u = 37 x 256 / 64 = 148. The texel's
// alpha must exceed the threshold.
TEST_F(OverlayTest, PickingFindsTheTopmostOpaqueEnoughTexel) {
  place(0, 100, 50, 10.0f);
  place(1, 110, 50, 20.0f);
  qv_DrawOverlays(1);  // sorts: overlay 1 (depth 20) first, overlay 0 drawn over it
  qv_TestBackEnd().texel[0] = 7;
  qv_TestBackEnd().texel[3] = 200;
  qv_OverlayPick pick;
  ASSERT_TRUE(qv_PickOverlay(105, 50, 100, &pick));
  EXPECT_EQ(pick.hit, 1);
  EXPECT_EQ(pick.overlay, 0);
  EXPECT_EQ(pick.texture, texture_);
  EXPECT_EQ(pick.u, (37 * 256) / 64);
  EXPECT_EQ(pick.v, 128);
  EXPECT_EQ(pick.color[0], 7);
  EXPECT_EQ(pick.color[3], 200);

  EXPECT_FALSE(qv_PickOverlay(105, 50, 200, &pick)) << "not above the threshold";
  EXPECT_EQ(pick.hit, 0);
  EXPECT_EQ(pick.overlay, -1);

  qv_Overlay o;
  qv_GetOverlayInfo(0, &o);
  o.color[3] = 0;
  qv_SetOverlayInfo(0, &o);
  // Overlay 1 also covers this point and its texel would pass a threshold of 0, so the false
  // result shows that the search does not continue below overlay 0.
  EXPECT_FALSE(qv_PickOverlay(105, 50, 0, &pick)) << "a transparent overlay ends the search";
  EXPECT_EQ(gErrorCode, 0);
}

// The first rectangle has the texture's own size, 64 x 32, and merely moves the overlay; the
// second, 128 x 16, stretches it.
TEST_F(OverlayTest, PinningFillsTheRectangle) {
  place(0, 0, 0);
  qv_PinOverlay(0, 10, 20, 74, 52);
  qv_Overlay o;
  qv_GetOverlayInfo(0, &o);
  const float same[4][2] = {{10, 20}, {74, 20}, {10, 52}, {74, 52}};
  expectCorners(o, same);
  qv_PinOverlay(0, 0, 0, 128, 16);
  qv_GetOverlayInfo(0, &o);
  const float stretched[4][2] = {{0, 0}, {128, 0}, {0, 16}, {128, 16}};
  expectCorners(o, stretched);
  qv_PinOverlay(9, 0, 0, 1, 1);
  EXPECT_EQ(takeCode(), qv_OverlayNotActive);
}

// The result is 0 for apart, 1 for a partial overlap, 2 when the first overlay lies inside the
// second and 3 when the second lies inside the first, so swapping the arguments swaps 2 and 3.
TEST_F(OverlayTest, IntersectionKinds) {
  auto sized = [this](int32_t index, float x, float y, float w, float h) {
    qv_Overlay o = place(index, x, y);
    o.width = w;
    o.height = h;
    qv_SetOverlayInfo(index, &o);
  };
  sized(0, 200, 200, 100, 100);  // the big one
  sized(1, 200, 200, 20, 20);    // inside it
  sized(2, 260, 200, 40, 40);    // over its right edge
  sized(3, 500, 500, 10, 10);    // far away
  // This bar covers x 140 to 260 by y 195 to 205 and the next one the reverse, so testing corners
  // alone would miss the crossing.
  sized(4, 200, 200, 120, 10);   // a wide bar and
  sized(5, 200, 200, 10, 120);   // a tall bar crossing it
  EXPECT_EQ(qv_TestOverlayIntersection(1, 0), 2);
  EXPECT_EQ(qv_TestOverlayIntersection(0, 1), 3);
  EXPECT_EQ(qv_TestOverlayIntersection(0, 2), 1);
  EXPECT_EQ(qv_TestOverlayIntersection(0, 3), 0);
  EXPECT_EQ(qv_TestOverlayIntersection(4, 5), 1) << "no corner inside, the edges cross";
  EXPECT_EQ(gErrorCode, 0);
  // An invalid index also gives 0, so the error code is what tells it from two overlays lying
  // apart.
  EXPECT_EQ(qv_TestOverlayIntersection(0, -1), 0);
  EXPECT_EQ(takeCode(), qv_OverlayOverflow);
}

}  // namespace
