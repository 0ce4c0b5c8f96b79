// The steering and control helpers of free-moving objects, as tables of inputs and outputs: aiming,
// yaw differences, steering toward the map centre, the control resets, ducking away from the terrain
// with its damage and event, and turning; and the object utilities: pooled lists, buffers, following a
// linked object and re-scaled dots.
#include "game/sim/object_steering.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/pos.h"
#include "engine/scene/shape.h"
#include "game/racer/game_event.h"
#include "game/sim/object_utilities.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_hooks.h"
#include "game/world/world_hooks.h"
#include "tests/game/sim/sled_test_support.h"

namespace {

// Empty on purpose: this callback and the next serve as two distinct addresses, so a test can tell
// whether a callback was kept, replaced or cleared.
void steeringCallback(GameObject*) {}
void nextCallback(GameObject*) {}

// A full turn is 65536 units. Yaw 0 looks along +y and grows counterclockwise, so -x is 16384 and
// +x is 49152; the diagonal (1000, 1000) is 65536 - 8192 = 57344. The roll is left alone, and so
// are yaw and pitch when the target is straight above, where no direction can be worked out.
TEST(ObjectSteering, AimAtAPoint) {
  const struct {
    int32_t x, y, z;
    uint16_t yaw, pitch;
  } cases[] = {
      {0, 1000, 0, 0, 0},          // straight ahead along +y
      {1000, 0, 0, 49152, 0},      // +x is a quarter turn clockwise
      {-1000, 0, 0, 16384, 0},
      {0, -1000, 0, 32768, 0},
      {1000, 1000, 0, 57344, 0},
      {0, 1000, 1000, 0, 8192},    // 45 degrees up
      {0, 1000, -1000, 0, 57344},  // 45 degrees down
      {0, 0, 500, 111, 222},       // no plan distance: unchanged
  };
  for (const auto& c : cases) {
    qv_Pos pos{0.0f, 0.0f, 0.0f, {111, 222, 333}};
    aimAtPoint(&pos, c.x, c.y, c.z);
    EXPECT_EQ(pos.angles[0], c.yaw) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(pos.angles[1], c.pitch) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(pos.angles[2], 333);
  }
}

// The difference is a minus b, taken the short way round: 60000 - 1000 = 59000 wraps to -6536.
// Degrees are rounded down, so 636 units (3.49 degrees) give 3 and a single unit below zero gives
// -1. At exactly half a turn the 16-bit result is -32768 both ways, while the degrees keep the
// sign of the plain difference.
TEST(ObjectSteering, YawDifferences) {
  const struct {
    uint16_t a, b;
    int32_t degrees, units;
  } cases[] = {
      {16384, 0, 90, 16384},   {0, 16384, -90, -16384},  {60000, 1000, -36, -6536},
      {32768, 0, 180, -32768}, {0, 32768, -180, -32768}, {65535, 0, -1, -1},
      {100, 65000, 3, 636},
  };
  for (const auto& c : cases) {
    const qv_Pos a{0.0f, 0.0f, 0.0f, {c.a, 0, 0}}, b{0.0f, 0.0f, 0.0f, {c.b, 0, 0}};
    EXPECT_EQ(yawDifferenceDegrees(a, b), c.degrees) << c.a << " " << c.b;
    EXPECT_EQ(yawDifference16(a, b), c.units) << c.a << " " << c.b;
  }
}

// The centre is at (131072, 131072), so from the first five positions it lies along +y. A steer of
// 127 is straight, higher is left and lower is right. At 90 degrees off, the stick moves half way:
// 127 + 63.5 is cut to 190 and 127 - 63.5 to 63. A roll toward the wrong side pushes it to the
// end, 254 or 0.
TEST(ObjectSteering, SteerTowardsTheMapCentre) {
  const struct {
    float x, y;
    uint16_t yaw, roll;
    int16_t steer;
    bool callbackKept;
  } cases[] = {
      {131072.0f, 100000.0f, 0, 0, 127, false},       // facing the centre
      {131072.0f, 100000.0f, 49152, 0, 190, false},   // centre 90 degrees to the left
      {131072.0f, 100000.0f, 49152, 1000, 254, false},  // rolled right: hard left
      {131072.0f, 100000.0f, 16384, 0, 63, false},    // centre 90 degrees to the right
      {131072.0f, 100000.0f, 16384, 64536, 0, false},  // rolled left: hard right
      {-5.0f, 131072.0f, 49152, 0, 127, true},        // outside the map the callback stays
  };
  for (const auto& c : cases) {
    GameObject o;
    o.instance.pos = qv_Pos{c.x, c.y, 50.0f, {c.yaw, 0, c.roll}};
    // Pitch and brake start off their rest values, so the checks below show that the call writes
    // them.
    o.controls.pitch = 3;
    o.controls.brake = 1;
    o.updateCallback = steeringCallback;
    steerTowardsMapCentre(&o);
    EXPECT_EQ(o.controls.steer, c.steer) << c.x << " " << c.yaw << " " << c.roll;
    EXPECT_EQ(o.controls.pitch, 127);
    EXPECT_EQ(o.controls.throttle, 1.0f);
    EXPECT_EQ(o.controls.brake, 0);
    EXPECT_EQ(o.updateCallback != nullptr, c.callbackKept) << c.x;
  }
}

TEST(ObjectSteering, ControlResetsAndCallbacks) {
  // Gives an object with the axes off centre, the throttle half open and a callback set, so a
  // routine that skips one of the checked fields is noticed.
  auto dirty = [] {
    GameObject o;
    o.controls.pitch = o.controls.roll = o.controls.steer = 9;
    o.controls.throttle = 0.5f;
    o.controls.brake = o.controls.fire = 1;
    o.updateCallback = steeringCallback;
    return o;
  };
  const struct {
    int routine;  // 0 centre, 1 arm, 2 arm kept, 3 full throttle, 4 full throttle kept, 5 clear
    float throttle;
    GameObjectCallback callback;
  } cases[] = {
      {0, 0.0f, steeringCallback}, {1, 0.0f, racerFrameHookNoop}, {2, 0.0f, steeringCallback},
      {3, 1.0f, nullptr},      {4, 1.0f, steeringCallback},       {5, 0.5f, nullptr},
  };
  for (const auto& c : cases) {
    GameObject o = dirty();
    switch (c.routine) {
      case 0: centreControls(&o); break;
      case 1: centreControlsAndArm(&o, false); break;
      case 2: centreControlsAndArm(&o, true); break;
      case 3: centreControlsFullThrottle(&o, false); break;
      case 4: centreControlsFullThrottle(&o, true); break;
      default: clearObjectCallback(&o); break;
    }
    // Routine 5 touches only the callback, so the 9s, the half throttle and the brake from dirty()
    // must still be there.
    const int16_t axis = c.routine == 5 ? 9 : 127;
    EXPECT_EQ(o.controls.pitch, axis) << c.routine;
    EXPECT_EQ(o.controls.roll, axis) << c.routine;
    EXPECT_EQ(o.controls.steer, axis) << c.routine;
    EXPECT_EQ(o.controls.throttle, c.throttle) << c.routine;
    EXPECT_EQ(o.controls.brake, c.routine == 5 ? 1 : 0) << c.routine;
    EXPECT_EQ(o.updateCallback, c.callback) << c.routine;
  }
}

// One call turns by at most 8 degrees, which is 1456 units. From 0 the yaw goes to 1456 and 2912;
// the remaining 88 are less than a step, so the third call lands on 3000 exactly. Only that call
// returns true and installs the callback.
TEST(ObjectSteering, TurningTowardsATargetYaw) {
  GameObject o;
  o.instance.pos.angles[0] = 0;
  const uint16_t expected[] = {1456, 2912, 3000};
  for (uint16_t yaw : expected) {
    const bool arrived = turnTowardsTargetYaw(&o, 3000, true, nextCallback);
    EXPECT_EQ(o.instance.pos.angles[0], yaw);
    EXPECT_EQ(arrived, yaw == 3000);
    EXPECT_EQ(o.updateCallback, yaw == 3000 ? &nextCallback : nullptr);
  }
  o.updateCallback = nullptr;
  o.instance.pos.angles[0] = 1000;  // the other way round, through 0
  EXPECT_FALSE(turnTowardsTargetYaw(&o, 65000, false, nextCallback));
  // 1000 - 1456 = -456, which wraps to 65080. The next call has only 80 left and stops at the
  // target.
  EXPECT_EQ(o.instance.pos.angles[0], 65080);
  EXPECT_TRUE(turnTowardsTargetYaw(&o, 65000, false, nextCallback));
  EXPECT_EQ(o.instance.pos.angles[0], 65000);

  o.instance.pos.angles[0] = 65500;
  turnBy2Degrees(&o);
  // 2 degrees are 364 units: 65500 + 364 = 65864, less 65536 is 328. The 5 degrees after it add
  // 910.
  EXPECT_EQ(o.instance.pos.angles[0], 328);
  turnBy5Degrees(&o);
  EXPECT_EQ(o.instance.pos.angles[0], 1238);
}

// Function-local storage that the hooks can reach without a capture. It outlives a test, so
// SetUp() empties it.
std::vector<GameEvent>& postedEvents() {
  static std::vector<GameEvent> events;
  return events;
}

// Puts test versions of the event hooks in place. The allocation hook hands out one reusable
// event, or null when poolEmpty() is set, and the posting hook stores a copy, so a later
// allocation does not alter what was recorded.
class AvoidTerrain : public sled_testing::SledGround {
 protected:
  // Initialised when the fixture is built, before SetUp() replaces the hooks, so TearDown() can
  // put the earlier set back.
  WorldHooks savedHooks_ = gWorldHooks;
  GameEvent slot_;
  static bool& poolEmpty() {
    static bool empty = false;
    return empty;
  }
  void SetUp() override {
    SledGround::SetUp();
    postedEvents().clear();
    poolEmpty() = false;
    gWorldHooks.allocGameEvent = []() -> GameEvent* {
      static GameEvent e;
      if (poolEmpty()) return nullptr;
      e = GameEvent{};
      return &e;
    };
    gWorldHooks.postGameEvent = [](GameEvent* e) { postedEvents().push_back(*e); };
    // A recognisable time, looked for later as the event's raceTime.
    gSimHooks.frameTime = [] { return 77.0f; };
  }
  void TearDown() override {
    gWorldHooks = savedHooks_;
    gSimHooks.frameTime = nullptr;
    gNetworkGame = 0;
    SledGround::TearDown();
  }
  // The 17 x 17 samples (64 apart) by column c and row r.
  static void field(float (*height)(int32_t c, int32_t r)) {
    // 17 samples leave 16 gaps of 64, which cover the side of 1024.
    terrain_test::buildField(terrain_test::makeGrid(17, 5, 1024.0f), height);
  }
};

// The probes go ahead, behind, to x - 250, to x + 250 and last under the object, and the first hit
// decides the turn. The object ends 40 above the ground found there. In the first case the probe
// is at y = 762, where the ground is 100 + 0.2 * 762 = 252.4, so z becomes 292.4. A turn of 1820
// units is 10 degrees and 364 is 2, so a hit behind pitches the object far less than one ahead.
TEST_F(AvoidTerrain, TheFirstProbeThatHitsTurnsTheObjectAndLiftsIt) {
  const struct {
    float (*height)(int32_t c, int32_t r);
    float z;
    uint16_t pitch, roll;
    float zAfter;
  } cases[] = {
      // Rising along +y: the probe ahead (y + 250) hits first.
      {[](int32_t, int32_t r) { return 100.0f + 0.2f * 64.0f * static_cast<float>(r); }, 170.0f, 1820, 0,
       100.0f + 0.2f * 762.0f + 40.0f},
      // Rising along -y: the probe behind.
      {[](int32_t, int32_t r) { return 300.0f - 0.2f * 64.0f * static_cast<float>(r); }, 230.0f, 65536 - 364, 0,
       300.0f - 0.2f * 262.0f + 40.0f},
      // Rising along -x: the third probe (x - 250).
      {[](int32_t c, int32_t) { return 300.0f - 0.2f * 64.0f * static_cast<float>(c); }, 230.0f, 0, 1820,
       300.0f - 0.2f * 262.0f + 40.0f},
      // Rising along +x: the fourth (x + 250).
      {[](int32_t c, int32_t) { return 100.0f + 0.2f * 64.0f * static_cast<float>(c); }, 250.0f, 0, 65536 - 1820,
       100.0f + 0.2f * 762.0f + 40.0f},
      // A peak under the object: only the height.
      {[](int32_t c, int32_t r) { return c == 8 && r == 8 ? 300.0f : 100.0f; }, 300.0f, 0, 0, 340.0f},
  };
  for (const auto& c : cases) {
    field(c.height);
    GameObject o;
    o.instance.pos = qv_Pos{512.0f, 512.0f, c.z, {0, 0, 0}};
    o.sim.health = 100;
    // The sign does not matter: -5000 costs 5 points of health, as +5000 does in the next test.
    o.speed = -5000.0f;
    EXPECT_TRUE(avoidTerrainAndDamage(&o)) << c.z;
    EXPECT_EQ(o.instance.pos.angles[1], c.pitch) << c.z;
    EXPECT_EQ(o.instance.pos.angles[2], c.roll) << c.z;
    EXPECT_NEAR(o.instance.pos.z, c.zAfter, 0.01f) << c.z;
    EXPECT_EQ(o.sim.health, 95) << c.z;
  }
  EXPECT_TRUE(postedEvents().empty());
  // Well clear of the ground nothing happens.
  GameObject o;
  o.instance.pos = qv_Pos{512.0f, 512.0f, 2000.0f, {0, 0, 0}};
  o.sim.health = 100;
  o.speed = 5000.0f;
  EXPECT_FALSE(avoidTerrainAndDamage(&o));
  EXPECT_EQ(o.sim.health, 100);
  EXPECT_EQ(o.instance.pos.z, 2000.0f);
}

// Energy and the event are separate from the avoidance itself: the call returns true in each case,
// even when no event goes out. Starting with 10, the loss of 5 leaves the object alive, so nothing
// is posted.
TEST_F(AvoidTerrain, RunningOutOfEnergyPostsTheDeathEvent) {
  GameObject me, o;
  me.slot = 2;
  o.slot = 5;
  gLocalPlayer = &me;
  const struct {
    int16_t health;
    bool network, local, poolEmpty;
    size_t events;
  } cases[] = {
      {3, false, false, false, 1},  // 3 - 5 is below 0
      {10, false, false, false, 0},
      {3, true, false, false, 0},   // a network game: only for the local racer
      {3, true, true, false, 1},
      {3, false, false, true, 0},   // the pool is exhausted: dropped
  };
  for (const auto& c : cases) {
    postedEvents().clear();
    gNetworkGame = c.network;
    poolEmpty() = c.poolEmpty;
    // A reference and not a copy, because the local racer is recognised by its address in
    // gLocalPlayer.
    GameObject& target = c.local ? me : o;
    target.instance.pos = qv_Pos{512.0f, 512.0f, 110.0f, {0, 0, 0}};
    target.sim.health = c.health;
    target.speed = 5000.0f;
    EXPECT_TRUE(avoidTerrainAndDamage(&target));
    // An assertion that stops the test, since the code below reads the first event.
    ASSERT_EQ(postedEvents().size(), c.events) << c.health << c.network << c.local << c.poolEmpty;
    if (c.events == 0) continue;
    const GameEvent& e = postedEvents()[0];
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.sequence, -1);
    EXPECT_EQ(e.stamp, -1.0f);
    EXPECT_EQ(e.raceTime, 77.0f);
    // The source is the local player's slot even when another object died; the victim appears as
    // the target.
    EXPECT_EQ(e.source, 2);
    EXPECT_EQ(e.target, target.slot);
    EXPECT_EQ(e.extra, 0);
    EXPECT_EQ(e.flag, 0);
  }
}

// Taking a node moves the list's head to the next one, lowers that list's count and clears the
// node's own link, so a caller holds a single node and not the rest of the list. An empty list
// gives null without the count falling below 0, and an index outside 0 to 1 is refused.
TEST(ObjectUtilities, PoolListHeads) {
  PoolNode nodes[3];
  nodes[0].next = &nodes[1];
  PoolNode* heads[2] = {&nodes[2], &nodes[0]};
  int32_t counts[2] = {1, 2};
  NodePool pool{heads, counts, 2};
  EXPECT_EQ(takePoolListHead(&pool, 1), &nodes[0]);
  EXPECT_EQ(heads[1], &nodes[1]);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(nodes[0].next, nullptr);
  EXPECT_EQ(takePoolListHead(&pool, 1), &nodes[1]);
  EXPECT_EQ(takePoolListHead(&pool, 1), nullptr);  // empty
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(takePoolListHead(&pool, 2), nullptr);  // no such list
  EXPECT_EQ(takePoolListHead(&pool, -1), nullptr);
  EXPECT_EQ(counts[0], 1);
}

TEST(ObjectUtilities, BuffersFollowingAndScaledDots) {
  ObjectBuffers buffers;
  ASSERT_TRUE(allocateObjectBuffers(&buffers));
  EXPECT_NE(buffers.a, nullptr);
  EXPECT_EQ(buffers.c[287], 0);
  freeObjectBuffers(&buffers);
  // Freeing also clears the pointer, so freed buffers can be recognised.
  EXPECT_EQ(buffers.a, nullptr);

  collision_testing::MathTables math;
  const struct {
    uint16_t pitch;
    float x, y, z;
  } follows[] = {{0, 10.0f, 20.0f, -60.0f}, {16384, 10.0f, 110.0f, 30.0f}};
  // The follower sits 90 units below the linked object as seen from that object. At pitch 0 this
  // takes z from 30 to -60; with the pitch a quarter turn up, the same offset points along +y and
  // takes y from 20 to 110. The pitch is copied too.
  for (const auto& f : follows) {
    GameObject linked, o;
    linked.instance.pos = qv_Pos{10.0f, 20.0f, 30.0f, {0, f.pitch, 0}};
    followLinkedObject(&o, &linked);
    EXPECT_NEAR(o.instance.pos.x, f.x, 0.01f);
    EXPECT_NEAR(o.instance.pos.y, f.y, 0.01f);
    EXPECT_NEAR(o.instance.pos.z, f.z, 0.01f);
    EXPECT_EQ(o.instance.pos.angles[1], f.pitch);
  }

  qv_Dot dots[4] = {};
  dots[3].x = kDotEndMarkerX;
  qv_Shape shape{};
  shape.dots = dots;
  shape.dotCount = 3;
  qv_Instance instance{};
  instance.shape = &shape;
  qv_Dot templ[3] = {};
  templ[0].x = 1.0f;
  templ[0].y = 2.0f;
  templ[0].z = 3.0f;
  templ[1].x = -4.0f;
  templ[2].x = kDotEndMarkerX;  // shorter than the shape: the third dot stays
  // A mark for the third dot. The template's end marker stops the scaling before it, although the
  // shape counts three dots.
  dots[2].x = 99.0f;
  // The result is the template times 2.5, not the shape's old dots times 2.5: the first dot was 0
  // and becomes 2.5, 5 and 7.5.
  scaleDotsFromTemplate(&instance, templ, 2.5f, false);
  EXPECT_EQ(dots[0].x, 2.5f);
  EXPECT_EQ(dots[0].y, 5.0f);
  EXPECT_EQ(dots[0].z, 7.5f);
  EXPECT_EQ(dots[1].x, -10.0f);
  EXPECT_EQ(dots[2].x, 99.0f);
  // Scaling must also flag the shape as changed.
  EXPECT_NE(shape.flags & kShapeChanged, 0);
}

}  // namespace
