// Building a venue's height array: from the vertex list (heights given as points, the gaps between
// them filled in, the locked samples smoothed) or from the height cache file.
//
// The height array holds G x G floats, row-major with the rows reversed: the height of grid sample
// (c, r) (c along x, r along y) is at index c + (G - 1 - r) x G. While the array is built an unknown
// height is exactly -1.0 (kUnknownHeight).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr float kUnknownHeight = -1.0f;

// The index of grid sample (c, r) in a height array of G x G.
inline int32_t heightIndex(int32_t gridSize, int32_t c, int32_t r) { return c + (gridSize - 1 - r) * gridSize; }

// Reads the vertex list text into `heights` (G x G, left as it is where no point lands). Lines are
// separated by carriage returns and line feeds (empty lines vanish). Lines are skipped up to one whose
// first 12 characters are "VERTEX local"; after it every line holds a point "x y z" (three numbers),
// and the first line that does not (or holds a number too large for a float) ends the list. A point's
// column is x / cell and its row y / cell, each rounded to the nearest integer with a fractional part
// of 0.5 going up; points outside the grid are ignored (tested before the position becomes an
// integer); a later point on the same sample replaces an earlier one. Returns the number of points
// that landed on the grid.
int32_t readVertexList(const uint8_t* bytes, size_t length, int32_t gridSize, float cell, float* heights);

// Fills the gaps between known heights, pass by pass: in pass g (g = 2, 3, ... while g < G) every run of
// unknown elements between two known elements exactly g apart along an array column (fixed index a of
// a + b G) is filled by linear interpolation, then the same along every array row (fixed b), seeing
// the column fills of the same pass. Runs before the first known element of a line are never filled;
// a pass in which no line has an unknown element after a known one ends the filling. An interpolated
// value that happens to equal -1.0 stays unknown, as the value says.
//
// This is the same result as scanning every line in every pass, at a cost of about one visit per filled
// element: runs wait in buckets by length, and an element that becomes known in one direction splits
// the run it lay in along the other direction.
void fillHeightGaps(float* heights, int32_t gridSize);

// Smooths every sample (a, b) of the array (a, b in 0 .. G - 2; a in the outer loop) whose locked-map
// byte a + b (G - 1) is non-zero: the weighted mean of itself (weight 5) and its neighbours inside the
// array (weight 3 for the four next to it, 2 for the four diagonal ones, 1 for the four two steps away
// along the axes), in place, so later samples see earlier results. `locked` holds (G - 1) x (G - 1) bytes.
void smoothLockedHeights(float* heights, int32_t gridSize, const uint8_t* locked);

// The height cache "8.bin_heightmap.dat": exactly G x G little-endian 32-bit floats in array order.
// A longer file is accepted (its first G x G floats are taken); a shorter one gives false.
bool decodeHeightCache(const uint8_t* bytes, size_t length, int32_t gridSize, float* heights);
std::vector<uint8_t> encodeHeightCache(const float* heights, int32_t gridSize);
