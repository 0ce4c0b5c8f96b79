// The waypoint pilot: steering and pitch values from the errors toward the aim point, the steering
// reset near a steep pitch, the step's answers, the advance past each waypoint to the stop, and the
// speeds, distances and target index by mode and difficulty.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/racer/game_object.h"
#include "game/sim/waypoint_pilot.h"
#include "tests/game/world/collision_test_support.h"

namespace {

// The engine's angle tables for the look-at angles.
class WaypointPilotTest : public ::testing::Test {
 protected:
  // A member, so the tables are ready before a test body runs and stay until it ends.
  collision_testing::MathTables math_;
};

// Angles are 16-bit with 65536 to the turn, so the cast wraps negative ones: -16384 is stored as
// 49152, the same direction.
void placeRacer(GameObject& racer, float x, float y, float z, int32_t heading = 0, int32_t pitch = 0) {
  racer.instance.pos.x = x;
  racer.instance.pos.y = y;
  racer.instance.pos.z = z;
  racer.instance.pos.angles[0] = static_cast<uint16_t>(heading);
  racer.instance.pos.angles[1] = static_cast<uint16_t>(pitch);
}

TEST_F(WaypointPilotTest, SteeringAndPitchFromTheErrors) {
  float m = 0.0f;
  EXPECT_EQ(pilotSteerValue(16384, &m), 255);  // a quarter turn
  // The magnitude is the error x 127 / 32768, so 16384 gives 63.5; the steer value, far above 255
  // by then, is held there.
  EXPECT_FLOAT_EQ(m, 63.5f);
  EXPECT_EQ(pilotSteerValue(-16384, &m), 0);
  EXPECT_EQ(pilotSteerValue(0, &m), 127);
  // The result is truncated, not rounded: 1.99 x 0.99 + 127 is about 128.97 and gives 128.
  EXPECT_EQ(pilotSteerValue(256, &m), 128);  // m = 0.99: (1.99) x 0.99 + 127
  EXPECT_EQ(pilotSteerValue(-256, &m), 125);  // (0.99 + 1) x -0.99 + 127
  EXPECT_EQ(pilotPitchValue(0), 127);
  // r is the error / 64 and its square is taken off the centre for a positive error: 127 - 16 =
  // 111. A negative error adds it, giving 143.
  EXPECT_EQ(pilotPitchValue(256), 111);   // r = 4
  EXPECT_EQ(pilotPitchValue(-256), 143);
  EXPECT_EQ(pilotPitchValue(1024), 0);    // r = 16: 127 - 256 held
  EXPECT_EQ(pilotPitchValue(-1024), 255);

  // Through steerAt: the racer turned a quarter away from the point.
  GameObject racer;
  WaypointList none;
  WaypointPilot pilot(&racer, &none);
  const Vector3 point{0.0f, 5000.0f, 0.0f};
  int32_t heading = 0, pitch = 0;
  // The pilot's own look-at angles are the base, so the heading error is exactly 16384 and the
  // pitch error 0, whatever the direction conventions are.
  pilotLookAtAngles(Vector3{}, point, &heading, &pitch);
  placeRacer(racer, 0, 0, 0, heading - 16384, pitch);
  pilot.steerAt(point.x, point.y, point.z);
  EXPECT_EQ(racer.controls.steer, 255);
  EXPECT_EQ(racer.controls.pitch, 127);
  EXPECT_EQ(racer.controls.roll, 127);
  // The distance of the steer value from its centre: 255 - 127.
  EXPECT_EQ(pilot.lastSteerMagnitude, 128);
}

TEST_F(WaypointPilotTest, SteeringResetNearASteepPitch) {
  GameObject racer;
  WaypointList none;
  WaypointPilot pilot(&racer, &none);
  struct Case {
    int32_t pitch;
    float pointBelow;  // how far below the racer the point lies
    bool reset;
  };
  // Two separate conditions. Around pitch -8192 (an eighth of a turn) the reset needs no height
  // difference and still holds 1500 away, but not 1501. Around +8192 the point must also lie far
  // enough below: 5001 is enough, 4000 is not. Level pitch does not reset even with the point 6000
  // below.
  for (const Case& c : {Case{-8192, 0.0f, true}, Case{-8192 + 1500, 0.0f, true}, Case{-8192 - 1501, 0.0f, false},
                        Case{8192, 6000.0f, true}, Case{8192 - 1400, 5001.0f, true}, Case{8192, 4000.0f, false},
                        Case{0, 6000.0f, false}}) {
    // The quarter-turn error would steer hard to one side, so a centred 127 can only come from the
    // reset.
    placeRacer(racer, 0, 0, 10000.0f, 16384, c.pitch);  // heading a quarter away from the point
    pilot.steerAt(0.0f, 5000.0f, 10000.0f - c.pointBelow);
    if (c.reset) {
      EXPECT_EQ(racer.controls.steer, 127) << c.pitch << " " << c.pointBelow;
    } else {
      EXPECT_NE(racer.controls.steer, 127) << c.pitch << " " << c.pointBelow;
    }
  }
}

TEST_F(WaypointPilotTest, StepAnswersAndAdvancesToTheStop) {
  GameObject racer;
  WaypointPilot noList(&racer, nullptr);
  // The answers differ: 2 without a list, 1 for an empty list or a stopped pilot, 0 while under
  // way.
  EXPECT_EQ(noList.step(), 2);
  WaypointList empty;
  WaypointPilot emptyList(&racer, &empty);
  EXPECT_EQ(emptyList.step(), 1);

  const std::vector<Vector3> points = {{0, 0, 0}, {0, 1000, 0}, {0, 2000, 0}, {0, 3000, 0}};
  const WaypointList list{static_cast<int16_t>(points.size()), points.data()};
  WaypointPilot pilot(&racer, &list);
  PilotSetup setup;
  pilot.start(&setup, 1, 0);
  // Short of waypoint 0, so the index stays put while the throttle already opens.
  placeRacer(racer, 0, -100, 0);
  EXPECT_EQ(pilot.step(), 0);
  EXPECT_EQ(pilot.waypointIndex, 0);
  EXPECT_GT(racer.controls.throttle, 0.0f);
  const float expected[] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    // Positions 600, 1600 and 2600 move the index to 1, 2 and 3.
    placeRacer(racer, 0, 1000.0f * static_cast<float>(i) + 600.0f, 0);  // past waypoint i
    EXPECT_EQ(pilot.step(), 0) << i;
    EXPECT_EQ(pilot.waypointIndex, expected[i]) << i;
    // The pilot stops as soon as the last waypoint becomes the current one, here at 2600, still
    // 400 short of it. That step still answers 0; only the next one answers 1.
    EXPECT_EQ(pilot.stopped, i == 2 ? 1 : 0) << i;
  }
  EXPECT_EQ(pilot.step(), 1);  // stopped at the last waypoint
  // One long move passes several at once.
  pilot.start(&setup, 1, 0);
  // The restart has to clear both the index and the stop, or the pilot would remain at 3. From
  // 1500 a single step passes waypoints 0 and 1.
  placeRacer(racer, 0, 1500, 0);
  pilot.step();
  EXPECT_EQ(pilot.waypointIndex, 2);
  EXPECT_EQ(pilot.stopped, 0);
}

TEST_F(WaypointPilotTest, SpeedsDistancesAndTargetByMode) {
  GameObject racer;
  std::vector<Vector3> points;
  for (int i = 0; i < 12; ++i) points.push_back(Vector3{0.0f, 1000.0f * static_cast<float>(i), 0.0f});
  const WaypointList list{static_cast<int16_t>(points.size()), points.data()};
  WaypointPilot pilot(&racer, &list);
  // Set once, before any start: each start works out its aim points again from this kept target.
  // The second argument is the heading, and 0 points along +y, where the offsets below are
  // expected.
  pilot.setTarget(Vector3{100.0f, 200.0f, 300.0f}, 0.0f);
  PilotSetup setup;
  // The source given to start picks one of these entries: source 1 means difficulty 3.
  setup.difficulty[0] = 4;
  setup.difficulty[1] = 3;
  setup.difficulty[2] = 0;

  struct Case {
    int32_t mode;
    int32_t source;
    int32_t slowDown;
    int32_t fullSpeed;
    double first;
    double second;
    float aimAhead;
    float aimRaise;
  };
  // The three rows with source 1 share the second speed 3200, so that one follows the difficulty.
  // Their first speed is 4500 in modes 1 and 3 but 16000 in mode 0, so that one depends on the
  // mode too.
  for (const Case& c : {Case{0, 0, 4000, 6000, 20000, 20000, 500, 0}, Case{1, 1, 500, 2000, 4500, 3200, 1000, 100},
                        Case{2, 2, 400, 600, 3000, 3000, 1000, 100}, Case{3, 1, 200, 1000, 4500, 3200, 200, 0},
                        Case{0, 1, 4000, 6000, 16000, 3200, 500, 0}}) {
    pilot.start(&setup, c.mode, c.source);
    EXPECT_EQ(pilot.slowDownDistance, c.slowDown) << c.mode;
    EXPECT_EQ(pilot.fullSpeedDistance, c.fullSpeed) << c.mode;
    EXPECT_DOUBLE_EQ(pilot.speeds[0], c.first) << c.mode << " " << c.source;
    EXPECT_DOUBLE_EQ(pilot.speeds[1], c.second) << c.mode << " " << c.source;
    EXPECT_NEAR(pilot.aimPoint.y, 200.0f + c.aimAhead, 1e-3f) << c.mode;
    EXPECT_NEAR(pilot.aimPoint.z, 300.0f + c.aimRaise, 1e-3f) << c.mode;
    EXPECT_NEAR(pilot.lookAheadPoint.y, 200.0f + 20000.0f, 1e-2f);
    if (c.mode == 0) {
      // The distance is checked as a range, and the expected index is then worked out from the
      // value actually chosen.
      EXPECT_GE(pilot.lookAheadDistance, kPilotLookAheadMin);
      EXPECT_LE(pilot.lookAheadDistance, kPilotLookAheadMin + kPilotLookAheadSpan);
      // Walking back from the end over 1000-unit segments until the distance is covered.
      const int32_t back = (pilot.lookAheadDistance + 999) / 1000;
      // Rounded up to whole segments: a distance of 2500 would take 3 steps back from index 11, to
      // 8, and exactly 3000 would also take 3.
      EXPECT_EQ(pilot.targetIndex, 11 - back);
    } else {
      // The first case left a real index behind, so start must set -1 itself in the other modes.
      EXPECT_EQ(pilot.targetIndex, -1) << c.mode;
    }
  }
  EXPECT_FLOAT_EQ(kPilotSecondSpeeds[3], 3200.0f);
  EXPECT_FLOAT_EQ(kPilotMode0Speeds[1], 12000.0f);

  pilot.sentinel = 5;
  pilot.resetSentinel();
  EXPECT_EQ(pilot.sentinel, -1);
  EXPECT_FLOAT_EQ(pilotDistance(0, 0, 0, 3, 4, 0), 5.0f);
  // Points only 0.5 apart give a zero direction instead of one stretched to length 10; at 50 apart
  // the result is scaled down to 10.
  EXPECT_EQ(pilotDirectionToward(Vector3{}, Vector3{0.5f, 0, 0}, 10.0f).x, 0.0f);
  EXPECT_FLOAT_EQ(pilotDirectionToward(Vector3{}, Vector3{0, 50, 0}, 10.0f).y, 10.0f);
  EXPECT_TRUE(pilotNearer(Vector3{0, 9, 0}, Vector3{0, 0, 0}, Vector3{0, 10, 0}));
}

}  // namespace
