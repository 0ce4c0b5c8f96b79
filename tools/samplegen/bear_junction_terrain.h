// The ground of the sample venue "Bear Junction": what its terrain files describe, for the builder and
// for tests that check the loaded height field against it.
//
// A 16384-unit square valley: grid 129 x 129 (cells of 128), tiles of 16 cells (8 x 8 tiles of 2048).
// The valley floor (within 2500 units of x = 8192, where the track, the gates and the buildings are)
// rolls gently and rises toward +y; beyond it rugged slopes climb to ridges about 2500 units high at
// the venue's sides. A packed track runs down the middle (x = 8192); its samples are smoothed.
#pragma once

#include <cmath>

namespace samplegen::bear_junction {

// The venue's archive.
inline constexpr const char* kVenueArchive = "LEVELS\\Bear Junction.mrg";

inline constexpr int kTerrainGrid = 129;
inline constexpr int kTerrainTileVertices = 17;
inline constexpr float kTerrainWorldSize = 16384.0f;
inline constexpr float kTerrainCell = kTerrainWorldSize / (kTerrainGrid - 1);

// The valley floor's height at (x, y); the level objects and gates stand on it.
inline float valleyFloor(float x, float y) {
  return 300.0f + 400.0f * std::sin(x / 3000.0f) * std::cos(y / 2500.0f) + 0.02f * y;
}

// The venue's ground height at (x, y): the floor, and the slopes beyond 2500 units from the track.
inline float groundHeight(float x, float y) {
  const float side = std::fabs(x - 8192.0f) - 2500.0f;
  if (side <= 0.0f) return valleyFloor(x, y);
  const float ridge = side / 5692.0f;  // 0 at the valley's edge, 1 at the venue's side
  return valleyFloor(x, y) + 2600.0f * ridge * ridge +
         ridge * (350.0f * std::sin(x / 700.0f) * std::cos(y / 900.0f) + 150.0f * std::sin(x / 260.0f + y / 330.0f) +
                  60.0f * std::sin(x / 97.0f) * std::sin(y / 113.0f));
}

// Samples the vertex list leaves out (the loader fills them in): every sample with both an odd column
// and an odd row, and a hole of 5 x 5 samples.
inline bool vertexListLeavesOut(int column, int row) {
  if (column % 2 == 1 && row % 2 == 1) return true;
  return column >= 100 && column <= 104 && row >= 20 && row <= 24;
}

// Grid samples of the track that the locked map smooths: columns 61 to 67, rows 8 to 120.
inline bool trackLocked(int column, int row) { return std::abs(column - 64) <= 3 && row >= 8 && row <= 120; }

// The race loop's eight gates (the checkpoint file's lines, without heights): each gate's two posts,
// 800 apart across the way, in race order; the last is the finish. The left post comes first, seen
// along the way: a sled put back at a gate faces a quarter turn left of the line from the first post
// to the second, so the other order would face it back along the course.
struct GateLine {
  float x1, y1, x2, y2;
};
inline constexpr GateLine kLoopGates[] = {
    {6550.0f, 5800.0f, 7350.0f, 5800.0f},    // west side, northward
    {6756.0f, 7444.0f, 7322.0f, 6878.0f},    // the north-west bend
    {8650.0f, 7950.0f, 8650.0f, 7150.0f},    // north side, eastward
    {10373.0f, 7373.0f, 9807.0f, 6807.0f},   // the north-east bend
    {10900.0f, 5000.0f, 10100.0f, 5000.0f},  // east side, southward
    {10373.0f, 2627.0f, 9807.0f, 3193.0f},   // the south-east bend
    {6927.0f, 2627.0f, 7493.0f, 3193.0f},    // the south-west bend
    {6400.0f, 4300.0f, 7200.0f, 4300.0f},    // the finish, on the west side
};

// The snow ramp's footprint (venue_bear_junction_ramp.cpp): it rises along +y from its near edge to its
// far one. It spans the start grid's front row ahead of it (the pole at x 6850, the next slots 200
// either side) and reaches further east, where a sled held straight from the grid drifts on the way.
struct Box {
  float left, near, right, far;  // x from left to right, y from near to far
};
inline constexpr Box kSnowRamp{6600.0f, 8600.0f, 7400.0f, 9200.0f};

// The two rocks' footprints (venue_bear_junction.cpp): the west one well clear of the ramp's side, so
// that a sled steered onto the ramp meets snow, the east one off the course's north-east bend.
inline constexpr Box kRockWest{5350.0f, 8800.0f, 5850.0f, 9200.0f};
inline constexpr Box kRockEast{9800.0f, 8900.0f, 10200.0f, 9500.0f};

// The lodge's walls (venue_bear_junction.cpp).
inline constexpr Box kLodge{7592.0f, 9050.0f, 8792.0f, 9950.0f};

}  // namespace samplegen::bear_junction
