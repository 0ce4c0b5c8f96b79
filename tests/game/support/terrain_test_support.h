// Small height fields for the terrain tests, built straight into the module state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world/height_build.h"
#include "game/world/terrain.h"
#include "game/world/terrain_description.h"
#include "game/world/terrain_internal.h"

namespace terrain_test {

inline TerrainDescriptionValues descriptionValues(float g, float v, float worldSize, float bins = 64.0f,
                                                  float binRange = 256.0f) {
  TerrainDescriptionValues values;
  values.count = 9;
  const float all[9] = {g, v, worldSize, bins, binRange, 100000.0f, 30000.0f, 4.0f, 1.0f};
  for (int i = 0; i < 9; ++i) values.values[i] = all[i];
  return values;
}

inline TerrainGrid makeGrid(int32_t g, int32_t v, float worldSize, int32_t bins = 64, int32_t binRange = 256) {
  TerrainGrid grid;
  std::string reason;
  EXPECT_TRUE(checkTerrainDescription(descriptionValues(static_cast<float>(g), static_cast<float>(v), worldSize,
                                                        static_cast<float>(bins), static_cast<float>(binRange)),
                                      &grid, &reason))
      << reason;
  return grid;
}

// A height array (rows reversed) from a function of the grid sample.
inline std::vector<float> heightArray(int32_t g, const std::function<float(int32_t c, int32_t r)>& height) {
  std::vector<float> heights(static_cast<size_t>(g) * g);
  for (int32_t r = 0; r < g; ++r) {
    for (int32_t c = 0; c < g; ++c) heights[heightIndex(g, c, r)] = height(c, r);
  }
  return heights;
}

inline void buildField(const TerrainGrid& grid, const std::function<float(int32_t c, int32_t r)>& height) {
  const std::vector<float> heights = heightArray(grid.gridSize, height);
  buildTerrainField(grid, heights.data());
}

// The error scale for a threshold of tau pixels on a 768-pixel screen with a 90-degree field of view.
inline void setThreshold(float tau) { setTerrainFieldOfView(tau, 90.0f, 1.0f, 768); }

// A small deterministic generator for the tests.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed) {}
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
  float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 1000001u) / 1000000.0f; }
};

}  // namespace terrain_test
