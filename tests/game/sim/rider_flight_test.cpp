// The thrown rider's flight over ground with an object: gravity, the bounce off a surface with 30 % of
// the approach speed, the lying rider kept at most 1 below the snow and sliding to a stop alike at any
// frame rate.
#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/racer/game_object.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_course.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/sim/sled_test_support.h"

namespace {

// Steps a thrown rider by hand and compares his position and speed with the formulas. The racer,
// the rider data and the state machine form a ring of pointers, which set-up joins and tear-down
// cuts at the racer. A test either calls stepFlight for one free step, or sends the events that
// lead to state 8, in which the rider lies, and then calls update. The frame step, frame factor
// and game clock are globals that the tests set themselves.
class RiderFlight : public sled_testing::SledGround {
 protected:
  GameObject racer_;
  RiderData rider_;
  FSMRider machine_;

  void SetUp() override {
    SledGround::SetUp();
    racer_.collisionMask = CO_LAYER_B;
    racer_.rider = &rider_;
    rider_.stateMachine = &machine_;
    machine_.owner = &racer_;
    gFrameStep = 1.0f / 30.0f;
  }
  void TearDown() override {
    racer_.rider = nullptr;
    gFrameStep = 0.0f;
    gFrameFactor = 1.0f;
    gGameClock = 0.0f;
    SledGround::TearDown();
  }
};

TEST_F(RiderFlight, FallsUnderGravityAndBouncesOffAnObject) {
  object(floorAt(512.0f, 512.0f, 300.0f, 200.0f));
  machine_.riderPosition = Vector3{512.0f, 512.0f, 500.0f};
  machine_.riderVelocity = Vector3{0.0f, 0.0f, -300.0f};
  machine_.stepFlight(&racer_);
  const float v = -300.0f - 1964.0f / 30.0f;
  EXPECT_FLOAT_EQ(machine_.riderVelocity.z, v);
  // The new speed moves the rider, not the old one: -365.47 / 30 takes him from 500 to about
  // 487.82.
  EXPECT_FLOAT_EQ(machine_.riderPosition.z, 500.0f + v / 30.0f);
  // Next to the floor, moving down fast: the step would pass through it.
  machine_.riderPosition = Vector3{512.0f, 512.0f, 305.0f};
  machine_.riderVelocity = Vector3{50.0f, 0.0f, -1000.0f};
  machine_.stepFlight(&racer_);
  const float approach = -1000.0f - 1964.0f / 30.0f;
  // Gravity counts before the bounce: 0.3 x 1065.47 gives about 319.6 upwards.
  EXPECT_NEAR(machine_.riderVelocity.z, -0.3f * approach, 0.5f);
  EXPECT_FLOAT_EQ(machine_.riderVelocity.x, 50.0f);
  EXPECT_FLOAT_EQ(machine_.riderPosition.z, 305.0f) << "the old position is kept";
}

TEST_F(RiderFlight, LyingRiderIsLiftedToOneBelowTheSnow) {
  gGameClock = 1.0f;
  machine_.SendEvent(0, 0);
  machine_.SendEvent(6, 0);  // no body: thrown where it is
  machine_.SendEvent(9, 0);
  machine_.SendEvent(10, 0);
  ASSERT_EQ(machine_.GetState(), 8);
  machine_.riderPosition = Vector3{300.0f, 300.0f, 0.0f};
  machine_.riderVelocity = Vector3{};
  gGameClock += 1.0f / 30.0f;
  const Vector3 sled{300.0f, 300.0f, 200.0f};
  machine_.update(&racer_, 0.0f, 0.0f, 0.0f, sled, OrientedObject{}, nullptr);
  EXPECT_EQ(machine_.GetState(), 8);
  EXPECT_FLOAT_EQ(machine_.riderPosition.z, snowSurfaceHeightAt(300.0f, 300.0f) - 1.0f);
}

TEST_F(RiderFlight, LyingRiderSlidesAsFarInASecondAtAnyFrameRate) {
  float slid[2] = {};
  const float steps[2] = {1.0f / 30.0f, 1.0f / 120.0f};
  for (int i = 0; i < 2; ++i) {
    gGameClock = 1.0f;
    // A fresh machine for each rate, so nothing is left from the first pass; the rider's pointer
    // goes back to the member before this one ends.
    FSMRider machine;
    machine.owner = &racer_;
    rider_.stateMachine = &machine;
    machine.SendEvent(0, 0);
    machine.SendEvent(6, 0);
    machine.SendEvent(9, 0);
    machine.SendEvent(10, 0);
    ASSERT_EQ(machine.GetState(), 8);
    gFrameStep = steps[i];
    // The step in thirtieths of a second: 1, then 0.25.
    gFrameFactor = steps[i] * 30.0f;
    machine.riderPosition = Vector3{300.0f, 300.0f, 0.0f};
    machine.riderVelocity = Vector3{600.0f, 0.0f, 0.0f};
    const Vector3 sled{0.0f, 0.0f, 200.0f};
    // Adding 0.5 rounds, as a bare cast could turn 29.99 into 29.
    const int frames = static_cast<int>(1.0f / steps[i] + 0.5f);
    for (int n = 0; n < frames; ++n) {
      gGameClock += steps[i];
      machine.update(&racer_, 0.0f, 0.0f, 0.0f, sled, OrientedObject{}, nullptr);
    }
    ASSERT_EQ(machine.GetState(), 8);
    slid[i] = machine.riderPosition.x - 300.0f;
    rider_.stateMachine = &machine_;
  }
  // Without this, two riders that never slid would pass the comparison below.
  EXPECT_GT(slid[0], 50.0f);
  EXPECT_NEAR(slid[1], slid[0], 0.1f * slid[0]);
}

}  // namespace
