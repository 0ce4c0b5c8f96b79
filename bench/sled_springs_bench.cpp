// The nine springs of one sub-step of a sled standing on the sample venue (terrain triangle, snow map,
// the obstacles of its nearby list), against nine plain height lookups under the same mounts with a
// linear spring update. BM_SledSprings/0 is the same with obstacle probing off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include "bench/sample_venue.h"
#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/sled_body.h"
#include "game/sim/sled_setup.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_queries.h"
#include "game/world/collision_tree.h"
#include "game/world/terrain.h"

namespace {

constexpr float kSubStep = 0.001f;

// A sled put on the ground at (3000, 3000) and lowered 10 units, so that its springs stand on it.
struct SledOnVenue {
  GameObject racer;
  PhysicalKVShipObject* body = nullptr;

  SledOnVenue() {
    racer.kind = kRacerLocal;
    racer.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
    racer.instance.state = 51;
    racer.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    InitVehiclePhysics();
    CreateSledBody(&racer);
    body = static_cast<PhysicalKVShipObject*>(racer.body);
    OrientedObject heading;
    heading.setAngles(0.7f, 0.0f, 0.0f);
    PlaceSledOnGround(&racer, Vector3{3000.0f, 3000.0f, 0.0f}, heading, 1);
    body->position.z -= 10.0f;
    coClearContactTable();
    coAllocContactBuffers();
    coBuildRecursiveBoundingBoxes();
    UpdatePlayerCollisionArea(&racer);
  }
  ~SledOnVenue() {
    DestroyPlayerPhysics(&racer);
    coRemoveRecursiveBoundingBoxes();
    coFreeContactBuffers();
    DeletePhysicalObjectList();
  }
};

bool venueReady(benchmark::State& state) {
  static const bool loaded = loadSampleVenue();
  if (!loaded) state.SkipWithError("the sample venue did not load");
  return loaded;
}

void BM_SledSprings(benchmark::State& state) {
  if (!venueReady(state)) return;
  SledOnVenue sled;
  obstacles_collision = static_cast<uint8_t>(state.range(0));
  int64_t contacts = 0, steps = 0;
  for (auto _ : state) {
    for (DynamicSpring* spring : sled.body->springs) {
      spring->step(kSubStep);
      contacts += spring->inContact;
    }
    ++steps;
  }
  obstacles_collision = 1;
  benchmark::DoNotOptimize(contacts);
  state.counters["springs in contact"] = steps > 0 ? static_cast<double>(contacts) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_SledSprings)->Arg(1)->Arg(0);

// The same mounts, a height lookup under each and a spring pushed out of the ground linearly.
void BM_PlainSprings(benchmark::State& state) {
  if (!venueReady(state)) return;
  SledOnVenue sled;
  std::array<Vector3, kSledSpringCount> mounts;
  std::array<float, kSledSpringCount> extension{}, velocity{};
  for (int i = 0; i < kSledSpringCount; ++i) {
    mounts[i] = sled.body->springs[i]->upperMount;
    sled.body->localToWorld(mounts[i]);
  }
  const float rest = 14.0f;
  for (auto _ : state) {
    for (int i = 0; i < kSledSpringCount; ++i) {
      const float ground = terrainHeightAt(mounts[i].x, mounts[i].y);
      const float end = mounts[i].z - rest - extension[i];
      const float depth = std::max(0.0f, ground - end);
      const float force = -200.01f * (extension[i] - depth) - 8.0f * velocity[i];
      velocity[i] += force * kSubStep;
      extension[i] = std::clamp(extension[i] + velocity[i] * kSubStep, -20.0f, 20.0f);
    }
    benchmark::DoNotOptimize(extension);
  }
}
BENCHMARK(BM_PlainSprings);

}  // namespace
