/*
 * Checks how the renderer calls pick a back end by the kind in the preferences, which refusals
 * they make first and what they pass on. Each test hooks a recording back end under the kinds 1,
 * 2, 4 and 8, makes calls, then compares the recorded operations, the arguments and gErrorCode.
 * The back-end tables, the preferences, the colour port pointer and the error code are globals, so
 * the fixture sets them up and puts them back around each test. Tests that need a running engine
 * call start() first, which also empties the record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/color_port.h"
#include "engine/base/driver_procs.h"
#include "engine/scene/shape.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "tests/doubles/game_doubles.h"

namespace {

using Op = qv_BackEndOp;

class RendererDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    for (int16_t kind : {1, 2, 4, 8}) qv_UseTestBackEnd(kind);
    printed.clear();
    swapCalls.clear();
    viewPort = qv_ViewPort{};
    // The ports are filled in by hand: the created state and the active flag are what the checks
    // under test look at.
    viewPort.state = kViewPortCreated;
    viewPort.active = 1;
    colorPort = qv_ColorPort{};
    colorPort.state = kColorPortCreated;
  }
  void TearDown() override {
    // The engine is stopped while the back ends are still hooked, so its stop step reaches the
    // test back end and not a built-in one.
    if (qv_IsInitialized()) qv_ExitQARV();
    for (int16_t kind : {1, 2, 4, 8}) qv_SetBackEndProcs(kind, nullptr);
    qv_ClearSwapScreenBufferProc();
    // The pointer leads into this fixture object, which is destroyed after the test, so it must
    // not outlive it.
    DaColorPort = nullptr;
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  // Starts the engine under the kind (its back end is the test back end).
  void start(int16_t kind) {
    // The kind has to be set before the start, because the start already calls that kind's back
    // end.
    qv_AppPrefs.rendererKind = kind;
    qv_InitQARV();
    // A failed ASSERT leaves only start(), not the test that called it.
    ASSERT_EQ(gErrorCode, 0);
    DaColorPort = &colorPort;
    // Drops the start's own InitIM from the record, so tests see just the calls they make.
    qv_ResetTestBackEnd();
  }

  static inline std::vector<std::string> printed;
  // Keeps the format text and ignores the other arguments, which is enough for messages without
  // conversions. It is static, with static storage, because it is passed as a plain function
  // pointer.
  static void print(const char* format, ...) { printed.emplace_back(format); }
  static inline std::vector<std::vector<int32_t>> swapCalls;
  static int32_t recordSwap(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
    swapCalls.push_back({a, b, c, d, e, f, g, h});
    return 0;
  }

  qv_ViewPort viewPort{};
  qv_ColorPort colorPort{};
};

TEST_F(RendererDispatchTest, StartAndStopReachTheKindsBackEnd) {
  start(4);
  qv_ExitQARV();
  // start() emptied the record, so the stop must account for all of it.
  EXPECT_EQ(qv_TestBackEnd().calls, (std::vector<Op>{Op::ExitIM}));
  qv_ResetTestBackEnd();
  qv_AppPrefs.rendererKind = 1;
  qv_InitQARV();
  EXPECT_EQ(qv_TestBackEnd().count(Op::InitIM), 1);
}

TEST_F(RendererDispatchTest, Direct3DReports1605WhereItsEntryPointsExist) {
  qv_SetBackEndProcs(8, nullptr);  // the built-in Direct3D entry points
  qv_AppPrefs.rendererKind = 8;
  qv_InitQARV();
  // The start reports the error but still leaves the engine started: the clear and rectangle rows
  // below get the Direct3D code, not qv_QARVWasntInitialized.
  EXPECT_EQ(gErrorCode, qv_Direct3DSourceWasntIncluded);
  qv_ClearError();
  DaColorPort = &colorPort;

  // The calls are lambdas without captures, so they convert to plain function pointers. Rows with
  // code 0 are operations that must stay silent, and the last row names its kind as an argument.
  struct Case {
    const char* name;
    void (*call)(qv_ViewPort*);
    int16_t code;
  } cases[] = {
      {"RasterizePrimitives", [](qv_ViewPort* v) { qv_RasterizePrimitives(v); }, qv_Direct3DSourceWasntIncluded},
      {"ClearViewPort", [](qv_ViewPort* v) { qv_ClearViewPort(v); }, qv_Direct3DSourceWasntIncluded},
      {"DefineTexture_LL", [](qv_ViewPort*) { qv_DefineTexture_LL(3, nullptr); }, qv_Direct3DSourceWasntIncluded},
      {"DrawRect", [](qv_ViewPort*) { qv_DrawRect(0, 0, 1, 1, 0, 0, 0, nullptr, 0, 2); }, qv_Direct3DSourceWasntIncluded},
      {"InitRasterizer", [](qv_ViewPort* v) { EXPECT_FALSE(qv_InitRasterizer(v)); }, 0},
      {"ReleaseTexture_LL", [](qv_ViewPort*) { qv_ReleaseTexture_LL(3); }, 0},
      {"RefreshTexturePalette", [](qv_ViewPort*) { qv_RefreshTexturePalette(3, 0); }, 0},
      {"SetTextureWrap", [](qv_ViewPort*) { qv_SetTextureWrap(3, 1); }, 0},
      {"NewShape_LL", [](qv_ViewPort*) { qv_NewShape_LL(nullptr, 8); }, qv_NotImplemented},
  };
  for (const Case& c : cases) {
    c.call(&viewPort);
    EXPECT_EQ(gErrorCode, c.code) << c.name;
    // Cleared after each row, so one row's code can't pass for the next one's.
    qv_ClearError();
  }
  qv_ExitQARV();
  EXPECT_EQ(gErrorCode, qv_Direct3DSourceWasntIncluded);  // the stop's back-end step reports too
  qv_ClearError();
}

TEST_F(RendererDispatchTest, KindsWithoutAnOperationDoNothing) {
  start(1);
  qv_SetBackEndProcs(1, nullptr);  // the software table: nothing of it is built yet, all absent
  // With kinds 1 and 2 both unhooked, nothing in this test should reach the recorder, which the
  // last line confirms.
  qv_SetBackEndProcs(2, nullptr);
  qv_SetTextureWrap(5, 1);
  qv_SetScreenSize(640, 480);
  EXPECT_EQ(gErrorCode, 0);
  // Nonzero filling shows that a failed read writes zeros. The OR of the four bytes is 0 only if
  // each of them is 0.
  uint8_t colour[4] = {9, 9, 9, 9};
  EXPECT_FALSE(qv_GetTexel(5, 1, 1, colour));
  EXPECT_EQ(colour[0] | colour[1] | colour[2] | colour[3], 0);
  qv_AppPrefs.rendererKind = 2;  // the Glide back end, not set up: 1505, the colour stays zero
  EXPECT_FALSE(qv_GetTexel(5, 1, 1, colour));
  EXPECT_EQ(gErrorCode, qv_3DfxWasntInitialized);
  EXPECT_EQ(colour[3], 0);
  qv_ClearError();
  qv_AppPrefs.rendererKind = 3;  // no renderer kind: every operation does nothing
  qv_ClearViewPort(&viewPort);
  qv_RasterizePrimitives(&viewPort);
  EXPECT_FALSE(qv_DrawRect(0, 0, 1, 1, 0, 0, 0, nullptr, 0, 3));
  EXPECT_EQ(gErrorCode, 0);
  // Back to the kind the engine was started with, so that TearDown stops it under the same kind.
  qv_AppPrefs.rendererKind = 1;
  EXPECT_TRUE(qv_TestBackEnd().calls.empty());
}

TEST_F(RendererDispatchTest, ForwardsArgumentsToTheCurrentKind) {
  start(4);
  qv_SetTextureWrap(12, 1);
  EXPECT_EQ(qv_TestBackEnd().textureId, 12);
  EXPECT_EQ(qv_TestBackEnd().value, 1);
  // The values differ by position, so swapped or dropped arguments would show up in the recorded
  // rectangle and colour.
  EXPECT_TRUE(qv_DrawRect(10, 20, 30, 40, 255, 128, 1, nullptr, 0, 3));
  const qv_TestBackEndState& s = qv_TestBackEnd();
  EXPECT_EQ(s.rect[0], 10);
  EXPECT_EQ(s.rect[3], 40);
  EXPECT_EQ(s.rgb[0], 255);
  EXPECT_EQ(s.rgb[2], 1);
  EXPECT_EQ(s.bufferFlags, 3);
  // GetTexel of the test back end hands out this preset texel. The caller's array starts as ones,
  // so 200 and 77 can only come from there.
  qv_TestBackEnd().texel[0] = 200;
  qv_TestBackEnd().texel[3] = 77;
  uint8_t colour[4] = {1, 1, 1, 1};
  EXPECT_TRUE(qv_GetTexel(12, 3, 4, colour));
  EXPECT_EQ(colour[0], 200);
  EXPECT_EQ(colour[3], 77);
  qv_ResizeWorkBuffer(4096);
  qv_RefreshTexturePalette(12, 7);
  qv_ReleaseTexture_LL(12);
  EXPECT_EQ(qv_TestBackEnd().calls,
            (std::vector<Op>{Op::SetTextureWrap, Op::DrawRect, Op::GetTexel, Op::ResizeWorkBuffer,
                             Op::RefreshTexturePalette, Op::ReleaseTexture}));

  // The kind is read on every call.
  qv_SetBackEndProcs(1, nullptr);
  // The engine isn't restarted. If the kind were remembered from the start, the call would still
  // go to kind 4, which is hooked, and be recorded.
  qv_AppPrefs.rendererKind = 1;
  qv_ResetTestBackEnd();
  qv_SetTextureWrap(12, 1);
  EXPECT_TRUE(qv_TestBackEnd().calls.empty());
}

TEST_F(RendererDispatchTest, ViewPortChecks) {
  start(4);
  qv_ClearViewPort(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // Anything but the created state is refused, and the three calls below report it alike.
  viewPort.state = 17;
  qv_ClearViewPort(&viewPort);
  EXPECT_EQ(gErrorCode, qv_ViewPortWasntNewed);
  qv_ClearError();
  EXPECT_FALSE(qv_InitRasterizer(&viewPort));
  EXPECT_EQ(gErrorCode, qv_ViewPortWasntNewed);
  qv_ClearError();
  qv_RasterizePrimitives(&viewPort);
  EXPECT_EQ(gErrorCode, qv_ViewPortWasntNewed);
  qv_ClearError();
  viewPort.state = kViewPortCreated;
  DaColorPort = nullptr;
  qv_ClearViewPort(&viewPort);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntSet);
  qv_ClearError();
  // The pointer is valid now but the state is not, which gives a code different from that of a
  // missing port.
  colorPort.state = 17;
  DaColorPort = &colorPort;
  qv_ClearViewPort(&viewPort);
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntNewed);
  qv_ClearError();
  // None of the refused calls got through to the back end.
  EXPECT_TRUE(qv_TestBackEnd().calls.empty());

  colorPort.state = kColorPortCreated;
  qv_ClearViewPort(&viewPort);
  EXPECT_TRUE(qv_InitRasterizer(&viewPort));
  qv_RasterizePrimitives(&viewPort);
  EXPECT_EQ(qv_TestBackEnd().viewPort, &viewPort);
  // An inactive view port is passed over without a report.
  viewPort.active = 0;
  EXPECT_FALSE(qv_InitRasterizer(&viewPort));
  qv_RasterizePrimitives(&viewPort);
  EXPECT_EQ(gErrorCode, 0);
  // Only the three calls made while the view port was active are listed; the two inactive ones
  // added nothing.
  EXPECT_EQ(qv_TestBackEnd().calls, (std::vector<Op>{Op::ClearViewPort, Op::InitRasterizer, Op::RasterizePrimitives}));

  // The change check: null 106; nothing for a view port neither created nor active.
  EXPECT_FALSE(qv_CheckViewPortChanged(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qv_ViewPort idle{};
  EXPECT_FALSE(qv_CheckViewPortChanged(&idle));
  EXPECT_EQ(qv_TestBackEnd().count(Op::CheckViewPortChanged), 0);
  // This view port is created but still inactive from above, so being created is enough for the
  // change check to go through.
  EXPECT_TRUE(qv_CheckViewPortChanged(&viewPort));
  EXPECT_EQ(qv_TestBackEnd().count(Op::CheckViewPortChanged), 1);
}

TEST_F(RendererDispatchTest, EngineMustBeStartedForClearAndRect) {
  // Set directly instead of through start(), so the engine isn't running. The ports are valid and
  // the back end is hooked, which leaves the missing start as the only reason to refuse.
  qv_AppPrefs.rendererKind = 4;
  DaColorPort = &colorPort;
  qv_ClearViewPort(&viewPort);
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  qv_ClearError();
  EXPECT_FALSE(qv_DrawRect(0, 0, 1, 1, 0, 0, 0, nullptr, 0, 2));
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  qv_ClearError();
  EXPECT_TRUE(qv_TestBackEnd().calls.empty());
}

TEST_F(RendererDispatchTest, SwapRunsTheProcedureThenTheBackEndThenResetsTheStatistics) {
  start(4);
  qv_SetSwapScreenBufferProc(recordSwap);
  qv_Statistics.inPolys = 55;
  qv_Statistics.lastUsedMaterial = 9;
  qv_SwapScreenBuffer(1, 2, 3, 4, 5, 6, 7);
  // The procedure takes eight values: a leading 0, then the seven arguments in order.
  EXPECT_EQ(swapCalls, (std::vector<std::vector<int32_t>>{{0, 1, 2, 3, 4, 5, 6, 7}}));
  EXPECT_EQ(qv_TestBackEnd().count(Op::SwapBuffers), 1);
  EXPECT_EQ(qv_TestBackEnd().swapValues[6], 7);
  EXPECT_EQ(qv_Statistics.inPolys, 0);
  // The reset is partial: the polygon count goes from 55 to 0, but the last used material stays 9.
  EXPECT_EQ(qv_Statistics.lastUsedMaterial, 9);

  // A code left by the procedure's call stops the swap before the back end.
  qv_Statistics.inPolys = 55;
  // Set by hand before the call, since recordSwap never raises an error. The swap doesn't clear
  // it, so the back-end count stays 1 and the statistics keep 55.
  gErrorCode = qv_OutOfMemory;
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(qv_TestBackEnd().count(Op::SwapBuffers), 1);
  EXPECT_EQ(qv_Statistics.inPolys, 55);
  qv_ClearError();

  // Without a procedure the swap still reaches the back end and resets the statistics.
  qv_ClearSwapScreenBufferProc();
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(qv_TestBackEnd().count(Op::SwapBuffers), 2);
  EXPECT_EQ(qv_Statistics.inPolys, 0);
}

TEST_F(RendererDispatchTest, TextureMemoryInfo) {
  // No start() here: the listing works without a running engine. Kinds 4 and 1 get a fixed text
  // although a test back end is hooked for them, while kind 2 is forwarded.
  qv_AppPrefs.rendererKind = 4;
  qv_PrintTexMemInfo(print);
  EXPECT_EQ(printed, (std::vector<std::string>{"no tex mem info in OpenGL.\n"}));
  printed.clear();
  qv_AppPrefs.rendererKind = 1;
  qv_PrintTexMemInfo(print);
  EXPECT_EQ(printed, (std::vector<std::string>{"no tex mem in software.\n"}));
  printed.clear();
  qv_AppPrefs.rendererKind = 2;  // the Glide back end's own listing
  qv_PrintTexMemInfo(print);
  EXPECT_EQ(printed, (std::vector<std::string>{"test back end: no texture memory.\n"}));
  // A null print procedure is accepted without an error.
  qv_PrintTexMemInfo(nullptr);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(RendererDispatchTest, ShapeCreationByTheGivenKind) {
  qv_Shape shape{};
  qv_AppPrefs.rendererKind = 4;
  qv_NewShape_LL(&shape, 1);  // the kind passed, not the preference
  EXPECT_EQ(qv_TestBackEnd().shape, &shape);
  // The test back end creates shapes with the kind's own shape code, which refuses a shape without dots.
  EXPECT_EQ(gErrorCode, qv_MissingDotsPtr);
  qv_ClearError();
  // Kinds 2 and 8 are refused even though a test back end is hooked for them, just like 0 and 3,
  // which are no kinds. The count below stays at the one call for kind 1.
  for (int16_t kind : {2, 8, 0, 3}) {
    qv_NewShape_LL(&shape, kind);
    EXPECT_EQ(gErrorCode, qv_NotImplemented) << kind;
    qv_ClearError();
  }
  EXPECT_EQ(qv_TestBackEnd().count(Op::NewShape), 1);
}

TEST_F(RendererDispatchTest, BackEndErrorsAreTheBackEndsOwn) {
  start(4);
  // Makes the test back end raise this code when the chosen operation runs, and the caller must
  // find it unchanged.
  qv_TestBackEnd().raiseOp = Op::DefineTexture;
  qv_TestBackEnd().raiseOn = qv_OutOfMemory;
  EXPECT_FALSE(qv_DefineTexture_LL(4, nullptr));
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
  qv_ClearError();
  // Now the operations return false without raising anything, and the dispatcher must add no code
  // of its own.
  qv_TestBackEnd().result = false;
  EXPECT_FALSE(qv_BitmapToTexture_LL(4, nullptr, 1, 1, 4, 32, 5, 6, 1, 1));
  EXPECT_FALSE(qv_BlitSpriteTexture(4, nullptr, 1.0f, 0, 0, nullptr));
  EXPECT_EQ(gErrorCode, 0);
  uint8_t colour[4];
  // The null target is refused with an error, unlike the call below, which is valid and merely
  // returns the back end's false.
  EXPECT_FALSE(qv_GetTexel(4, 0, 0, nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  EXPECT_FALSE(qv_GetTexel(4, 0, 0, colour));
}

}  // namespace
