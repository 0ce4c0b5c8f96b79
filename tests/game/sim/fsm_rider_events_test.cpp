// The rider state machine's events: the event table's transitions and rider-event codes, the final
// states, the crash and its respawn point, the respawn exchange through timers 0 and 1, the stunt
// events and the award.
#include <gtest/gtest.h>

#include "game/sim/rider_state.h"
#include "tests/game/sim/rider_test_support.h"

namespace {

using rider_testing::gRecorded;
using rider_testing::RiderMachine;

TEST_F(RiderMachine, StartsInStateZeroAndRidesFromClockZero) {
  EXPECT_EQ(m().GetState(), 0);
  EXPECT_EQ(m().GetId(), 10);
  EXPECT_EQ(m().GetTimerCount(), 6);
  ride();
  EXPECT_EQ(m().GetState(), 1);
  EXPECT_TRUE(riderInState1or10or11(&racer_));
}

TEST_F(RiderMachine, EventTable) {
  struct Case {
    int16_t from;
    int16_t event;
    FSMPayload payload;
    int16_t to;
    int32_t code;  // -1 none
  };
  const Case cases[] = {
      {1, 1, 0, 2, 4},  {2, 2, 6, 3, 5},  {3, 3, 0, 4, 6},   {4, 4, 0, 5, 7},  {5, 5, 0, 1, 8},
      {4, 2, 7, 3, 5},  {2, 4, 0, 5, 7},  {6, 9, 0, 7, 2},   {7, 10, 0, 8, 3}, {1, 13, 3, 11, 9},
      {11, 14, 0, 1, 10}, {1, 12, 0, 10, -1}, {1, 17, 0, 12, -1}, {1, 6, 0, 6, 11}, {10, 17, 0, 12, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.from << " event " << c.event);
    m().SendEvent(-1, 0);
    reach(c.from);
    ASSERT_EQ(m().GetState(), c.from);
    gRecorded.clear();
    gGameClock += 0.5f;
    send(c.event, c.payload);
    EXPECT_EQ(m().GetState(), c.to);
    EXPECT_EQ(m().stateEnteredAt, gGameClock);
    if (c.code < 0) {
      EXPECT_TRUE(gRecorded.empty());
    } else {
      ASSERT_FALSE(gRecorded.empty());
      EXPECT_EQ(gRecorded.back().code, c.code);
    }
  }
}

TEST_F(RiderMachine, FinishedAndGoneRidersIgnoreEvents) {
  for (int16_t final : {10, 12}) {
    m().SendEvent(-1, 0);
    reach(final);
    const float entered = m().stateEnteredAt;
    for (int16_t event : {0, 1, 3, 5, 6, 7, 9, 11, 13, 15}) {
      gGameClock += 0.1f;
      send(event, event == 13 ? 1 : 0);
      EXPECT_EQ(m().GetState(), final) << "event " << event;
      EXPECT_EQ(m().stateEnteredAt, entered) << "event " << event;
    }
  }
  // Only the initiate event leaves state 12; state 10 also takes the leave event.
  send(-1);
  EXPECT_EQ(m().GetState(), 0);
}

TEST_F(RiderMachine, ReleasingTheButtonsBeforeAStuntAddsNone) {
  reach(2);
  send(4);
  EXPECT_EQ(m().GetState(), 5);
  EXPECT_EQ(m().comboCount, 0);
}

TEST_F(RiderMachine, InitiateLeavesTimerFiveArmed) {
  reach(1);
  m().SetTimer(1.5f, 0, 5);
  for (int16_t t = 0; t < 5; ++t) m().SetTimer(3.0f, 0, t);
  send(-1);
  for (int16_t t = 0; t < 5; ++t) EXPECT_FALSE(m().IsTimerActive(t)) << t;
  EXPECT_TRUE(m().IsTimerActive(5));
  EXPECT_EQ(m().GetState(), 0);
  EXPECT_EQ(m().lastComboScore, -1);
}

TEST_F(RiderMachine, RespawnArmsTimersOnceAndPutsTheRiderBack) {
  reach(8);
  RiderRespawn r;
  r.time = gGameClock + 4.0f;
  r.position = Vector3{100.0f, 200.0f, 300.0f};
  r.heading = 1.0f;
  send(11, reinterpret_cast<FSMPayload>(&r));
  EXPECT_FLOAT_EQ(m().GetTimerFireTime(0), r.time - 2.0f);
  EXPECT_FLOAT_EQ(m().GetTimerFireTime(1), r.time);
  EXPECT_FALSE(m().IsTimerActive(2));
  // The same respawn again (a repeated request's event) does not re-arm them.
  m().KillTimer(0);
  m().KillTimer(1);
  send(11, reinterpret_cast<FSMPayload>(&r));
  EXPECT_FALSE(m().IsTimerActive(0));
  EXPECT_FALSE(m().IsTimerActive(1));
}

TEST_F(RiderMachine, CrashWalksBackAThousandUnitsOfPath) {
  // Three samples 10 apart: the walk runs out and takes the oldest, emptying the ring.
  reach(1);
  for (int i = 0; i < 3; ++i) {
    Track t;
    t.set(0.0f, 10.0f * static_cast<float>(i), 0.0f, 0.0f, 0.5f * static_cast<float>(i));
    m().path->push(t);
  }
  send(6);
  EXPECT_EQ(m().GetState(), 6);
  EXPECT_EQ(m().crashKind, 3);
  EXPECT_FLOAT_EQ(m().respawn.position.x, 0.0f);
  EXPECT_FLOAT_EQ(m().respawn.time, 4.0f);
  EXPECT_EQ(m().path->count, 0);

  // A single step of 1000 or more does not count toward the 1000 walked back.
  m().SendEvent(-1, 0);
  reach(1);
  const float xs[] = {0.0f, 600.0f, 1100.0f, 3100.0f};  // oldest first; newest is 3100
  for (float x : xs) {
    Track t;
    t.set(0.0f, x, 0.0f, 0.0f, 0.0f);
    m().path->push(t);
  }
  send(6);
  EXPECT_FLOAT_EQ(m().respawn.position.x, 0.0f);  // 2000 skipped, then 500 + 600
  EXPECT_EQ(m().path->count, 0);
}

TEST_F(RiderMachine, ThrownRiderTakesTheSledsMotion) {
  reach(1);
  m().riderPosition = Vector3{0.0f, 0.0f, 0.0f};
  body().velocity = Vector3{10.0f, 20.0f, 30.0f};
  body().angularVelocity = Vector3{1.0f, 2.0f, 3.0f};
  send(6);
  EXPECT_FLOAT_EQ(m().riderPosition.y, -100.34377f);
  EXPECT_FLOAT_EQ(m().riderPosition.z, 56.152515f);
  EXPECT_FLOAT_EQ(m().riderVelocity.z, 30.0f);
  EXPECT_FLOAT_EQ(m().riderSpin.pitch, 1.0f);  // level sled: pitch rate w.x, yaw rate w.z, roll rate w.y
  EXPECT_FLOAT_EQ(m().riderSpin.yaw, 3.0f);
  EXPECT_FLOAT_EQ(m().riderSpin.roll, 2.0f);
}

TEST_F(RiderMachine, LyingRiderRequestsARespawnThatTheTimersCarryOut) {
  // With the seam empty the request is performed at once: timer 0 at +2 s, timer 1 at +4 s. A rider
  // lying at clock 0 gets the respawn time 4, the same number as the delay it asked with.
  for (float lying : {1.0f, 0.0f}) {
    SCOPED_TRACE(testing::Message() << "lying at " << lying);
    m().SendEvent(-1, 0);
    reach(7);
    gGameClock = lying;
    send(10);
    EXPECT_EQ(m().GetState(), 8);
    EXPECT_TRUE(m().IsTimerActive(0));
    EXPECT_NEAR(m().GetTimerFireTime(1), lying + 4.0f, 1e-4f);
    EXPECT_FALSE(m().IsTimerActive(2)) << "the event came back";
    gRecorded.clear();
    gGameClock = lying + 2.1f;
    m().Update();
    EXPECT_EQ(m().GetState(), 9);
    gGameClock = lying + 4.1f;
    m().Update();
    EXPECT_EQ(m().GetState(), 1);
    EXPECT_TRUE(m().IsTimerActive(5));
    EXPECT_NEAR(m().GetTimerFireTime(5), lying + 5.6f, 1e-4f);
    EXPECT_EQ(codes(), (std::vector<int32_t>{12, 13}));
  }
}

TEST_F(RiderMachine, RepeatedRespawnRequestUsesTheRidersOwnRecord) {
  // A request that does not come back is repeated every 2 s from the rider's respawn fields.
  int posts = 0;
  static RiderRespawn last;
  gSimHooks.postRiderGameEvent = [](GameObject*, float delay, float x, float, float, float, int32_t kind) {
    last.time = delay;
    last.position.x = x;
    last.kind = kind;
  };
  reach(7);
  m().respawn.position.x = 1234.0f;
  m().respawn.time = 4.0f;
  last = RiderRespawn{};
  send(10);
  EXPECT_FLOAT_EQ(last.position.x, 1234.0f);
  EXPECT_FLOAT_EQ(last.time, 4.0f);
  last = RiderRespawn{};
  gGameClock += 2.0f;
  m().Update();
  EXPECT_FLOAT_EQ(last.position.x, 1234.0f);
  EXPECT_TRUE(m().IsTimerActive(2));
  (void)posts;
}

TEST_F(RiderMachine, StumbleSideSetsTheLeanWhenItEnds) {
  const struct {
    int32_t side;
    float lean;
  } sides[] = {{1, 0.0f}, {2, 1.999f}, {3, -1.999f}};
  for (const auto& s : sides) {
    m().SendEvent(-1, 0);
    ride();
    send(13, s.side);
    EXPECT_EQ(m().pendingStumbleSide, s.side);
    send(14);
    EXPECT_EQ(m().GetState(), 1);
    EXPECT_FLOAT_EQ(m().lean, s.lean);
    EXPECT_EQ(m().pendingStumbleSide, 0);
  }
}

TEST_F(RiderMachine, StateTestsAndLatch) {
  reach(1);
  EXPECT_TRUE(m().wasInState1or11());
  send(6);
  EXPECT_TRUE(m().wasInState1or11()) << "riding at the previous call";
  EXPECT_FALSE(m().wasInState1or11());
  EXPECT_TRUE(riderInStates6to9(&racer_));
  EXPECT_TRUE(m().isInStates6to9());
  EXPECT_FALSE(m().isLiveRider() && racer_.kind == kRacerComputer);
  racer_.kind = kRacerComputer;
  EXPECT_FALSE(m().isLiveRider());
  racer_.kind = kRacerReplay;
  EXPECT_FALSE(m().isLiveRider());
  racer_.kind = kRacerNetwork;
  EXPECT_TRUE(m().isLiveRider());
}

TEST_F(RiderMachine, ComputerRiderFallPausesAndResumesItsRun) {
  static Vector3 runPosition{500.0f, 600.0f, 700.0f};
  static int resumed = 0;
  resumed = 0;
  gSimHooks.pauseRun = [](RunRecorder*, Vector3* p, float* h) {
    *p = runPosition;
    *h = 0.25f;
  };
  gSimHooks.resumeRun = [](RunRecorder*) { ++resumed; };
  racer_.kind = kRacerComputer;
  gLocalPlayer = nullptr;
  reach(1);
  send(7);
  EXPECT_EQ(m().GetState(), 6);
  EXPECT_EQ(m().crashKind, 0);
  EXPECT_EQ(m().recorderPausedByCrash, 1);
  EXPECT_FLOAT_EQ(m().respawn.position.x, 500.0f);
  send(7);  // a second fall while paused changes nothing
  EXPECT_EQ(m().GetState(), 6);
  send(9);
  send(10);  // a paused computer rider asks for its respawn too
  EXPECT_TRUE(m().IsTimerActive(0));
  gGameClock += 4.1f;
  m().Update();
  EXPECT_EQ(m().GetState(), 1);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(m().recorderPausedByCrash, 0);
}

}  // namespace
