#include "game/net/traffic_stats.h"

#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/race/race_setup.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"

namespace {

class TrafficStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setManualClock(true);
    platform::resetClock();
    startTimer();
    gFrameTime = 0.0f;
    gGameClock = -10.0f;
    gRaceTimeLimit = 100.0f;
    BeginTrafficPhase(0, "Chat");
  }
  void TearDown() override {
    gGameClock = 0.0f;
    gRaceTimeLimit = 0.0f;
    platform::setManualClock(false);
  }
  void advance(double seconds) { platform::advanceClock(seconds); }
};

TEST_F(TrafficStatsTest, EachDatagramCountsItsLengthAndThirtyTwoBytes) {
  CountSentTraffic(100, false);
  CountSentTraffic(10, true);
  CountReceivedTraffic(100);
  const TrafficStats& t = gTrafficStats;
  EXPECT_EQ(t.sentThisSecond, 132u + 42u);
  EXPECT_EQ(t.sentTotal, 174u);
  EXPECT_EQ(t.datagramsThisSecond, 2);
  EXPECT_EQ(t.flaggedThisSecond, 1);
  EXPECT_EQ(t.receivedThisSecond, 132u);
  EXPECT_EQ(t.receivedTotal, 132u);
  EXPECT_EQ(t.minSentPerSecond, 999999u);  // no second has passed

  ClearTrafficTotals();
  EXPECT_EQ(t.sentTotal, 0u);
  EXPECT_EQ(t.receivedTotal, 0u);
  EXPECT_EQ(t.sentThisSecond, 174u);
}

TEST_F(TrafficStatsTest, SecondsFoldIntoMinimaAndMaximaOnlyWhenTrafficComes) {
  CountSentTraffic(100, false);          // 132 in the first second
  advance(1.0);
  CountSentTraffic(68, false);           // the tick folds 132 + 100 (this datagram counts first), then clears
  EXPECT_EQ(gTrafficStats.maxSentPerSecond, 232u);
  EXPECT_EQ(gTrafficStats.minSentPerSecond, 232u);
  EXPECT_EQ(gTrafficStats.minReceivedPerSecond, 0u);
  EXPECT_EQ(gTrafficStats.sentThisSecond, 0u);
  EXPECT_FLOAT_EQ(gTrafficStats.secondStart, 1.0f);
  // No tick happens without traffic: the counters cover the time since the last one.
  advance(0.9);
  CountReceivedTraffic(8);
  EXPECT_EQ(gTrafficStats.receivedThisSecond, 40u);
  EXPECT_FLOAT_EQ(gTrafficStats.secondStart, 1.0f);
}

TEST_F(TrafficStatsTest, AfterALongStallTheSecondRestartsAtTheCurrentTime) {
  advance(1.2);
  CountSentTraffic(0, false);
  EXPECT_FLOAT_EQ(gTrafficStats.secondStart, 1.0f);  // 0.2 s behind: advanced by one second
  advance(30.0);
  CountSentTraffic(0, false);
  EXPECT_NEAR(gTrafficStats.secondStart, 31.2f, 1e-4);  // not 2.0 and catching up
}

TEST_F(TrafficStatsTest, PhasesFollowTheRaceClock) {
  advance(1.0);
  CountSentTraffic(0, false);
  EXPECT_EQ(gTrafficStats.phase, 0);
  gGameClock = 5.0f;  // the race clock runs within the limit
  gFrameTime = 1.9f;
  advance(1.0);
  CountSentTraffic(100, false);
  EXPECT_EQ(gTrafficStats.phase, 1);
  EXPECT_FLOAT_EQ(gTrafficStats.phaseStart, 1.9f);
  EXPECT_EQ(gTrafficStats.minSentPerSecond, 0u);  // the fresh phase folds its cleared counters
  EXPECT_EQ(gTrafficStats.sentTotal, 0u);
  gGameClock = 101.0f;  // past the limit: phase 2, then "End" in the same tick
  advance(2.0);         // the new phase's first second ended at 2.9 + 1
  CountSentTraffic(100, false);
  EXPECT_EQ(gTrafficStats.phase, 3);
  EXPECT_EQ(gTrafficStats.maxSentPerSecond, 0u);
  advance(1.5);
  CountSentTraffic(100, false);
  EXPECT_EQ(gTrafficStats.phase, 3);
  EXPECT_EQ(gTrafficStats.maxSentPerSecond, 0u);  // no longer updated
  EXPECT_EQ(gTrafficStats.sentTotal, 132u);  // the "End" phase began with cleared totals
}

}  // namespace
