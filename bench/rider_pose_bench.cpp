// The rider pose update of eight riding racers in one frame (the state machine's frame step, the
// riding pose blended from eight baked key poses, the eleven sled parts placed, the spray quads),
// against the eight-pose blend alone on the same animated instances: what the update adds around the
// blend. Sample venue, sample rider animation, the engine on its test back end.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "bench/sample_venue.h"
#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "game/racer/game_object.h"
#include "game/settings/config_file.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_anim.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_pose.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_setup.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/shape_table.h"
#include "game/world/sled_models.h"
#include "game/world/terrain.h"

namespace {

constexpr int kRacers = 8;

struct Scene {
  std::array<GameObject, kRacers> racers;
  bool ready = false;
};

Scene& scene() {
  static Scene s;
  if (s.ready) return s;
  if (!loadSampleVenue()) std::abort();
  SetConfigDefaults();
  resetPhysicsTunables();
  InitVehiclePhysics();
  LoadRiderAnimation();
  gFrameStep = 1.0f / 60.0f;
  gGameClock = 1.0f;
  for (int i = 0; i < kRacers; ++i) {
    GameObject& r = s.racers[i];
    r.kind = i == 0 ? kRacerLocal : kRacerNetwork;
    r.slot = static_cast<uint8_t>(i);
    r.drawnThisFrame = 1;
    // The racer's own hidden instance in the world, as the race gives every racer: the body places it.
    CreateGameObjectShape(&r.instance, 39);
    r.instance.flags = static_cast<uint8_t>(r.instance.flags & ~kInstanceActive);
    CreatePlayerSled(&r, 0, 0, nullptr);
    const Vector3 p{7800.0f + 100.0f * static_cast<float>(i), 5000.0f, 0.0f};
    SetupPlayerPhysics(&r, p, Vector3{});
    OrientedObject o;
    PlaceSledOnGround(&r, p, o, 1);
    r.sim.trackContact = 1;
    r.rider->stateMachine->SendEvent(0, 0);  // riding
  }
  if (gErrorCode != 0) std::abort();
  gLocalPlayer = &s.racers[0];
  s.ready = true;
  return s;
}

void BM_UpdateRiderPose8(benchmark::State& state) {
  Scene& s = scene();
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * 0.01f;
    for (GameObject& r : s.racers) {
      PhysicalObject* body = static_cast<PhysicalObject*>(r.body);
      updateRiderPose(&r, 10.0f * std::sin(t), 0.1f * std::sin(t), -0.1f * std::sin(t), 0.0f, 0.3f * std::sin(t),
                      0.5f * std::cos(t), 10.0f * std::sin(t), 0.3f * std::sin(t), 0.05f, -0.05f, body->position,
                      body->orientation(), &gGameViewPort.camera);
    }
  }
  state.counters["riders"] = kRacers;
}
BENCHMARK(BM_UpdateRiderPose8)->Unit(benchmark::kMicrosecond);

void BM_EightPoseBlend8(benchmark::State& state) {
  Scene& s = scene();
  int frame = 0;
  const int16_t poses[8] = {3, 5, 13, 15, 4, 6, 12, 14};
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * 0.01f;
    for (GameObject& r : s.racers) {
      anim_BlendPoseVertices(r.rider->riderModel->currentInstance(), poses, 0.5f + 0.4f * std::sin(t), 0.5f,
                             0.5f + 0.4f * std::cos(t));
    }
  }
  state.counters["riders"] = kRacers;
}
BENCHMARK(BM_EightPoseBlend8)->Unit(benchmark::kMicrosecond);

}  // namespace
