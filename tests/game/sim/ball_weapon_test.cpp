// Balls and weapons: a racer's ball set-up and release, the weapon records by kind, the load and speed
// factors, the older nearby list's bound, the ball's roll, the racer events, and each weapon's effect
// on a real sled body standing on the sample venue.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/racer/bit_stream.h"
#include "game/sim/ball_objects.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/weapon_objects.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_mesh.h"
#include "game/world/world_hooks.h"
#include "tests/game/sim/sled_on_venue_support.h"
#include "tests/game/support/recorded_game_events.h"
#include "tests/game/world/collision_test_support.h"

namespace {

using collision_testing::fatalMessageOf;

// The fields are first set to values that set-up must replace, so the checks can't pass on
// defaults. Both releases must leave the list pointer null, the one that ends in the fatal exit
// too.
TEST(BallObjects, SetUpAndReleaseWithTheirErrorExit) {
  GameObject racer;
  racer.arms.ballCounter = 7;
  racer.arms.loadFactor = 3.0f;
  racer.arms.ballHeld = 2;
  initBallObject(&racer);
  EXPECT_EQ(racer.arms.ballCounter, -1);
  EXPECT_FLOAT_EQ(racer.arms.loadFactor, 1.0f);
  EXPECT_EQ(racer.arms.ballHeld, 0);
  ASSERT_NE(racer.arms.nearbyObjects, nullptr);
  racer.arms.nearbyObjects[kNearbyObjectCapacity - 1] = NearbyObject{};  // 100 entries to write
  destroyBallObject(&racer);
  EXPECT_EQ(racer.arms.nearbyObjects, nullptr);

  // The first release took the list away, so a second set-up gives the error exit a live list to
  // free.
  initBallObject(&racer);
  gErrorCode = 1;
  EXPECT_EQ(fatalMessageOf([&] { destroyBallObject(&racer); }), "Ball uncreate!");
  EXPECT_EQ(racer.arms.nearbyObjects, nullptr);  // freed before the exit
}

TEST(WeaponObjects, RecordsByKindAndTheirErrorExit) {
  GameObject object;
  object.arms.weaponKind = 5;
  // The record is both returned and stored in the object's arms, and the two pointers must be the
  // same.
  const WeaponRecord* r = createWeaponRecord(&object);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(object.arms.weapon, r);
  const float launch[4] = {77, 664, -48, 2000};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r->launch[i], launch[i]) << i;
  EXPECT_FLOAT_EQ(r->direction.y, 1.0f);
  EXPECT_EQ(r->guided, 1);
  EXPECT_FLOAT_EQ(r->thrust, 8000.0f);
  EXPECT_FLOAT_EQ(r->speed, 30.0f);
  EXPECT_FLOAT_EQ(r->radius, 0.3f);
  EXPECT_FLOAT_EQ(r->impulse, -10000.0f);
  EXPECT_FLOAT_EQ(r->lifeDistance, 2000.0f);
  EXPECT_FLOAT_EQ(r->time, 20.0f);
  EXPECT_FLOAT_EQ(r->strength, 0.8f);
  EXPECT_FLOAT_EQ(r->blastEnergy, 360000.0f);
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(r->flag, 0);
  EXPECT_EQ(r->shape, nullptr);
  EXPECT_FLOAT_EQ(r->last, -1.0f);
  EXPECT_NE(r->list, nullptr);

  // These four kinds share one set of launch values and get neither thrust nor a list, unlike kind
  // 5 above. The same object is reused, so each pass also replaces a live record.
  for (int16_t kind : {4, 8, 11, 14}) {
    object.arms.weaponKind = kind;
    r = createWeaponRecord(&object);  // the earlier record is released first
    ASSERT_NE(r, nullptr);
    const float dropped[4] = {77, 364, -48, 100};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r->launch[i], dropped[i]) << kind;
    EXPECT_EQ(r->thrust, 0.0f) << kind;
    EXPECT_EQ(r->list, nullptr) << kind;
  }
  // Kinds 0 and 3 still get a record, but the launch value and blast energy checked here stay
  // zero.
  for (int16_t kind : {0, 3}) {
    object.arms.weaponKind = kind;
    r = createWeaponRecord(&object);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->launch[0], 0.0f);
    EXPECT_EQ(r->blastEnergy, 0.0f);
  }
  // For the remaining kinds only the general rule is checked: a positive life distance and a list
  // of their own.
  for (int16_t kind : {6, 7, 9, 10, 12, 13}) {
    object.arms.weaponKind = kind;
    r = createWeaponRecord(&object);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->lifeDistance, 0.0f) << kind;
    EXPECT_NE(r->list, nullptr) << kind;
  }
  // Kind 15 has no record, so creation returns null. The record of the last kind in the loop is
  // released by hand first.
  object.arms.weaponKind = 15;
  destroyWeaponObject(&object);
  EXPECT_EQ(createWeaponRecord(&object), nullptr);

  // Kind 15 left nothing to release, so a kind 5 record is made again before the error exit is
  // tried. The pointer must be cleared although the release ends in the fatal message.
  object.arms.weaponKind = 5;
  ASSERT_NE(createWeaponRecord(&object), nullptr);
  gErrorCode = 1;
  EXPECT_EQ(fatalMessageOf([&] { destroyWeaponObject(&object); }), "Weapon uncreate!");
  EXPECT_EQ(object.arms.weapon, nullptr);
}

TEST(BallObjects, LoadAndSpeedFactorsOverCarriedWeights) {
  struct Case {
    std::vector<float> weights;
    int carryingFlags;
    bool drop;
    float load;
    float speed;
  };
  const Case cases[] = {
      {{}, 0, false, 1.0f, 1.0f},
      {{0.6f}, 0, false, 1.1f, 1.0f},                        // light: w / 6
      {{1.1f}, 0, false, 1.0f + 1.1f / 6.0f, 1.0f},          // 1.1 is still light
      {{1.15f}, 0, false, 1.0f + 4.6f, 1.0f},                // heavy: 4 w, below the speed's 1.2
      {{2.0f, 3.0f}, 0, false, 21.0f, 0.5f},
      {{0.6f}, 2, false, 31.1f, 1.0f},                       // + 15 per carrying flag
      {{6.0f, 6.0f}, 3, false, 94.0f, 0.0f},                 // the speed factor stops at 0
      {{2.0f}, 3, true, 1.0f, 0.8f},                         // the drop flag resets the load
  };
  for (const Case& c : cases) {
    GameObject racer;
    // The vector gets its full size before the balls are linked, because growing it later would
    // move them and leave the next pointers dangling.
    std::vector<CarriedBall> balls(c.weights.size());
    for (size_t i = 0; i < balls.size(); ++i) {
      balls[i].weight = c.weights[i];
      balls[i].next = i + 1 < balls.size() ? &balls[i + 1] : nullptr;
    }
    // An empty vector's data() need not be null, so the empty list is passed as an explicit null.
    racer.arms.carried = balls.empty() ? nullptr : balls.data();
    for (int f = 0; f < c.carryingFlags; ++f) racer.arms.carrying[f] = 1;
    racer.arms.dropAll = c.drop ? 1 : 0;
    updateBallLoad(&racer);
    updateBallSpeedFactor(&racer);
    EXPECT_NEAR(racer.arms.loadFactor, c.load, 1e-4f) << c.weights.size() << " " << c.carryingFlags;
    EXPECT_NEAR(racer.arms.speedFactor, c.speed, 1e-5f) << c.weights.size() << " " << c.carryingFlags;
  }
}

// Out of contact the spin shrinks first and the angles then advance by the reduced spin: 4 becomes
// 3.2, which over 0.25 s turns the ball by 0.8. In contact the spin follows from the movement and
// the radius instead.
TEST(BallObjects, RollDecaysOutOfContactAndHoldsTheSpinInIt) {
  gFrameStep = 0.25f;
  BallState ball;
  ball.spin = Vector3{4.0f, -2.0f, 1.0f};
  rollBall(&ball, false, Vector3{}, Vector3{});
  EXPECT_FLOAT_EQ(ball.spin.x, 4.0f * 0.8f);
  EXPECT_FLOAT_EQ(ball.angles.x, 4.0f * 0.8f * 0.25f);
  // The 0.25 s step took off a fifth of the spin. At eight times that step the loss would be 1.6
  // of it, which must stop the ball and not reverse it.
  gFrameStep = 2.0f;  // a decay past 1 stops the ball
  rollBall(&ball, false, Vector3{}, Vector3{});
  EXPECT_EQ(ball.spin.x, 0.0f);

  gFrameStep = 1.0f;
  // A fresh state keeps the angles gathered in the decay part out of the contact part.
  ball = BallState{};
  ball.radius = 0.5f;
  rollBall(&ball, true, Vector3{0.1f, -1.0f, 0.0f}, Vector3{});
  EXPECT_FLOAT_EQ(ball.spin.x, 0.1f * 0.5f * -52.0f);  // -2.6
  EXPECT_FLOAT_EQ(ball.spin.y, kBallSpinLimit);        // 26 held to 6.28319
  EXPECT_GE(ball.angles.y, -3.14159f);                 // advanced by a whole turn and wrapped
  EXPECT_LE(ball.angles.y, 3.14159f);
  gFrameStep = 0.0f;
}

// Of the 130 objects two are left out, so 128 qualify for 100 places, and the first entry is
// objects[2]. The boxes hold each axis as maximum, then minimum. The racer stays at its starting
// position until the distance checks.
TEST(BallObjects, NearbyListStopsAtItsHundredEntries) {
  std::vector<CollisionObject> objects(130);
  for (size_t i = 0; i < objects.size(); ++i) {
    const float box[6] = {10, -10, 10, -10, 10, -10};
    std::copy(std::begin(box), std::end(box), objects[i].nodeBounds);
    objects[i].next = i + 1 < objects.size() ? &objects[i + 1] : nullptr;
  }
  objects[0].classFlags = 8;                 // flagged 8: left out
  objects[1].nodeBounds[1] = 900.0f;         // away from the racer
  objects[1].nodeBounds[0] = 1000.0f;
  gCollisionObjects = objects.data();
  GameObject racer, other;
  const float near[6] = {50, -50, 50, -50, 50, -50};
  std::copy(std::begin(near), std::end(near), other.hullBox);
  racer.next = &other;
  gPlayerList = &racer;

  initBallObject(&racer);
  updateNearbyObjectsOld(&racer);
  EXPECT_EQ(racer.arms.nearbyObjectCount, kNearbyObjectCapacity);
  EXPECT_EQ(racer.arms.nearbyObjects[0].object, &objects[2]);
  // With a short list the racers follow the objects.
  objects[30].next = nullptr;
  // The racer has not moved, so the flag is what forces this rebuild. Objects 2 to 30 fill entries
  // 0 to 28, and the other racer lands in entry 29, making 30.
  racer.arms.nearbyRebuild = 1;
  updateNearbyObjectsOld(&racer);
  ASSERT_EQ(racer.arms.nearbyObjectCount, 30);
  EXPECT_EQ(racer.arms.nearbyObjects[29].racer, &other);
  // No rebuild within 320 units of the last build.
  objects[30].next = &objects[31];
  // The chain is long again, so a rebuild here would change the count. That it stays 30 shows both
  // that 300 units is too short a move and that the earlier rebuild cleared its flag.
  racer.sim.bodyPosition = Vector3{300.0f, 0.0f, 0.0f};
  updateNearbyObjectsOld(&racer);
  EXPECT_EQ(racer.arms.nearbyObjectCount, 30);
  racer.sim.bodyPosition = Vector3{2000.0f, 0.0f, 0.0f};
  updateNearbyObjectsOld(&racer);
  EXPECT_EQ(racer.arms.nearbyObjectCount, 0);  // rebuilt where nothing is near

  destroyBallObject(&racer);
  // Both globals point at locals of this test and must be cleared before those go out of scope.
  gCollisionObjects = nullptr;
  gPlayerList = nullptr;
}

TEST(BallObjects, RacerEventsAndThreeBits) {
  gWorldHooks = WorldHooks{};
  gSimHooks = SimHooks{};
  gSimHooks.frameTime = [] { return 12.5f; };
  installRecordedGameEvents();
  GameObject local, racer;
  local.slot = 2;
  racer.slot = 5;
  gLocalPlayer = &local;
  // Both events carry kind 0, with the local player's slot as source and the given racer's as
  // target; only the extra value tells them apart. The time is sent in tenths, so 12.5 becomes
  // 125.
  postRacerEventKind1(&racer);
  postRacerEventKind2(&racer);
  ASSERT_EQ(gRecordedGameEvents.size(), 2u);
  for (const GameEvent& e : gRecordedGameEvents) {
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.source, 2);
    EXPECT_EQ(e.target, 5);
  }
  EXPECT_EQ(gRecordedGameEvents[0].extra, 1);
  EXPECT_EQ(gRecordedGameEvents[1].extra, 2);
  EXPECT_EQ(gRecordedGameEvents[1].value1, 125);
  // In a network game only the local racer's.
  gNetworkGame = 1;
  // Of these two calls the first names a racer that is not the local one and posts nothing, so the
  // count rises only from 2 to 3.
  postRacerEventKind1(&racer);
  postRacerEventKind2(&local);
  EXPECT_EQ(gRecordedGameEvents.size(), 3u);
  gNetworkGame = 0;
  gLocalPlayer = nullptr;
  gSimHooks = SimHooks{};
  gWorldHooks = WorldHooks{};

  // Bits are taken from the low end: 0x0D is 00001101, whose lowest three bits are 101 = 5 and
  // whose next three are 001 = 1.
  uint8_t bytes[2] = {0x0D, 0x07};  // 5, then 1, then ...
  BitStream stream;
  BitStreamInit(bytes, sizeof bytes, &stream);
  EXPECT_EQ(readThreeBits(&stream), 5u);
  EXPECT_EQ(readThreeBits(&stream), 1u);
  EXPECT_EQ(ballIdentity(-17), -17);
}

// ---- the effects on a real sled ----

class WeaponEffects : public sled_testing::SledOnVenue {
 protected:
  void SetUp() override {
    SledOnVenue::SetUp();
    // A failed ASSERT in the base set-up only returns from that function, so this check keeps the
    // code below from using a sled that was not set up.
    if (HasFatalFailure()) return;
    PhysicalKVShipObject& b = body();
    b.maxSpeed = 1.0e12f;  // the impulses measured whole
    b.maxAngularSpeed = 1.0e12f;
    calm();
  }
  // Clears what an earlier effect left, so the next one is measured alone. The impact level of -1
  // is a marker: it is still there afterwards if the effect did not touch the sled.
  void calm() {
    body().velocity = Vector3{};
    body().angularVelocity = Vector3{};
    racer_.sim.impactLevel = -1.0f;
    racer_.sim.impactDecayRate = 0.0f;
  }
  float speed() const { return const_cast<WeaponEffects*>(this)->body().velocity.length(); }
};

TEST_F(WeaponEffects, BlastShockwaveMissileAndBoostOnTheSled) {
  PhysicalKVShipObject& b = body();
  const float m = b.mass;

  // Blasts: f = 1 - d / 6000, raised to 1 above 0.5; none beyond 6000.
  struct Blast {
    float distance;
    float impulse;
  };
  // At 2000 the factor 0.67 is raised to 1 and gives the full 150000000. At 3000 it is exactly
  // 0.5, which is not above the limit, so it stays and halves the impulse. At 4500 it is 0.25.
  for (const Blast& blast : {Blast{2000.0f, 150000000.0f}, Blast{3000.0f, 75000000.0f}, Blast{4500.0f, 37500000.0f},
                             Blast{7000.0f, 0.0f}}) {
    calm();
    // The blast point lies on the sled's -x side at the same height, so the whole push must go
    // along +x. The fixed part of the tolerance below serves the case with no impulse, where the
    // relative part is zero.
    racer_.arms.blastPoint = Vector3{b.position.x - blast.distance, b.position.y, b.position.z};
    blastSled(&b);
    EXPECT_NEAR(b.velocity.x, blast.impulse / m, blast.impulse / m * 1e-5f + 1e-3f) << blast.distance;
    EXPECT_NEAR(b.velocity.y, 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(racer_.sim.impactLevel, blast.impulse > 0.0f ? 1.0f : -1.0f) << blast.distance;
    if (blast.impulse > 0.0f) {
      EXPECT_FLOAT_EQ(racer_.sim.impactDecayRate, 0.5f);
    }
  }

  // The shock wave's ring: |d - (radius - 1000)| <= 1000.
  calm();
  const Vector3 centre{b.position.x, b.position.y - 5000.0f, b.position.z};
  shockwaveSled(&racer_, centre, 4000.0f);  // d 5000 is 2000 off the ring's 3000
  EXPECT_EQ(speed(), 0.0f);
  EXPECT_FLOAT_EQ(racer_.sim.impactLevel, -1.0f);
  // With radius 6000 the ring's middle is at 5000, exactly the sled's distance. The push falls off
  // with distance over 40000, so f is 0.875; the spin is only held to an upper bound.
  shockwaveSled(&racer_, centre, 6000.0f);  // on the ring
  const float f = 1.0f - 5000.0f / 40000.0f;
  EXPECT_NEAR(b.velocity.y, f * 50000000.0f / m, 1.0f);
  EXPECT_FLOAT_EQ(racer_.sim.impactLevel, 1.0f);
  EXPECT_FLOAT_EQ(racer_.sim.impactDecayRate, 0.2f);
  EXPECT_GT(b.angularVelocity.length(), 0.0f);
  EXPECT_LE(std::fabs(b.angularVelocity.x), 0.5f * f * 40000000000.0f / b.inertia.x + 1.0f);

  // A missile: 0.8 of the way from its last point, 0.2 from its first; health by the hit energy.
  int told = 0;
  // A lambda without captures can't reach the local counter, but it can reach a static pointer.
  // The pointer is set anew in each run because the counter it refers to lives only as long as the
  // test.
  static int* toldCount = nullptr;
  toldCount = &told;
  gSimHooks.notifyPlayerHealthChanged = [](GameObject*) { ++*toldCount; };
  calm();
  racer_.sim.health = 100;
  // The two points lie on different axes, so each share of the impulse shows in its own velocity
  // component. Their distances of 100 and 900 do not matter, only the directions.
  racer_.arms.hitLastPoint = Vector3{b.position.x - 100.0f, b.position.y, b.position.z};
  racer_.arms.hitFirstPoint = Vector3{b.position.x, b.position.y - 900.0f, b.position.z};
  racer_.arms.hitEnergy = 20000.0f;
  missileHitSled(&b);
  EXPECT_NEAR(b.velocity.x, 0.8f * 14000000.0f / m, 1.0f);
  EXPECT_NEAR(b.velocity.y, 0.2f * 14000000.0f / m, 1.0f);
  EXPECT_LE(std::fabs(b.angularVelocity.z), 2500.0f / b.inertia.z + 1e-6f);
  EXPECT_EQ(racer_.sim.health, 97);
  EXPECT_EQ(told, 1);
  EXPECT_FLOAT_EQ(racer_.sim.impactDecayRate, 0.5f);
  racer_.arms.hitEnergy = 8000.0f;  // below 10000: the impact loss of that energy
  // The twin takes the plain impact loss from the same health, so the two results can be compared
  // without repeating the loss formula here.
  GameObject twin;
  twin.kind = kRacerLocal;
  twin.sim.health = 97;
  ApplyImpactEnergyLoss(&twin, 8000.0f);
  missileHitSled(&b);
  EXPECT_EQ(racer_.sim.health, twin.sim.health);
  EXPECT_LT(racer_.sim.health, 97);

  // The boost: a forward impulse along the sled's heading and a 3-second effect.
  calm();
  // The sled is turned by 1 radian so that a push along the world's y axis would fail. Forward
  // speed and total speed must agree, which leaves no room for a sideways part.
  b.orientation().setAngles(1.0f, 0.0f, 0.0f);
  boostSled(&b);
  Vector3 forward{0.0f, 1.0f, 0.0f};
  b.orientation().toWorld(forward);
  EXPECT_NEAR(Vector3::dot(b.velocity, forward), 67500000.0f / m, 1.0f);
  EXPECT_NEAR(speed(), 67500000.0f / m, 1.0f);
  EXPECT_FLOAT_EQ(racer_.sim.effectTimer, 3.0f);
  // The health hook reaches a local counter through the static pointer, so it is removed before
  // that counter goes away.
  gSimHooks = SimHooks{};
}

// A pending boost is used up by the call that applies it. Weapon kind 10 mirrors the pitch and
// steer bytes within 0 to 255: 20 becomes 235 and 200 becomes 55.
TEST_F(WeaponEffects, PerFrameEffectsStartOnceAndTurnTheControls) {
  PhysicalKVShipObject& b = body();
  racer_.arms.pendingBoost = 1;
  racer_.arms.hitWeaponKind = 10;
  racer_.controls.pitch = 20;
  racer_.controls.steer = 200;
  applyWeaponEffects(&b);
  EXPECT_EQ(racer_.arms.pendingBoost, 0);
  EXPECT_GT(speed(), 0.0f);
  EXPECT_FLOAT_EQ(racer_.sim.effectTimer, 3.0f);
  EXPECT_EQ(racer_.controls.pitch, 235);
  EXPECT_EQ(racer_.controls.steer, 55);
  EXPECT_FLOAT_EQ(racer_.arms.loadFactor, 1.0f);

  GameObject thief;
  thief.controls.pitch = 1;
  thief.controls.roll = 2;
  thief.controls.steer = 3;
  thief.controls.throttle = 0.5f;
  // Kind 13 replaces the racer's own controls with those of the racer that controlSource points
  // to, throttle included.
  racer_.arms.hitWeaponKind = 13;
  racer_.arms.controlSource = &thief;
  applyWeaponEffects(&b);
  EXPECT_EQ(racer_.controls.pitch, 1);
  EXPECT_EQ(racer_.controls.roll, 2);
  EXPECT_EQ(racer_.controls.steer, 3);
  EXPECT_FLOAT_EQ(racer_.controls.throttle, 0.5f);

  // A crashed racer (or a network one) is left alone.
  calm();
  // The boost is requested again and must stay pending with the sled at rest, which shows that the
  // effects were skipped and not merely without result. The same request then serves the network
  // case.
  racer_.arms.pendingBoost = 1;
  racer_.crashed = 1;
  applyWeaponEffects(&b);
  EXPECT_EQ(racer_.arms.pendingBoost, 1);
  EXPECT_EQ(speed(), 0.0f);
  racer_.crashed = 0;
  racer_.kind = kRacerNetwork;
  applyWeaponEffects(&b);
  EXPECT_EQ(racer_.arms.pendingBoost, 1);
  racer_.kind = kRacerLocal;
}

}  // namespace
