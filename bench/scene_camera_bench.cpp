// One frame of a producer's following scene camera on the sample venue: the follow step (the six
// clearance probes of the wanted point, the goal's segment tests against the venue's collision, the
// spring step with its own segment test) and the aim with the line of sight, the subject driving along
// the course. The peer is the same frame with the collision roots taken away, so that every probe and
// segment test walks nothing and never hits: the difference is what the collision tests cost.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/sample_venue.h"
#include "game/race/camera/line_of_sight.h"
#include "game/race/camera/scene_camera.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/camera_path_tables.h"
#include "game/world/collision_tree.h"
#include "game/world/terrain.h"

namespace {

struct Rig {
  GameObject subject;
  SceneCamera camera;
  int64_t frame = 0;

  // The subject at frame n: along the valley and back at 600 units a second, 20 above the snow.
  void moveSubject() {
    const float span = 12000.0f;
    float y = std::fmod(static_cast<float>(frame) * 20.0f, 2.0f * span);
    const bool back = y > span;
    if (back) y = 2.0f * span - y;
    qv_Pos& p = subject.instance.pos;
    p.x = 8192.0f;
    p.y = 2000.0f + y;
    p.z = terrainHeightAt(p.x, p.y) + 20.0f;
    p.angles[0] = back ? 32768 : 0;
    subject.sim.bodyVelocity = Vector3{0.0f, back ? -600.0f : 600.0f, 0.0f};
    ++frame;
  }

  void setUp() {
    moveSubject();
    camera.subject = &subject.instance.pos;
    camera.subjectRacer = &subject;
    subject.collisionMask = CO_LAYER_B;
    camera.offset = Vector3{0.0f, -850.0f, 600.0f};
    camera.lookAtOffset = Vector3{0.0f, 450.0f, 300.0f};
    camera.useLookAt = 1;
    camera.gains[0] = 1.2f;
    camera.gains[1] = 5.0f;
    camera.gains[2] = 0.03f;
    SetUpOneCamera(&camera, gFrameTime + 1.0e6f);
  }

  void step() {
    gFrameTime += 1.0f / 30.0f;
    moveSubject();
    followStep(&camera);
    benchmark::DoNotOptimize(aimSceneCamera(&camera));
  }
};

bool venueReady() {
  static const bool ready = [] {
    if (!loadSampleVenue()) return false;
    coBuildRecursiveBoundingBoxes();
    OccludingShapeList();
    gCameraBounds[0] = gCameraBounds[2] = -10000000.0f;
    gCameraBounds[1] = gCameraBounds[3] = 10000000.0f;
    gFrameStep = 1.0f / 30.0f;
    gFrameTime = 100.0f;
    return gCollisionRoots != nullptr;
  }();
  return ready;
}

void BM_SceneCameraFrame(benchmark::State& state) {
  if (!venueReady()) {
    state.SkipWithError("the sample venue's collision could not be set up");
    return;
  }
  Rig rig;
  rig.setUp();
  int64_t blocked = 0;
  for (auto _ : state) {
    rig.step();
    blocked += rig.camera.obstructionDeadline < gFrameTime + 1.4f ? 1 : 0;
  }
  int64_t roots = 0;
  for (CollisionBoxNode* r = gCollisionRoots; r != nullptr; r = r->nextRoot) ++roots;
  state.counters["collision roots"] = static_cast<double>(roots);
  state.counters["blocked frames %"] = 100.0 * static_cast<double>(blocked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SceneCameraFrame);

void BM_SceneCameraFrameProbesNeverHit(benchmark::State& state) {
  if (!venueReady()) {
    state.SkipWithError("the sample venue's collision could not be set up");
    return;
  }
  CollisionBoxNode* roots = gCollisionRoots;
  gCollisionRoots = nullptr;
  Rig rig;
  rig.setUp();
  for (auto _ : state) rig.step();
  gCollisionRoots = roots;
}
BENCHMARK(BM_SceneCameraFrameProbesNeverHit);

}  // namespace
