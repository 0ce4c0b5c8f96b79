/*
 * Tests starting, stopping, killing and restoring the Glide video board against a recorder that
 * answers in place of the Glide library. A test binds the recorder when a board should be found
 * and sets its answers, then calls the engine and checks the recorded calls, the mode structure
 * and the global gErrorCode. Because that error is global, an expected one is cleared before a
 * test goes on. The video memory has to be open before the buffers are set up, and shutdown goes
 * the other way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/system/video_driver.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/glide/glide_fixture.h"
#include "tests/engine/support/glide_recorder.h"

namespace {

using glide_recorder::board;

qvu_VideoMode glideMode(int16_t width, int16_t height) {
  qvu_VideoMode mode{};
  mode.width = width;
  mode.height = height;
  mode.depth = 16;
  mode.driver = 2;
  return mode;
}

class GlideBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    glide_recorder::reset();
  }
  // The buffers go before the video memory they depend on, and the recorder is unbound only after
  // both, so calls made while closing can still reach it. Clearing the error between steps keeps a
  // code left by the test or an earlier step out of the next one.
  void TearDown() override {
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ClearError();
    qvu_ExitVRAM();
    qv_ClearError();
    glide_recorder::unbind();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
};

TEST_F(GlideBoardTest, WithoutABoundLibraryThereIsNoBoard) {
  EXPECT_FALSE(qv_3Dfx_Has3Dfx());
  EXPECT_FALSE(qvu_Has3Dfx());
  qvu_VideoMode mode = glideMode(640, 480);
  qvu_InitVRAM(&mode);
  EXPECT_EQ(gErrorCode, qv_3DfxLibOrCardNotPresent);
  // A failed start leaves driver 1 selected, not the 2 that the mode asked for.
  EXPECT_EQ(gVideoDriver, 1);
  qv_ClearError();
  // Stop, kill and restore find nothing; no list entries appear.
  qv_3Dfx_ExitVRAM();
  qv_3Dfx_KillVRAM();
  qv_3Dfx_RestoreVRAM();
  qvu_VideoMode* list = nullptr;
  int32_t count = 0;
  qv_3Dfx_GetResolutions(&list, &count);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_TRUE(board().calls.empty());
}

TEST_F(GlideBoardTest, StartOpensTheWindowWithTheResolutionCodeOfTheSize) {
  // 1024 x 768 is not opened as asked: it falls back to 640 x 480, code 7, and the mode is
  // rewritten to the size really opened.
  const struct {
    int16_t width, height;
    int64_t code;
    int16_t openedWidth, openedHeight;
  } cases[] = {{640, 480, 7, 640, 480}, {400, 256, 2, 400, 256}, {800, 600, 8, 800, 600}, {1024, 768, 7, 640, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // A fresh recorder for each size, so that the call list and the single shutdown checked below
    // belong to this start alone.
    glide_recorder::reset();
    board().textureUnits = 2;
    glide_recorder::bind();
    qvu_VideoMode mode = glideMode(c.width, c.height);
    qvu_InitVRAM(&mode);
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(gVideoDriver, 2);
    EXPECT_EQ(board().names({"grGlideInit", "grSstQueryHardware", "grSstSelect", "grSstWinOpen"}),
              (std::vector<std::string>{"grSstQueryHardware", "grGlideInit", "grSstQueryHardware", "grSstSelect",
                                        "grSstWinOpen"}));
    EXPECT_EQ(board().last("grSstSelect"), (std::vector<int64_t>{0}));
    EXPECT_EQ(board().last("grSstWinOpen"), (std::vector<int64_t>{c.code, 0, 0, 0, 2, 1}));
    EXPECT_EQ(mode.width, c.openedWidth);
    EXPECT_EQ(mode.height, c.openedHeight);
    EXPECT_EQ(mode.textureUnits, 2);
    EXPECT_EQ(mode.maxTextureWidth, 256);
    // A second start is refused.
    qv_3Dfx_InitVRAM(&mode);
    EXPECT_EQ(gErrorCode, qv_3DfxVRAMAlreadyInitialized);
    qv_ClearError();
    qvu_ExitVRAM();
    EXPECT_EQ(board().count("grGlideShutdown"), 1);
    EXPECT_FALSE(gFx.vramOpen);
  }
}

TEST_F(GlideBoardTest, AFailedOpenRetries640x480ThenReports1500) {
  glide_recorder::bind();
  // One answer is used per open: 800 x 600 is refused, 640 x 480 accepted.
  board().openAnswers = {false, true};
  qvu_VideoMode mode = glideMode(800, 600);
  qv_3Dfx_InitVRAM(&mode);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(mode.width, 640);
  EXPECT_EQ(mode.height, 480);
  qv_3Dfx_ExitVRAM();
  board().calls.clear();
  // The mode already says 640 x 480 by now, yet a failed open is still tried a second time, hence
  // two calls.
  board().openAnswers = {false, false};
  qv_3Dfx_InitVRAM(&mode);
  EXPECT_EQ(gErrorCode, qv_3DfxError);
  EXPECT_EQ(board().count("grSstWinOpen"), 2);
  EXPECT_FALSE(gFx.vramOpen);
  qv_ClearError();
  // A query that fails is 1500 too.
  board().queryAnswer = false;
  EXPECT_FALSE(qv_3Dfx_Has3Dfx());
  board().queryAnswer = true;
  // Here the query succeeds but reports no boards, which gives the not-present error instead of
  // qv_3DfxError.
  board().boards = 0;
  qv_3Dfx_InitVRAM(&mode);
  EXPECT_EQ(gErrorCode, qv_3DfxLibOrCardNotPresent);
}

TEST_F(GlideBoardTest, TheModesAreAppendedOnlyWithABoardAndTheEndIsKept) {
  // One mode plus the zeroed entry that ends the list. The count leaves the end out, so it goes
  // from 1 to 5 while the list needs 6 entries; it is passed by address because growing may move
  // it.
  qvu_VideoMode* list = static_cast<qvu_VideoMode*>(std::calloc(2, sizeof(qvu_VideoMode)));
  list[0] = glideMode(320, 200);
  list[0].driver = 1;
  int32_t count = 1;
  glide_recorder::bind();
  qv_3Dfx_GetResolutions(&list, &count);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(list[0].width, 320);
  const int16_t sizes[4][2] = {{512, 384}, {640, 400}, {640, 480}, {800, 600}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[1 + i].width, sizes[i][0]);
    EXPECT_EQ(list[1 + i].height, sizes[i][1]);
    EXPECT_EQ(list[1 + i].depth, 16);
    EXPECT_EQ(list[1 + i].driver, 2);
    EXPECT_STREQ(list[1 + i].driverName, "3Dfx Glide");
    EXPECT_EQ(list[1 + i].exclusive, 1);
    EXPECT_EQ(list[1 + i].maxTextureHeight, 256);
  }
  EXPECT_EQ(list[5].width, 0);
  std::free(list);
}

TEST_F(GlideBoardTest, BuffersNeedTheOpenBoardOnceAndKillRestoreReopen) {
  glide_recorder::bind();
  board().textureUnits = 2;
  // Both ends are inclusive: 0x2FFFFF - 0x100000 + 1 = 0x200000 bytes for the second unit, the
  // second term of the sum expected below.
  board().low[1] = 0x100000;
  board().high[1] = 0x2FFFFF;
  qv_3Dfx_InitIM();
  EXPECT_EQ(gErrorCode, qv_3DfxVRAMWasntInitialized);
  qv_ClearError();
  qv_3Dfx_ExitIM();
  EXPECT_EQ(gErrorCode, qv_3DfxWasntInitialized);
  qv_ClearError();
  // Kill and restore do nothing before the buffers exist.
  qv_3Dfx_KillVRAM();
  qv_3Dfx_RestoreVRAM();
  EXPECT_EQ(board().count("grSstWinClose"), 0);
  qvu_VideoMode mode = glideMode(512, 384);
  qvu_InitVRAM(&mode);
  // Must be chosen before qv_InitQARV, which then sets up the Glide buffers itself; the direct
  // qv_3Dfx_InitIM further down is therefore a second set-up and is refused.
  qv_AppPrefs.rendererKind = 2;
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(gFx.setUp);
  EXPECT_EQ(gFx.tmus, 2);
  EXPECT_EQ(gFx.available, 0x400000u + 0x200000u);
  qv_3Dfx_InitIM();
  EXPECT_EQ(gErrorCode, qv_3DfxAlreadyInitialized);
  qv_ClearError();
  // Emptied so that indexes count from the kill: the close is call 0 and the reopen call 1, with
  // no grGlideInit between. The depth mode found afterwards must come from the restore, since the
  // kill made only the one call.
  board().calls.clear();
  qvu_KillVRAM();
  EXPECT_EQ(board().names(), (std::vector<std::string>{"grSstWinClose"}));
  qvu_RestoreVRAM();
  EXPECT_EQ(board().calls[1].name, "grSstWinOpen");
  EXPECT_EQ(board().calls[1].args[0], 3);  // 512 x 384
  EXPECT_EQ(board().last("grDepthBufferMode"), (std::vector<int64_t>{platform::kGlideDepthWBuffer}));
  qv_ExitQARV();
  EXPECT_FALSE(gFx.setUp);
}

}  // namespace
