// The sled body's springs, its contact impulse, the impact share of a spring and the routines
// nothing calls.
#include "game/sim/sled_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/rider_data.h"

namespace {

// Builds sled bodies directly, without a world, and checks the numbers their springs and contact
// routines produce. The constructor lays out the nine springs from the racer's rider record, or
// from default travels when there is none. The contact tests set a velocity by hand, apply one
// impulse and read back the remaining speed and spin. The mass and inertia here feed both the
// bodies and the expected values, so changing them moves both sides together.
constexpr float kMass = 250.0f;
const Vector3 kInertia{1133333.4f, 600000.0f, 1133333.4f};

// The tunables are globals that tests change, so they are reset on both sides of each test.
struct SledBodyTest : ::testing::Test {
  void SetUp() override { resetPhysicsTunables(); }
  void TearDown() override { resetPhysicsTunables(); }
  GameObject racer;
};

TEST_F(SledBodyTest, NineSpringsHangAtTheirMountsOverTheRidersTravels) {
  // The mount lies half a rest length above the height c: for spring 0, -31 + 14 / 2 = -24. The
  // last column marks the two springs at the ski tips.
  const struct {
    float x, y, c, rest;
    uint8_t tip;
  } table[kSledSpringCount] = {
      {-51.31104f, 70.24139f, -30.999813f, 14, 0},   {51.31104f, 70.24139f, -30.999813f, 14, 0},
      {17.9675f, -41.601646f, -31.285244f, 12, 0},   {-17.9675f, -41.601646f, -31.285244f, 12, 0},
      {17.9675f, -125.031815f, -31.278685f, 12, 0},  {-17.9675f, -125.031815f, -31.278685f, 12, 0},
      {0.0f, -83.0f, -31.0f, 12, 0},                 {-51.31104f, 120.24139f, -30.999813f, 14, 1},
      {51.31104f, 120.24139f, -30.999813f, 14, 1},
  };
  PhysicalKVShipObject body(kMass, kInertia, 1, 9, &racer);
  EXPECT_EQ(body.getOwner(), &racer);
  for (int i = 0; i < kSledSpringCount; ++i) {
    const DynamicSpring* s = body.springs[i];
    ASSERT_NE(s, nullptr) << i;
    const std::string what = "spring " + std::to_string(i);
    EXPECT_EQ(s->upperMount.x, table[i].x) << what;
    EXPECT_EQ(s->upperMount.y, table[i].y) << what;
    EXPECT_NEAR(s->upperMount.z, table[i].c + table[i].rest / 2.0f, 1e-5f) << what;
    EXPECT_NEAR(s->restLength, table[i].rest, 1e-5f) << what;
    EXPECT_EQ(s->axis.z, -1.0f) << what;
    EXPECT_EQ(s->stiffness, 200.01f) << what;
    EXPECT_EQ(s->damping, 8.0f) << what;
    EXPECT_EQ(s->tip, table[i].tip) << what;
    EXPECT_EQ(s->body, &body) << what;
  }

  // A rider's own travels.
  RiderData rider;
  // The rest length is twice the scale: 5 gives 10 for the front spring and 4 gives 8 for the rear
  // one. The record must be on the racer before the body is built, since the travels are taken in
  // the constructor.
  rider.springScale = 5.0f;
  rider.rearScale = 4.0f;
  racer.rider = &rider;
  PhysicalKVShipObject shorter(kMass, kInertia, 1, 9, &racer);
  EXPECT_NEAR(shorter.springs[0]->restLength, 10.0f, 1e-5f);
  EXPECT_NEAR(shorter.springs[6]->restLength, 8.0f, 1e-5f);
  // The record is local to this test, so the racer must not keep pointing at it.
  racer.rider = nullptr;

  body.presetSpringCompression();
  for (const DynamicSpring* s : body.springs) {
    EXPECT_EQ(s->extension, -6.0f);
    // The axis points down, so the lower end is the mount less the compressed length: for spring
    // 0, -24 - (14 - 6) = -32.
    EXPECT_NEAR(s->lowerEnd.z, s->upperMount.z - (s->restLength - 6.0f), 1e-5f);
  }
}

TEST_F(SledBodyTest, ContactImpulseRemovesTheApproachSpeed) {
  const Vector3 up{0, 0, 1};
  // A soft contact at 150 is left alone but still reports its speed. At 250 it is scaled by 250 /
  // 300, so about 208.3 is removed and reported, and the body keeps falling at about 41.7. At 350
  // the whole speed goes.
  struct Case {
    const char* name;
    float vz;         // the body's vertical speed (level, not turning)
    uint8_t soft;
    bool applied;
    float speedOut;
    float vzAfter;
  } const cases[] = {
      {"resting", 0.0f, 0, true, 0.0f, 0.0f},
      {"separating", 50.0f, 0, false, 50.0f, 50.0f},
      {"approaching", -100.0f, 0, true, 100.0f, 0.0f},
      {"soft below the floor", -150.0f, 1, false, 150.0f, -150.0f},
      {"soft on the ramp", -250.0f, 1, true, 250.0f / 300.0f * 250.0f, -250.0f + 250.0f / 300.0f * 250.0f},
      {"soft past the ramp", -350.0f, 1, true, 350.0f, 0.0f},
  };
  for (const Case& c : cases) {
    PhysicalKVShipObject body(kMass, kInertia, 1, 9, &racer);
    body.velocity = Vector3{0, 0, c.vz};
    body.localVelocity = body.velocity;
    // No case expects -1, so a call that leaves the speed unwritten fails the check.
    float speed = -1.0f;
    EXPECT_EQ(body.applyContactImpulse(Vector3{0, 0, -30}, up, 1.0f, &speed, c.soft), c.applied) << c.name;
    EXPECT_NEAR(speed, c.speedOut, 1e-3f) << c.name;
    EXPECT_NEAR(body.velocity.z, c.vzAfter, 1e-3f) << c.name;
    // The contact point lies straight below the centre and the push is vertical, so there is no
    // lever arm to turn the body.
    EXPECT_EQ(body.angularVelocity.y, 0.0f) << c.name;
  }

  // Off the centre the impulse also turns the body; half the share removes half as much.
  PhysicalKVShipObject body(kMass, kInertia, 1, 9, &racer);
  body.velocity = body.localVelocity = Vector3{0, 0, -100};
  float speed = 0.0f;
  ASSERT_TRUE(body.applyContactImpulse(Vector3{50, 0, -30}, up, 0.5f, &speed, 0));
  // The impulse is the wanted speed change over the point's effective inverse mass, 1 / mass plus
  // arm squared over inertia: 50 / (0.004 + 0.004167) is about 6122. That takes about 24.5 off the
  // fall and gives a spin of about -0.51.
  const float j = 0.5f * 100.0f / (1.0f / kMass + 2500.0f / kInertia.y);
  EXPECT_NEAR(body.velocity.z, -100.0f + j / kMass, 1e-2f);
  EXPECT_NEAR(body.angularVelocity.y, -50.0f * j / kInertia.y, 1e-5f);

  // A surface normal in the world meets a turned body in its own frame: a body rolled a quarter turn
  // moving down meets the ground with its side.
  PhysicalKVShipObject rolled(kMass, kInertia, 1, 9, &racer);
  rolled.orientation().setAngles(0.0f, 0.0f, 1.5707964f);
  rolled.velocity = Vector3{0, 0, -100};
  rolled.localVelocity = rolled.velocity;
  // toLocal turns the vector in place, so the world velocity is copied first and then converted.
  rolled.orientation().toLocal(rolled.localVelocity);
  ASSERT_TRUE(rolled.applyContactImpulse(Vector3{0, 0, 0}, up, 1.0f, &speed, 0));
  EXPECT_NEAR(speed, 100.0f, 1e-3f);
  EXPECT_NEAR(rolled.velocity.z, 0.0f, 1e-2f);
}

TEST_F(SledBodyTest, SpringImpactScaleGrowsWithCompression) {
  PhysicalKVShipObject body(kMass, kInertia, 1, 9, &racer);
  DynamicSpring* s = body.springs[0];
  // Without a start value the share is the compression over 20, so -4 gives 0.2; at rest length or
  // stretched it is 0. A start value of 0.2 lifts the 0.5 of a compression of 10 to 0.6.
  const struct {
    float extension, startImpact, expected;
  } cases[] = {{-10, 0, 0.5f}, {-20, 0, 1.0f}, {-4, 0, 0.2f}, {0, 0, 0}, {5, 0, 0}, {-10, 0.2f, 0.6f}};
  for (const auto& c : cases) {
    start_impact = c.startImpact;
    s->setExtension(0.0f, c.extension);
    EXPECT_FLOAT_EQ(springImpactScale(s), c.expected) << c.extension << " " << c.startImpact;
  }
}

TEST_F(SledBodyTest, TheRoutinesNothingCalls) {
  PhysicalKVShipObject body(kMass, kInertia, 1, 9, &racer);
  body.localVelocity = Vector3{0, 0, -1};
  EXPECT_TRUE(body.pointMovesIntoSurface(Vector3{0, 0, 0}, Vector3{0, 0, 1}));
  racer.sim.engineValue = -1;  // ten times it taken off the vertical speed: now rising by 9
  EXPECT_FALSE(body.pointMovesIntoSurface(Vector3{0, 0, 0}, Vector3{0, 0, 1}));
  // Removing the part along z leaves (3, 4), whose length is 5.
  EXPECT_FLOAT_EQ(PhysicalKVShipObject::perpendicularLength(Vector3{3, 4, 5}, Vector3{0, 0, 1}), 5.0f);
}

}  // namespace
