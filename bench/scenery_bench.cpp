// The scenery pass of a race frame on the sample venue: MDSSystem::update over 1300 firs (four levels
// of detail) and 1000 bush sprites spread over the valley, the camera travelling along the course
// (far clip 20000), against a plain loop over arrays of the same positions and radii that makes the
// same frustum and distance tests (half the objects and every sprite each frame) and only writes a
// shown byte.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/sample_venue.h"
#include "engine/scene/viewport.h"
#include "game/world/frustum.h"
#include "game/world/level_resources.h"
#include "game/world/scenery.h"

namespace {

constexpr int kObjects = 1300;
constexpr int kSprites = 1000;

// Placement lines on a grid over the valley, away from its edges.
std::string gridLines(int count, int seed) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const float x = 1500.0f + static_cast<float>((i * 37 + seed) % 60) * 220.0f;
    const float y = 1500.0f + static_cast<float>((i * 53 + seed * 7) % 61) * 220.0f;
    text += std::to_string(x) + " " + std::to_string(y) + " 0 0 0 " + std::to_string(i % 360) + " 1 1 1\n";
  }
  return text;
}

bool prepareOnce() {
  if (!loadSampleVenue()) return false;
  setUpLevelResources();
  gSceneryObjects->load("");
  const std::string firs = gridLines(kObjects, 1), bushes = gridLines(kSprites, 5);
  gSceneryObjects->placeFromText(gSceneryObjects->findShape("Fir", false), firs.data(), firs.size());
  gSceneryObjects->placeFromText(gSceneryObjects->findShape("Bush", false), bushes.data(), bushes.size());
  gGameViewPort.yon = 20000.0f;
  return gErrorCode == 0 && gSceneryObjects->objectCount() == kObjects && gSceneryObjects->spriteCount() == kSprites;
}

// The venue and its scenery, set up once for both benchmarks.
bool prepared() {
  static const bool ready = prepareOnce();
  return ready;
}

// The camera at frame n: along the course and back, 300 above the ground, turning slowly.
void placeCamera(int64_t frame) {
  const float span = 13000.0f;
  float y = std::fmod(static_cast<float>(frame) * 40.0f, 2.0f * span);
  if (y > span) y = 2.0f * span - y;
  gGameViewPort.camera.x = 8192.0f;
  gGameViewPort.camera.y = 1500.0f + y;
  gGameViewPort.camera.z = 800.0f;
  gGameViewPort.camera.angles[0] = static_cast<uint16_t>(frame * 64);
  gViewFrustum.setFromCamera(gGameViewPort);
}

void BM_SceneryUpdate(benchmark::State& state) {
  if (!prepared()) {
    state.SkipWithError("the sample venue's scenery could not be set up");
    return;
  }
  int64_t frame = 0;
  int64_t shown = 0;
  for (auto _ : state) {
    placeCamera(frame++);
    gSceneryObjects->update();
    benchmark::ClobberMemory();
  }
  for (int32_t i = 0; i < gSceneryObjects->objectCount(); ++i) {
    shown += (gSceneryObjects->object(i).instance.flags & kInstanceActive) != 0;
  }
  state.counters["shown objects"] = static_cast<double>(shown);
}

void BM_PlainDistanceAndFrustum(benchmark::State& state) {
  if (!prepared()) {
    state.SkipWithError("the sample venue's scenery could not be set up");
    return;
  }
  struct Item {
    float x, y, z, radius;
  };
  std::vector<Item> items;
  for (int32_t i = 0; i < gSceneryObjects->objectCount(); ++i) {
    const qv_Instance& in = gSceneryObjects->object(i).instance;
    items.push_back({in.pos.x, in.pos.y, in.pos.z, 600.0f});
  }
  for (int32_t i = 0; i < gSceneryObjects->spriteCount(); ++i) {
    const qv_Instance* in = gSceneryObjects->sprite(i);
    items.push_back({in->pos.x, in->pos.y, in->pos.z, in->radius});
  }
  std::vector<uint8_t> shownFlags(items.size());
  int64_t frame = 0;
  bool secondHalf = false;
  for (auto _ : state) {
    placeCamera(frame++);
    const qv_Pos& c = gGameViewPort.camera;
    const float far2 = gGameViewPort.yon * gGameViewPort.yon;
    const size_t half = kObjects / 2;
    const size_t first = secondHalf ? half : 0, end = secondHalf ? kObjects : half;
    secondHalf = !secondHalf;
    auto test = [&](size_t i) {
      const Item& it = items[i];
      const float dx = it.x - c.x, dy = it.y - c.y, dz = it.z - c.z;
      const bool show = gViewFrustum.classifyCube(it.radius, it.x, it.y, it.z) != 3 && dx * dx + dy * dy + dz * dz <= far2;
      shownFlags[i] = show;
    };
    for (size_t i = first; i < end; ++i) test(i);
    for (size_t i = kObjects; i < items.size(); ++i) test(i);
    benchmark::DoNotOptimize(shownFlags.data());
  }
}

BENCHMARK(BM_SceneryUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDistanceAndFrustum)->Unit(benchmark::kMicrosecond);

}  // namespace
