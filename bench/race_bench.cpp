// The race session's hot paths.
//
// BM_EvaluateCurveAt: a timed curve of 41 keys (2 sub-steps each) evaluated at times spread over its
// keys, against BM_PlainArcLengthLookup, a plain lookup on the same polyline (cumulative lengths, a
// binary search, a linear blend) at the same fractions of its length.
// BM_BuildCurve41: building that curve from its 41 keys.
// BM_RaceFrame8: the race frame of an eight-racer single race on the sample venue, without rendering
// (a dedicated host without the race view), one 1/30-s pass per iteration, against BM_PhysicsPass8,
// the physics pass alone over the same eight racers' bodies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "game/race/curve_pool.h"
#include "game/race/race_frame.h"
#include "game/race/racer_reset.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/racer_slots.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_anim.h"
#include "game/sim/vehicle_physics.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_ground.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_tree.h"
#include "game/world/level_resources.h"
#include "bench/sample_venue.h"
#include "platform/clock.h"

namespace {

// 41 keys along a winding path, one second apart.
struct CurveKeys {
  std::vector<float> positions, times;
  CurveKeys() {
    for (int k = 0; k < 41; ++k) {
      positions.insert(positions.end(), {600.0f * k, 2000.0f * std::sin(0.4f * k), 100.0f * std::cos(0.7f * k)});
      times.push_back(static_cast<float>(k));
    }
  }
};

// The benchmarks' curve, built once.
const TimedCurve& sampleCurve() {
  static CurveKeys keys;
  static TimedCurve curve;
  static const bool built = buildCurve(41, keys.positions.data(), &curve, keys.times.data(), 4) != nullptr;
  (void)built;
  return curve;
}

void BM_EvaluateCurveAt(benchmark::State& state) {
  const TimedCurve& curve = sampleCurve();
  float out[3] = {};
  int i = 0;
  for (auto _ : state) {
    const float t = 0.013f + 39.97f * static_cast<float>(i % 1000) / 1000.0f;
    evaluateCurveAt(t, out, &curve);
    benchmark::DoNotOptimize(out);
    ++i;
  }
}
BENCHMARK(BM_EvaluateCurveAt);

void BM_PlainArcLengthLookup(benchmark::State& state) {
  const TimedCurve& curve = sampleCurve();
  std::vector<float> cumulative(static_cast<size_t>(curve.segmentCount) + 1, 0.0f);
  for (int j = 0; j < curve.segmentCount; ++j) cumulative[j + 1] = cumulative[j] + curve.points[j].length;
  const float total = cumulative.back();
  float out[3] = {};
  int i = 0;
  for (auto _ : state) {
    const float d = total * (0.013f + 39.97f * static_cast<float>(i % 1000) / 1000.0f) / 40.0f;
    const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), d);
    const int j = std::clamp(static_cast<int>(it - cumulative.begin()) - 1, 0, curve.segmentCount - 1);
    const CurvePoint& p = curve.points[j];
    const CurvePoint& q = curve.points[j + 1];
    const float f = p.length > 0.0f ? (d - cumulative[j]) / p.length : 0.0f;
    out[0] = std::trunc(p.x + f * (q.x - p.x));
    out[1] = std::trunc(p.y + f * (q.y - p.y));
    out[2] = std::trunc(p.z + f * (q.z - p.z));
    benchmark::DoNotOptimize(out);
    ++i;
  }
}
BENCHMARK(BM_PlainArcLengthLookup);

void BM_BuildCurve41(benchmark::State& state) {
  static CurveKeys keys;
  static TimedCurve curve;
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildCurve(41, keys.positions.data(), &curve, keys.times.data(), 4));
  }
}
BENCHMARK(BM_BuildCurve41)->Unit(benchmark::kMicrosecond);

// The sample venue loaded for a race, eight racers on the start line of a started single race; a
// dedicated host without the race view, so the frame draws nothing.
bool loadRace() {
  platform::setManualClock(true);
  gDedicatedHost = 1;
  gRenderAnyway = 0;
  if (!loadSampleVenue()) return false;
  // The venue's resources (sled and rider models among them) and gates, as the race start loads them.
  if (!setUpLevelResources()) return false;
  gCheckPointList = new CheckPointList(64);
  gCheckPointList->loadFile();
  LoadRiderAnimation();  // the program loads it at start-up; it also sets the sled models' view tables
  InitVehiclePhysics();
  gRaceWorldLoaded = 1;
  gRace = RaceContext{};
  gRace.racerCount = 8;
  createRacerObjects();
  activateRacers();
  indexRacersBySlot();
  coClearContactTable();
  coAllocContactBuffers();
  coBuildRecursiveBoundingBoxes();
  buildRaceOrderList();
  respawnAllRacers();
  startTimer();
  gFrameTime = elapsedSeconds();
  gRace.previousFrameTime = gFrameTime;
  gRace.raceStartTime = gFrameTime + 1.0f;  // the countdown's last second, then the race
  gRace.raceLoadedTime = gFrameTime;
  gRace.preStart = 0;
  gRaceRunning = 1;
  gMenuActive = 0;
  return gErrorCode == 0 && countRacers(gPlayerList) == 8;
}

bool raceLoaded() {
  static const bool loaded = loadRace();
  return loaded;
}

void BM_RaceFrame8(benchmark::State& state) {
  const bool loaded = raceLoaded();
  if (!loaded) {
    state.SkipWithError("the race did not load");
    return;
  }
  for (auto _ : state) {
    platform::advanceClock(1.0 / 30.0);
    gFrameTime = elapsedSeconds();
    runGameFrame();
  }
  benchmark::DoNotOptimize(gGameClock);
}
BENCHMARK(BM_RaceFrame8)->Unit(benchmark::kMicrosecond);

void BM_PhysicsPass8(benchmark::State& state) {
  const bool loaded = raceLoaded();
  if (!loaded) {
    state.SkipWithError("the race did not load");
    return;
  }
  for (auto _ : state) {
    platform::advanceClock(1.0 / 30.0);
    gFrameTime = elapsedSeconds();
    gFrameStep = 1.0f / 30.0f;
    gPhysicalObjectList->stepAll(gFrameStep);
  }
}
BENCHMARK(BM_PhysicsPass8)->Unit(benchmark::kMicrosecond);

}  // namespace
