// Sounds and music from the sample data, through the external-file layer: the slots of
// "commonsounds", the track of "defaultmusic", and the start-up's sound steps on the null output.
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/audio/music_player.h"
#include "platform/paths.h"
#include "tests/game/support/sound_test_support.h"
#include "tests/support/test_paths.h"

namespace {

using namespace sound_test;

class SampleSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string archive = testing_support::sampleRoot() + "/data.mrg";
    ASSERT_TRUE(platform::readWholeFile(archive, archive_)) << archive;
    // Copies go into a scratch game root; the sample root is only read.
    platform::setGameRoot(testing_support::freshScratchFolder());
    gErrorCode = 0;
    ASSERT_TRUE(qvu_InitExtFiles());
    qvu_AddMergedFile(qvu_kExtStreamMergedMemory, archive_.data(), archive_.size());
    ASSERT_EQ(gErrorCode, 0);
    gSoundHooks = SoundHooks{};
    gGameSettings.soundQuality = 1;
    gGameSettings.game_volume = 100;
    gGameSettings.sound_music_on = 1;
    gGameSettings.sound_TitleMusicVolume = 9;
    platform::setManualClock(true);
  }
  void TearDown() override {
    gMusicPlayer.shutdown();
    releaseAllSounds();
    shutdownA3dSound();
    qvu_ExitExtFiles();
    gErrorCode = 0;
    platform::setManualClock(false);
  }
  std::vector<uint8_t> archive_;
};

TEST_F(SampleSoundTest, CommonSoundsFillTheirSlots) {
  std::string why;
  ASSERT_EQ(platform::openAudioLoopback(kRate, 0, &why), platform::AudioStatus::Ok) << why;
  ASSERT_TRUE(initA3dSound(&why)) << why;
  ASSERT_TRUE(loadCommonSounds(&why)) << why;
  for (int id : {5, 6, 20, 27, 28, 29, 30, 32, 33, 34, 35, 43, 54, 55, 56, 60, 61, 89, 98}) EXPECT_TRUE(isSoundLoaded(id)) << id;
  EXPECT_FALSE(isSoundLoaded(0));
  EXPECT_FALSE(isSoundLoaded(99));
  playSound(6, false, 1, -1);
  Levels l = render(2048);
  EXPECT_GT(l.left, 0.01);
  EXPECT_GT(l.left, l.right);
}

TEST_F(SampleSoundTest, AFolderThatIsNotThereEndsTheLoading) {
  qvu_ExitExtFiles();
  ASSERT_TRUE(qvu_InitExtFiles());
  std::string why;
  EXPECT_FALSE(loadCommonSounds(&why));
  EXPECT_EQ(why, "qv_SetCurrentExtFolder error");
  gErrorCode = 0;
}

TEST_F(SampleSoundTest, TheSampleTrackIsCopiedAndDecodesToItsLength) {
  gMusicPlayer.addMusicPack("defaultmusic");
  gMusicPlayer.addMusicPack("musicpack");  // no "musicpack.mrg": an empty group, no error
  gMusicPlayer.addFolder("Music");
  EXPECT_EQ(gErrorCode, 0);
  ASSERT_EQ(gMusicPlayer.trackCount(), 1);
  EXPECT_EQ(gMusicPlayer.groupCount(), 3);
  EXPECT_STREQ(gMusicPlayer.trackTitle(0), "Sample Theme");
  EXPECT_STREQ(gMusicPlayer.trackPath(0), ".\\tmp\\tmp0.mp3");
  platform::PcmSound decoded;
  std::string why;
  ASSERT_TRUE(platform::decodeMp3File(gMusicPlayer.trackPath(0), decoded, &why)) << why;
  EXPECT_EQ(decoded.sampleRate, 44100);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.frames(), 88200u);  // two seconds, exactly
  gMusicPlayer.shutdown();
  EXPECT_FALSE(platform::fileExists(".\\tmp\\tmp0.mp3"));
}

// The start-up's sound steps in their order, on OpenAL's null output as a headless machine has it:
// the title music plays and a slot plays, unheard.
TEST_F(SampleSoundTest, StartUpStepsOnTheNullOutput) {
  std::string why;
  ASSERT_TRUE(initBassSound(&why)) << why;
  ASSERT_TRUE(initA3dSound(&why)) << why;
  gMusicPlayer.addMusicPack("defaultmusic");
  gMusicPlayer.addMusicPack("musicpack");
  gMusicPlayer.addFolder("Music");
  selectMusic(kMusicStop, 1.0f);
  selectMusic(kMusicTitle, 0.01f);
  ASSERT_TRUE(loadCommonSounds(&why)) << why;
  EXPECT_TRUE(gMusicPlayer.streamActive());
  EXPECT_EQ(gMusicPlayer.currentTrack(), 0);
  EXPECT_TRUE(gMusicPlayer.currentLoops());
  playSound(5, false, 0.4f, 0);
  EXPECT_TRUE(platform::audioAvailable());
  selectMusic(kMusicStop, 1.0f);
  EXPECT_FALSE(gMusicPlayer.hasStream());
}

}  // namespace
