// The integrator: sub-step lengths, semi-implicit motion under a constant force, pitch folding over
// the poles, speed clamps, the replay freeze, and the impulses with their upward damping.
#include <gtest/gtest.h>

#include <cmath>

#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/sim/test_body.h"

namespace {

// Checks how a body moves through time. integrateSubSteps cuts a frame into sub-steps, integrate
// advances one step, and the force and impulse calls change the velocities at once; the expected
// numbers come from formulas worked by hand. SimBody records the sub-step lengths and the last
// force, and TestRacer adds a racer for the rules that depend on one. Two global flags are
// switched on inside tests and must be set back to 0, or later tests would run under them.
TEST(Integrator, SubStepsAreCappedAndGrowInstead) {
  struct Case {
    float T, subStepLength;
    int32_t maxSubSteps;
    std::vector<float> expected;
    bool keepsLength = false;
  };
  // In the first case 0.1 / 0.001 would need 100 sub-steps, so 4 longer ones of 0.025 are taken,
  // while 0.03 fits within 5 and leaves a short rest of 0.01. With the length kept, 0.1 / 0.03 is
  // rounded up to 4 equal parts, even past the cap of 2.
  const Case cases[] = {
      {0.1f, 0.001f, 4, {0.025f, 0.025f, 0.025f, 0.025f}},
      {0.00005f, 0.001f, 4, {0.00005f}},
      {0.1f, 0.03f, 5, {0.03f, 0.03f, 0.03f, 0.01f}},
      {0.01f, 0.001f, 1, {0.01f}},
      {0.0f, 0.001f, 4, {}},  // a contact at the start of a collision step: nothing to integrate
      // A body that keeps its sub-step length: equal sub-steps of at most that length, however many.
      {0.01f, 0.001f, 4, std::vector<float>(10, 0.001f), true},
      {0.1f, 0.03f, 2, std::vector<float>(4, 0.025f), true},
      {0.002f, 0.001f, 4, {0.001f, 0.001f}, true},
  };
  for (const Case& c : cases) {
    SimBody body;
    body.subStepLength = c.subStepLength;
    body.maxSubSteps = c.maxSubSteps;
    body.setKeepsSubStepLength(c.keepsLength);
    body.integrateSubSteps(c.T, false);
    ASSERT_EQ(body.subSteps.size(), c.expected.size()) << c.T;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(body.subSteps[i], c.expected[i], 1e-6f) << c.T;
  }
}

// Moving the position before the velocity would put 4950 in place of 5050 in the sum below and end
// at 0.99, outside the tolerance.
TEST(Integrator, VelocityFirstThenPositionUnderAConstantForce) {
  SimBody body(2.0f);
  body.constantForce = Vector3{4.0f, 0.0f, 0.0f};  // 2 units/s^2 along x
  body.subStepLength = 0.01f;
  body.maxSubSteps = 100;
  body.integrateSubSteps(1.0f, false);
  EXPECT_EQ(body.subSteps.size(), 100u);
  EXPECT_NEAR(body.velocity.x, 2.0f, 1e-4f);
  // Semi-implicit Euler: x = a h^2 n (n + 1) / 2 = 2 * 0.0001 * 5050.
  EXPECT_NEAR(body.position.x, 1.01f, 1e-4f);
  EXPECT_FLOAT_EQ(body.lastForce.x, 4.0f);
  EXPECT_NEAR(body.localVelocity.x, 2.0f, 1e-4f);  // no turn: body axes are world axes
}

TEST(Integrator, PitchFoldsOverThePoles) {
  struct Case {
    float pitchBefore, pitchAfter;
    bool folded;
  };
  // 1.5 + 0.1 = 1.6 passes pi / 2 and becomes pi - 1.6, with yaw and roll turned by pi to keep the
  // same attitude. 4.8 lies past 3 pi / 2, so taking off a full turn is enough.
  const Case cases[] = {{1.5f, 3.1415920f - 1.6f, true}, {4.7f, 4.8f - 6.28319f, false}, {-1.5f, -3.1415920f + 1.6f, true}};
  for (const Case& c : cases) {
    SimBody body;
    body.orientation().setAngles(0.0f, c.pitchBefore, 0.0f);
    body.angularVelocity = Vector3{c.pitchBefore > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f};
    body.integrate(0.1f, false);
    const OrientedObject& o = body.orientation();
    EXPECT_NEAR(o.pitch, c.pitchAfter, 2e-5f) << c.pitchBefore;
    EXPECT_NEAR(std::fabs(o.yaw), c.folded ? 3.14159f : 0.0f, 1e-4f) << c.pitchBefore;
    EXPECT_NEAR(std::fabs(o.roll), c.folded ? 3.14159f : 0.0f, 1e-4f) << c.pitchBefore;
    EXPECT_FLOAT_EQ(body.integratedOrientation.pitch, o.pitch);
  }
}

TEST(Integrator, SpeedsAreClampedPerComponent) {
  SimBody body(1.0f, Vector3{1.0f, 1.0f, 1.0f});
  body.maxSpeed = 100.0f;
  body.maxAngularSpeed = 2.0f;
  // With mass and inertia 1 the arguments are the velocity changes themselves. Only the components
  // past a limit are cut, so the direction of the motion can change.
  body.applyForceAtPoint(1000.0f, -1000.0f, 50.0f, 10.0f, -10.0f, 1.0f);
  EXPECT_FLOAT_EQ(body.velocity.x, 100.0f);
  EXPECT_FLOAT_EQ(body.velocity.y, -100.0f);
  EXPECT_FLOAT_EQ(body.velocity.z, 50.0f);
  EXPECT_FLOAT_EQ(body.angularVelocity.x, 2.0f);
  EXPECT_FLOAT_EQ(body.angularVelocity.y, -2.0f);
  EXPECT_FLOAT_EQ(body.angularVelocity.z, 1.0f);
  body.constantForce = Vector3{0.0f, 0.0f, 1e9f};
  body.integrateSubSteps(0.01f, false);
  EXPECT_FLOAT_EQ(body.velocity.z, 100.0f);
}

TEST(Integrator, ReplayPlaybackFreezesRacersNotInTheReplay) {
  gReplayPlaying = 1;
  // Pass 0 has neither flag set and is frozen; being held at the start or being in the replay is
  // enough to move.
  for (int held = 0; held < 3; ++held) {
    TestRacer r;
    r.racer.heldAtStart = held == 1;
    r.racer.inReplay = held == 2;
    r.body.velocity = Vector3{0.0f, 10.0f, 0.0f};
    r.body.integrate(0.1f, false);
    r.body.applyForceAtPoint(250.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const bool moves = held != 0;
    EXPECT_FLOAT_EQ(r.body.position.y, moves ? 1.0f : 0.0f) << held;
    EXPECT_FLOAT_EQ(r.body.velocity.x, moves ? 1.0f : 0.0f) << held;
  }
  gReplayPlaying = 0;
}

TEST(Impulses, UpwardImpulseIsCutToATenthWhileDamping) {
  struct Case {
    float jz, expected;
    uint8_t damping;
  };
  const Case cases[] = {{10.0f, 1.0f, 1}, {-10.0f, -10.0f, 1}, {10.0f, 10.0f, 0}};
  for (const Case& c : cases) {
    SimBody body(1.0f, Vector3{1.0f, 1.0f, 1.0f});
    gImpulseUpDamping = c.damping;
    body.applyImpulseAtPoint(Vector3{0.0f, 0.0f, c.jz}, Vector3{});
    gImpulseUpDamping = 0;
    EXPECT_NEAR(body.velocity.z, c.expected, 1e-6f) << c.jz;
  }
}

TEST(Impulses, AngularImpulseIsWeightedByTheContactMode) {
  TestRacer r;
  r.body.mass = 1.0f;
  r.body.inertia = Vector3{2.0f, 2.0f, 2.0f};
  // One weight per axis; the turn below is about y, so the 0.5 counts. The linear impulse is not
  // weighted.
  r.body.setModeWeights(3, 0.0f, 0.5f, 1.0f);
  r.racer.sim.contactMode = 3;
  // r x P = (1, 0, 0) x (0, 0, 4) = (0, -4, 0).
  r.body.applyImpulseAtPoint(Vector3{0.0f, 0.0f, 4.0f}, Vector3{1.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(r.body.angularVelocity.y, -1.0f);  // -4 * 0.5 / 2
  EXPECT_FLOAT_EQ(r.body.velocity.z, 4.0f);
}

}  // namespace
