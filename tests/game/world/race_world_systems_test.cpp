// The race world's systems around the sleds on the sample's common shapes: the snowfall's fall speeds,
// its wrap at the top, the mirror of a flake left behind, a camera jump and the switch; the shadows'
// size with the sled's roll, their lift with its height and their absence close to the ground; the
// camera distance factors; the snow track marks' chains, gaps, ring, fading, texture rows, hiding and
// their height on the snow whatever the camera's pitch; the track belt's step and its bogie blur; and
// the release of everything built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "game/input/input_hooks.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/world/effect_quads.h"
#include "game/world/level_resources.h"
#include "game/world/pose_transform.h"
#include "game/world/race_world_systems.h"
#include "game/world/shape_table.h"
#include "game/world/sled_shadows.h"
#include "game/world/snowfall.h"
#include "game/world/terrain.h"
#include "game/world/terrain_internal.h"
#include "game/world/track_marks.h"
#include "game/world/world_hooks.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/support/shape_prims.h"

namespace {

constexpr float kTick = 1.0f / 30.0f;
float gSystemsDelta = kTick;

// Each test racer's three followed parts (belt, first ski, second ski).
struct Parts {
  GameObject* racer;
  qv_Instance* slots[3];
};
std::vector<Parts> gParts;
float gBeltSpeed = 0.0f;
int32_t gSledView = -1;

qv_Instance** partSlot(GameObject* racer, int32_t part) {
  for (Parts& p : gParts) {
    if (p.racer == racer && part >= 0 && part < 3) return &p.slots[part];
  }
  return nullptr;
}

bool shown(const qv_Instance& i) { return (i.flags & kInstanceActive) != 0; }

class WorldSystems : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    mountSampleData();
    loadCommonAssets();
    LoadCommonShapes();
    createGameWorld();
    InitAlphaSteps();
    gSystemsDelta = kTick;
    gBeltSpeed = 0.0f;  // the belt cases' speed and a sled view stay with their own case
    gSledView = -1;
    gInputHooks.raceFrameDelta = [] { return gSystemsDelta; };
    gWorldHooks.racerPartSlot = partSlot;
    gWorldHooks.racerBeltSpeed = [](GameObject*) { return gBeltSpeed; };
    gWorldHooks.racerSledView = [](GameObject*) { return gSledView; };
    gGameViewPort.camera = qv_Pos{0.0f, 0.0f, 0.0f, {0, 0, 0}};
    gParts.clear();
  }
  void TearDown() override {
    releaseRaceWorldSystems();
    EXPECT_EQ(raceWorldSystemsAlive(), 0);
    for (qv_Instance* i : followed_) {
      if (i->state == kInstanceAttached) qv_DetachInstanceFromWorld(&gGameWorld, i);
      if (i->state == kInstanceCreated) qv_ReleaseInstance(i);
      delete i;
    }
    gTerrain.snow = SnowMapView{};
    gWorldHooks = WorldHooks{};
    gInputHooks.raceFrameDelta = nullptr;
    gLocalPlayer = nullptr;
    EXPECT_EQ(gErrorCode, 0);
    WorldFixture::TearDown();
  }

  // A bare instance to follow, displaceable and turnable (no shape).
  qv_Instance* followedInstance() {
    qv_Instance* i = new qv_Instance();
    qv_InitInstance(i);
    i->flags = static_cast<uint8_t>(i->flags | kInstanceNoShape | kInstanceDisplaceable | kInstanceRotatable);
    qv_NewInstance(i);
    followed_.push_back(i);
    return i;
  }
  // A racer at (x, y, z) heading along +y whose three parts stand at its position.
  GameObject* racer(float x, float y, float z) {
    GameObject* r = &racers_[gParts.size()];
    r->slot = static_cast<uint8_t>(gParts.size());
    r->instance.pos = qv_Pos{x, y, z, {0, 0, 0}};
    r->drawnThisFrame = 1;
    Parts p{r, {followedInstance(), followedInstance(), followedInstance()}};
    for (qv_Instance* i : p.slots) i->pos = r->instance.pos;
    gParts.push_back(p);
    return r;
  }
  static void moveRacer(GameObject* r, float x, float y, float z) {
    r->instance.pos.x = x;
    r->instance.pos.y = y;
    r->instance.pos.z = z;
    for (Parts& p : gParts) {
      if (p.racer != r) continue;
      for (qv_Instance* i : p.slots) {
        i->pos.x = x;
        i->pos.y = y;
        i->pos.z = z;
      }
    }
  }
  // Uniform snow of class k (0..4) under the whole venue.
  void snowClass(int k) {
    static const uint8_t kBytes[5] = {64, 64 + 14, 64 + 30, 64 + 42, 64 + 60};
    snowPixels_.assign(4, kBytes[k]);
    gTerrain.snow = SnowMapView{snowPixels_.data(), 2, 2, 2.0f / 16384.0f};
  }

  GameObject racers_[8];
  std::vector<qv_Instance*> followed_;
  std::vector<uint8_t> snowPixels_;
};

// ---- Snowfall ------------------------------------------------------------------------------------

class Snow : public WorldSystems {
 protected:
  void SetUp() override {
    WorldSystems::SetUp();
    createRaceWorldSystems();
    ASSERT_NE(gSnowFall, nullptr);
    ASSERT_EQ(gSnowFall->flakeCount, 600);
  }
  static qv_Instance& flake(int i) { return gSnowFall->flakes[i].instance; }
  static void put(int i, int kind, float x, float y, float z) {
    gSnowFall->flakes[i].kind = kind;
    qv_SetInstancePos(&flake(i), x, y, z);
  }
  static void tableOf(int32_t value) { std::fill(std::begin(gSnowRandomTable), std::end(gSnowRandomTable), static_cast<float>(value)); }
};

TEST_F(Snow, FlakesStartInTheCloudAroundTheCamera) {
  int kinds[3] = {};
  for (int i = 0; i < gSnowFall->flakeCount; ++i) {
    const qv_Pos& p = flake(i).pos;
    EXPECT_LE(std::fabs(p.x), 1500.0f);
    EXPECT_LE(std::fabs(p.y), 1500.0f);
    EXPECT_LE(std::fabs(p.z), 3000.0f);
    EXPECT_EQ(flake(i).state, kInstanceAttached);
    ++kinds[gSnowFall->flakes[i].kind];
  }
  for (int k : kinds) EXPECT_GT(k, 120);
}

TEST_F(Snow, FallSpeedsByKindAndTableEntry) {
  const struct {
    int kind;
    int32_t entry;
    float fall;
  } cases[] = {{0, 10, 25.0f}, {0, 0, 15.0f}, {1, 10, 20.0f}, {2, 0, 5.0f}, {2, 7, 8.0f}};
  for (const auto& c : cases) {
    tableOf(c.entry);
    put(0, c.kind, 100.0f, 100.0f, 0.0f);
    gSnowFall->update();
    EXPECT_NEAR(flake(0).pos.z, -c.fall, 1e-3f) << c.kind << " " << c.entry;
  }
}

TEST_F(Snow, FlakesWrapAtTheTopAndMirrorWhenLeftBehind) {
  tableOf(10);
  // Out of the bottom of the cloud: back as far above the camera as it was below it.
  put(0, 0, 0.0f, 0.0f, -2990.0f);
  gSnowFall->update();
  EXPECT_FLOAT_EQ(flake(0).pos.z, 2990.0f);
  EXPECT_TRUE(shown(flake(0)));
  // Left behind by the camera: mirrored through it and hidden for this frame.
  put(1, 0, 0.0f, -2000.0f, 0.0f);
  gGameViewPort.camera.y = 5000.0f;
  gSnowFall->update();
  EXPECT_FLOAT_EQ(flake(1).pos.y, 7000.0f);
  EXPECT_FLOAT_EQ(flake(1).pos.z, 25.0f);
  EXPECT_FALSE(shown(flake(1)));
}

TEST_F(Snow, ACameraJumpCarriesTheCloudWithoutFalling) {
  tableOf(10);
  put(0, 0, 0.0f, 0.0f, 0.0f);  // one flake at the camera, wherever the random cloud put the others
  std::vector<qv_Pos> before;
  for (int i = 0; i < gSnowFall->flakeCount; ++i) before.push_back(flake(i).pos);
  gGameViewPort.camera.x = 10001.0f;
  gSnowFall->update();
  for (int i = 0; i < gSnowFall->flakeCount; ++i) {
    EXPECT_FLOAT_EQ(flake(i).pos.x, before[i].x + 10001.0f);
    EXPECT_FLOAT_EQ(flake(i).pos.z, before[i].z);
  }
  // The next frame falls from the new place.
  gSnowFall->update();
  EXPECT_LT(flake(0).pos.z, before[0].z);
}

TEST_F(Snow, SwitchingOffTwiceHidesOnceAndOnCarriesTheFlakes) {
  setSnowFallEnabled(false);
  for (int i = 0; i < gSnowFall->flakeCount; ++i) ASSERT_FALSE(shown(flake(i)));
  flake(3).flags |= kInstanceActive;
  setSnowFallEnabled(false);
  EXPECT_TRUE(shown(flake(3)));  // the second switch changed nothing
  const float y = flake(5).pos.y;
  gGameViewPort.camera.y = 5000.0f;
  gSnowFall->update();  // off: nothing moves
  EXPECT_FLOAT_EQ(flake(5).pos.y, y);
  setSnowFallEnabled(true);
  EXPECT_FLOAT_EQ(flake(5).pos.y, y + 5000.0f);
  EXPECT_FLOAT_EQ(gSnowFall->previousCamera.y, 5000.0f);
}

// ---- Shadows and distance factors ------------------------------------------------------------------

class Shadows : public WorldSystems {
 protected:
  void SetUp() override {
    WorldSystems::SetUp();
    createRaceWorldSystems();
    ASSERT_NE(gSledShadows, nullptr);
    ASSERT_EQ(gSledShadows->builtSlots, kShadowSleds);
  }
  void TearDown() override {
    for (GameObject& r : racers_) {
      delete r.body;
      r.body = nullptr;
    }
    WorldSystems::TearDown();
  }
  GameObject* sled(float z, float roll) {
    GameObject* r = racer(1000.0f, 1000.0f, z);
    r->body = new DynamicOrientedPositionObject;
    r->body->setAngles(0.0f, 0.0f, roll);
    addRacerToWorldSystems(r);
    return r;
  }
};

TEST_F(Shadows, SizeFollowsTheRollAndLiftTheHeight) {
  const struct {
    float height;
    float roll;
    bool shown;
    float scale;
    float lift;  // above the ground
  } cases[] = {{200.0f, 0.0f, true, 1.0f, 16.0f},     {200.0f, 1.5707964f, true, 0.2f, 16.0f},
               {200.0f, 1.0471976f, true, 0.5f, 16.0f}, {400.0f, 0.0f, true, 1.0f, 26.0f},
               {14.0f, 0.0f, false, 0.0f, 0.0f},         {16.0f, 0.0f, true, 1.0f, 6.8f}};
  for (const auto& c : cases) {
    releaseRaceWorldSystems();
    createRaceWorldSystems();
    for (GameObject& r : racers_) {
      delete r.body;
      r.body = nullptr;
    }
    gParts.clear();
    sled(c.height, c.roll);
    gSledShadows->update();
    const qv_Instance& body = gSledShadows->instances[0][0];
    ASSERT_EQ(shown(body), c.shown) << c.height;
    if (!c.shown) continue;
    const qv_Dot* pattern = gSledShadows->templates[0]->dots;
    const qv_Dot* dots = body.shape->dots;
    for (int i = 0; dots[i].x != kDotEndMarkerX; ++i) {
      EXPECT_NEAR(dots[i].x, pattern[i].x * c.scale, 1e-3f) << c.roll;
      EXPECT_NEAR(dots[i].y, pattern[i].y * c.scale, 1e-3f) << c.roll;
      EXPECT_NEAR(dots[i].z, c.lift, 1e-3f) << c.height;
    }
    EXPECT_FLOAT_EQ(body.pos.z, 0.0f);
    EXPECT_TRUE(shown(gSledShadows->instances[0][1]));  // the skis stand at the sled's place here
  }
}

TEST_F(Shadows, ASledNotDrawnAndForgottenSledsHaveNone) {
  GameObject* r = sled(200.0f, 0.0f);
  gSledShadows->update();
  ASSERT_TRUE(shown(gSledShadows->instances[0][0]));
  r->drawnThisFrame = 0;
  gSledShadows->update();
  for (const qv_Instance& i : gSledShadows->instances[0]) EXPECT_FALSE(shown(i));
  r->drawnThisFrame = 1;
  gSledShadows->forgetSleds();
  gSledShadows->update();
  EXPECT_EQ(gSledShadows->racerCount, 0);
  for (const qv_Instance& i : gSledShadows->instances[0]) EXPECT_FALSE(shown(i));
}

TEST_F(Shadows, DistanceFactorsFromPitchAndDistance) {
  const struct {
    uint16_t pitch;
    float distance;
    float factor;
  } cases[] = {{static_cast<uint16_t>(-8192), 2000.0f, 50.0f}, {1000, 2000.0f, 10.0f},
               {static_cast<uint16_t>(-8192), 4000.0f, 100.0f}, {static_cast<uint16_t>(-8192), 9000.0f, 100.0f},
               {static_cast<uint16_t>(-16384), 4000.0f, 200.0f}, {static_cast<uint16_t>(-32000), 4000.0f, 200.0f}};
  GameObject* r = sled(200.0f, 0.0f);
  GameObject other;
  other.slot = 5;
  for (const auto& c : cases) {
    const float before = gCameraDistanceFactors->factor(r);
    gGameViewPort.camera = qv_Pos{1000.0f, 1000.0f - c.distance, 200.0f, {0, c.pitch, 0}};
    gCameraDistanceFactors->update();
    EXPECT_NEAR(gCameraDistanceFactors->factor(r), c.factor, 0.05f * c.factor) << c.pitch << " " << c.distance;
    EXPECT_FLOAT_EQ(gCameraDistanceFactors->previousFactor(r), before);
  }
  EXPECT_FLOAT_EQ(gCameraDistanceFactors->factor(&other), 0.0f);
}

// ---- Track marks -----------------------------------------------------------------------------------

class Marks : public WorldSystems {
 protected:
  void SetUp() override {
    WorldSystems::SetUp();
    createRaceWorldSystems();
    ASSERT_NE(gTrackSystem, nullptr);
    for (int k = 0; k < kTrackSnowClasses; ++k) ASSERT_GE(gTrackSystem->textures[k], 0) << k;
    // The camera looks level from far away.
    gGameViewPort.camera = qv_Pos{0.0f, 0.0f, 5000.0f, {0, 0, 0}};
  }
  // Drives the racer along +y in steps of `step` units, one update each.
  static void drive(GameObject* r, float fromY, float toY, float step, float z = 0.0f) {
    for (float y = fromY; y <= toY; y += step) {
      moveRacer(r, 2000.0f, y, z);
      gTrackSystem->update();
    }
  }
  static int shownMarks(int source) {
    int n = 0;
    for (int m = 0; m < kTrackMarksPerSource; ++m) n += shown(gTrackSystem->sources[source].marks[m]) ? 1 : 0;
    return n;
  }
  // The transparency byte of the mark's polygons; -1 when they disagree.
  static int transparency(int source, int mark) {
    const std::vector<int32_t> words = shape_prims::primMaterials(gTrackSystem->sources[source].marks[mark].shape);
    if (words.empty()) return -1;
    for (int32_t w : words) {
      if ((w ^ words[0]) & ~kPrimMaterialMask) return -1;
    }
    return static_cast<int>(static_cast<uint32_t>(words[0]) >> 24);
  }
};

TEST_F(Marks, ChainsLaySegmentsAndAJumpLeavesAGap) {
  GameObject* r = racer(2000.0f, 2000.0f, 0.0f);
  gLocalPlayer = r;
  addRacerToWorldSystems(r);
  ASSERT_EQ(gTrackSystem->sourceCount, 3);
  TrackSource& belt = gTrackSystem->sources[0];
  drive(r, 2000.0f, 2000.0f, 10.0f);
  EXPECT_EQ(belt.chainOpen, 1);
  EXPECT_EQ(belt.ring, 0);
  drive(r, 2010.0f, 2600.0f, 10.0f);
  const int laid = belt.ring;
  EXPECT_GE(laid, 4);
  EXPECT_LE(laid, 7);
  EXPECT_EQ(shownMarks(0), laid + 1);
  // Every mark is the two polygons (0, 1, 3) and (1, 2, 3) over its corners.
  for (int m = 0; m <= laid; ++m) {
    const std::vector<qv_Prim*> polygons = shape_prims::primsOf(belt.marks[m].shape);
    ASSERT_EQ(polygons.size(), 2u) << m;
    const int32_t corners[2][3] = {{0, 1, 3}, {1, 2, 3}};
    for (int n = 0; n < 2; ++n) {
      const qv_Prim* list = polygons[static_cast<size_t>(n)] + primHeaderLength(polygons[static_cast<size_t>(n)][0]);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(list[k], corners[n][k]) << m << " " << n << " " << k;
    }
  }
  // Every segment starts where the one before it ended.
  for (int m = 1; m <= laid; ++m) {
    const qv_Instance& prev = belt.marks[m - 1];
    const qv_Instance& next = belt.marks[m];
    EXPECT_NEAR(next.pos.y, prev.pos.y + prev.shape->dots[3].y, 1e-2f) << m;
  }
  // In the air: the chain closes and the ring moves on by one; landing opens a new chain there.
  drive(r, 2610.0f, 2700.0f, 10.0f, 100.0f);
  EXPECT_EQ(belt.chainOpen, 0);
  EXPECT_EQ(belt.ring, laid + 1);
  drive(r, 2710.0f, 2710.0f, 10.0f);
  EXPECT_EQ(belt.chainOpen, 1);
  EXPECT_EQ(belt.ring, laid + 1);
  EXPECT_NEAR(belt.marks[laid + 1].pos.y, 2710.0f - 60.0f, 0.01f);  // at the landing, the belt's offset behind
  // A respawn breaks the chain the same way.
  resetSledTrackMarks(r);
  drive(r, 2720.0f, 2720.0f, 10.0f);
  EXPECT_EQ(belt.chainOpen, 0);
  EXPECT_EQ(belt.ring, laid + 2);
}

// The prints lie on the snow, 10 over the terrain, however steeply a camera near the sled looks down
// (they were raised toward it, up to 100 units, and stood over the back of the sled).
TEST_F(Marks, PrintsLieOnTheSnowWhateverTheCameraPitch) {
  for (const int16_t pitch : {0, -4096, -8192, -16384}) {
    releaseRaceWorldSystems();
    createRaceWorldSystems();
    GameObject* r = racer(2000.0f, 0.0f, 0.0f);
    addRacerToWorldSystems(r);
    for (float y = 0.0f; y <= 600.0f; y += 10.0f) {
      gGameViewPort.camera = qv_Pos{2000.0f, y - 300.0f, 200.0f, {0, static_cast<uint16_t>(pitch), 0}};
      moveRacer(r, 2000.0f, y, 0.0f);
      gTrackSystem->update();
    }
    int corners = 0;
    for (int source = 0; source < 3; ++source) {
      for (int m = 0; m < kTrackMarksPerSource; ++m) {
        const qv_Instance& mark = gTrackSystem->sources[source].marks[m];
        if (!shown(mark)) continue;
        for (int c = 0; c < 4; ++c, ++corners) {
          const float x = mark.pos.x + mark.shape->dots[c].x, y = mark.pos.y + mark.shape->dots[c].y;
          EXPECT_NEAR(mark.pos.z + mark.shape->dots[c].z, terrainHeightAt(x, y) + 10.0f, 0.01f) << pitch;
        }
      }
    }
    EXPECT_GT(corners, 12) << pitch;
  }
}

TEST_F(Marks, RingTakesOverTheOldestAndTheNineOldestFade) {
  GameObject* r = racer(2000.0f, 0.0f, 0.0f);
  addRacerToWorldSystems(r);
  drive(r, 0.0f, 4000.0f, 10.0f);  // far more than 20 segments
  const TrackSource& belt = gTrackSystem->sources[0];
  EXPECT_EQ(belt.wrapped, 0);
  EXPECT_EQ(shownMarks(0), kTrackMarksPerSource);
  const int expected[9] = {204, 179, 153, 128, 102, 77, 51, 26, 0};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(transparency(0, (belt.ring + n) % kTrackMarksPerSource), expected[n - 1]) << n;
  for (int n = 10; n < kTrackMarksPerSource; ++n) EXPECT_EQ(transparency(0, (belt.ring + n) % kTrackMarksPerSource), 0) << n;
  // The texture rows stay below 128 and run on from segment to segment.
  EXPECT_GE(belt.counter, 0);
  EXPECT_LT(belt.counter, 128);
  const qv_Instance& current = belt.marks[belt.ring];
  EXPECT_FLOAT_EQ(current.shape->dots[0].v, static_cast<float>(belt.counter) / 256.0f);
  EXPECT_FLOAT_EQ(current.shape->dots[0].u, 64.0f / 256.0f);
  EXPECT_FLOAT_EQ(current.shape->dots[1].u, 191.0f / 256.0f);
}

TEST_F(Marks, DeepSnowLeavesNoSkiMarksAndWidensTheBelt) {
  const struct {
    int snowClass;
    float halfWidth;
    bool skis;
  } cases[] = {{0, 25.0f, true}, {1, 30.0f, true}, {2, 35.0f, false}, {4, 45.0f, false}};
  for (const auto& c : cases) {
    releaseRaceWorldSystems();
    createRaceWorldSystems();
    gParts.clear();
    snowClass(c.snowClass);
    GameObject* r = racer(2000.0f, 0.0f, 0.0f);
    addRacerToWorldSystems(r);
    drive(r, 0.0f, 300.0f, 10.0f);
    EXPECT_FLOAT_EQ(gTrackSystem->sources[0].halfWidth, c.halfWidth) << c.snowClass;
    EXPECT_GT(shownMarks(0), 0);
    EXPECT_EQ(shownMarks(1) > 0, c.skis) << c.snowClass;
    EXPECT_EQ(shownMarks(2) > 0, c.skis) << c.snowClass;
    for (int32_t word : shape_prims::primMaterials(gTrackSystem->sources[0].marks[0].shape)) {
      EXPECT_EQ(qv_GetMaterialTexture(word & kPrimMaterialMask), gTrackSystem->textures[c.snowClass]) << c.snowClass;
    }
  }
}

TEST_F(Marks, HiddenMarksVanishAtOnceAndReturnAsTheyAreLaid) {
  GameObject* own = racer(2000.0f, 0.0f, 0.0f);
  GameObject* other = racer(3000.0f, 0.0f, 0.0f);
  gLocalPlayer = own;
  addRacerToWorldSystems(own);
  addRacerToWorldSystems(other);
  auto driveBoth = [&](float from, float to) {
    for (float y = from; y <= to; y += 10.0f) {
      moveRacer(own, 2000.0f, y, 0.0f);
      moveRacer(other, 3000.0f, y, 0.0f);
      gTrackSystem->update();
    }
  };
  driveBoth(0.0f, 400.0f);
  ASSERT_GT(shownMarks(3), 1);
  hideTrackMarks(true);
  for (int s = 3; s < 6; ++s) EXPECT_EQ(shownMarks(s), 0) << s;
  EXPECT_GT(shownMarks(0), 1);  // the own marks stay
  driveBoth(410.0f, 800.0f);
  for (int s = 3; s < 6; ++s) EXPECT_EQ(shownMarks(s), 0) << s;
  showTrackMarks(true);
  EXPECT_EQ(shownMarks(3), 0);  // nothing comes back by itself
  driveBoth(810.0f, 1000.0f);
  EXPECT_GT(shownMarks(3), 0);
  EXPECT_LT(shownMarks(3), 5);
  hideTrackMarks(false);
  EXPECT_EQ(shownMarks(0), 0);
}

// A race started over: the racer's old marks vanish at once, the other racers' stay, and the next
// marks start a fresh chain where the sled now is.
TEST_F(Marks, ClearingARacerRemovesItsMarksAndTheNextChainStartsAfresh) {
  GameObject* own = racer(2000.0f, 0.0f, 0.0f);
  GameObject* other = racer(3000.0f, 0.0f, 0.0f);
  gLocalPlayer = own;
  addRacerToWorldSystems(own);
  addRacerToWorldSystems(other);
  for (float y = 0.0f; y <= 3000.0f; y += 10.0f) {  // past a whole ring
    moveRacer(own, 2000.0f, y, 0.0f);
    moveRacer(other, 3000.0f, y, 0.0f);
    gTrackSystem->update();
  }
  ASSERT_EQ(shownMarks(0), kTrackMarksPerSource);
  ASSERT_GT(shownMarks(1), 1);
  clearSledTrackMarks(own);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(shownMarks(s), 0) << s;
  for (int s = 3; s < 6; ++s) EXPECT_GT(shownMarks(s), 1) << s;
  // Back at the start line: one new mark where the sled stands, none of the old ones back.
  moveRacer(own, 2000.0f, 0.0f, 0.0f);
  gTrackSystem->update();
  EXPECT_EQ(shownMarks(0), 1);
  const TrackSource& belt = gTrackSystem->sources[0];
  EXPECT_EQ(belt.chainOpen, 1);
  EXPECT_NEAR(belt.marks[belt.ring].pos.y, -60.0f, 0.01f);
  for (int m = 0; m < kTrackMarksPerSource; ++m) {
    if (m != belt.ring) {
      EXPECT_FALSE(shown(belt.marks[m])) << m;
    }
  }
}

TEST_F(Marks, BeltScrollsWithSpeedAndBlursItsBogiesAboveStepTen) {
  const struct {
    float v;
    int32_t step;
  } steps[] = {{0.0f, 0}, {1.0f, 8}, {1.2f, 10}, {10.0f, 86}, {15.0f, 128}, {29.0f, 128}, {30.0f, 128}};
  for (const auto& s : steps) EXPECT_EQ(trackBeltStep(s.v), s.step) << s.v;

  const int16_t sharp = qv_GetTextureIDFromName("Boggie.jpg");
  const int16_t blur = qv_GetTextureIDFromName("BoggieBlur.jpg");
  ASSERT_GE(sharp, 0);
  ASSERT_GE(blur, 0);
  GameObject* r = racer(0.0f, 0.0f, 0.0f);
  qv_Instance* quad = nullptr;
  CreateFacingQuadShape(&quad, sharp);
  gParts[0].slots[0] = quad;
  auto texture = [&] { return qv_GetMaterialTexture(quad->shape->prims[2] & kPrimMaterialMask); };
  gBeltSpeed = 10.0f;  // 33 units this frame: step 128
  animateTrackBelt(r);
  EXPECT_EQ(texture(), blur);
  gBeltSpeed = 0.3f;  // 1 unit: step 8
  animateTrackBelt(r);
  EXPECT_EQ(texture(), sharp);
  freeEffectInstance(&quad);
}

}  // namespace
