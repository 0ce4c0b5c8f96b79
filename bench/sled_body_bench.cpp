// One 60 Hz frame of eight sleds on the sample venue, every one on the full simulation path (collision
// steps, sub-steps with the sled body's forces: nine springs, track, skis, drag, rider weight,
// gravity; the hull's collision search), against the same bodies under the same rigid-body step with
// nine plain height-field springs and no collision search. The sleds drive at half throttle and are
// put back on their line every ten seconds of simulated time (outside the measurement).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "bench/sample_venue.h"
#include "game/racer/game_object.h"
#include "game/settings/config_file.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/sim/sled_setup.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_queries.h"
#include "game/world/collision_tree.h"
#include "game/world/terrain.h"

namespace {

constexpr int kSleds = 8;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerRun = 600;

// The peer: the sled's mass and inertia on nine plain springs over the height field (no snow, no
// obstacles, no track or skis), with gravity, and no collision search.
class PlainSpringBody : public PhysicalObject {
 public:
  PlainSpringBody(const PhysicalKVShipObject& sled)
      : PhysicalObject(sled.mass, sled.inertia, 1, 9) {
    for (int i = 0; i < kSledSpringCount; ++i) mounts_[i] = sled.springs[i]->upperMount;
    setSubStepLength(sled.subStepLength);
    setStepLength(sled.stepLength);
    setMaxSubSteps(sled.maxSubSteps);
    setMaxSteps(sled.maxSteps);
  }
  void spareHook(int32_t) override {}
  void computeForces(float) override {
    OrientedObject& o = orientation();
    for (const Vector3& mount : mounts_) {
      Vector3 p = mount;
      o.toWorld(p);
      p = Vector3::add(p, position);
      const float depth = terrainHeightAt(p.x, p.y) - (p.z - kRest);
      if (depth <= 0.0f) continue;
      Vector3 f{0.0f, 0.0f, depth * 16800.0f};
      o.toLocal(f);
      localForce = Vector3::add(localForce, f);
      torque = Vector3::add(torque, Vector3::cross(mount, f));
    }
    force.z -= mass * 1962.0f;
  }
  void preStep() override {}
  void postStep() override {}
  void collideSubStep(float, bool, bool) override {}
  void setCollisionResponse() override {}
  void handleImpact(PhysicalObject*, int32_t, const Vector3&, float, float, const Vector3&, bool) override {}

 private:
  static constexpr float kRest = 14.0f;
  std::array<Vector3, kSledSpringCount> mounts_;
};

bool venueReady(benchmark::State& state) {
  static const bool loaded = [] {
    const bool ok = loadSampleVenue();
    SetConfigDefaults();
    InitVehiclePhysics();
    SetHandlingProfileDefaults();
    coClearContactTable();
    coAllocContactBuffers();
    coBuildRecursiveBoundingBoxes();
    installSimWorldHooks();
    return ok;
  }();
  if (!loaded) state.SkipWithError("the sample venue did not load");
  return loaded;
}

// Eight racers on a line across the course, linked as the race's racer list.
struct Field {
  std::array<GameObject, kSleds> racers;
  std::array<PhysicalKVShipObject*, kSleds> sleds{};
  std::array<std::unique_ptr<PlainSpringBody>, kSleds> plains;
  explicit Field(bool plain) {
    for (int i = 0; i < kSleds; ++i) {
      GameObject& r = racers[i];
      r.kind = i == 0 ? kRacerLocal : kRacerComputer;
      r.slot = static_cast<uint8_t>(i);
      r.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
      r.instance.state = 51;
      r.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
      r.next = i + 1 < kSleds ? &racers[i + 1] : nullptr;
      CreateSledBody(&r);
      sleds[i] = static_cast<PhysicalKVShipObject*>(r.body);
      if (plain) {
        plains[i] = std::make_unique<PlainSpringBody>(*sleds[i]);
        plains[i]->setOwner(&r);
      }
    }
    gPlayerList = &racers[0];
    gLocalPlayer = &racers[0];
    gViewedRacer = &racers[0];
    place();
  }
  ~Field() {
    for (int i = 0; i < kSleds; ++i) {
      racers[i].body = sleds[i];
      DestroyPlayerPhysics(&racers[i]);
    }
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gViewedRacer = nullptr;
  }
  // The sleds are placed by the sled set-up; the peer's bodies then take their poses.
  void place() {
    for (int i = 0; i < kSleds; ++i) {
      GameObject& r = racers[i];
      r.body = sleds[i];
      SetupPlayerPhysics(&r, Vector3{7492.0f + 200.0f * static_cast<float>(i), 5000.0f, 0.0f}, Vector3{});
      OrientedObject heading;
      PlaceSledOnGround(&r, Vector3{7492.0f + 200.0f * static_cast<float>(i), 5000.0f, 0.0f}, heading, 1);
      r.sim.followsTarget = 0;
      r.sim.fullSimulation = 1;
      r.sim.modeHoldTime = 1e9f;
      r.drawnThisFrame = 1;
      r.controls.throttle = 0.5f;
      if (plains[i]) {
        PlainSpringBody& p = *plains[i];
        p.position = sleds[i]->position;
        p.orientation().copy(sleds[i]->orientation());
        p.integratedOrientation.copy(sleds[i]->orientation());
        p.velocity = Vector3{};
        p.angularVelocity = Vector3{};
        r.body = &p;
        r.sim.collisionsOn = 0;
      }
    }
  }
  void frame() {
    gFrameStep = kFrame;
    for (GameObject& r : racers) static_cast<PhysicalObject*>(r.body)->step(kFrame);
  }
};

void runFrames(benchmark::State& state, bool plain) {
  if (!venueReady(state)) return;
  Field field(plain);
  int frames = 0;
  for (auto _ : state) {
    field.frame();
    if (++frames == kFramesPerRun) {
      state.PauseTiming();
      field.place();
      frames = 0;
      state.ResumeTiming();
    }
  }
  // What the frames did: the first sled's distance from its line and whether it stands on its track.
  const auto* body = static_cast<PhysicalObject*>(field.racers[0].body);
  state.counters["sleds"] = kSleds;
  state.counters["y of sled 0"] = body->position.y;
  state.counters["km/h of sled 0"] = body->velocity.length() * 3.6 / 100.0;
}

void BM_SledBodyFrame(benchmark::State& state) { runFrames(state, false); }
void BM_PlainSpringFrame(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_SledBodyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSpringFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
