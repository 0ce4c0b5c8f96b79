// Picture overlays without GL: the queue's order and depths, hiding after the flush, the full queue,
// and the overlay port over the view port (the dirty and update areas a view port adds).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/draw2d/picture_overlays.h"
#include "engine/scene/viewport.h"
#include "tests/engine/support/two_d_fixture.h"

namespace {

using two_d_test::reports;

// Covers the picture overlay queue from start to exit without a GL context. Pictures queued into
// the global gPictOverlayPort reach a blit procedure when qvu_FlushPictOverlays runs, and the
// fixture installs a recorder there, so tests read back which texture was drawn, where and in what
// order. The port, the recorded list and the engine's error code outlive a single test, so SetUp
// and TearDown reset them. Queueing works only after qvu_InitPictOverlays.
struct PictureBlit {
  int16_t texture;
  float topLeft[2];
};

// The recorder is a plain function with no pointer to the fixture, so its list has static storage
// and carries over between tests until SetUp clears it.
std::vector<PictureBlit>& pictureBlits() {
  static std::vector<PictureBlit> list;
  return list;
}

bool recordPictureBlit(int16_t texture, const int32_t*, uint32_t, const float corners[4][2]) {
  pictureBlits().push_back({texture, {corners[0][0], corners[0][1]}});
  return true;
}

class PictOverlayTest : public two_d_test::TwoDTest {
 protected:
  void SetUp() override {
    TwoDTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    defaultTexture_ = newTexture(8, 8, "default");
    // The widths are 16, 32 and 48, so a size check can tell the pictures apart.
    for (int i = 0; i < 3; ++i) pictures_[i] = newTexture(16 * (i + 1), 16, "picture");
    ASSERT_GE(defaultTexture_, 0);
    viewPort_.state = kViewPortCreated;
    viewPort_.x = 0;
    viewPort_.y = 0;
    viewPort_.width = 320;
    viewPort_.height = 240;
    // Two bytes for each of the 320 pixels.
    viewPort_.rowBytes = 640;
    // Opaque background; the view port test sets this to 0 to get the other outcome.
    viewPort_.backColor[3] = 255;
    pictureBlits().clear();
    qv_SetOverlayBlitProc(recordPictureBlit);
  }
  void TearDown() override {
    qv_SetOverlayBlitProc(nullptr);
    qv_ClearError();
    // 34 is the state a started port has. A test that never started it or has already released it
    // skips the exit, which could otherwise report an error.
    if (gPictOverlayPort.state == 34) qvu_ExitPictOverlays();
    qv_ClearError();
    if (gameOverlays_.state == 34) qv_ReleaseOverlayPort(&gameOverlays_);
    TwoDTest::TearDown();
  }

  qv_ViewPort viewPort_{};
  qv_OverlayPort gameOverlays_{};
  int16_t defaultTexture_ = -1;
  int32_t pictures_[3] = {-1, -1, -1};
};

TEST_F(PictOverlayTest, StartMakesHiddenOverlaysOverTheViewPort) {
  ASSERT_TRUE(qvu_InitPictOverlays(5, &viewPort_, defaultTexture_));
  EXPECT_EQ(gPictOverlayPort.state, 34);
  EXPECT_EQ(gPictOverlayPort.portRect[2], 320);
  EXPECT_EQ(gPictOverlayPort.portRect[3], 240);
  EXPECT_EQ(gPictOverlayPort.backgroundClearing, 0);
  // Entry 0 is never put in use, so asking for 5 overlays gives 4 usable ones, at 1 to 4.
  EXPECT_EQ(gPictOverlayPort.activeCount, 4);
  EXPECT_EQ(gPictOverlayPort.overlays[0].flags & qv_kOverlayInUse, 0);
  for (int32_t i = 1; i < 5; ++i) {
    const qv_Overlay& o = gPictOverlayPort.overlays[i];
    // Both bits are masked, so equality means in use and not visible.
    EXPECT_EQ(o.flags & (qv_kOverlayInUse | qv_kOverlayVisible), qv_kOverlayInUse) << i;
    EXPECT_EQ(o.texture, defaultTexture_) << i;
  }
  EXPECT_EQ(pictOverlayNext, 1);
}

TEST_F(PictOverlayTest, StartAndQueueLeaveTheGamesPortCurrent) {
  qv_InitOverlayPort(&gameOverlays_);
  gameOverlays_.portRect[0] = gameOverlays_.portRect[1] = 0;
  gameOverlays_.portRect[2] = gameOverlays_.portRect[3] = 100;
  gameOverlays_.rowBytes = 200;
  qv_NewOverlayPort(&gameOverlays_);
  // With the game's port current beforehand, the checks below show that starting, queueing and
  // flushing each leave it current or put it back.
  qv_SetCurrentOverlayPort(&gameOverlays_);
  ASSERT_TRUE(qvu_InitPictOverlays(5, &viewPort_, defaultTexture_));
  EXPECT_EQ(qv_GetCurrentOverlayPort(), &gameOverlays_);
  ASSERT_TRUE(qvu_QueuePictOverlay(&pictures_[0], 10, 10));
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  EXPECT_EQ(qv_GetCurrentOverlayPort(), &gameOverlays_);
}

TEST_F(PictOverlayTest, QueuedPicturesDrawInQueueOrderAndVanishAfterTheFlush) {
  ASSERT_TRUE(qvu_InitPictOverlays(100, &viewPort_, defaultTexture_));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(qvu_QueuePictOverlay(&pictures_[i], 40, 30));
  // Queueing starts at entry 1, so entry 3 holds pictures_[2], whose width is 16 * 3 = 48.
  EXPECT_FLOAT_EQ(gPictOverlayPort.overlays[3].depth, -10300.0f);
  EXPECT_FLOAT_EQ(gPictOverlayPort.overlays[3].width, 48.0f) << "the texture's own size";
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  ASSERT_EQ(pictureBlits().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pictureBlits()[i].texture, pictures_[i]) << "the third is drawn last, on top";
    EXPECT_FLOAT_EQ(pictureBlits()[i].topLeft[0], 40.0f) << "the position is the top-left pixel";
    EXPECT_FLOAT_EQ(pictureBlits()[i].topLeft[1], 30.0f);
  }
  // The flush rewinds the queue, so the next frame fills the entries from 1 again.
  EXPECT_EQ(pictOverlayNext, 1);
  pictureBlits().clear();
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  EXPECT_TRUE(pictureBlits().empty()) << "nothing stays queued for the next frame";
  EXPECT_TRUE(reports().empty());
}

TEST_F(PictOverlayTest, AFullQueueRefusesQuietly) {
  ASSERT_TRUE(qvu_InitPictOverlays(3, &viewPort_, defaultTexture_));  // room for two
  EXPECT_TRUE(qvu_QueuePictOverlay(&pictures_[0], 0, 0));
  EXPECT_TRUE(qvu_QueuePictOverlay(&pictures_[1], 0, 0));
  EXPECT_FALSE(qvu_QueuePictOverlay(&pictures_[2], 0, 0));
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(gErrorCode, 0);
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  EXPECT_EQ(pictureBlits().size(), 2u);
  EXPECT_TRUE(qvu_QueuePictOverlay(&pictures_[2], 0, 0)) << "the next frame has room again";
}

TEST_F(PictOverlayTest, QueueChecks) {
  // This call must come before the start, as it checks the port that was never made.
  EXPECT_FALSE(qvu_QueuePictOverlay(&pictures_[0], 0, 0));
  EXPECT_EQ(takeCode(), qv_OverlayPortWasntNewed);
  ASSERT_TRUE(qvu_InitPictOverlays(4, &viewPort_, defaultTexture_));
  EXPECT_FALSE(qvu_QueuePictOverlay(nullptr, 0, 0));
  EXPECT_EQ(takeCode(), qv_NILPointerInParameter);
  const int32_t outside = 999;
  EXPECT_FALSE(qvu_QueuePictOverlay(&outside, 0, 0));
  EXPECT_EQ(takeCode(), qv_TextureOverflow);
}

TEST_F(PictOverlayTest, ExitReleasesThePort) {
  ASSERT_TRUE(qvu_InitPictOverlays(4, &viewPort_, defaultTexture_));
  ASSERT_TRUE(qvu_ExitPictOverlays());
  EXPECT_EQ(gPictOverlayPort.state, 0);
  EXPECT_EQ(qv_GetCurrentOverlayPort(), nullptr);
}

TEST_F(PictOverlayTest, ViewPortsWidenTheDirtyAreaAndMayRepaintThemselves) {
  ASSERT_TRUE(qvu_InitPictOverlays(4, &viewPort_, defaultTexture_));
  qv_SetCurrentOverlayPort(&gPictOverlayPort);
  // Emptying the area and the clear flag first makes the values below come from the view port
  // alone.
  qv_SetEmptyRect(gPictOverlayPort.dirtyRect);
  gPictOverlayPort.clearNeeded = 0;
  viewPort_.x = 10;
  viewPort_.y = 20;
  qv_AddViewPortToOverlayPort(&viewPort_);
  // Left, top, right, bottom: 10 + 320 = 330 and 20 + 240 = 260.
  const int32_t expected[4] = {10, 20, 330, 260};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gPictOverlayPort.dirtyRect[i], expected[i]) << i;
    EXPECT_EQ(gPictOverlayPort.updateRect[i], expected[i]) << i;
  }
  EXPECT_EQ(gPictOverlayPort.clearNeeded, 0) << "an opaque view port repaints itself";
  // With a transparent background the view port can't cover what was there, so the overlay port
  // has to clear.
  viewPort_.backColor[3] = 0;
  qv_AddViewPortToOverlayPort(&viewPort_);
  EXPECT_EQ(gPictOverlayPort.clearNeeded, 1);

  // A state other than the created one, which the call must refuse.
  viewPort_.state = 17;
  qv_AddViewPortToOverlayPort(&viewPort_);
  EXPECT_EQ(takeCode(), qv_ViewPortWasntNewed);
  qv_AddViewPortToOverlayPort(nullptr);
  EXPECT_EQ(takeCode(), qv_NILPointerInParameter);
}

}  // namespace
