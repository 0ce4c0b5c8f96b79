// The spare sled body routines on a sled over flat ground: the number check's one report at the top of
// the host log, the separation of targets, the probe segments in the world and against a floor object,
// the contact push, the damping by collision mode, the towing pull and the stunned seek.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/racer/game_object.h"
#include "game/shell/host_controls.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/sled_body.h"
#include "game/sim/sled_setup.h"
#include "game/sim/spare_sled_routines.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_queries.h"
#include "tests/game/sim/sled_test_support.h"

namespace {

// Calls the spare routines one at a time on hand-made state and compares the results with values
// worked out from simple inputs. The plain tests need only globals, the host log and the player
// list, while the SpareSled fixture adds flat ground and a racer with a sled body. Several
// routines act on the body's force or velocities, so the tests set these afresh between cases to
// keep one result out of the next. The not-a-number report is remembered between calls and the
// player list points at local objects, so the tests that use them reset them at the end.
TEST(SpareSledRoutines, NotANumberIsReportedOnceAtTheTopOfTheHostLog) {
  forgetNotANumberReport();
  clearHostListBox(kHostLogListBox);
  addHostListBoxLine(kHostLogListBox, "older line");
  checkVectorForNaN(1.0f, -2.0f, std::numeric_limits<float>::infinity());
  EXPECT_FALSE(notANumberReported());
  ASSERT_EQ(hostListBoxLines(kHostLogListBox).size(), 1u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  checkVectorForNaN(0.0f, nan, 0.0f);
  checkVectorForNaN(nan, nan, nan);  // once per run
  const auto& lines = hostListBoxLines(kHostLogListBox);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "*******NOT A NUMBER*****");
  EXPECT_EQ(lines[1], "older line");
  EXPECT_TRUE(isNotANumber(nan));
  EXPECT_FALSE(isNotANumber(std::numeric_limits<float>::infinity()));
  clearHostListBox(kHostLogListBox);
  forgetNotANumberReport();
}

TEST(SpareSledRoutines, SeparateRacersMovesTheTargetByHalfTheOverlap) {
  GameObject racer, near, far;
  racer.next = &near;
  near.next = &far;
  gPlayerList = &racer;
  racer.sim.targetPosition = Vector3{1000.0f, 1000.0f, 50.0f};
  // Only the horizontal distance counts: with the 50 units of height the gap would be about 111.8
  // and the push smaller than the 100 expected below.
  near.sim.bodyPosition = Vector3{1000.0f + 60.0f, 1000.0f + 80.0f, 0.0f};  // 100 away
  // At 301 units it lies just outside the reach of 300 and adds no push; moving away from `near`
  // only widens this gap.
  far.sim.bodyPosition = Vector3{1000.0f, 1301.0f, 0.0f};
  separateRacers(&racer);
  // Away from `near` by (300 - 100) / 2 = 100 along its direction (-0.6, -0.8).
  EXPECT_NEAR(racer.sim.targetPosition.x, 1000.0f - 60.0f, 1e-3f);
  EXPECT_NEAR(racer.sim.targetPosition.y, 1000.0f - 80.0f, 1e-3f);
  EXPECT_EQ(racer.sim.targetPosition.z, 50.0f);
  // The list points at objects on this test's stack and must be emptied before they go.
  gPlayerList = nullptr;
}

// A local racer with its sled body hanging at height 400, well above the flat ground. All three
// angles are non-zero, so a transform that mixes up axes or skips a rotation shows in the results.
class SpareSled : public sled_testing::SledGround {
 protected:
  GameObject racer_;
  void SetUp() override {
    SledGround::SetUp();
    InitVehiclePhysics();
    SetHandlingProfileDefaults();
    racer_.kind = kRacerLocal;
    racer_.collisionMask = CO_LAYER_B;
    racer_.instance.state = kInstanceAttached;
    racer_.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    CreateSledBody(&racer_);
    body().position = Vector3{500.0f, 500.0f, 400.0f};
    body().orientation().setAngles(0.7f, 0.1f, -0.05f);
  }
  // The body is destroyed while its racer still exists, then the object list, and the ground they
  // stood over last.
  void TearDown() override {
    DestroyPlayerPhysics(&racer_);
    DeletePhysicalObjectList();
    SledGround::TearDown();
  }
  PhysicalKVShipObject& body() { return *static_cast<PhysicalKVShipObject*>(racer_.body); }
};

// First the segments must match the probes carried into the world by the body's own transform,
// then they are tested against a floor. collideProbesWithTree places the segments anew from the
// body's current pose: the test turns and lifts the body without calling placeProbeSegments again,
// and the hits follow.
TEST_F(SpareSled, ProbeSegmentsInTheWorldAndAgainstAFloor) {
  ProbeSegments segments;
  placeProbeSegments(&racer_, &segments);
  ASSERT_EQ(segments.count, 5);
  for (int i = 0; i < 5; ++i) {
    const SledProbe& p = racer_.sim.probes[i];
    Vector3 upper = p.upper, lower = p.lower;
    body().localToWorld(upper);
    body().localToWorld(lower);
    EXPECT_EQ(segments.upper[i].x, upper.x) << i;
    EXPECT_EQ(segments.upper[i].z, upper.z) << i;
    EXPECT_EQ(segments.lower[i].y, lower.y) << i;
    EXPECT_EQ(segments.lower[i].z, lower.z) << i;
    EXPECT_EQ(segments.deep[i].x, upper.x) << i;
    // The deep end hangs straight down from the upper end in world space, whatever the sled's
    // tilt.
    EXPECT_FLOAT_EQ(segments.deep[i].z, upper.z - 5000.0f) << i;
  }

  // A floor object 100 below the sled: each probe hits it where its segment crosses height 300.
  body().orientation().setAngles(0.7f, 0.0f, 0.0f);
  object(floorAt(500.0f, 500.0f, 300.0f, 400.0f));
  // The racer's list of nearby objects has to be gathered after the floor exists; the check below
  // makes sure that it was found.
  UpdatePlayerCollisionArea(&racer_);
  ASSERT_GT(racer_.nearbyCount, 0);
  // Count and pointer are both kept for comparison, so a hull restored with the right size but
  // another array would show too.
  const int16_t hullCount = racer_.sim.hullPointCount;
  HullPoint* hull = racer_.sim.hullPoints;
  EXPECT_TRUE(collideProbesWithTree(&racer_, &segments));
  EXPECT_EQ(racer_.sim.hullPointCount, hullCount);  // the hull is back
  EXPECT_EQ(racer_.sim.hullPoints, hull);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(segments.hit[i], 1) << i;
    // The fraction runs from the upper end, 0, to the lower end, 1: a segment from height 420 down
    // to 220 would meet the floor at 120 / 200 = 0.6.
    EXPECT_NEAR(segments.hitFraction[i], (segments.upper[i].z - 300.0f) / (segments.upper[i].z - segments.lower[i].z),
                1e-3f)
        << i;
  }
  // Lifted out of reach, no probe hits.
  body().position.z = 1600.0f;
  EXPECT_FALSE(collideProbesWithTree(&racer_, &segments));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(segments.hit[i], 0) << i;
}

TEST_F(SpareSled, ContactPushMagnitudes) {
  PhysicalKVShipObject& b = body();
  b.orientation().setAngles(0.0f, 0.0f, 0.0f);
  const Vector3 up{0.0f, 0.0f, 1.0f};
  struct Case {
    float depth;
    bool flagged;
    float forward;
    float pitch;
    float push;
  };
  // The push falls in proportion from 25000 at depth 0 to nothing at 0.15, so 0.075 gives half.
  // The flag makes it five times as strong: 125000 x 0.5 = 62500. At pitch -0.2 forward speed
  // weakens it too, to half at 13500 and to nothing at 20000, while at pitch 0.2 the same 13500
  // leaves it whole.
  for (const Case& c : {Case{0.0f, false, 0.0f, 0.0f, 25000.0f}, Case{0.075f, false, 0.0f, 0.0f, 12500.0f},
                        Case{0.075f, true, 0.0f, 0.0f, 62500.0f}, Case{0.15f, true, 0.0f, 0.0f, 0.0f},
                        Case{0.0f, false, 13500.0f, -0.2f, 12500.0f}, Case{0.0f, false, 20000.0f, -0.2f, 0.0f},
                        Case{0.0f, false, 13500.0f, 0.2f, 25000.0f}}) {
    // The push is returned and also lands in the body's force, so the force starts from zero for
    // each case.
    b.force = Vector3{};
    b.localVelocity = Vector3{0.0f, c.forward, 0.0f};
    b.orientation().setAngles(0.0f, c.pitch, 0.0f);
    const Vector3 f = probeContactPush(&b, c.depth, up, c.flagged);
    EXPECT_NEAR(f.z, c.push, 0.05f) << c.depth << " " << c.flagged << " " << c.forward;
    EXPECT_NEAR(b.force.z, c.push, 0.05f);
  }
}

TEST_F(SpareSled, HandlingDampingFollowsTheCollisionMode) {
  PhysicalKVShipObject& b = body();
  // With all angles at zero the body's axes match the world's, so each velocity component shows
  // its own coefficient.
  b.orientation().setAngles(0.0f, 0.0f, 0.0f);
  HandlingRecord& h = racer_.sim.handling;
  h.linearDampingA = 1.0f;
  h.drag = 2.0f;
  h.linearDampingB = 3.0f;
  h.brakeFlaps = 4.0f;
  h.angularDampingA = 1.0f;
  h.angularDampingB = 2.0f;
  h.angularDampingC = 3.0f;
  struct Case {
    int32_t mode;
    uint8_t brake;
    Vector3 velocity;
    Vector3 rates;
  };
  // Over 0.1 s a coefficient k leaves 1 - 0.1k of a component. In modes 0 and 1 this slows the
  // velocity, to 90, 80 and 70, and leaves the rates alone. The brake counts only in mode 1, where
  // it adds to the drag: 1 - 0.1 x (2 + 4) = 0.4, so y drops to 40. In modes 3 and 6 only the
  // rates are damped.
  for (const Case& c : {Case{0, 1, {90, 80, 70}, {1, 1, 1}}, Case{1, 0, {90, 80, 70}, {1, 1, 1}},
                        Case{1, 1, {90, 40, 70}, {1, 1, 1}}, Case{3, 1, {100, 100, 100}, {0.9f, 0.8f, 0.7f}},
                        Case{6, 0, {100, 100, 100}, {0.9f, 0.8f, 0.7f}}}) {
    racer_.sim.contactMode = c.mode;
    racer_.controls.brake = c.brake;
    b.velocity = Vector3{100, 100, 100};
    b.angularVelocity = Vector3{1, 1, 1};
    applyHandlingDamping(&b, 0.1f);
    EXPECT_NEAR(b.velocity.x, c.velocity.x, 1e-3f) << c.mode;
    EXPECT_NEAR(b.velocity.y, c.velocity.y, 1e-3f) << c.mode << " " << int(c.brake);
    EXPECT_NEAR(b.velocity.z, c.velocity.z, 1e-3f) << c.mode;
    EXPECT_NEAR(b.angularVelocity.x, c.rates.x, 1e-5f) << c.mode;
    EXPECT_NEAR(b.angularVelocity.z, c.rates.z, 1e-5f) << c.mode;
  }
  racer_.controls.brake = 0;
}

// Two separate pulls on the same body: toward a point ahead of a towing sled, then toward a fixed
// point with the grip reduced by a stun.
TEST_F(SpareSled, TowPullAndStunnedSeek) {
  GameObject tower;
  tower.kind = kRacerComputer;
  tower.instance.state = kInstanceAttached;
  tower.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
  CreateSledBody(&tower);
  auto& t = *static_cast<PhysicalKVShipObject*>(tower.body);
  // Straight ahead of the racer and facing the same way, so the whole pull lies along y and x
  // stays near zero.
  t.position = Vector3{500.0f, 900.0f, 400.0f};
  t.orientation().setAngles(0.0f, 0.0f, 0.0f);
  PhysicalKVShipObject& b = body();
  b.orientation().setAngles(0.0f, 0.0f, 0.0f);

  towPull(&b, 0.01f);  // not towed: nothing
  EXPECT_EQ(b.force.y, 0.0f);
  racer_.arms.towed = 1;
  racer_.arms.towedBy = &tower;
  towPull(&b, 0.01f);
  EXPECT_GT(b.force.y, 0.0f);  // toward 3000 ahead of the tower
  EXPECT_NEAR(b.force.x, 0.0f, 1.0f);
  // Cleared so that the zero below proves that the crashed racer got no pull.
  b.force = Vector3{};
  racer_.crashed = 1;  // a crashed racer's sums stay
  towPull(&b, 0.01f);
  EXPECT_EQ(b.force.y, 0.0f);
  racer_.crashed = 0;
  racer_.arms.towed = 0;
  // The tow flag is already off, so nothing pulls toward this sled once its body is gone.
  DestroyPlayerPhysics(&tower);

  // The seek: gain 1 - stun (at least 0.5), its sideways part fading with the forward speed.
  struct Case {
    float stun;
    float forward;
    float gain;
    float side;
  };
  // A negative stun means none and gives gain 1, not 2; 0.2 gives 0.8, and 0.9 would give 0.1 but
  // is held at 0.5. The sideways share drops to 0.55 at a forward speed of 4000 and to 0.1 at
  // 12000, while the forward part keeps its full gain.
  for (const Case& c : {Case{-1.0f, 0.0f, 1.0f, 1.0f}, Case{0.2f, 0.0f, 0.8f, 1.0f}, Case{0.9f, 0.0f, 0.5f, 1.0f},
                        Case{0.0f, 4000.0f, 1.0f, 0.55f}, Case{0.0f, 12000.0f, 1.0f, 0.1f}}) {
    racer_.sim.impactLevel = c.stun;
    b.localVelocity = Vector3{0.0f, c.forward, 0.0f};
    Vector3 force;
    seekPointStun(&b, Vector3{b.position.x + 6.0f, b.position.y + 8.0f, 0.0f}, 0.01f, force);
    // The time in the divisor is twice the step of 0.01 s. At gain 0.8 this makes 2000 times the
    // mass per unit of error, so 16000 times the mass for the 8 units along y.
    const float full = b.mass * c.gain / (0.02f * 0.02f);  // per unit of the error (10 in all)
    EXPECT_NEAR(force.y, 8.0f * full, full * 1e-3f) << c.stun << " " << c.forward;
    EXPECT_NEAR(force.x, 6.0f * full * c.side, full * 1e-3f) << c.stun << " " << c.forward;
  }
}

TEST_F(SpareSled, SmallRoutines) {
  // The third angle turns about the direction itself, so any value leaves the result along y.
  const Vector3 ahead = directionFromAngles16(0, 0, 12345);
  EXPECT_NEAR(ahead.y, 1.0f, 1e-4f);
  EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
  int32_t heading = 0, pitch = 0;
  // A round trip: the angles toward a point 45 degrees up must give back the unit vector, with
  // 0.7071 in both y and z. The wider tolerance leaves room for rounding to whole angle steps.
  lookAtAngles16(Vector3{}, Vector3{0.0f, 100.0f, 100.0f}, &heading, &pitch);
  const Vector3 back = directionFromAngles16(heading, pitch, 0);
  EXPECT_NEAR(back.y, 0.7071f, 2e-3f);
  EXPECT_NEAR(back.z, 0.7071f, 2e-3f);
  // Nothing is compared here; the call only has to return when given null.
  spareSledForward(nullptr);
}

}  // namespace
