// Contact responses against fixed obstacles and between racers' bodies, and the contact memory of the
// hull points: remembering, refreshing, expiry and the re-hit answered with one segment test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "tests/game/sim/test_body.h"

namespace {

float gClock = 100.0f;
struct Penalty {
  RunRecorder* recorder;
  float seconds;
};
std::vector<Penalty> gPenalties;

class Contacts : public ::testing::Test {
 protected:
  void SetUp() override {
    gSimHooks.frameTime = [] { return gClock; };
    gSimHooks.applyDelayPenalty = [](RunRecorder* recorder, float seconds) { gPenalties.push_back({recorder, seconds}); };
    gPenalties.clear();
    gClock = 100.0f;
    gNetworkGame = 0;
    gGhostRace = 0;
    gLocalPlayer = nullptr;
  }
  void TearDown() override {
    gSimHooks = SimHooks{};
    gNetworkGame = 0;
    gLocalPlayer = nullptr;
  }
};

const Vector3 kUp{0.0f, 0.0f, 1.0f};

TEST_F(Contacts, StaticContactMovingAwayChangesNothing) {
  TestRacer r;
  r.body.velocity = r.body.localVelocity = Vector3{3.0f, 0.0f, 1.0f};
  r.body.resolveStaticContact(Vector3{0.0f, 1.0f, -1.0f}, kUp, 0.0f, 0, 0.5f, false);
  EXPECT_FLOAT_EQ(r.body.velocity.x, 3.0f);
  EXPECT_FLOAT_EQ(r.body.velocity.z, 1.0f);
  EXPECT_TRUE(r.body.impacts.empty());
}

TEST_F(Contacts, TangentContactStillGetsFrictionAndAnImpact) {
  TestRacer r;
  r.body.velocity = r.body.localVelocity = Vector3{3.0f, 0.0f, 0.0f};
  r.body.resolveStaticContact(Vector3{}, kUp, 0.0f, 0, 0.0f, false);
  EXPECT_LT(r.body.velocity.x, 3.0f);
  ASSERT_EQ(r.body.impacts.size(), 1u);
  EXPECT_FLOAT_EQ(r.body.impacts[0].tangentialSpeed, 3.0f);
  EXPECT_FLOAT_EQ(r.body.impacts[0].normalSpeed, 0.0f);
  EXPECT_EQ(r.body.impacts[0].other, nullptr);
}

TEST_F(Contacts, RestingContactWithoutPointVelocityStaysFinite) {
  TestRacer r;
  r.body.resolveStaticContact(Vector3{0.5f, 1.0f, -0.5f}, kUp, 0.0f, 1, 0.3f, false);
  for (float v : {r.body.velocity.x, r.body.velocity.y, r.body.velocity.z, r.body.angularVelocity.x,
                  r.body.angularVelocity.y, r.body.angularVelocity.z}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(v, 0.0f);
  }
  EXPECT_EQ(r.body.impacts.size(), 1u);  // the impact is still reported
}

TEST_F(Contacts, StaticRestitutionByKindAndHandlingMode) {
  struct Case {
    int32_t kind, handlingMode;
    float e, expectedUp;
  };
  // Falling at 10 units/s onto the ground without friction: the normal impulse gives back e of it.
  const Case cases[] = {{0, 0, 0.5f, 5.0f}, {1, 0, 0.5f, 0.0f}, {0, 1, 0.5f, 0.0f}, {0, 2, 1.0f, 10.0f}};
  for (const Case& c : cases) {
    TestRacer r;
    r.racer.sim.noFriction = 1;
    r.racer.sim.handlingMode = c.handlingMode;
    r.body.velocity = r.body.localVelocity = Vector3{0.0f, 0.0f, -10.0f};
    r.body.resolveStaticContact(Vector3{}, kUp, 0.0f, c.kind, c.e, true);
    EXPECT_NEAR(r.body.velocity.z, c.expectedUp, 1e-4f) << c.kind << " " << c.handlingMode;
    ASSERT_EQ(r.body.impacts.size(), 1u);
    EXPECT_FLOAT_EQ(r.body.impacts[0].normalSpeed, 0.0f);  // silent
  }
}

TEST_F(Contacts, StuckModeUsesTheFrictionModeForTheFrictionImpulse) {
  // The friction direction of a point falling straight onto the ground is the normal (the point's
  // velocity less its normal speed is twice its approach); a full friction there would throw the body
  // back up at twice the speed it came with, so it stops at sending it back as fast as it came.
  for (int32_t friction7 : {0, 1}) {
    TestRacer r;
    r.racer.sim.contactMode = 3;
    r.body.setModeFriction(3, 0.0f);
    r.body.setModeFriction(7, static_cast<float>(friction7));
    r.body.velocity = r.body.localVelocity = Vector3{0.0f, 0.0f, -10.0f};
    r.body.resolveStaticContact(Vector3{}, kUp, 0.0f, 0, 0.0f, false);
    EXPECT_EQ(r.racer.sim.contactMode, 3);
    EXPECT_NEAR(r.body.velocity.z, friction7 ? 10.0f : 0.0f, 1e-3f) << friction7;
  }
}

// Kinetic energy of a test body: its travel and its turn about the principal axes.
float kineticEnergy(const SimBody& b) {
  const Vector3& w = b.angularVelocity;
  return 0.5f * b.mass * Vector3::dot(b.velocity, b.velocity) +
         0.5f * (b.inertia.x * w.x * w.x + b.inertia.y * w.y * w.y + b.inertia.z * w.z * w.z);
}

TEST_F(Contacts, AStaticContactNeverAddsEnergyWhateverTheModesWeights) {
  // A body spinning about its up axis swings the front corner of its hull (40 right, 100 ahead) into a
  // wall ahead of it at 680 units/s, itself still or moving slowly toward the wall, in a mode whose
  // weights leave the turn as it is (1), damp it (0.1, as a thrown rider's sled has it) or all but
  // stop it; friction none, some or full; restitution up to the remembered contacts' 0.1. The answer
  // never leaves the body with more energy than it had (with weights below 1 stopping the corner took
  // the spin's speed into the body's travel), and with the weights at 1 and no friction it is the plain
  // response: the corner stops.
  const Vector3 corner{40.0f, 100.0f, 0.0f};
  const Vector3 wall{0.0f, -1.0f, 0.0f};
  for (float weight : {1.0f, 0.1f, 0.001f}) {
    for (float friction : {0.0f, 0.2f, 1.0f}) {
      for (float e : {0.0f, 0.1f}) {
        for (float travel : {0.0f, 50.0f}) {
          SCOPED_TRACE(testing::Message() << "weight " << weight << " friction " << friction << " e " << e
                                          << " travel " << travel);
          TestRacer r;
          r.body.setModeWeights(0, weight, weight, weight);
          r.body.setModeFriction(0, friction);
          r.body.velocity = r.body.localVelocity = Vector3{0.0f, travel, 0.0f};
          r.body.angularVelocity = Vector3{0.0f, 0.0f, 17.0f};
          ASSERT_LT(Vector3::dot(r.body.pointVelocity(corner), wall), -600.0f);
          const float before = kineticEnergy(r.body);
          r.body.resolveStaticContact(corner, wall, 0.0f, 0, e, false);
          EXPECT_LE(kineticEnergy(r.body), before * 1.0001f);
          EXPECT_LE(r.body.velocity.length(), std::sqrt(2.0f * before / r.body.mass) * 1.0001f);
          if (weight == 1.0f && friction == 0.0f && e == 0.0f) {
            EXPECT_NEAR(Vector3::dot(r.body.pointVelocity(corner), wall), 0.0f, 0.01f);
          }
        }
      }
    }
  }
}

struct Pair {
  TestRacer a{0, kRacerLocal};
  TestRacer b{1, kRacerComputer};
  Pair() {
    a.body.velocity = a.body.localVelocity = Vector3{0.0f, 10.0f, 0.0f};
    b.body.position = Vector3{0.0f, 100.0f, 0.0f};
    b.racer.runRecorder = reinterpret_cast<RunRecorder*>(&b);
  }
  void collide(float e = 0.0f) {
    a.body.resolveBodyContact(Vector3{}, Vector3{}, Vector3{0.0f, -1.0f, 0.0f}, 0.0f, &b.racer, 2, e, false);
  }
};

TEST_F(Contacts, LocalRacerSeesAComputerRacerSixTimesHeavier) {
  for (uint8_t network : {0, 1}) {
    Pair p;
    gNetworkGame = network;
    gLocalPlayer = &p.a.racer;
    p.collide();
    const float expected = network ? 5.0f : 10.0f / 7.0f;  // inelastic: the common speed
    EXPECT_NEAR(p.a.body.velocity.y, expected, 1e-4f) << int(network);
    EXPECT_NEAR(p.b.body.velocity.y, expected, 1e-4f) << int(network);
    const float mass = 250.0f;
    EXPECT_EQ(std::memcmp(&p.a.body.mass, &mass, 4), 0);
    EXPECT_EQ(std::memcmp(&p.b.body.mass, &mass, 4), 0);
    EXPECT_EQ(gImpulseUpDamping, 0);
    ASSERT_EQ(p.a.body.impacts.size(), 1u);
    EXPECT_EQ(p.a.body.impacts[0].other, &p.b.body);
    EXPECT_FLOAT_EQ(p.a.body.impacts[0].normalSpeed, 10.0f);
  }
}

TEST_F(Contacts, ComputerRacerIsHeldBackOnTheGroundAndThrownOffInTheAir) {
  struct Case {
    float height;
    uint8_t ghost;
    size_t penalties;
    uint8_t fall;
  };
  const Case cases[] = {{0.0f, 0, 1, 0}, {500.0f, 0, 0, 1}, {0.0f, 1, 0, 0}};
  for (const Case& c : cases) {
    Pair p;
    gPenalties.clear();
    gGhostRace = c.ghost;
    p.b.body.position.z = c.height;
    p.collide();
    EXPECT_EQ(gPenalties.size(), c.penalties) << c.height;
    if (!gPenalties.empty()) {
      EXPECT_EQ(gPenalties[0].recorder, p.b.racer.runRecorder);
      EXPECT_FLOAT_EQ(gPenalties[0].seconds, 0.3f);
    }
    EXPECT_EQ(p.b.racer.sim.fallRequest, c.fall) << c.height;
    EXPECT_EQ(p.a.racer.sim.fallRequest, 0);
  }
}

TEST_F(Contacts, ImpulseAbove180000ThrowsBothRiders) {
  gNetworkGame = 1;  // plain masses: j = 125 * closing speed
  gGhostRace = 1;
  for (float speed : {1400.0f, 1500.0f}) {
    Pair p;
    p.a.body.velocity = p.a.body.localVelocity = Vector3{0.0f, speed, 0.0f};
    p.collide();
    const uint8_t fall = speed * 125.0f > 180000.0f;
    EXPECT_EQ(p.a.racer.sim.fallRequest, fall) << speed;
    EXPECT_EQ(p.b.racer.sim.fallRequest, fall) << speed;
  }
}

TEST_F(Contacts, SeparatingBodiesAreLeftAlone) {
  Pair p;
  p.a.body.velocity = p.a.body.localVelocity = Vector3{0.0f, -10.0f, 0.0f};
  p.collide();
  EXPECT_FLOAT_EQ(p.a.body.velocity.y, -10.0f);
  EXPECT_TRUE(p.a.body.impacts.empty());
}

// ---- contact memory ----

// A triangle in the plane x = 0 facing +x, and the ground z = 0 facing up.
const Vector3 kWall[3] = {{0.0f, -100.0f, -100.0f}, {0.0f, 100.0f, -100.0f}, {0.0f, 0.0f, 100.0f}};
const Vector3 kWallNormal{1.0f, 0.0f, 0.0f};
const Vector3 kGround[3] = {{-1000.0f, -1000.0f, 0.0f}, {1000.0f, -1000.0f, 0.0f}, {0.0f, 1000.0f, 0.0f}};

TEST_F(Contacts, EqualContactRefreshesItsEntryAndANewOneAdvancesTheRing) {
  TestRacer r;
  r.giveBoxHull(10.0f, 20.0f, 5.0f, 3);
  r.racer.sim.contactHoldTime = 0.5f;
  RacerSimBlock& sim = r.racer.sim;
  r.body.markHullContacts(kGround, kUp, nullptr, 1, true, 2);
  EXPECT_EQ(sim.hullPoints[2].contactWrite, 1);
  const RememberedContact& first = sim.hullPoints[2].contacts[1];
  EXPECT_FLOAT_EQ(first.expiry, 100.5f);
  EXPECT_EQ(first.kind, 1);
  EXPECT_EQ(first.body, nullptr);

  gClock = 101.0f;
  r.body.markHullContacts(kGround, kUp, nullptr, 1, true, 2);  // the same: refreshed in place
  EXPECT_EQ(sim.hullPoints[2].contactWrite, 1);
  EXPECT_FLOAT_EQ(first.expiry, 101.5f);

  TestRacer other(1);
  other.giveBoxHull(10.0f, 20.0f, 5.0f, 3);
  r.body.markHullContacts(kGround, kUp, &other.body, 2, true, 2);  // same triangle, another body
  EXPECT_EQ(sim.hullPoints[2].contactWrite, 2);
  r.body.markHullContacts(kWall, kWallNormal, nullptr, 0, true, 2);
  EXPECT_EQ(sim.hullPoints[2].contactWrite, 0);  // wrapped
  EXPECT_FLOAT_EQ(sim.hullPoints[2].contacts[0].normal.x, 1.0f);

  // Reported from the other side: the other racer's point 4 touched this body.
  r.body.markHullContacts(kWall, kWallNormal, &other.body, 2, false, 4);
  EXPECT_EQ(other.racer.sim.hullPoints[4].contactWrite, 1);
  EXPECT_EQ(other.racer.sim.hullPoints[4].contacts[1].body, &r.body);
  r.body.markHullContacts(kWall, kWallNormal, nullptr, 0, true, 99);  // no such point: ignored
  // A report of another racer's point that names this body itself: the racer is unknown, nothing kept.
  r.body.markHullContacts(kGround, kUp, &r.body, 2, false, 3);
  EXPECT_EQ(sim.hullPoints[3].contactWrite, 0);
}

TEST_F(Contacts, RememberedGroundIsReHitAndAnsweredUntilItExpires) {
  TestRacer r;
  r.giveBoxHull(10.0f, 20.0f, 5.0f, 4);
  RacerSimBlock& sim = r.racer.sim;
  sim.contactHoldTime = 0.25f;
  sim.contactRestitutionScale = 1.0f;
  r.body.markHullContacts(kGround, kUp, nullptr, 1, true, 0);
  sim.hullPoints[0].current = Vector3{0.0f, 0.0f, 5.0f};  // 5 above the ground: hit halfway down the probe
  r.body.velocity = r.body.localVelocity = Vector3{0.0f, 0.0f, -10.0f};

  gClock = 100.2f;
  r.body.retestRememberedContacts();
  EXPECT_EQ(sim.rememberedHitPoint, 0);
  EXPECT_EQ(sim.rememberedHitEntry, 1);
  EXPECT_FLOAT_EQ(sim.hullPoints[0].contacts[1].expiry, 100.45f);
  EXPECT_FLOAT_EQ(sim.impactLevel, 1.0f);
  EXPECT_FLOAT_EQ(sim.impactDecayRate, 6.0f);
  EXPECT_EQ(sim.contactSeen, 1);
  ASSERT_EQ(r.body.impacts.size(), 1u);
  EXPECT_TRUE(r.body.impacts[0].silent);
  EXPECT_GT(r.body.velocity.z, -9.0f);  // the fall is answered

  gClock = 100.5f;  // expired
  r.body.impacts.clear();
  r.body.retestRememberedContacts();
  EXPECT_EQ(sim.rememberedHitPoint, -1);
  EXPECT_TRUE(r.body.impacts.empty());

  r.body.resetHullContacts();
  EXPECT_FLOAT_EQ(sim.hullPoints[0].contacts[1].expiry, -1.0f);
  EXPECT_FLOAT_EQ(sim.hullPoints[0].contacts[1].triangle[2].z, 2.0f);
  EXPECT_EQ(sim.hullPoints[0].contactWrite, 0);
}

TEST_F(Contacts, RememberedBodyContactTurnsItsNormalByTheHitBodysOrientation) {
  gNetworkGame = 1;
  gGhostRace = 1;
  TestRacer a(0, kRacerNetwork), b(1, kRacerNetwork);
  a.giveBoxHull(0.0f, 0.0f, 0.0f, 2);
  a.racer.sim.contactHoldTime = 1.0f;
  a.racer.sim.contactProbeDepth = 20.0f;
  b.body.orientation().setAngles(1.5707964f, 0.0f, 0.0f);  // its x axis points along world y
  a.body.markHullContacts(kWall, kWallNormal, &b.body, 2, true, 0);
  a.racer.sim.hullPoints[0].current = Vector3{0.0f, 5.0f, 0.0f};  // (5, 0, 0) in b's axes
  a.body.position = Vector3{0.0f, 5.0f, 0.0f};
  a.body.velocity = a.body.localVelocity = Vector3{0.0f, -10.0f, 0.0f};

  a.body.retestRememberedContacts();
  EXPECT_EQ(a.racer.sim.rememberedHitPoint, 0);
  EXPECT_NEAR(a.body.velocity.y, -5.0f, 1e-3f);  // pushed back along world +y
  EXPECT_NEAR(b.body.velocity.y, -5.0f, 1e-3f);
  EXPECT_EQ(a.racer.sim.lastContact, &b.racer);
  EXPECT_EQ(b.racer.sim.lastContact, &a.racer);
  EXPECT_EQ(b.racer.sim.racerContact, 1);

  b.racer.sim.collisionsOn = 0;  // the other's collisions off: skipped
  a.body.impacts.clear();
  a.body.retestRememberedContacts();
  EXPECT_TRUE(a.body.impacts.empty());
}

}  // namespace
