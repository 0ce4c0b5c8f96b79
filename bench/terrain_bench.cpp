// The terrain's hot paths on the sample venue's ground (129 x 129 samples, 8 x 8 tiles of 17 x 17):
// - one frame's mesh (classification, strips, seams) from a camera moving along the track, every tile
//   listed, at 1024 x 768 with the screen-space thresholds of the finest preset (1.5 pixels) and of
//   the load (2.5): incrementally as the game does it, against classifying every tile from scratch;
// - the height under a point, against a plain bilinear lookup in a flat array of the same heights.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/world/height_build.h"
#include "game/world/terrain.h"
#include "game/world/terrain_internal.h"
#include "tools/samplegen/bear_junction_terrain.h"

namespace {

namespace bj = samplegen::bear_junction;

std::vector<float> sampleHeights() {
  std::vector<float> heights(static_cast<size_t>(bj::kTerrainGrid) * bj::kTerrainGrid);
  for (int r = 0; r < bj::kTerrainGrid; ++r) {
    for (int c = 0; c < bj::kTerrainGrid; ++c) {
      heights[heightIndex(bj::kTerrainGrid, c, r)] = bj::groundHeight(c * bj::kTerrainCell, r * bj::kTerrainCell);
    }
  }
  return heights;
}

void buildSampleField() {
  TerrainDescriptionValues values;
  values.count = 9;
  const float v[9] = {129, 17, 16384, 64, 256, 60000, 30000, 6, 1.5f};
  for (int i = 0; i < 9; ++i) values.values[i] = v[i];
  TerrainGrid grid;
  std::string reason;
  checkTerrainDescription(values, &grid, &reason);
  const std::vector<float> heights = sampleHeights();
  buildTerrainField(grid, heights.data());
}

// The camera at frame n: 300 units above the track, 50 units further each frame, back and forth.
void placeCamera(int64_t frame) {
  const float span = 16000.0f;
  float y = std::fmod(static_cast<float>(frame) * 50.0f, 2.0f * span);
  if (y > span) y = 2.0f * span - y;
  const float x = 8192.0f + 600.0f * std::sin(y / 1500.0f);
  gTerrain.camera[0] = x;
  gTerrain.camera[1] = y;
  gTerrain.camera[2] = bj::groundHeight(x, y) + 300.0f;
}

void meshFrames(benchmark::State& state, bool fromScratch) {
  buildSampleField();
  setTerrainFieldOfView(static_cast<float>(state.range(0)) / 10.0f, 90.0f, 1.0f, 768);
  std::vector<uint8_t> work(TerrainWorkLayout::total);
  int64_t frame = 0;
  int64_t triangles = 0;
  for (auto _ : state) {
    placeCamera(frame++);
    if (fromScratch) resetTerrainDetail();
    gTerrain.visibleTiles.clear();
    for (TerrainTile& tile : gTerrain.tiles) {
      tile.visible = 1;
      gTerrain.visibleTiles.push_back(&tile);
    }
    TerrainOutput out{work.data()};
    if (!meshTerrainTiles(&out)) state.SkipWithError("work buffer overflow");
    for (TerrainTile& tile : gTerrain.tiles) tile.visible = 0;
    triangles += out.triangleCount;
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(triangles) / static_cast<double>(frame));
}

void BM_TerrainMeshIncremental(benchmark::State& state) { meshFrames(state, false); }
void BM_TerrainMeshFromScratch(benchmark::State& state) { meshFrames(state, true); }
// Argument: the threshold in tenths of a pixel.
BENCHMARK(BM_TerrainMeshIncremental)->Arg(15)->Arg(25)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainMeshFromScratch)->Arg(15)->Arg(25)->Unit(benchmark::kMicrosecond);

std::vector<Vector3> queryPoints() {
  std::vector<Vector3> points(4096);
  uint32_t seed = 12345;
  for (Vector3& p : points) {
    seed = seed * 1664525u + 1013904223u;
    p.x = static_cast<float>(seed >> 8) / 16777216.0f * 16384.0f;
    seed = seed * 1664525u + 1013904223u;
    p.y = static_cast<float>(seed >> 8) / 16777216.0f * 16384.0f;
  }
  return points;
}

void BM_TerrainHeightUnder(benchmark::State& state) {
  buildSampleField();
  const std::vector<Vector3> points = queryPoints();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(terrainHeightUnder(points[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_TerrainHeightUnder);

void BM_TerrainHeightAt(benchmark::State& state) {
  buildSampleField();
  const std::vector<Vector3> points = queryPoints();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(terrainHeightAt(points[i].x, points[i].y));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_TerrainHeightAt);

// The peer: bilinear interpolation of the four samples around the point in a flat array.
void BM_PlainBilinearLookup(benchmark::State& state) {
  const std::vector<float> heights = sampleHeights();
  const std::vector<Vector3> points = queryPoints();
  const int g = bj::kTerrainGrid;
  const float inv = 1.0f / bj::kTerrainCell;
  size_t i = 0;
  for (auto _ : state) {
    const float fx = points[i].x * inv, fy = points[i].y * inv;
    const int c = static_cast<int>(fx), r = static_cast<int>(fy);
    const float u = fx - static_cast<float>(c), v = fy - static_cast<float>(r);
    const float h00 = heights[heightIndex(g, c, r)], h10 = heights[heightIndex(g, c + 1, r)];
    const float h01 = heights[heightIndex(g, c, r + 1)], h11 = heights[heightIndex(g, c + 1, r + 1)];
    benchmark::DoNotOptimize((h00 * (1 - u) + h10 * u) * (1 - v) + (h01 * (1 - u) + h11 * u) * v);
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_PlainBilinearLookup);

}  // namespace
