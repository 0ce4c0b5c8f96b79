// The ground of the sample venue "Bear Junction": what its terrain files describe, for the builder and
// for tests that check the loaded height field against it.
//
// A 16384-unit square valley: grid 129 x 129 (cells of 128), tiles of 16 cells (8 x 8 tiles of 2048).
// The heights follow bearJunctionGround, a gentle valley rising toward +y, with a packed track down the
// middle (x = 8192) whose samples are smoothed.
#pragma once

#include <cmath>

namespace samplegen::bear_junction {

inline constexpr int kTerrainGrid = 129;
inline constexpr int kTerrainTileVertices = 17;
inline constexpr float kTerrainWorldSize = 16384.0f;
inline constexpr float kTerrainCell = kTerrainWorldSize / (kTerrainGrid - 1);

// The venue's ground height at (x, y); the level objects and gates stand on it.
inline float groundHeight(float x, float y) {
  return 300.0f + 400.0f * std::sin(x / 3000.0f) * std::cos(y / 2500.0f) + 0.02f * y;
}

// Samples the vertex list leaves out (the loader fills them in): every sample with both an odd column
// and an odd row, and a hole of 5 x 5 samples.
inline bool vertexListLeavesOut(int column, int row) {
  if (column % 2 == 1 && row % 2 == 1) return true;
  return column >= 100 && column <= 104 && row >= 20 && row <= 24;
}

// Grid samples of the track that the locked map smooths: columns 61 to 67, rows 8 to 120.
inline bool trackLocked(int column, int row) { return std::abs(column - 64) <= 3 && row >= 8 && row <= 120; }

}  // namespace samplegen::bear_junction
