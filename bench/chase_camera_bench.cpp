// One frame of the medium chase camera following a sled that weaves across the sample venue (the lagged
// turn, the terrain clearance, the bounds and the view port's angles), against a plain look-at from a
// fixed offset behind the sled (position, direction, angles written to the view port). Sample venue's
// terrain on the engine's test back end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/sample_venue.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/angles.h"
#include "game/sim/sim_hooks.h"
#include "game/world/pose_transform.h"

namespace {

struct Scene {
  GameObject racer;
  DynamicOrientedPositionObject body;
  bool ready = false;
};

Scene& scene() {
  static Scene s;
  if (s.ready) return s;
  if (!loadSampleVenue()) std::abort();
  s.racer.body = &s.body;
  s.body.position = Vector3{8192.0f, 5000.0f, 600.0f};
  gFrameStep = 1.0f / 30.0f;
  s.ready = true;
  return s;
}

// The sled's pose at frame n: along a gentle weave.
void moveSled(Scene& s, int n) {
  const float t = static_cast<float>(n % 600) / 30.0f;
  s.body.position = Vector3{8192.0f + 800.0f * std::sin(t), 4000.0f + 100.0f * t, 600.0f};
  s.body.setAngles(0.6f * std::cos(t), 0.05f * std::sin(2.0f * t), 0.0f);
}

void BM_ChaseCameraFollow(benchmark::State& state) {
  Scene& s = scene();
  for (int i = 0; i < kChaseCameraCount; ++i) applyChasePreset(i);
  ChaseCamera& camera = gChaseCameras[2];
  camera.attach(&s.racer);
  int n = 0;
  for (auto _ : state) {
    moveSled(s, n++);
    camera.follow();
    benchmark::DoNotOptimize(gGameViewPort.camera);
  }
}
BENCHMARK(BM_ChaseCameraFollow);

void BM_PlainLookAtFromFixedOffset(benchmark::State& state) {
  Scene& s = scene();
  int n = 0;
  OrientedObject look;
  for (auto _ : state) {
    moveSled(s, n++);
    const Vector3 p = s.body.position;
    const Vector3 eye{p.x, p.y - 852.0f, p.z + 622.0f};
    look.setFromPoints(eye.x, eye.y, eye.z, p.x, p.y, p.z + 100.0f);
    gGameViewPort.camera.x = eye.x;
    gGameViewPort.camera.y = eye.y;
    gGameViewPort.camera.z = eye.z;
    gGameViewPort.camera.angles[0] = static_cast<uint16_t>(radiansToAngle16(look.yaw));
    gGameViewPort.camera.angles[1] = static_cast<uint16_t>(radiansToAngle16(look.pitch));
    gGameViewPort.camera.angles[2] = 0;
    benchmark::DoNotOptimize(gGameViewPort.camera);
  }
}
BENCHMARK(BM_PlainLookAtFromFixedOffset);

}  // namespace
