// The terrain description: the text file (number 5 of a venue's "terrain" folder) that gives the size of
// the venue's height field, how it is cut into tiles, and the numbers its level of detail and the
// detail presets use.
//
// Lines are separated by carriage returns and line feeds; empty lines vanish; a line that begins with
// '#' is a comment. Every other line must begin with a number (as "%f" reads one: "12abc" reads 12);
// the n-th such line, counted from 0, gives value n:
//   0 grid size G (samples along one side), 1 tile vertices V (samples along one side of a tile),
//   2 world size (the extent of the grid in world units), 3 distance bins, 4 bin range (the height
//   error the bins cover), 5 far clip at the highest view distance, 6 far clip at the lowest view
//   distance, 7 screen-space error threshold in pixels at terrain detail 0, 8 the same at detail 4.
// Lines after the ninth value are ignored. Integer values are the integer parts of what is read.
//
// A description is checked before anything is built from it (checkTerrainDescription): the venue is
// refused with a message that says what is wrong rather than built on numbers that would make the
// tiles, tables or the engine generator read or write outside their memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The samples along one side of a tile are at most this many (the vertex position table holds 32 x 32).
inline constexpr int32_t kTerrainMaxTileVertices = 32;
// Largest grid accepted: 4097 x 4097 samples (64 MB of heights while the field is built).
inline constexpr int32_t kTerrainMaxGridSize = 4097;
// Largest number of distance bins accepted.
inline constexpr int32_t kTerrainMaxBins = 65535;

// The values as read (floats, as the text gives them).
struct TerrainDescriptionValues {
  int32_t count = 0;     // how many value lines were read (at most 9 are kept)
  float values[9] = {};
};

// Reads the description text (need not end with a zero byte; the decimal-point fix is applied to a
// copy). False when a non-comment line does not begin with a number; that line's text then goes to
// `badLine` when given.
bool parseTerrainDescription(const uint8_t* bytes, size_t length, TerrainDescriptionValues* out,
                             std::string* badLine = nullptr);

// The grid numbers derived from a checked description.
struct TerrainGrid {
  int32_t gridSize = 0;       // G
  int32_t tileVertices = 0;   // V
  int32_t tileCells = 0;      // N = V - 1, a power of two
  int32_t tileShift = 0;      // log2(N)
  float invTileCells = 0.0f;  // 1 / N
  float worldSize = 0.0f;
  float cell = 0.0f;          // worldSize / (G - 1)
  float invCell = 0.0f;       // 1 / cell, taken in double precision and rounded to a float
  int32_t cellInt = 0;        // integer part of cell
  int32_t tilesPerRow = 0;    // T = (G - 1) / N
  int32_t tileSpan = 0;       // integer part of N x cell: the engine generator's block size
  int32_t detailLevels = 0;   // L = 2 log2(N) + 1
  int32_t bins = 0;           // B
  int32_t binRange = 0;       // R
  int32_t farClipHigh = 0;    // far clip at the highest view-distance detail
  int32_t farClipLow = 0;     // far clip at the lowest view-distance detail
  float threshold0 = 0.0f;    // screen-space error threshold (pixels) at terrain detail 0
  float threshold4 = 0.0f;    // the same at terrain detail 4
};

// Checks the values and derives the grid numbers. Refused (false, with the reason in `reason`):
// fewer than nine values; a value that does not fit its integer; G outside 3 .. 4097; V outside
// 3 .. 32 or N not a power of two; G - 1 not a multiple of N; a world size that is not above 0;
// no distance bin (or more than 65535); a bin range not above 0; a tile span N x cell that is not a
// whole power of two of at least 1 (the engine generator's cells must be).
bool checkTerrainDescription(const TerrainDescriptionValues& values, TerrainGrid* grid, std::string* reason);
