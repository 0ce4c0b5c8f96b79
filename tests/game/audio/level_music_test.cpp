// The second music path nobody calls, on the loopback device: only a listed level names the track, the
// fades reach 0.35, 0.21 and 0.7 on the clock, the intro track stands in without a level; and slot 0
// played looping at the origin.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/audio/level_music.h"
#include "platform/audio_stream.h"
#include "platform/paths.h"
#include "tests/game/support/sound_test_support.h"
#include "tests/support/test_paths.h"

namespace {

using namespace sound_test;

class LevelMusicTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    root_ = testing_support::freshScratchFolder();
    oldRoot_ = platform::gameRoot();
    platform::setGameRoot(root_);
    gGameSettings.sound_music_on = 1;
    gSoundHooks.levelListed = [](const char* name) { return std::strcmp(name, "Bear Junction") == 0; };
    const std::vector<uint8_t> wav = toneWav(0.25);
    platform::writeWholeFile("tone.wav", wav.data(), wav.size());
    ASSERT_TRUE(encodeMp3(platform::resolvePath("tone.wav"), platform::resolvePath("tone.mp3")));
    std::vector<uint8_t> mp3;
    ASSERT_TRUE(platform::readWholeFile("tone.mp3", mp3));
    for (const char* path : {".\\Levels\\Bear Junction.mp3", ".\\Levels\\Lumber Run.mp3", ".\\MUSIC\\Intro.mp3"}) {
      platform::createFolder(std::string(path).substr(0, std::string(path).rfind('\\')));
      ASSERT_TRUE(platform::writeWholeFile(path, mp3.data(), mp3.size()));
    }
  }
  void TearDown() override {
    stopLevelMusic3d();
    platform::setGameRoot(oldRoot_);
    SoundFixture::TearDown();
  }
  std::string root_;
  std::string oldRoot_;
};

TEST_F(LevelMusicTest, OnlyAListedLevelNamesTheTrack) {
  // "Lumber Run" has a file but the level table does not list it; the others are no levels at all.
  for (const char* name : {"Lumber Run", "..\\MUSIC\\Intro", "Bear Junction\\..\\..\\tone"}) {
    EXPECT_FALSE(startLevelMusic3d(name)) << name;
    EXPECT_STREQ(levelMusic3dPath(), "") << name;
  }
  ASSERT_TRUE(startLevelMusic3d("Bear Junction"));
  EXPECT_STREQ(levelMusic3dPath(), ".\\Levels\\Bear Junction.mp3");
  EXPECT_TRUE(levelMusic3dPlaying());
  ASSERT_TRUE(startLevelMusic3d(nullptr));
  EXPECT_STREQ(levelMusic3dPath(), ".\\MUSIC\\Intro.mp3");
  // Music off: nothing plays.
  gGameSettings.sound_music_on = 0;
  EXPECT_FALSE(startLevelMusic3d("Bear Junction"));
  EXPECT_FALSE(levelMusic3dPlaying());
}

TEST_F(LevelMusicTest, TheFadesRunOnTheClock) {
  ASSERT_TRUE(startLevelMusic3d("Bear Junction"));
  updateLevelMusic3d();
  EXPECT_FLOAT_EQ(levelMusic3dGain(), 0.0f);
  platform::advanceClock(1.5);
  updateLevelMusic3d();
  EXPECT_NEAR(levelMusic3dGain(), 0.175f, 1e-4);
  platform::advanceClock(1.5);
  updateLevelMusic3d();
  EXPECT_FLOAT_EQ(levelMusic3dGain(), kLevelMusicStartGain);
  dampenLevelMusic3d();
  platform::advanceClock(0.05);
  updateLevelMusic3d();
  EXPECT_NEAR(levelMusic3dGain(), 0.28f, 1e-4);
  platform::advanceClock(0.05);
  updateLevelMusic3d();
  EXPECT_FLOAT_EQ(levelMusic3dGain(), kLevelMusicDampedGain);
  raiseLevelMusic3d();
  platform::advanceClock(1.0);
  updateLevelMusic3d();
  EXPECT_FLOAT_EQ(levelMusic3dGain(), kLevelMusicRaisedGain);
  // Looping: still active after longer than the track.
  platform::advanceClock(5.0);
  EXPECT_TRUE(levelMusic3dPlaying());
  stopLevelMusic3d();
  EXPECT_FALSE(levelMusic3dPlaying());
}

TEST_F(LevelMusicTest, SlotZeroLoopsAtTheOrigin) {
  loadSlots({0}, 0.2);
  playSlotZeroLoopAtOrigin();
  EXPECT_TRUE(isSoundPlaying(0));
  render(20000);  // longer than the sound: it loops
  EXPECT_TRUE(isSoundPlaying(0));
  stopSound(0);
}

}  // namespace
