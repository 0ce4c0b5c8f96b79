// The effects' per-frame passes on the sample venue:
//  - one particle frame (UpdateAllEmitters and PlaceAllParticleInstances) with both pools full (100
//    emitters sharing the 1000 particles, each particle living longer than the run), against a plain
//    loop over flat arrays of the same 1000 particles that ages, moves, grows and places them;
//  - SledShadows::update for 8 sleds standing over the venue's ground, against the same drape without
//    the collision segment tests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/sample_venue.h"
#include "engine/scene/instance.h"
#include "engine/scene/viewport.h"
#include "game/input/input_hooks.h"
#include "game/racer/game_object.h"
#include "game/world/particles.h"
#include "game/world/pose_transform.h"
#include "game/world/sled_shadows.h"
#include "game/world/terrain.h"
#include "game/world/world_hooks.h"

namespace {

// Runs the effect passes with a fixed frame step, so that each iteration does the work of one 1/30
// s frame. prepared() loads the venue once for the whole program, and a benchmark that cannot get
// its scene reports an error and skips its loop. The particle pair compares the game's pools with
// flat arrays, and the shadow pair runs the same code with one switch changed. The shadow run
// lends its local sleds to the game through gSleds and a world hook, and takes both back before it
// returns.
constexpr float kDelta = 1.0f / 30.0f;

bool prepareOnce() {
  if (!loadSampleVenue()) return false;
  gInputHooks.raceFrameDelta = [] { return kDelta; };
  gGameViewPort.camera = qv_Pos{8192.0f, 4000.0f, 800.0f, {0, 0, 0}};
  return gErrorCode == 0;
}

bool prepared() {
  // The result is kept either way, so a failed load is not tried again by the next benchmark.
  static const bool ready = prepareOnce();
  return ready;
}

// ---- Particles -------------------------------------------------------------------------------------

bool fillPools() {
  if (!InitParticleSystem()) return false;
  releaseParticleEmitters();
  for (int i = 0; i < kParticleEmitterPool; ++i) {
    // Ten emitters to a row, 30 units apart: i = 37 stands at x = 8192 + 210 and y = 5000 + 90.
    const Vector3 at{8192.0f + 30.0f * static_cast<float>(i % 10), 5000.0f + 30.0f * static_cast<float>(i / 10), 200.0f};
    ParticleEmitter* e = CreateEmitter(&at, 2, nullptr);
    if (e == nullptr) return false;
    // At a step of 1/30 the rate gives 300 / 30 = 10 particles, the same as maxLive, so a single
    // update can fill an emitter's share.
    e->rate = 300;
    e->maxLive = 10;
    e->lifetime = 1.0e6f;
    e->lifetimeSpread = 0.0f;
  }
  UpdateAllEmitters();
  // Anything short of a full pool counts as failure, since the comparison with the flat arrays
  // needs equal particle counts.
  return liveParticleCount() == kParticlePool;
}

void ParticleFrameFullPools(benchmark::State& state) {
  if (!prepared() || !fillPools()) {
    state.SkipWithError("the pools could not be filled");
    return;
  }
  for (auto _ : state) {
    UpdateAllEmitters();
    PlaceAllParticleInstances();
  }
  // Has to be read before removeParticleSystem() takes the pool down.
  state.counters["particles"] = liveParticleCount();
  removeParticleSystem();
}
BENCHMARK(ParticleFrameFullPools)->Unit(benchmark::kMicrosecond);

// The same 1000 particles as flat arrays: age, move, accelerate, grow and fade, place.
void ParticleFrameFlatArrays(benchmark::State& state) {
  if (!prepared()) {
    state.SkipWithError("no venue");
    return;
  }
  constexpr int n = kParticlePool;
  std::vector<float> life(n, 1.0e6f), position(3 * n), velocity(3 * n, 1.0f), size(n), alpha(n);
  std::vector<qv_Instance> instances(n);
  for (qv_Instance& i : instances) {
    qv_InitInstance(&i);
    i.flags = static_cast<uint8_t>(i.flags | kInstanceNoShape);
    qv_NewInstance(&i);
  }
  const float acceleration[3] = {0.0f, 0.0f, -1.0f};
  for (auto _ : state) {
    // Velocities are per 1/30 s tick, so ticks is 1 here.
    const float ticks = kDelta * 30.0f;
    for (int p = 0; p < n; ++p) {
      life[p] -= kDelta;
      for (int k = 0; k < 3; ++k) {
        // The position moves by the old velocity before that changes: z goes up by 1 in the first
        // frame, by 0 in the second and down by 1 in the third.
        position[3 * p + k] += velocity[3 * p + k] * ticks;
        velocity[3 * p + k] += acceleration[k] * ticks;
      }
      const float g = (1.0e6f - life[p]) / 1.0e6f;
      size[p] = 10.0f + 90.0f * g;
      alpha[p] = 65535.0f * (1.0f - g);
      qv_SetInstancePos(&instances[p], position[3 * p], position[3 * p + 1], position[3 * p + 2]);
    }
    // Nothing else reads the sizes and alphas, so without these lines the compiler could drop the
    // work.
    benchmark::DoNotOptimize(size.data());
    benchmark::DoNotOptimize(alpha.data());
  }
  for (qv_Instance& i : instances) qv_ReleaseInstance(&i);
}
BENCHMARK(ParticleFrameFlatArrays)->Unit(benchmark::kMicrosecond);

// ---- Shadows ---------------------------------------------------------------------------------------

struct Sleds {
  // Slot 0 of a sled is its own instance, and slots 1 and 2 are its skis.
  GameObject racers[kShadowSleds];
  DynamicOrientedPositionObject bodies[kShadowSleds];
  qv_Instance skis[kShadowSleds][2];
  qv_Instance* slots[kShadowSleds][3];
};
// Set only while runShadows() is running, because it points at that function's local.
Sleds* gSleds = nullptr;

// Finds the sled by address. A racer outside the set, or a part outside 0 to 2, gives null.
qv_Instance** skiSlot(GameObject* racer, int32_t part) {
  for (int k = 0; k < kShadowSleds; ++k) {
    if (&gSleds->racers[k] == racer && part >= 0 && part < 3) return &gSleds->slots[k][part];
  }
  return nullptr;
}

void runShadows(benchmark::State& state, bool collisions) {
  if (!prepared()) {
    state.SkipWithError("no venue");
    return;
  }
  Sleds sleds;
  gSleds = &sleds;
  gWorldHooks.racerPartSlot = skiSlot;
  SledShadows shadows;
  shadows.create();
  shadows.testCollisions = collisions;
  for (int k = 0; k < kShadowSleds; ++k) {
    GameObject& r = sleds.racers[k];
    // The sleds stand on a diagonal, from (7000, 6000) for the first to (9100, 7050) for the
    // eighth, each 60 units above the ground at its own spot.
    const float x = 7000.0f + 300.0f * static_cast<float>(k), y = 6000.0f + 150.0f * static_cast<float>(k);
    const float z = terrainHeightAt(x, y) + 60.0f;
    r.slot = static_cast<uint8_t>(k);
    r.instance.pos = qv_Pos{x, y, z, {static_cast<uint16_t>(k * 4000), 0, 0}};
    r.drawnThisFrame = 1;
    sleds.bodies[k].setAngles(0.0f, 0.0f, 0.2f);
    r.body = &sleds.bodies[k];
    sleds.slots[k][0] = &r.instance;
    for (int j = 0; j < 2; ++j) {
      sleds.skis[k][j].pos = qv_Pos{x + (j == 0 ? 40.0f : -40.0f), y + 60.0f, z - 20.0f, {r.instance.pos.angles[0], 0, 0}};
      sleds.slots[k][j + 1] = &sleds.skis[k][j];
    }
    shadows.addSled(&r);
  }
  for (auto _ : state) shadows.update();
  shadows.destroy();
  // Members are destroyed in reverse order, so the bodies go before the racers. Clearing the
  // pointers keeps a racer from holding a dead body.
  for (GameObject& r : sleds.racers) r.body = nullptr;
  gWorldHooks.racerPartSlot = nullptr;
  gSleds = nullptr;
}

void ShadowsEightSleds(benchmark::State& state) { runShadows(state, true); }
void ShadowsEightSledsWithoutCollisionTests(benchmark::State& state) { runShadows(state, false); }
BENCHMARK(ShadowsEightSleds)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShadowsEightSledsWithoutCollisionTests)->Unit(benchmark::kMicrosecond);

}  // namespace
