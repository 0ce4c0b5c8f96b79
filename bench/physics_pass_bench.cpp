// The physics pass of a race frame: eight sled-sized bodies stepped through the body list in 1/60-s
// frames (the local racer on the full path with 4 sub-steps, three opponents seen near it on the full
// path with the level-of-detail cap, four unseen opponents blending toward their targets), collisions
// off, against two plain semi-implicit Euler loops over an array of the same eight bodies with the same
// forces and torques and the same number of sub-steps per body (the blending ones one each): one of the
// linear motion alone, one that also turns the bodies (Euler's equations and the Euler-angle rates,
// as a rigid body must).
//
// BM_PhysicsPassOnVenue: the same eight bodies with hull collision on, on the sample venue (level
// objects, the ground patch under each sled and the sleds' own meshes), dropped onto the terrain and
// driven forward; restarted every 600 frames.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "game/racer/game_object.h"
#include "game/sim/body_step.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "engine/data/asset_lists.h"
#include "engine/data/ext_files.h"
#include "engine/scene/world.h"
#include "engine/system/engine_start.h"
#include "engine/testkit/test_back_end.h"
#include "game/shell/engine_setup.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_hull.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_tree.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/shape_table.h"
#include "game/world/sprite_loader.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"
#include "bench/sample_venue.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBodies = 8;

// Gravity, a forward push and a drag: what each body feels, the same in both loops.
Vector3 forceOn(const Vector3& velocity, float mass) {
  return Vector3{-0.5f * velocity.x, 2000.0f - 0.5f * velocity.y, -981.0f * mass - 0.5f * velocity.z};
}

class BenchBody : public PhysicalObject {
 public:
  BenchBody() : PhysicalObject(250.0f, Vector3{100000.0f, 80000.0f, 120000.0f}, 0, 8) {}
  void spareHook(int32_t) override {}
  void computeForces(float) override {
    force = Vector3::add(force, forceOn(velocity, mass));
    torque = Vector3{10.0f, 0.0f, -5.0f};
  }
  void preStep() override {}
  void postStep() override {}
  void collideSubStep(float, bool collided, bool) override { contacts += collided ? 1 : 0; }
  void setCollisionResponse() override {}
  void handleImpact(PhysicalObject*, int32_t, const Vector3&, float, float, const Vector3&, bool) override {}
  int64_t contacts = 0;
};

struct Race {
  std::array<GameObject, kBodies> racers{};
  std::array<BenchBody, kBodies> bodies;
  PhysicalObjectList list;

  Race() {
    if (!qv_IsMathInitialized()) {
      qv_ResetAppPrefs();
      qv_EnsureMem();
      qv_InitMath();
    }
    gFrameStep = kFrame;
    gGameClock = 0.0f;
    gPlayerList = nullptr;
    for (int i = kBodies - 1; i >= 0; --i) {
      GameObject& r = racers[i];
      BenchBody& b = bodies[i];
      r.slot = static_cast<uint8_t>(i);
      r.kind = i == 0 ? kRacerLocal : kRacerNetwork;
      r.body = &b;
      r.instance.state = 51;
      r.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
      r.sim.collisionsOn = 0;
      r.drawnThisFrame = i < 4;  // the local racer and three opponents near it are seen
      r.next = gPlayerList;
      gPlayerList = &r;
      b.setOwner(&r);
      b.stepLength = 0.01f;
      b.subStepLength = 0.001f;
      b.maxAngularSpeed = 62.831898f;
      if (i == 0) {
        b.maxSteps = 1;
        b.maxSubSteps = 4;
      } else {
        b.maxSteps = 2;
        b.maxSubSteps = 3;
        b.setSubStepLod(15000.0f, 5000.0f, 1, 3);
      }
      // The seen ones within 1000 units of the local racer; the others far off.
      b.position = i < 4 ? Vector3{100.0f * i, 0.0f, 500.0f} : Vector3{20000.0f + 3000.0f * i, 0.0f, 500.0f};
      r.sim.targetPosition = Vector3{b.position.x, b.position.y + 50.0f, 500.0f};
      r.sim.targetVelocity = Vector3{0.0f, 3000.0f, 0.0f};
      list.add(&b);
    }
    gLocalPlayer = &racers[0];
    for (GameObject& r : racers) updateRacerDistances(&r);
  }
  ~Race() {
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
  }
};

void BM_PhysicsPass(benchmark::State& state) {
  Race race;
  int frames = 0;
  for (auto _ : state) {
    race.list.stepAll(kFrame);
    gGameClock += kFrame;
    if (++frames == 600) {  // start over now and then so the bodies stay in range
      state.PauseTiming();
      race.~Race();
      new (&race) Race();
      frames = 0;
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(race.bodies[0].position);
}
BENCHMARK(BM_PhysicsPass);

// The peer: the same bodies as plain records, semi-implicit Euler (velocity, then position) with the
// sub-step counts the pass gives them: 4 for the local racer, 2 x 3 for each seen opponent, 1 for each
// unseen one.
struct PlainBody {
  Vector3 position, velocity, angularVelocity, angles;
  float mass = 250.0f;
  int subSteps = 1;
};

// Turning: Euler's equations for the angular velocity and the Euler-angle rates from it.
template <bool kTurning>
void plainLoop(benchmark::State& state) {
  std::array<PlainBody, kBodies> bodies{};
  const Vector3 inertia{100000.0f, 80000.0f, 120000.0f};
  const Vector3 torque{10.0f, 0.0f, -5.0f};
  auto reset = [&]() {
    for (int i = 0; i < kBodies; ++i) {
      bodies[i] = PlainBody{};
      bodies[i].position = Vector3{100.0f * i, 0.0f, 500.0f};
      bodies[i].subSteps = i == 0 ? 4 : i < 4 ? 6 : 1;
    }
  };
  reset();
  int frames = 0;
  for (auto _ : state) {
    for (PlainBody& b : bodies) {
      const float h = kFrame / static_cast<float>(b.subSteps);
      for (int k = 0; k < b.subSteps; ++k) {
        const Vector3 f = forceOn(b.velocity, b.mass);
        b.velocity = Vector3{b.velocity.x + h * f.x / b.mass, b.velocity.y + h * f.y / b.mass,
                             b.velocity.z + h * f.z / b.mass};
        const Vector3 w = b.angularVelocity;
        if constexpr (kTurning) {
          b.angularVelocity = Vector3{w.x + h * ((inertia.y - inertia.z) * w.y * w.z + torque.x) / inertia.x,
                                      w.y + h * ((inertia.z - inertia.x) * w.x * w.z + torque.y) / inertia.y,
                                      w.z + h * ((inertia.x - inertia.y) * w.x * w.y + torque.z) / inertia.z};
        } else {
          b.angularVelocity = Vector3{w.x + h * torque.x / inertia.x, w.y, w.z + h * torque.z / inertia.z};
        }
        b.position = Vector3::add(b.position, Vector3::scale(b.velocity, h));
        if constexpr (kTurning) {
          const Vector3 n = b.angularVelocity;
          Vector3& a = b.angles;
          a.y += h * (std::cos(a.z) * n.x + std::sin(a.z) * n.z);
          const float r0 = (std::cos(a.z) * n.z - std::sin(a.z) * n.x) / std::cos(a.y);
          a.x += h * r0;
          a.z += h * (n.y - std::sin(a.y) * r0);
        }
      }
    }
    if (++frames == 600) {
      reset();
      frames = 0;
    }
    benchmark::DoNotOptimize(bodies);
  }
}

void BM_PlainEulerLoop(benchmark::State& state) { plainLoop<false>(state); }
BENCHMARK(BM_PlainEulerLoop);
void BM_PlainRigidBodyLoop(benchmark::State& state) { plainLoop<true>(state); }
BENCHMARK(BM_PlainRigidBodyLoop);

}  // namespace

namespace {

struct VenueRace : Race {
  std::array<std::vector<HullPoint>, kBodies> hulls;

  VenueRace() {
    for (int i = 0; i < kBodies; ++i) {
      GameObject& r = racers[i];
      BenchBody& b = bodies[i];
      r.sim.collisionsOn = 1;
      r.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
      r.sim.onTrack = 1;
      r.sim.trackCounters = 1;
      r.sim.contactHoldTime = 0.1f;
      r.sim.contactProbeDepth = 10.0f;
      r.sim.contactRestitutionScale = 0.2f;
      // 26 hull points around a sled-sized box.
      std::vector<HullPoint>& hull = hulls[i];
      hull.assign(26, HullPoint{});
      for (int k = 0; k < 26; ++k) {
        hull[k].local = Vector3{(k % 3 - 1) * 40.0f, ((k / 3) % 3 - 1) * 90.0f, (k / 9 - 1) * 25.0f};
      }
      r.sim.hullPoints = hull.data();
      r.sim.hullPointCount = 26;
      allocateContactRings(&r, 4);
      const Vector3 ground{3000.0f + 150.0f * i, 3000.0f + (i < 4 ? 0.0f : 5000.0f), 0.0f};
      b.position = Vector3{ground.x, ground.y, terrainHeightUnder(ground) + 60.0f};
      r.sim.targetPosition = Vector3{b.position.x, b.position.y + 50.0f, b.position.z};
      coCreateRacerObject(&r);
      TransformHullPoints(&r);
      SwapHullPointBuffers(&r);
      TransformHullPoints(&r);
      UpdateHullBounds(&r);
    }
    coClearContactTable();
    coAllocContactBuffers();
    coBuildRecursiveBoundingBoxes();
    for (GameObject& r : racers) updateRacerDistances(&r);
  }
  ~VenueRace() {
    coFreeAllObjects();
    coRemoveRecursiveBoundingBoxes();
    coFreeContactBuffers();
    for (GameObject& r : racers) {
      releaseContactRings(&r);
      releaseNearbyList(&r);
    }
  }
};

float gBenchClock = 0.0f;

void BM_PhysicsPassOnVenue(benchmark::State& state) {
  static const bool loaded = loadSampleVenue();
  if (!loaded) {
    state.SkipWithError("the sample venue did not load");
    return;
  }
  installSimWorldHooks();
  gSimHooks.frameTime = [] { return gBenchClock; };
  auto race = std::make_unique<VenueRace>();
  int frames = 0;
  int64_t contacts = 0, steps = 0;
  for (auto _ : state) {
    gBenchClock += kFrame;
    race->list.stepAll(kFrame);
    gGameClock += kFrame;
    ++steps;
    if (++frames == 600) {
      state.PauseTiming();
      for (BenchBody& b : race->bodies) contacts += b.contacts;
      race.reset();
      race = std::make_unique<VenueRace>();
      frames = 0;
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(race->bodies[0].position);
  for (BenchBody& b : race->bodies) contacts += b.contacts;
  state.counters["contacts/frame"] = steps > 0 ? static_cast<double>(contacts) / static_cast<double>(steps) : 0.0;
  race.reset();
  gSimHooks = SimHooks{};
}
BENCHMARK(BM_PhysicsPassOnVenue)->Unit(benchmark::kMicrosecond);

}  // namespace
