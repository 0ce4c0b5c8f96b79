// The music player: its track list from packs and the music folder, volumes, random picks, fades,
// continuation and selectMusic, on the loopback device with short MP3 tracks made by lame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/audio/music_player.h"
#include "platform/paths.h"
#include "tests/game/support/sound_test_support.h"
#include "tests/support/test_paths.h"

namespace {

using namespace sound_test;

// Scripted results for the player's random source. Each call of nextRandom takes the front value
// off the list, so a test states the draws it expects, one value for each. A draw from an empty
// list would call front() on an empty vector, which is undefined, so the values must be set before
// the pick.
std::vector<int> gRandomValues;
int nextRandom() {
  int v = gRandomValues.front();
  gRandomValues.erase(gRandomValues.begin());
  return v;
}

class MusicTest : public ::testing::Test {
 protected:
  // The hooks and settings are globals that outlive a test, so they are set afresh each time. The
  // manual clock keeps measured fade times independent of how fast the machine runs. No output is
  // opened here: a test that needs a stream calls openLoopback itself.
  void SetUp() override {
    root_ = testing_support::freshScratchFolder();
    platform::setGameRoot(root_);
    gSoundHooks = SoundHooks{};
    gGameSettings.soundQuality = 1;
    gGameSettings.sound_music_on = 1;
    gGameSettings.sound_TitleMusicVolume = 2;
    gGameSettings.sound_GameMusicVolume = 7;
    gGameSettings.sound_GameMusic = 1;
    gGameSettings.sound_random_index = 0;
    platform::setManualClock(true);
  }
  // gMusicPlayer is global too, so it is shut down while the audio output is still open. Its
  // random source is cleared so that a later test does not draw from an empty gRandomValues.
  void TearDown() override {
    gMusicPlayer.shutdown();
    gMusicPlayer.setRandomSource(nullptr);
    platform::closeAudio();
    platform::setManualClock(false);
  }
  void openLoopback() {
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(kRate, 0, &why), platform::AudioStatus::Ok) << why;
  }
  // A short MP3 tone, encoded once per test into the scratch folder; returns its bytes.
  std::vector<uint8_t> mp3Bytes() {
    // An empty mp3_ marks "not encoded yet", so several musicFile calls in one test run the
    // encoder once.
    if (mp3_.empty()) {
      auto wav = toneWav(0.25);
      platform::writeWholeFile("tone.wav", wav.data(), wav.size());
      EXPECT_TRUE(encodeMp3(platform::resolvePath("tone.wav"), platform::resolvePath("tone.mp3")));
      platform::readWholeFile("tone.mp3", mp3_);
    }
    return mp3_;
  }
  void musicFile(const std::string& name) {
    platform::createFolder(".\\Music");
    auto bytes = mp3Bytes();
    ASSERT_TRUE(platform::writeWholeFile(".\\Music\\" + name, bytes.data(), bytes.size()));
  }
  std::string root_;
  std::vector<uint8_t> mp3_;
};

// Stands in for a merged file. An entry with no bytes makes the reader return false, which is how
// a test describes a track that cannot be read.
MusicPackView pack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  MusicPackView view;
  view.fileCount = static_cast<int>(files.size());
  // The list is captured by value because callers pass temporaries, which are gone by the time a
  // stored callback might run.
  view.file = [files](int position, std::string& name, std::vector<uint8_t>& bytes) {
    name = files[static_cast<size_t>(position)].first;
    bytes = files[static_cast<size_t>(position)].second;
    return !bytes.empty();
  };
  return view;
}

TEST_F(MusicTest, TrackListFromPacksAndTheMusicFolder) {
  MusicPlayer player;
  EXPECT_STREQ(player.trackTitle(0), "<empty>");
  // The unreadable entry takes no place in the list, so "1.Zweite.mp3" becomes track 1 and its
  // copy is tmp1.mp3. The copies are numbered by list position, not by the number in the file
  // name.
  player.addMusicPackFrom("defaultmusic", pack({{"0.First Song.mp3", {1, 2, 3}}, {"7.broken.mp3", {}}, {"1.Zweite.mp3", {4}}}));
  player.addMusicPackFrom("musicpack", pack({{"0.Never.mp3", {9}}}));  // no "musicpack.mrg": an empty group
  platform::createFolder(".\\Music\\d.mp3");  // a folder, not a track
  // The extension counts in any letter case and must come last, so "notes.txt" and "c.mp3.bak"
  // drop out. The files are written with "b" before "a" but are expected in name order.
  for (const char* name : {"b.MP3", "a.mp3", "notes.txt", "c.mp3.bak", "12.Numbered.Mp3"}) {
    ASSERT_TRUE(platform::writeWholeFile(std::string(".\\Music\\") + name, "x", 1));
  }
  // ".\Music\" and this name make a path of 256 characters: it does not fit and is left out.
  std::string longName(244, 'L');
  longName += ".mp3";
  ASSERT_TRUE(platform::writeWholeFile(".\\Music\\" + longName, "x", 1));
  player.addFolder("Music");

  ASSERT_EQ(player.trackCount(), 5);
  ASSERT_EQ(player.groupCount(), 3);
  // The first pack gives tracks 0 and 1. The empty group still takes a place and starts at 2,
  // where the folder's group starts as well.
  EXPECT_EQ(player.groupStart(0), 0);
  EXPECT_EQ(player.groupStart(1), 2);
  EXPECT_EQ(player.groupStart(2), 2);
  const char* titles[] = {"First Song", "Zweite", "Numbered", "a", "b"};
  const char* paths[] = {".\\tmp\\tmp0.mp3", ".\\tmp\\tmp1.mp3", ".\\Music\\12.Numbered.Mp3", ".\\Music\\a.mp3",
                         ".\\Music\\b.MP3"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(player.trackTitle(i), titles[i]);
    EXPECT_STREQ(player.trackPath(i), paths[i]);
  }
  std::vector<uint8_t> copy;
  ASSERT_TRUE(platform::readWholeFile(".\\tmp\\tmp1.mp3", copy));
  EXPECT_EQ(copy, std::vector<uint8_t>{4});

  // At the end only the player's copies go; the folder goes when nothing else is in it.
  ASSERT_TRUE(platform::writeWholeFile(".\\tmp\\mine.txt", "keep", 4));
  player.shutdown();
  EXPECT_FALSE(platform::fileExists(".\\tmp\\tmp0.mp3"));
  EXPECT_FALSE(platform::fileExists(".\\tmp\\tmp1.mp3"));
  EXPECT_TRUE(platform::fileExists(".\\tmp\\mine.txt"));
  EXPECT_TRUE(platform::fileExists(".\\Music\\a.mp3"));
  // A player can be filled again after shutdown. With "mine.txt" removed, the second shutdown
  // deletes the new copy and then finds the folder empty, so the folder goes too.
  player.addMusicPackFrom("defaultmusic", pack({{"0.Again.mp3", {1}}}));
  platform::removeFile(".\\tmp\\mine.txt");
  player.shutdown();
  EXPECT_FALSE(platform::folderExists(".\\tmp"));
  EXPECT_EQ(player.trackCount(), 0);
}

// The start-up makes ".\tmp" for the copies; a player that wrote none (a dedicated host has no music)
// still takes the empty folder away at the end, and leaves one that holds something else.
TEST_F(MusicTest, TheEmptyCopyFolderGoesAtTheEndEvenWithoutCopies) {
  MusicPlayer player;
  ASSERT_TRUE(platform::createFolder(".\\tmp"));
  ASSERT_TRUE(platform::writeWholeFile(".\\tmp\\mine.txt", "keep", 4));
  player.shutdown();
  EXPECT_TRUE(platform::fileExists(".\\tmp\\mine.txt"));
  platform::removeFile(".\\tmp\\mine.txt");
  player.shutdown();
  EXPECT_FALSE(platform::folderExists(".\\tmp"));
}

TEST_F(MusicTest, ListsStopAtTheirLimits) {
  MusicPlayer player;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // The names run from "0.t0.mp3" to "299.t299.mp3", so a title shows which entry landed at a
  // position: track 255 must be "t255".
  for (int i = 0; i < 300; ++i) files.push_back({std::to_string(i) + ".t" + std::to_string(i) + ".mp3", {1}});
  player.addMusicPackFrom("defaultmusic", pack(files));
  EXPECT_EQ(player.trackCount(), 256);
  EXPECT_STREQ(player.trackTitle(255), "t255");
  // An entry past the limit must not leave a copy behind that no track refers to.
  EXPECT_FALSE(platform::fileExists(".\\tmp\\tmp256.mp3"));
  // One group exists already, so only 15 of these 20 calls can add one. No track fits any more,
  // which is why group 15 starts at 256, the end of the list. A group number past the limit
  // answers -1.
  for (int i = 0; i < 20; ++i) player.addFolder("Music");
  EXPECT_EQ(player.groupCount(), 16);
  EXPECT_EQ(player.groupStart(15), 256);
  EXPECT_EQ(player.groupStart(16), -1);
}

TEST_F(MusicTest, VolumeSettingsGiveTheStreamVolume) {
  MusicPlayer player;
  EXPECT_FLOAT_EQ(player.volumeFactor(), 0.7f);
  struct Case {
    int setting;
    float factor;
  };
  for (Case c : {Case{0, 0.035f}, Case{4, 0.175f}, Case{9, 0.35f}}) {
    player.setVolume(c.setting);
    EXPECT_FLOAT_EQ(player.volumeFactor(), c.factor);
  }
  EXPECT_EQ(player.streamVolume(), 35);
}

// Twelve tracks in three groups starting at 0, 5 and 9; the paths need not exist for picking.
void twelveTracks(MusicPlayer& player) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 12; ++i) files.push_back({std::to_string(i) + ".t.mp3", {1}});
  player.addMusicPackFrom("defaultmusic", pack({files.begin(), files.begin() + 5}));
  player.addMusicPackFrom("defaultmusic", pack({files.begin() + 5, files.begin() + 9}));
  player.addMusicPackFrom("defaultmusic", pack({files.begin() + 9, files.end()}));
}

// The expected picks fit start + round(random * (last - start) / 32767), with last being the end
// of the whole list, not of the group. For group 1, start 5 and last 11: 2730 * 6 / 32767 is just
// under 0.5 and gives 5, while 2731 is just over and gives 6. A pick equal to the current track
// moves on by one, so 8 becomes 9, and past the end it returns to the group's start, so 11 becomes
// 5.
TEST_F(MusicTest, RandomPicksRunFromTheGroupToTheEndOfTheList) {
  MusicPlayer player;
  twelveTracks(player);
  player.setRandomSource(nextRandom);
  struct Case {
    int group;
    int current;
    int random;
    int pick;
  };
  for (Case c : {Case{1, 0, 0, 5}, Case{1, 0, 32767, 11}, Case{1, 0, 16383, 8}, Case{1, 0, 2730, 5},
                 Case{1, 0, 2731, 6}, Case{1, 8, 16383, 9}, Case{1, 11, 32767, 5}, Case{0, 11, 32767, 0},
                 Case{2, 0, 10000, 10}, Case{2, 10, 10000, 11}}) {
    SCOPED_TRACE(::testing::Message() << "group " << c.group << " random " << c.random);
    // Only sets the current track, which the pick must avoid. No output is open, so this test
    // checks the player's bookkeeping and not a stream.
    player.play(c.current, false, false, false, 5, 0);
    gRandomValues = {c.random};
    player.playRandom(false, false, 5, 0, c.group);
    EXPECT_EQ(player.currentTrack(), c.pick);
    EXPECT_EQ(player.currentGroup(), c.group);
    EXPECT_EQ(player.mode(), MusicPlayer::kModeRandom);
    EXPECT_FALSE(player.currentLoops());
  }
  // A group outside the list, or one with no track from its start on, plays nothing.
  player.play(3, false, false, false, 5, 0);
  player.playRandom(false, false, 5, 0, 3);
  player.playRandom(false, false, 5, 0, -1);
  EXPECT_EQ(player.currentTrack(), 3);
  // The last case used up its value, so the two refused calls had to return before drawing a
  // number.
  EXPECT_TRUE(gRandomValues.empty());
}

TEST_F(MusicTest, NothingPlaysWhenSoundIsOffOrWithoutTheRaceView) {
  openLoopback();
  musicFile("a.mp3");
  MusicPlayer player;
  player.addFolder("Music");
  gGameSettings.soundQuality = 0;
  player.play(0, false, false, true, 9, 0);
  EXPECT_FALSE(player.hasStream());
  gGameSettings.soundQuality = 2;
  gSoundHooks.noRaceView = [] { return true; };
  player.play(0, false, false, true, 9, 0);
  EXPECT_FALSE(player.hasStream());
  gSoundHooks.noRaceView = nullptr;
  player.play(0, false, false, true, 9, 0);
  EXPECT_TRUE(player.streamActive());
  // A stream is active at this point, so this also shows that a bad track number ends the one that
  // was playing.
  player.play(200, false, false, true, 9, 0);  // past the list: no stream
  EXPECT_FALSE(player.hasStream());
  // This number lies beyond the 256 places a list can have, not just beyond its current count.
  player.play(100000, false, false, true, 9, 0);
  EXPECT_FALSE(player.hasStream());
}

// The fades block: play and fadeOutAndStop return when the fade is over, so the clock has moved by
// the fade time across the call. The third argument of play asks for the fade-in, the fifth is the
// volume setting and the last the fade time in seconds.
TEST_F(MusicTest, FadesTakeTheirTimeAndEndAtTheirVolume) {
  openLoopback();
  musicFile("a.mp3");
  MusicPlayer player;
  player.addFolder("Music");
  double start = platform::clockSeconds();
  player.play(0, false, true, true, 9, 1.0f);
  EXPECT_NEAR(platform::clockSeconds() - start, 1.0, 0.01);
  EXPECT_FLOAT_EQ(platform::audioStreamVolume(player.stream()), 0.35f);
  start = platform::clockSeconds();
  player.fadeOutAndStop(0.5f);
  EXPECT_NEAR(platform::clockSeconds() - start, 0.5, 0.01);
  EXPECT_FALSE(player.hasStream());
  // Without fades nothing waits.
  start = platform::clockSeconds();
  player.play(0, false, false, true, 4, 3.0f);
  // Exact equality is right here, because the fade time of 3 seconds must be ignored when no fade
  // is asked for.
  EXPECT_EQ(platform::clockSeconds(), start);
  EXPECT_FLOAT_EQ(platform::audioStreamVolume(player.stream()), 0.175f);
}

// Renders until the player's track has ended (the stream's own thread feeds it).
void playToEnd(MusicPlayer& player) {
  // Room for 1024 stereo frames, the amount rendered in each round below.
  std::vector<float> out(2048);
  // The limit uses real time because the fixture's clock is manual and would not run out by
  // itself. It keeps a stream that never ends from hanging the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (player.streamActive() && std::chrono::steady_clock::now() < deadline) {
    platform::renderAudio(out.data(), 1024);
    std::this_thread::yield();
  }
  // A failed ASSERT leaves only this helper, so the calling test carries on with its own checks.
  ASSERT_FALSE(player.streamActive());
}

// Reaching the end of a track changes nothing until poll is called. Poll then looks at the mode
// that the last start left behind: next, random, or neither.
TEST_F(MusicTest, WhenATrackEndsThePlayerGoesOn) {
  openLoopback();
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) musicFile(name);
  MusicPlayer player;
  player.addFolder("Music");

  // Next track, and after the last the first.
  player.playAllFromFirst(9);
  EXPECT_EQ(player.mode(), MusicPlayer::kModeNext);
  for (int expected : {1, 2, 0}) {
    playToEnd(player);
    player.poll();
    EXPECT_EQ(player.currentTrack(), expected);
    EXPECT_TRUE(player.streamActive());
    EXPECT_FLOAT_EQ(player.volumeFactor(), 0.35f);
  }

  // A random track of the group, never the one that just ended.
  player.setRandomSource(nextRandom);
  gRandomValues = {0};
  player.playRandom(false, false, 5, 0, 0);
  EXPECT_EQ(player.currentTrack(), 1);  // 0 was current: the next one
  playToEnd(player);
  // With three tracks 32767 picks the last one, track 2. Track 1 has just ended, so the pick needs
  // no step forward.
  gRandomValues = {32767};
  player.poll();
  EXPECT_EQ(player.currentTrack(), 2);
  EXPECT_EQ(player.mode(), MusicPlayer::kModeRandom);

  // A track played by choice does not go on.
  player.play(0, false, false, false, 5, 0);
  playToEnd(player);
  player.poll();
  EXPECT_FALSE(player.streamActive());
  EXPECT_EQ(player.currentTrack(), 0);
}

// selectMusic works on the global gMusicPlayer, so this test fills that one. In the rows where the
// choice counts, a choice of 2 or more plays track choice minus 2, so 3 gives track 1. Choice 1
// can give a random track, which does not loop, as in {0, 2, 1}.
TEST_F(MusicTest, SelectMusicByTheSettings) {
  openLoopback();
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "intro.mp3"}) musicFile(name);
  gMusicPlayer.addFolder("Music");  // tracks 0 to 3, then "intro" as 4
  gMusicPlayer.setRandomSource(nextRandom);
  const float title = 0.105f;  // setting 2
  const float game = 0.28f;    // setting 7
  const float before = 0.21f;  // setting 5, the track playing before
  struct Case {
    int situation;
    int musicOn;
    int choice;
    int track;  // -1: nothing plays afterwards
    bool loops;
    float volume;
  };
  // Track 3 at the "before" volume means the running music was left alone. Track 3 at another
  // volume, as in {2, 2, 0}, means the same track goes on at the volume of the new situation.
  const Case cases[] = {
      {0, 0, 1, 3, true, before},   {0, 1, 0, 0, true, title},    {0, 2, 0, 3, true, before},
      {0, 2, 3, 1, true, title},    {0, 2, 1, 2, false, title},   {1, 0, 0, 3, true, before},
      {1, 1, 2, 0, true, game},     {1, 2, 4, 2, true, game},     {2, 0, 0, -1, false, 0},
      {2, 1, 3, 1, true, game},     {2, 1, 1, 2, false, game},    {2, 2, 0, 3, true, game},
      {3, 0, 1, -1, false, 0},      {3, 1, 1, 0, true, title},    {3, 2, 1, 3, true, title},
      {4, 1, 1, -1, false, 0},      {5, 0, 1, -1, false, 0},      {5, 1, 1, 0, true, title},
      {5, 2, 0, -1, false, 0},      {5, 2, 5, 3, true, title},    {6, 1, 0, -1, false, 0},
      {6, 0, 2, 0, true, game},     {7, 1, 1, 4, false, title},   {7, 2, 1, 3, true, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "situation " << c.situation << ", music on " << c.musicOn << ", choice "
                                      << c.choice);
    // Every case starts from track 3, looping at setting 5. No situation's own volume equals that
    // 0.21, so an untouched player can be told from one that was changed.
    gMusicPlayer.play(3, false, false, true, 5, 0);
    gGameSettings.sound_music_on = static_cast<uint8_t>(c.musicOn);
    gGameSettings.sound_GameMusic = c.choice;
    // Assigning replaces a value that an earlier case did not draw, so leftovers cannot shift
    // later picks.
    gRandomValues = {16383};  // the middle of tracks 0 to 4: track 2
    selectMusic(c.situation, 0.1f);
    if (c.track < 0) {
      EXPECT_FALSE(gMusicPlayer.hasStream());
      continue;
    }
    ASSERT_TRUE(gMusicPlayer.streamActive());
    EXPECT_EQ(gMusicPlayer.currentTrack(), c.track);
    EXPECT_EQ(gMusicPlayer.currentLoops(), c.loops);
    EXPECT_FLOAT_EQ(gMusicPlayer.volumeFactor(), c.volume);
    // The player's factor alone could be right while a fade had stopped short, so the stream's
    // real volume is compared as well.
    EXPECT_FLOAT_EQ(platform::audioStreamVolume(gMusicPlayer.stream()), c.volume);
  }
}

}  // namespace
