// Visibility of 2,500 rotatable static instances of three sizes on a 50 x 50 grid (cells of 2048),
// seen by six cameras inside or at the edge of the grid (far distance 20,000):
//   dense  (argument 0..5):  400 units apart, a 20,000-unit square: a camera sees a quarter to four
//                            fifths of the instances;
//   sparse (argument 6..11): 1,600 units apart, an 80,000-unit venue, camera positions scaled alike.
//   BM_VisibilityThroughMap/c   qv_CalcViewPortVisibility of camera c: static instances through the
//                               2D world map (fat raster of the frustum, each instance once, then the
//                               per-instance test)
//   BM_VisibilityNoMap/c        the same call on an identical world without a map: the per-instance
//                               test over every static instance (the engine's instance-by-instance path)
//   BM_BruteForceLoop/c         the peer: a plain loop of the per-instance test over all 2,500
// The counter "visible" is the size of the list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/scene/world_map.h"
#include "engine/soft/soft_color_port.h"

namespace {

constexpr int kGrid = 50;

struct Scene {
  qv_ColorPort colorPort{};
  qv_Shape shapes[3]{};
  std::vector<qv_Dot> dots[3];
  std::deque<qv_Instance> instances;
  qv_World mapped{};
  qv_World plain{};
  qv_ViewPort mappedView{};
  qv_ViewPort plainView{};
};

// A created shape record over a square of the given half size and height (box and radius only; the
// visibility pass reads nothing else).
void squareShape(qv_Shape& shape, std::vector<qv_Dot>& dots, float half, float height) {
  dots = {{-half, -half, 0, 0, 0}, {half, -half, 0, 0, 0}, {half, half, height, 0, 0}, {-half, half, height, 0, 0},
          {1.8e38f, 0, 0, 0, 0}};
  std::memset(&shape, 0, sizeof shape);
  shape.state = kShapeCreated;
  shape.dots = dots.data();
  shape.radius = std::sqrt(2 * half * half + height * height);
  const float box[6] = {-half, half, 0, height, -half, half};
  std::memcpy(shape.bbox, box, sizeof box);
}

void fill(Scene& s, qv_World& world, bool mapped, float spacing) {
  qv_InitWorld(&world);
  qv_NewWorld(&world);
  world.mapType = mapped ? kWorldMap2D : kWorldMapNone;
  world.mapBlockSize = 2048;
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      const int k = gy * kGrid + gx;
      s.instances.emplace_back();
      qv_Instance* i = &s.instances.back();
      std::memset(i, 0, sizeof *i);
      qv_InitInstance(i);
      i->shape = &s.shapes[(k * 7) % 3];
      i->pos = qv_Pos{-25.0f * spacing + gx * spacing + (k % 5) * 13.0f, -25.0f * spacing + gy * spacing + (k % 3) * 29.0f,
                      static_cast<float>((k * 37) % 400), {0, 0, 0}};
      i->flags &= static_cast<uint8_t>(~kInstanceDisplaceable);
      qv_NewInstance(i);
      qv_AttachInstanceToWorld(&world, i);
    }
  }
  qv_WorldDone(&world);
}

const qv_Pos kCameras[] = {
    {0, 0, 100, {0, 0, 0}},
    {-12000, -12000, 300, {static_cast<uint16_t>(-0x2000), static_cast<uint16_t>(-0x0800), 0}},
    {-11000, 1000, 50, {static_cast<uint16_t>(-0x4000), 0, 0x1800}},
    {3000, 2000, 20, {0x6000, 0, 0}},
    {1500, -700, 6000, {0x1000, static_cast<uint16_t>(-0x4000), 0}},
    {500, 500, 150, {0x2400, 0, 0}},
};

void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = qv_kRendererOpenGL;
  prefs.maxVisShapes = 10000;
  prefs.collisionBufferSize = 0;
  qv_SetAppPrefs(&prefs);
  qv_InitQARV();
}

float spacingOf(int64_t argument) { return argument < 6 ? 400.0f : 1600.0f; }

Scene& scene(int64_t argument) {
  static Scene* scenes[2] = {nullptr, nullptr};
  Scene*& s = scenes[argument < 6 ? 0 : 1];
  if (s != nullptr) return *s;
  startEngine();
  s = new Scene;
  qv_InitColorPort(&s->colorPort);
  qv_NewColorPort(&s->colorPort);
  qv_SetColorPort(&s->colorPort);
  squareShape(s->shapes[0], s->dots[0], 10, 30);
  squareShape(s->shapes[1], s->dots[1], 60, 100);
  squareShape(s->shapes[2], s->dots[2], 300, 200);
  fill(*s, s->mapped, true, spacingOf(argument));
  fill(*s, s->plain, false, spacingOf(argument));
  for (auto [view, world] : {std::pair{&s->mappedView, &s->mapped}, {&s->plainView, &s->plain}}) {
    qv_InitViewPort(view);
    view->width = 640;
    view->height = 480;
    view->rowBytes = 1280;
    view->world = world;
    qv_NewViewPort(view);
  }
  return *s;
}

qv_ViewPort& aim(qv_ViewPort& view, int64_t argument) {
  const float factor = spacingOf(argument) / 400.0f;
  view.camera = kCameras[argument % 6];
  view.camera.x *= factor;
  view.camera.y *= factor;
  qv_CalcViewFrustum(&view);
  return view;
}

void BM_VisibilityThroughMap(benchmark::State& state) {
  qv_ViewPort& view = aim(scene(state.range(0)).mappedView, state.range(0));
  for (auto _ : state) {
    qv_CalcViewPortVisibility(&view);
    benchmark::DoNotOptimize(gVisibleInstances.count);
  }
  state.counters["visible"] = gVisibleInstances.count;
  if (gErrorCode != 0) state.SkipWithError("engine error");
}

void BM_VisibilityNoMap(benchmark::State& state) {
  qv_ViewPort& view = aim(scene(state.range(0)).plainView, state.range(0));
  for (auto _ : state) {
    qv_CalcViewPortVisibility(&view);
    benchmark::DoNotOptimize(gVisibleInstances.count);
  }
  state.counters["visible"] = gVisibleInstances.count;
  if (gErrorCode != 0) state.SkipWithError("engine error");
}

void BM_BruteForceLoop(benchmark::State& state) {
  Scene& s = scene(state.range(0));
  qv_ViewPort& view = aim(s.mappedView, state.range(0));
  int visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (qv_Instance* i = s.mapped.staticInstances; i != nullptr; i = i->next) {
      visible += qv_SphereVisible(&view, i, false) ? 1 : 0;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
}

BENCHMARK(BM_VisibilityThroughMap)->DenseRange(0, 11);
BENCHMARK(BM_VisibilityNoMap)->DenseRange(0, 11);
BENCHMARK(BM_BruteForceLoop)->DenseRange(0, 11);

}  // namespace
