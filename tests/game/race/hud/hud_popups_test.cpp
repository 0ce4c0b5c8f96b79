// The HUD's pop-ups: the eleven records and the dropped twelfth, the delay with its one sound (and
// none while the voice is off), the three styles' sizes and alphas, a kind without picture.
#include <gtest/gtest.h>

#include <string>

#include "game/audio/sound.h"
#include "game/audio/sound_hooks.h"
#include "game/race/hud/hud_popups.h"
#include "game/settings/game_settings.h"
#include "game/shell/frame_clock.h"
#include "platform/audio.h"
#include "tests/game/race/hud/hud_fixture.h"
#include "tests/game/support/sound_test_support.h"

namespace {

using hud_testing::kViewHeight;
using hud_testing::kViewWidth;

class Popups : public hud_testing::HudFixture<> {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    for (const HudPopupKind& k : kHudPopupKindTable) picture(k.picture, 64, 32);
    gFrameTime = 100.0f;
    gGameSettings.voice_on = 1;
    gHudPopups.init();
  }
  // The pop-ups set up afresh in the same port (the engine reports the slots in use; that is cleared),
  // their slots hidden as every race frame starts.
  static void restart() {
    gHudPopups.init();
    qv_ClearError();
    for (int32_t s = kHudPopupFirstSlot; s < kHudPopupFirstSlot + kHudPopupRecords; ++s) qv_SetOverlayVisibility(s, false);
  }
  // The pop-up of the standings' "first place" (kind 4) and the like: 80 x 20 % shrinking to 16 x 4 %.
  void spawnShrinking(int32_t kind, int32_t style, float duration, float delay = 0.0f) {
    gHudPopups.spawn(kind, 320, 160, 80, 20, 16, 4, style, duration, delay);
  }
  static int32_t count(const HudPopup* list) {
    int32_t n = 0;
    for (; list != nullptr; list = list->next) ++n;
    return n;
  }
};

TEST_F(Popups, ATwelfthIsDroppedWhileTheElevenRunAndEnd) {
  for (int i = 0; i < 12; ++i) spawnShrinking(2, 0, 1.0f);
  EXPECT_EQ(count(gHudPopups.activeList), 11);
  EXPECT_EQ(gHudPopups.freeList, nullptr);
  gFrameTime = 100.5f;
  gHudPopups.update();
  for (int32_t s = kHudPopupFirstSlot; s < kHudPopupFirstSlot + kHudPopupRecords; ++s) {
    EXPECT_TRUE(visible(s)) << s;
    EXPECT_EQ(slot(s).texture, qv_GetTextureIDFromName("h_check.jpg")) << s;
    EXPECT_EQ(slot(s).x, 320.0f) << s;
  }
  gFrameTime = 101.01f;
  gHudPopups.update();
  EXPECT_EQ(gHudPopups.activeList, nullptr);
  EXPECT_EQ(count(gHudPopups.freeList), 11);
  for (int32_t s = kHudPopupFirstSlot; s < kHudPopupFirstSlot + kHudPopupRecords; ++s) EXPECT_FALSE(visible(s)) << s;
}

TEST_F(Popups, SizeAndAlphaFollowTheStyle) {
  struct Case {
    int32_t style;
    float t;
    float widthPercent, heightPercent;
    int alpha;
  };
  const Case cases[] = {
      {0, 0.25f, 64.0f, 16.0f, 191},   // shrinking and fading out from the start
      {1, 0.25f, 80.0f, 20.0f, 127},   // fading in at the start size
      {1, 0.75f, 48.0f, 12.0f, 127},   // then halfway to the end size, fading out
      {2, 0.1f, 73.6f, 18.4f, 127},    // fading in while the size comes back to the start
      {2, 0.6f, 48.0f, 12.0f, 127},    // then shrinking and fading out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " at " << c.t);
    restart();
    gFrameTime = 100.0f;
    spawnShrinking(4, c.style, 1.0f);
    gFrameTime = 100.0f + c.t;
    gHudPopups.update();
    const qv_Overlay o = slot(gHudPopups.activeList->slot);
    EXPECT_TRUE(o.flags & qv_kOverlayVisible);
    EXPECT_NEAR(o.width, c.widthPercent * kViewWidth / 100.0f, 0.05f);
    EXPECT_NEAR(o.height, c.heightPercent * kViewHeight / 100.0f, 0.05f);
    EXPECT_NEAR(o.color[3], c.alpha, 1);
  }
}

TEST_F(Popups, AKindWithoutPictureEndsAtOnce) {
  qv_ReleaseTexture(qv_GetTextureIDFromName("h_set.jpg"));
  restart();
  spawnShrinking(11, 1, 2.0f);
  gFrameTime = 100.1f;
  gHudPopups.update();
  EXPECT_EQ(gHudPopups.activeList, nullptr);
  EXPECT_FALSE(visible(kHudPopupFirstSlot));
}

TEST_F(Popups, TheStartCountdownSpawnsThroughTheSoundHook) {
  gSoundHooks.spawnCountdownPopup = spawnCountdownPopup;
  soundSpawnCountdownPopup(CountdownPopup{12, 320.0f, 160.0f, {80, 20, 16, 4, 1, 0.8f}});
  ASSERT_NE(gHudPopups.activeList, nullptr);
  EXPECT_EQ(gHudPopups.activeList->kind, 12);
  EXPECT_EQ(gHudPopups.activeList->duration, 0.8f);
  EXPECT_EQ(gHudPopups.activeList->startTime, 100.0f);
  gSoundHooks = SoundHooks{};
}

// The delayed pop-up's sound on the loopback device.
class PopupSounds : public Popups {
 protected:
  void SetUp() override {
    Popups::SetUp();
    gGameSettings.soundQuality = 2;
    gGameSettings.game_volume = 100;
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(sound_test::kRate, 0, &why), platform::AudioStatus::Ok) << why;
    ASSERT_TRUE(initA3dSound(&why)) << why;
    sound_test::Folder folder;
    folder.files.push_back({45, sound_test::toneWav(2.0)});
    ASSERT_TRUE(loadSoundFolder(folder.view(), &why)) << why;
  }
  void TearDown() override {
    releaseAllSounds();
    shutdownA3dSound();
    Popups::TearDown();
  }
};

TEST_F(PopupSounds, ADelayedPopupWaitsHiddenAndSilentThenSoundsOnceUnlessTheVoiceIsOff) {
  for (const int voice : {1, 0}) {
    SCOPED_TRACE(voice);
    restart();
    gFrameTime = 100.0f;
    spawnShrinking(0, 1, 1.0f, 0.5f);  // best lap: sound 45
    gFrameTime = 100.4f;
    gHudPopups.update();
    EXPECT_FALSE(visible(gHudPopups.activeList->slot));
    EXPECT_FALSE(isSoundPlaying(45));
    gGameSettings.voice_on = voice;
    gFrameTime = 100.6f;
    gHudPopups.update();
    EXPECT_TRUE(visible(gHudPopups.activeList->slot));
    EXPECT_EQ(isSoundPlaying(45), voice == 1);
    stopSound(45);
    gGameSettings.voice_on = 1;
    gFrameTime = 100.7f;
    gHudPopups.update();
    EXPECT_FALSE(isSoundPlaying(45));  // due once only
  }
}

}  // namespace
