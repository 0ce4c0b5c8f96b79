// The game event handlers in single play (every post performed at once) and on a host: the gate
// processing with its lap times and pop-ups, the checks, the rider's two posts, the racer removal and
// the posts that find the event pool exhausted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/race_lap_count.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/race/race_rules_fixture.h"

namespace {

constexpr int32_t kGates = 4;

// A gate event as the checkpoint list builds it: the gate x 1000, the hundredths in the reason and the
// whole seconds x 388.
GameEvent gateEvent(int32_t gate, float time) {
  GameEvent e;
  e.kind = 6;
  e.value1 = gate * 1000;
  writeGateEventTime(&e, time);
  return e;
}

class Handlers : public race_rules_testing::RaceRulesFixture {
 protected:
  void SetUp() override {
    RaceRulesFixture::SetUp();
    gFrameTime = 500.0f;
    gGameClock = 30.0f;
    gRaceLapCount = 3;
    gGameViewPort.width = 640;
    gGameViewPort.height = 480;
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
  }
  // A rider state machine for racer i (no body, no models).
  FSMRider& giveRider(int i) {
    machine_.owner = &racers[i];
    rider_.stateMachine = &machine_;
    racers[i].rider = &rider_;
    return machine_;
  }
  RiderData rider_;
  FSMRider machine_;
};

TEST_F(Handlers, LocalGatesCountLapsBestLapAndFinishWithTheirPopups) {
  GameObject& me = racers[0];
  me.bestLap = 5.0f;  // whatever it held before, the first lap replaces it
  struct Lap {
    float finishTime;
    float bestLap;
    std::vector<int32_t> lastGatePopups;
  };
  // Lap 1: 20 s (first lap, pop-up 9); lap 2: 18.5 s (new best: 0, then 8 with one lap left);
  // lap 3: 21.5 s, slower (the finish: 1, then 4 for first place, no best-lap pop-up).
  const Lap laps[] = {{20.0f, 20.0f, {9}}, {38.5f, 18.5f, {0, 8}}, {60.0f, 18.5f, {1, 4}}};
  float lapStart = 0.0f;
  for (int lap = 0; lap < 3; ++lap) {
    SCOPED_TRACE(lap);
    for (int32_t gate = 0; gate < kGates - 1; ++gate) {
      gHudPopups.init();
      const GameEvent e = gateEvent(gate, lapStart + 1.0f + static_cast<float>(gate));
      processGatePassage(&me, &e, kGates, true);
      EXPECT_EQ(popupKinds(), std::vector<int32_t>{2});
      EXPECT_EQ(me.nextGate, gate + 1);
    }
    gHudPopups.init();
    const GameEvent finish = gateEvent(kGates - 1, laps[lap].finishTime);
    gFrameTime = 500.0f + static_cast<float>(lap);
    processGatePassage(&me, &finish, kGates, true);
    EXPECT_EQ(me.laps, lap + 1);
    EXPECT_EQ(me.nextGate, 0);
    EXPECT_NEAR(me.lastLapTime, laps[lap].finishTime - lapStart, 1e-3f);
    EXPECT_NEAR(me.bestLap, laps[lap].bestLap, 1e-3f);
    EXPECT_EQ(me.lapStartTime, me.lastGateTime);
    EXPECT_EQ(popupKinds(), laps[lap].lastGatePopups);
    EXPECT_EQ(me.finished, lap == 2 ? 1 : 0);
    EXPECT_EQ(me.finishTimeStamp, lap == 2 ? 502.0f : 0.0f);  // the frame time of the finish
    lapStart = laps[lap].finishTime;
  }
  EXPECT_NEAR(me.previousBestLap, 18.5f, 1e-3f);
  // The place pop-up comes 2 s after the finish pop-up and shows for 0.8 s.
  ASSERT_NE(gHudPopups.activeList, nullptr);
  EXPECT_EQ(gHudPopups.activeList->kind, 4);
  EXPECT_EQ(gHudPopups.activeList->startTime, gFrameTime + 2.0f);
  EXPECT_EQ(gHudPopups.activeList->duration, 0.8f);
}

// After the finish the racer rides on through the gate behind the line: its finish time stays its last
// gate time (the race time the HUD and the results show), and its gate, laps and lap times stay.
TEST_F(Handlers, AGateAfterTheFinishChangesNothing) {
  GameObject& me = racers[0];
  gRaceLapCount = 1;
  for (int32_t gate = 0; gate < kGates; ++gate) {
    const GameEvent e = gateEvent(gate, 1.0f + static_cast<float>(gate));
    processGatePassage(&me, &e, kGates, false);
  }
  ASSERT_EQ(me.finished, 1);
  const float finish = me.lastGateTime;
  EXPECT_NEAR(me.lastLapTime, finish, 1e-3f);
  gHudPopups.init();
  const GameEvent after = gateEvent(0, finish + 0.75f);
  processGatePassage(&me, &after, kGates, true);
  EXPECT_EQ(me.lastGateTime, finish);
  EXPECT_NEAR(me.lastLapTime, finish, 1e-3f);
  EXPECT_EQ(me.nextGate, 0);
  EXPECT_EQ(me.laps, 1);
  EXPECT_EQ(popupKinds(), std::vector<int32_t>{});
}

TEST_F(Handlers, GateTimeTravelsAsHundredthsAndSecondsTimes388) {
  // The time arrives rounded to the hundredth, whole seconds and hundredths taken from the one rounded
  // count: a clock a hair under a whole second is that second, not the one before it.
  const struct {
    float clock;
    uint8_t reason;
    float value4;
    float read;
  } cases[] = {{65.37f, 37, 25220.0f, 65.37f},
               {59.996f, 0, 60.0f * 388.0f, 60.0f},
               {59.994f, 99, 59.0f * 388.0f, 59.99f},
               {0.004f, 0, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    GameObject& r = racers[1];
    r.finished = 0;
    const GameEvent e = gateEvent(0, c.clock);
    EXPECT_EQ(e.reason, c.reason) << c.clock;
    EXPECT_EQ(e.value4, c.value4) << c.clock;
    processGatePassage(&r, &e, kGates, false);
    EXPECT_NEAR(r.lastGateTime, c.read, 1e-4f) << c.clock;
  }
  EXPECT_EQ(gHudPopups.activeList, nullptr);
}

TEST_F(Handlers, KindSixMovesOtherRacersAndOnlyConfirmsTheLocalOne) {
  // Without a checkpoint list the course has no gates: the next gate stays 0 but the time is taken.
  GameEventNode* node = allocGameEvent();
  *node->event = gateEvent(0, 12.5f);
  node->event->target = 1;
  postGameEvent(node);
  EXPECT_NEAR(racers[1].lastGateTime, 12.5f, 1e-4f);
  node = allocGameEvent();
  *node->event = gateEvent(0, 13.0f);
  node->event->target = 0;
  postGameEvent(node);
  EXPECT_EQ(racers[0].lastGateTime, 0.0f);  // processed by performLocalGate already
  EXPECT_EQ(gHudPopups.activeList, nullptr);
  EXPECT_EQ(performedEvents().size(), 2u);
}

TEST_F(Handlers, Checks) {
  struct Case {
    uint8_t kind;
    uint8_t target;
    int32_t value1;
    bool accepted;
  };
  racers[1].crashing = 1;             // crashing, not yet exploded
  racers[2].crashing = 1;
  racers[2].crashed = 1;
  racers[0].nextGate = 3;
  const Case cases[] = {
      {0, 0, 0, true},  {0, 1, 0, false}, {0, 5, 0, false},  // crash start: not while crashing
      {1, 1, 0, true},  {1, 2, 0, false}, {1, 0, 0, false},  // impact: crashing, not exploded
      {2, 2, 0, true},  {2, 1, 0, false},                    // crash end: exploded
      {3, 5, 0, true},  {9, 5, 0, true},  {10, 5, 0, true},  // always
      {4, 1, 0, true},  {4, 5, 0, false}, {5, 5, 0, false}, {8, 5, 0, false}, {7, 5, 0, false},
      {6, 0, 2999, true},  // 3000 arrives as 2999: still gate 3
      {6, 0, 2499, false}, {6, 0, 4000, false},
  };
  for (const Case& c : cases) {
    GameEvent e;
    e.kind = c.kind;
    e.target = c.target;
    e.value1 = c.value1;
    EXPECT_EQ(gameEventHandlers[c.kind].check(&e), c.accepted) << "kind " << int(c.kind) << " target " << int(c.target);
  }
}

TEST_F(Handlers, StuntScoreTravelsInTensAndTheSpareTimeIsHeldBelowTen) {
  FSMRider& m = giveRider(1);
  queueStuntScoreEvent(&racers[1], 1234, 5675, 12.5f);
  const std::vector<GameEvent> events = performedEvents();
  ASSERT_EQ(events.size(), 1u);
  const GameEvent& e = events[0];
  EXPECT_EQ(e.kind, 8);
  EXPECT_EQ(e.source, 1);
  EXPECT_EQ(e.target, 1);
  EXPECT_EQ(e.value1, 123);
  EXPECT_EQ(e.value2, 568);  // half up
  EXPECT_EQ(e.value4, 12500.0f);
  EXPECT_EQ(e.reason, 0);
  EXPECT_EQ(e.flag, 0);
  EXPECT_EQ(m.getStuntScore(), 5680);
  EXPECT_EQ(m.getBestComboScore(), 1230);
  EXPECT_FLOAT_EQ(m.getBestComboTime(), 9.99f);
}

TEST_F(Handlers, RiderActionCarriesPositionTimeAndAWrappedHeading) {
  gGameClock = 42.0f;
  struct Case {
    float heading;
    uint8_t byte;
  };
  const Case cases[] = {{1.6f, 65}, {-1.6f, 191}, {0.0f, 0}, {-3.2f, 126}};
  for (const Case& c : cases) {
    resetGameEvents();
    queueRiderGameEvent(&racers[2], 2.0f, 100.7f, -200.7f, 5.5f, c.heading, 3);
    const std::vector<GameEvent> events = performedEvents();
    ASSERT_EQ(events.size(), 1u);
    const GameEvent& e = events[0];
    EXPECT_EQ(e.reason, c.byte) << c.heading;
    EXPECT_EQ(e.kind, 7);
    EXPECT_EQ(e.flag, 2);
    EXPECT_EQ(e.value1, 100);
    EXPECT_EQ(e.value2, -200);
    EXPECT_EQ(e.value3, 5);
    EXPECT_EQ(e.value4, 440.0f);
    EXPECT_EQ(e.extra, 3);
  }
}

TEST_F(Handlers, RemovalKeepsTheReasonAndTimeInTheSessionEntry) {
  struct Case {
    uint8_t reason;
    uint8_t status;      // the entry's state afterwards (1 untouched)
    uint8_t storedReason;
  };
  const Case cases[] = {{2, 2, 1}, {7, 5, 1}, {1, 1, 1}, {9, 1, 9}};
  gGameClock = 77.9f;
  for (const Case& c : cases) {
    gSessionPlayers[1] = SessionPlayer{};
    postGameEvent(4, c.reason, 0, 1, nullptr, 0.0f);
    EXPECT_EQ(gSessionPlayers[1].status, c.status) << int(c.reason);
    EXPECT_EQ(gSessionPlayers[1].resultFlag, c.storedReason) << int(c.reason);
    EXPECT_EQ(gSessionPlayers[1].resultValue, 77);
  }
  // An empty slot: nothing.
  const SessionPlayer before = gSessionPlayers[5];
  postGameEvent(4, 2, 0, 5, nullptr, 0.0f);
  EXPECT_EQ(gSessionPlayers[5].status, before.status);
  EXPECT_EQ(gSessionPlayers[5].resultFlag, before.resultFlag);
}

TEST_F(Handlers, RemovalAnnouncesTheLeaverOnlyAfterTheStart) {
  std::strcpy(racers[2].name, "Ola");
  gGameClock = -2.0f;
  postGameEvent(4, 1, 0, 2, nullptr, 0.0f);
  EXPECT_TRUE(messageLines().empty());
  gGameClock = 3.0f;
  postGameEvent(4, 1, 0, 2, nullptr, 0.0f);
  ASSERT_EQ(messageLines().size(), 1u);
  EXPECT_EQ(messageLines()[0].rfind("Ola ", 0), 0u);
}

TEST_F(Handlers, PostsFindingThePoolExhaustedDropTheirEvent) {
  std::vector<GameEventNode*> taken;
  while (GameEventNode* n = allocGameEvent()) taken.push_back(n);
  ASSERT_EQ(taken.size(), static_cast<size_t>(kGameEventPoolSize));
  queueRiderGameEvent(&racers[0], 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1);
  queueStuntScoreEvent(&racers[0], 100, 200, 1.0f);
  gGameClock = 2500.0f;
  racers[0].finished = 1;
  checkRaceLimits();
  EXPECT_EQ(gGameEventQueue.performed.count, 0);
  EXPECT_EQ(gRaceLimits.firstFinisher, 0);
  for (GameEventNode* n : taken) freeGameEvent(n);
  EXPECT_EQ(freeGameEventCount(), kGameEventPoolSize);
}

TEST_F(Handlers, ChangeTeamMakesTheNumberedTeamMovesTheMemberAndFillsTheSessionEntry) {
  setupTeams(3, false);  // teams made on demand
  TeamMember* member = assignRacerToTeam(1, 2);
  ASSERT_NE(member, nullptr);
  member->setRacer(&racers[1]);
  member->sledModel = 2;
  postGameEvent(5, 200, 0, 1, nullptr, 0.0f);  // a team number above 7 is held to 7
  ASSERT_NE(member->team(), nullptr);
  EXPECT_EQ(member->team()->index(), 7);
  EXPECT_EQ(member->team()->capacity(), 8);
  EXPECT_EQ(gSessionPlayers[1].teamIndex, 7);
  EXPECT_EQ(gSessionPlayers[1].teamIndexCopy, 7);
  EXPECT_EQ(gSessionPlayers[1].sledModel, 2);
  EXPECT_STREQ(gSessionPlayers[1].teamName, "Grey Team");
  postGameEvent(4, 3, 0, 1, nullptr, 0.0f);
  EXPECT_EQ(member->raceStatus, 3);
  deleteTeamManagers();
}

}  // namespace
