// Commentator remarks: groups, no repeats, one at a time, the spacing of position remarks.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/audio/commentator.h"
#include "platform/random.h"
#include "tests/game/support/sound_test_support.h"

namespace {

using namespace sound_test;

std::vector<int> gDraws;
int nextDraw() {
  if (gDraws.empty()) return 0;
  int v = gDraws.front();
  gDraws.erase(gDraws.begin());
  return v;
}

float& gClock = gGameClock;
bool gState10 = false;
int gStateWord = 0;
bool gFinished = false;

// The draw u that scales to r of 0..m (u / 32767 x m rounds to r).
int drawFor(int r, int m) { return (r * 32767 + m / 2) / m; }

class CommentatorTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    resetCommentator();
    setCommentatorRandomSource(nextDraw);
    gDraws.clear();
    gClock = 10;
    gState10 = false;
    gStateWord = 0;
    gFinished = false;
    gSoundHooks.localRiderInState10 = [] { return gState10; };
    gSoundHooks.raceStateWord = [] { return gStateWord; };
    gSoundHooks.localRacerFinished = [] { return gFinished; };
  }
  void TearDown() override {
    setCommentatorRandomSource(nullptr);
    resetCommentator();
    SoundFixture::TearDown();
  }
};

TEST_F(CommentatorTest, RandomRemarksNeverRepeatAMember) {
  gDraws = {32767, 32767, 32767, 0, 0};
  std::vector<int> heard;
  for (int i = 0; i < 5; ++i) {
    commentRandom();
    heard.push_back(lastRemarkSound());
  }
  // 5, then 5 again moves on past the end to 0, then 5, then 0 twice: 0 and 1.
  EXPECT_EQ(heard, (std::vector<int>{119, 114, 119, 114, 115}));

  // With the game's own generator: never the same twice in a row, every member comes up.
  setCommentatorRandomSource(nullptr);
  platform::gameSeedRandom(7);
  std::set<int> seen;
  int previous = lastRemarkSound();
  for (int i = 0; i < 200; ++i) {
    commentRandom();
    ASSERT_NE(lastRemarkSound(), previous);
    previous = lastRemarkSound();
    seen.insert(previous);
  }
  EXPECT_EQ(seen, (std::set<int>{114, 115, 116, 117, 118, 119}));
}

TEST_F(CommentatorTest, StateRemarksByDrawSpeedAndTheLastOne) {
  struct Case {
    int r;         // the draw 0..11
    float speed;
    int remark;    // 0: none
  };
  const Case cases[] = {
      {0, 4000, 122},
      {10, 3000, 121},  // index 0 below speed 3200 becomes 1
      {10, 4000, 120},
      {5, 4000, 123},  {7, 4000, 0},  // 6 to 9 say nothing
      {4, 4000, 120},   // 3 again moves on past 3 to 0
      {11, 4000, 121},  {11, 4000, 122},  // 1 again becomes 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "draw " << c.r << " speed " << c.speed);
    int before = lastRemarkSound();
    gDraws = {drawFor(c.r, 11)};
    commentStateChange(c.speed);
    EXPECT_EQ(lastRemarkSound(), c.remark ? c.remark : before);
  }
}

TEST_F(CommentatorTest, LapTimeRemarksByTime) {
  struct Case {
    bool record;
    int32_t ms;
    std::set<int> group;
  };
  const Case cases[] = {
      {false, 1, {102, 106, 109, 110, 111}},
      {false, 5000, {102, 106, 109, 110, 111}},
      {false, 5001, {103, 104, 105}},
      {false, 20000, {103, 104, 105}},
      {false, 20001, {107, 108}},
      {true, 1, {112, 113}},
  };
  setCommentatorRandomSource(nullptr);
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) {
      commentLapTime(c.record, c.ms);
      EXPECT_EQ(c.group.count(lastRemarkSound()), 1u) << c.ms << ": " << lastRemarkSound();
    }
  }
  // The fast group's members by index: 0 102, 1 106, 2 109, 3 110, 4 111.
  resetCommentator();
  setCommentatorRandomSource(nextDraw);
  std::vector<int> heard;
  for (int k : {1, 2, 3, 4}) {
    gDraws = {drawFor(k, 4)};
    commentLapTime(false, 100);
    heard.push_back(lastRemarkSound());
  }
  EXPECT_EQ(heard, (std::vector<int>{106, 109, 110, 111}));
}

TEST_F(CommentatorTest, PositionRemarksAreSpacedAndWaitForTheRace) {
  gDraws = {0};  // member 0 is the group's last (it starts at 0): the next one
  commentOvertakes();
  EXPECT_EQ(lastRemarkSound(), 126);
  gClock = 12;  // 2 seconds later: dropped
  gDraws = {drawFor(2, 2)};
  commentOvertaken();
  EXPECT_EQ(lastRemarkSound(), 126);
  gClock = 14;  // 4 seconds later: heard
  commentOvertaken();
  EXPECT_EQ(lastRemarkSound(), 101);
  gClock = 20;
  gDraws = {0};
  commentTakesLead();
  EXPECT_EQ(lastRemarkSound(), 127);
  gClock = 30;
  gDraws = {drawFor(1, 5)};
  commentTakesLead();
  EXPECT_EQ(lastRemarkSound(), 124);

  // A new race: the clock starts again below the last time, which then does not block.
  gClock = 6;
  gDraws = {32767};
  commentOvertakes();
  EXPECT_EQ(lastRemarkSound(), 127);

  // Not in the first 5 seconds, not in rider state 10, not with the race state word set.
  resetCommentator();
  gClock = 4.9f;
  commentOvertakes();
  EXPECT_EQ(lastRemarkSound(), 0);
  gClock = 50;
  gState10 = true;
  commentOvertakes();
  gState10 = false;
  gStateWord = 3;
  commentTakesLead();
  EXPECT_EQ(lastRemarkSound(), 0);
}

TEST_F(CommentatorTest, VoiceOffReplayAndFinishedRacers) {
  gGameSettings.voice_on = 0;
  commentRandom();
  commentStateChange(5000);
  commentLapTime(true, 1000);
  commentTakesLead();
  commentOvertakes();
  commentOvertaken();
  EXPECT_EQ(lastRemarkSound(), 0);

  gGameSettings.voice_on = 1;
  gSoundHooks.replayPlaying = [] { return true; };
  commentLapTime(false, 1000);
  EXPECT_EQ(lastRemarkSound(), 0);
  gSoundHooks.replayPlaying = nullptr;

  // A finished racer gets lap-time remarks, but neither random nor state remarks.
  gFinished = true;
  commentRandom();
  gDraws = {drawFor(0, 11)};
  commentStateChange(5000);
  EXPECT_EQ(lastRemarkSound(), 0);
  commentLapTime(true, 1000);
  EXPECT_EQ(lastRemarkSound(), 113);
  gFinished = false;
  gSoundHooks.raceOver = [] { return true; };
  commentRandom();
  EXPECT_EQ(lastRemarkSound(), 113);
}

TEST_F(CommentatorTest, OneRemarkAtATime) {
  loadSlots({114, 115, 116, 117, 118, 119}, 0.1);
  gDraws = {0, 32767};
  commentRandom();
  EXPECT_EQ(lastRemarkSound(), 115);
  EXPECT_TRUE(isSoundPlaying(115));
  EXPECT_FLOAT_EQ(getSoundGain(115), 0.7f);
  commentRandom();  // the first still sounds
  EXPECT_EQ(lastRemarkSound(), 115);
  render(kRate / 5);
  EXPECT_FALSE(isSoundPlaying(115));
  commentRandom();
  EXPECT_EQ(lastRemarkSound(), 119);
}

}  // namespace
