// The rider state machine's frame step: the per-state transitions, the crash, stumble, tipped-over and
// restart tests, the path samples, and recorded events played back.
#include <gtest/gtest.h>

#include "game/racer/race_params.h"
#include "game/sim/rider_events.h"
#include "tests/game/sim/rider_test_support.h"

namespace {

using rider_testing::gRecorded;
using rider_testing::RiderMachine;

// Fixture for driving the rider machine one frame at a time. A test puts the machine in a state
// with reach(), sets controls, body or contact, calls frame(), and then reads the state or the
// events in gRecorded. The pose handed to update() comes from position_ and orientation_, so a
// test moves or tips the sled by changing these members.
class RiderFrame : public RiderMachine {
 protected:
  Vector3 position_{500.0f, 600.0f, 0.0f};
  OrientedObject orientation_;

  // The race style is a global, so a stunt contest set by one test would otherwise carry over into
  // the next.
  void TearDown() override {
    gCurrentRaceParams.raceStyle = 0;
    RiderMachine::TearDown();
  }
  // The clock moves before update() runs, so the machine sees the time at the end of the step. A
  // test that needs an exact time at update must set the clock one step earlier.
  void frame(float dt = 1.0f / 30.0f) {
    gGameClock += dt;
    gFrameStep = dt;
    m().update(&racer_, 0.0f, 0.0f, 0.0f, position_, orientation_, nullptr);
  }
  // Looks at the code alone, not the argument, and searches everything since gRecorded was last
  // cleared.
  bool recorded(int32_t code) const {
    for (const auto& e : gRecorded) {
      if (e.code == code) return true;
    }
    return false;
  }
};

// As floats, 0.05 is exactly half of 0.1, so the clock goes from -0.1 to -0.05 and then to exactly
// 0. Riding therefore starts at zero, not only above it.
TEST_F(RiderFrame, WaitsForTheClockThenRides) {
  gGameClock = -0.1f;
  frame(0.05f);
  EXPECT_EQ(m().GetState(), 0);
  frame(0.05f);
  EXPECT_EQ(m().GetState(), 1);
  EXPECT_EQ(m().poseShown, 1);
}

TEST_F(RiderFrame, LandingDuringTheReturnCrashesUnlessLittleIsLeft) {
  for (const float left : {0.3f, 0.15f}) {
    SCOPED_TRACE(left);
    // The first pass leaves the machine in one of the states 6 to 9, so event -1 is sent before
    // the return is reached again.
    m().SendEvent(-1, 0);
    reach(4);  // stunt 6 (0.7 s), released at clock 0.25
    // Drops the events sent on the way to state 4, so codes 7 and 11 below can only come from the
    // landing frame.
    gRecorded.clear();
    racer_.sim.trackContact = 1;
    // Takes off the 1/30 s that frame() adds. With 0.3 left, update runs at 0.25 + 0.7 - 0.3 =
    // 0.65; with 0.15 left, at 0.80.
    gGameClock = 0.25f + 0.7f - left - 1.0f / 30.0f;
    frame();
    if (left > 0.2f) {
      EXPECT_TRUE(m().isInStates6to9()) << "thrown (near the snow it falls and lies in the same frame)";
      EXPECT_TRUE(recorded(11));
    } else {
      EXPECT_EQ(m().GetState(), 1) << "finished, recovered on the snow";
      EXPECT_TRUE(recorded(7));
      EXPECT_FALSE(recorded(11));
    }
  }
}

TEST_F(RiderFrame, StuntButtonInTheAirReadiesAStuntAndTheStickPicksIt) {
  reach(1);
  racer_.sim.trackContact = 0;
  racer_.controls.trick2 = 1;
  frame();
  EXPECT_EQ(m().GetState(), 2);
  racer_.controls.steer = 127;
  racer_.controls.pitch = 255;  // second button, top row, centre: stunt 6
  frame(0.05f);
  EXPECT_EQ(m().GetState(), 2) << "not before 0.1 s";
  // 0.05 + 0.06 = 0.11 s in state 2, just past the 0.1 s wait, so the stick is read now.
  frame(0.06f);
  EXPECT_EQ(m().GetState(), 3);
  EXPECT_EQ(m().currentStunt, 6);
  // Held past its track, then released: the return, then recovery and riding.
  frame(0.7f);
  racer_.controls.trick2 = 0;
  frame();
  EXPECT_EQ(m().GetState(), 4);
  // Longer than the 0.7 s of stunt 6, so the return is over and the combo counted. Recovery may or
  // may not have ended within this long step, hence the two accepted states.
  frame(0.8f);
  EXPECT_EQ(m().comboCount, 1);
  EXPECT_TRUE(m().GetState() == 5 || m().GetState() == 1);
}

// The limit along y depends on the sign: +60000 is ridden out while -53500 throws the rider.
TEST_F(RiderFrame, AccelerationLimitsThrowTheLocalRider) {
  const struct {
    Vector3 a;
    bool crash;
  } cases[] = {
      {{49000.0f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, 265001.0f}, true}, {{0.0f, 60000.0f, 0.0f}, false},
      {{0.0f, -53500.0f, 0.0f}, true},  {{-49900.0f, 0.0f, 0.0f}, true},
  };
  for (const auto& c : cases) {
    // A case that crashed leaves the machine in states 6 to 9, so the next one has to start over
    // before reach(1).
    m().SendEvent(-1, 0);
    reach(1);
    racer_.sim.trackContact = 1;
    body().recentAcceleration = c.a;
    frame();
    EXPECT_EQ(m().isInStates6to9(), c.crash) << c.a.x << " " << c.a.y << " " << c.a.z;
  }
  body().recentAcceleration = Vector3{};
}

// Runs the same rider first as a network racer, then as the local one. The network racer keeps
// riding at -50001 along x, although -49900 throws a local rider. The local racer stumbles at
// -36000 along y, which is weaker than the -53500 that crashes.
TEST_F(RiderFrame, HardSideAccelerationMakesANetworkRiderStumble) {
  racer_.kind = kRacerNetwork;  // no crash tests of its own, but the stumble
  gLocalPlayer = nullptr;
  reach(1);
  body().recentAcceleration = Vector3{-50001.0f, 0.0f, 0.0f};
  frame();
  // A network racer's crash checks end at once: no stumble either.
  EXPECT_EQ(m().GetState(), 1);
  racer_.kind = kRacerLocal;
  gLocalPlayer = &racer_;
  body().recentAcceleration = Vector3{0.0f, -36000.0f, 0.0f};
  frame();
  EXPECT_EQ(m().GetState(), 11);
  EXPECT_EQ(m().pendingStumbleSide, 1);
  // Cleared before the long step, so the old reading cannot start another stumble once this one
  // ends.
  body().recentAcceleration = Vector3{};
  frame(1.05f);
  EXPECT_EQ(m().GetState(), 1);
}

TEST_F(RiderFrame, ASledLyingOnItsSideThrowsTheRiderAfterOneAndAHalfSeconds) {
  reach(1);
  orientation_.setAngles(0.0f, 0.0f, 1.5708f);
  // The roll of a quarter turn is set on both the pose passed to update() and the body, so the two
  // agree.
  body().orientation().setAngles(0.0f, 0.0f, 1.5708f);
  frame();
  EXPECT_EQ(m().GetState(), 1);
  // A value that is not negative shows that the first tipped frame started the timer. The next
  // steps bring it to 1.0 s, still riding, and 1.6 s, past the limit.
  EXPECT_GE(m().tippedSince, 0.0f);
  frame(1.0f);
  EXPECT_EQ(m().GetState(), 1);
  frame(0.6f);
  EXPECT_TRUE(m().isInStates6to9());
}

TEST_F(RiderFrame, PathSamplesAreTakenEveryHundredUnitsOnTheSnow) {
  reach(1);
  racer_.sim.trackContact = 1;
  for (int i = 0; i < 10; ++i) {
    // One step of 60 is short of 100 and two make 120, so a sample falls on every second frame:
    // ten frames give five.
    position_.y += 60.0f;
    frame();
  }
  EXPECT_EQ(m().path->count, 5);
  racer_.sim.trackContact = 0;
  position_.y += 500.0f;
  frame();
  EXPECT_EQ(m().path->count, 5) << "not in the air";
}

TEST_F(RiderFrame, RestartControlInAStuntContestGoesThirtySamplesBack) {
  // Static, so the hook's lambda can write to it without a capture.
  static RiderRespawn posted;
  gSimHooks.postRiderGameEvent = [](GameObject*, float delay, float x, float y, float z, float heading, int32_t kind) {
    posted.time = delay;
    posted.position = Vector3{x, y, z};
    posted.heading = heading;
    posted.kind = kind;
  };
  gCurrentRaceParams.raceStyle = 1;
  reach(1);
  m().path->fallback.set(0.0f, 11.0f, 22.0f, 33.0f, 0.5f);
  racer_.controls.restart = 1;
  frame();
  EXPECT_FLOAT_EQ(posted.time, 2.0f);
  EXPECT_EQ(posted.kind, 2);
  EXPECT_FLOAT_EQ(posted.position.x, 11.0f) << "29 or fewer samples: the fallback";
  EXPECT_EQ(m().GetState(), 1) << "no crash";
  racer_.controls.restart = 0;
  racer_.controls.shortReset = 1;
  frame();
  // The frame that handles shortReset also clears it; the restart control above is cleared by the
  // test itself.
  EXPECT_EQ(racer_.controls.shortReset, 0);
  EXPECT_NEAR(posted.heading, 1.5708f, 1e-5f);
}

TEST_F(RiderFrame, ComputerRiderFollowsItsRecordedEvents) {
  // One event comes due per frame.
  static std::vector<std::pair<int32_t, int32_t>> queue;
  static float lastRead;
  queue = {{4, -1}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {11, -1}};
  // Any time the clock will not show, so the first read is not refused. Queue and time are set
  // here and not at their declarations because statics outlive a single run of the test.
  lastRead = -100.0f;
  gSimHooks.readRunEvent = [](RunRecorder*, int32_t* code, int32_t* argument) {
    // Refusing a second read at the same clock value keeps a frame from draining the queue, so the
    // state after each event can be checked.
    if (queue.empty() || gGameClock == lastRead) return false;
    lastRead = gGameClock;
    *code = queue.front().first;
    *argument = queue.front().second;
    queue.erase(queue.begin());
    return true;
  };
  racer_.kind = kRacerComputer;
  gLocalPlayer = nullptr;
  reach(1);
  // The states in step with the queue: event 4 leads to 2, 5 to 3, 6 to 4, 7 to 5, 8 to 1 and 11
  // to 6.
  const int16_t expected[] = {2, 3, 4, 5, 1, 6};
  for (int16_t state : expected) {
    frame();
    EXPECT_EQ(m().GetState(), state);
  }
  EXPECT_EQ(m().crashKind, 1) << "a crash from the recording";
}

// Coordinates lose their fraction toward zero: -200.7 becomes -200, where rounding down would give
// -201. The time is the clock plus the delay, 10 + 2 = 12. The heading passes through a byte with
// 256 steps to the turn: pi is step 128 and survives, while 6.2831 is about 255.996 and is cut to
// 255 instead of wrapping to 0.
TEST_F(RiderFrame, RespawnEventRecordRoundsAsTheGameEvent) {
  reach(8);
  gGameClock = 10.0f;
  postRiderGameEvent(&racer_, 2.0f, 100.7f, -200.7f, 5.5f, 3.14159265f, 1);
  EXPECT_FLOAT_EQ(m().respawn.position.x, 100.0f);
  EXPECT_FLOAT_EQ(m().respawn.position.y, -200.0f);
  EXPECT_NEAR(m().respawn.heading, 3.14159265f, 1e-5f);
  EXPECT_FLOAT_EQ(m().respawn.time, 12.0f);
  EXPECT_EQ(m().respawn.kind, 1);
  EXPECT_EQ(headingToEventByte(6.2831f), 255);
}

}  // namespace
