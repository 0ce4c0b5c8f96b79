// The race limits and the race-over decision, driven frame by frame at 1/30 s as the race frame runs
// them (the limit check, then the race-over test): single play and a network host, lap races and a
// stunt contest, the kind-10 events' flags, and the race-over picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/race/race_rules_fixture.h"

namespace {

// Runs races against a clock stepped by hand and checks when they end, for what reason and with
// which picture. SetUp puts the shared clocks and limits at known values, hostNetworkRace or
// singlePlay picks the kind of race, and runUntilOver repeats the limit check and the race-over
// test until the second one answers true. Limits show up as kind-10 events, so the cases look at
// the performed events as well as at gRaceLimits and the racers. All of this state is global, so
// the kind of race has to be chosen before the frames run.
constexpr float kStep = 1.0f / 30.0f;

class RaceLimits : public race_rules_testing::RaceRulesFixture {
 protected:
  void SetUp() override {
    RaceRulesFixture::SetUp();
    // The frame time starts at 1000 and the game clock at 0, so a stored time shows which of the
    // two it came from: raceOverTime takes the first, endClock the second.
    gFrameTime = 1000.0f;
    gGameClock = 0.0f;
    gFrameStep = kStep;
    gScoreLimitOn = 0;
    gScoreLimit = 0;
    gRaceTimeLimit = 0.0f;
  }
  static std::vector<GameEvent> limitEvents() { return performedEvents(10); }
  // A network race hosted here with a race-over time-out.
  static void hostNetworkRace(float timeout) {
    gNetworkGame = 1;
    gRaceHooks.isHost = [] { return true; };
    gFinishTimeout = timeout;
    gRaceLimits.finishTimeout = timeout;
  }
  // Single play: the configured time-out of 600 s.
  static void singlePlay() {
    gFinishTimeout = 600.0f;
    gRaceLimits.finishTimeout = 600.0f;
  }
  // Frames from the clock `from` until the race is over (or `until`); the clock it was declared at.
  static float runUntilOver(float from, float until, const std::function<void()>& each = nullptr) {
    gGameClock = from;
    while (gGameClock < until) {
      // The clock is stepped before the checks, so the first check runs at from + 1/30 s and not
      // at from itself.
      gGameClock += kStep;
      gFrameTime += kStep;
      // Changes made by the callback come before the limit check and so count in the same frame.
      if (each) each();
      checkRaceLimits();
      if (runRaceOverTest()) return gRaceLimits.endClock;
    }
    // No race clock here is negative, so a race that does not end fails the comparison with its
    // expected time.
    return -1.0f;
  }
};

TEST_F(RaceLimits, NetworkFirstFinisherEndsTheRaceAfterTheTimeout) {
  hostNetworkRace(60.0f);
  // The finish enters at the first frame at or past 100 s but with a gate time of exactly 100, so
  // the end is due at 100 + 60 = 160.
  const float over = runUntilOver(90.0f, 400.0f, [this] {
    if (gGameClock >= 100.0f && racers[1].finished == 0) {
      racers[1].finished = 1;
      racers[1].lastGateTime = 100.0f;
    }
  });
  EXPECT_NEAR(over, 160.0f, 2 * kStep);
  const std::vector<GameEvent> events = limitEvents();
  // About 1800 more checks follow the finish during the time-out, yet the reason may be posted
  // only once.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].reason, kLimitFirstFinisher);
  // The event carries the finish time multiplied by 388, here 38800.
  EXPECT_EQ(events[0].value4, 100.0f * 388.0f);
  EXPECT_EQ(events[0].flag, 1);
  EXPECT_EQ(events[0].source, 0);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over_timeout.jpg");
}

TEST_F(RaceLimits, NobodyFinishingEndsAt2580AndSinglePlayGivesThatTime) {
  singlePlay();
  // Without a finisher the 2400 s limit takes over and leaves 180 s more: 2400 + 180 = 2580.
  const float over = runUntilOver(2390.0f, 3000.0f);
  EXPECT_NEAR(over, 2580.0f, 2 * kStep);
  // The comparison is exact because the unfinished local racer gets the limit itself, not the
  // clock of the frame that noticed it.
  EXPECT_EQ(racers[0].lastGateTime, 2580.0f);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over.jpg");
  const std::vector<GameEvent> events = limitEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].reason, kLimit2400);
}

TEST_F(RaceLimits, ALateFirstFinisherStillEndsAt2580) {
  hostNetworkRace(300.0f);
  racers[2].finished = 1;
  racers[2].lastGateTime = 2300.0f;
  // 2300 + 300 would give 2600, later than 2580, so the time-out is replaced by the 180 s that
  // follow 2400.
  const float over = runUntilOver(2300.0f, 3000.0f);
  EXPECT_NEAR(over, 2580.0f, 2 * kStep);
  EXPECT_EQ(gRaceLimits.finishTimeout, 180.0f);
}

TEST_F(RaceLimits, AnEarlyEnoughFinisherBefore2400KeepsItsTimeout) {
  hostNetworkRace(60.0f);
  racers[2].finished = 1;
  racers[2].lastGateTime = 2390.0f;
  // 2390 + 60 = 2450 comes before 2580, so passing 2400 on the way must not lengthen the race.
  const float over = runUntilOver(2390.0f, 3000.0f);
  EXPECT_NEAR(over, 2450.0f, 2 * kStep);
}

TEST_F(RaceLimits, SinglePlayEndsFiveSecondsAfterTheLocalFinishWhileOthersRace) {
  singlePlay();
  racers[0].finished = 1;
  racers[0].lastGateTime = 61.0f;
  // The configured time-out would allow 61 + 600 = 661, but the local finish ends the race at 61 +
  // 5 = 66.
  const float over = runUntilOver(61.0f, 200.0f);
  EXPECT_NEAR(over, 66.0f, 2 * kStep);
  EXPECT_EQ(racers[0].lastGateTime, 61.0f);  // a finished racer keeps its time
  EXPECT_EQ(gRace.raceOverReason, 1);
}

TEST_F(RaceLimits, EveryoneFinishedEndsANetworkRaceAtOnce) {
  hostNetworkRace(60.0f);
  for (GameObject& r : racers) {
    r.finished = 1;
    r.lastGateTime = 50.0f;
  }
  const float over = runUntilOver(50.0f, 100.0f);
  // The race has to be over in the first frame checked, so the tolerance is far below one step.
  EXPECT_NEAR(over, 50.0f + kStep, 1e-3f);
  const std::vector<GameEvent> events = limitEvents();
  // Both events come from that single frame, and the all-finished reason has to be the second.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].reason, kLimitAllFinished);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over.jpg");
}

TEST_F(RaceLimits, NetworkStuntContestEndsFiveSecondsAfterItsTimeLimit) {
  hostNetworkRace(60.0f);
  gRaceStyle = 1;
  gRaceTimeLimit = 300.0f;
  // The contest ends at 300 + 5 = 305; the 60 s time-out after a finisher plays no part.
  const float over = runUntilOver(295.0f, 400.0f);
  EXPECT_NEAR(over, 305.0f, 2 * kStep);
  for (const GameObject& r : racers) EXPECT_EQ(r.contestEndTime, 300.0f);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over_timelimit.jpg");
  EXPECT_TRUE(contestLimitReached());
}

TEST_F(RaceLimits, StuntScoreLimitEndsTheContestForThoseWhoReachedIt) {
  hostNetworkRace(60.0f);
  gRaceStyle = 1;
  gRaceTimeLimit = 600.0f;
  gScoreLimitOn = 1;
  gScoreLimit = 50000;
  FSMRider machine;
  RiderData rider;
  // The score is found through racers[1].rider and its stateMachine, so both links must be in
  // place before the frames run; 50010 is past the limit from the first check.
  machine.owner = &racers[1];
  machine.stuntScore = 50010;
  rider.stateMachine = &machine;
  racers[1].rider = &rider;
  const float over = runUntilOver(100.0f, 200.0f);
  EXPECT_NEAR(over, 105.0f, 2 * kStep);
  // The first check runs at about 100.033, so a stamp within 0.01 of 100 lies one frame step
  // before that check's clock.
  EXPECT_NEAR(racers[1].contestEndTime, 100.0f, 1e-2f);
  EXPECT_EQ(racers[0].contestEndTime, 0.0f);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over_scorelimit.jpg");
}

TEST_F(RaceLimits, The2400LimitAfterTheTimeLimitChangesNothing) {
  singlePlay();
  gRaceLimits.timeLimitReached = 1;
  const RaceLimitState before = gRaceLimits;
  postGameEvent(10, kLimit2400, 0, 0, nullptr, 2400.0f * 388.0f);
  EXPECT_EQ(gRaceLimits.limit2400Reached, 0);
  EXPECT_EQ(gRaceLimits.firstFinishTime, before.firstFinishTime);
  EXPECT_EQ(gRaceLimits.finishTimeout, before.finishTimeout);
}

TEST_F(RaceLimits, ANetworkClientChecksNothing) {
  gNetworkGame = 1;
  gRaceHooks.isHost = [] { return false; };
  racers[0].finished = 1;
  // On a host, the finished racer and a clock past 2400 would each be a reason to post an event.
  gGameClock = 2500.0f;
  checkRaceLimits();
  EXPECT_EQ(gRaceLimits.limit2400Reached, 0);
  EXPECT_EQ(gGameEventQueue.history.count, 0);
}

TEST_F(RaceLimits, ChoosingTheRaceOverPictureTwiceChangesNothing) {
  hostNetworkRace(60.0f);
  racers[1].targetRacer = &racers[2];
  racers[1].targetActive = 1;
  gRace.standingsShown = 1;
  gRace.standingsUntil = 1010.0f;
  gGameClock = 120.0f;
  chooseRaceOverPicture();
  EXPECT_EQ(gRace.raceOver, 1);
  EXPECT_EQ(gRace.notRacing, 1) << "the session answers no joins while the race ends";
  EXPECT_EQ(gRace.raceOverTime, 1000.0f);
  EXPECT_EQ(gRaceLimits.endClock, 120.0f);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over_timelimit.jpg");
  EXPECT_EQ(racers[1].targetRacer, nullptr);
  EXPECT_EQ(racers[1].targetActive, 0);
  EXPECT_EQ(gRace.standingsShown, 0);
  EXPECT_EQ(gRace.standingsUntil, 0.0f);
  gFrameTime = 1003.0f;
  gGameClock = 123.0f;
  // The second call meets later clocks, the all-finished flag, another reason and a new active
  // target; none of them may alter what the first call stored, and the new target stays active.
  gRaceLimits.allFinished = 1;
  gRace.raceOverReason = 4;
  racers[2].targetActive = 1;
  chooseRaceOverPicture();
  EXPECT_EQ(gRace.raceOverTime, 1000.0f);
  EXPECT_EQ(gRaceLimits.endClock, 120.0f);
  EXPECT_EQ(std::string(gRaceOverPictureName), "race_over_timelimit.jpg");
  EXPECT_EQ(gRace.raceOverReason, 4);
  EXPECT_EQ(racers[2].targetActive, 1);
}

}  // namespace
