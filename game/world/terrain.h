// The venue's ground: one square height field, a regular grid of height samples cut into square tiles,
// drawn each frame with a view-dependent level of detail as the engine generator of the game world.
//
// Files of a venue's "terrain" folder (by the number that begins their names):
//   1 vertex list text (heights as points), read only when file 8 is absent;
//   2 colour map picture (cut into one texture per tile);
//   5 description text (terrain_description.h);
//   6 locked map picture ((G - 1) x (G - 1) bytes: samples smoothed after the gaps are filled), read only
//     when file 8 is absent;
//   7 snow map picture (snow_map.h);
//   8 "8.bin_heightmap.dat", the height cache (G x G little-endian floats, height_build.h).
//
// A venue load runs: select the "terrain" folder; qvu_InitHeightGen (reads the description); create the
// engine generator with the tile span as its block size; decode the colour map into the record;
// readHeightData (snow map, then the heights from file 8 or built from files 1 and 6, and the cache
// written into the plain level folder); qvu_NewHeightGen (tiles, tile textures, level-of-detail tables:
// the field is live). qvu_FreeHeightGen releases it. terrain_generator.h does all that for the game.
//
// World coordinates: x and y horizontal, z up. Grid sample (c, r) lies at (c cell, r cell), cell =
// worldSize / (G - 1); column c runs along x, row r along y.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct qvu_PaletteEntry;
struct qv_Generator;

// Record states.
inline constexpr int16_t kHeightGenReleased = 0;
inline constexpr int16_t kHeightGenInitialised = 17;
inline constexpr int16_t kHeightGenLive = 34;

// The height field's description record (the grid, tiles and maps themselves are the module's).
struct qvu_HeightGen {
  float* heights;               // G x G, from readHeightData until qvu_NewHeightGen has copied it
  int32_t width;                // required (the loader puts G in all three)
  int32_t height;               // required
  int32_t depth;                // the width when -1
  uint8_t* colourMap;           // the decoded colour map (malloc), freed by qvu_NewHeightGen
  qvu_PaletteEntry* colourMapPalette;  // (malloc) for 8-bit colour maps
  int16_t colourMapColours;     // the decoder's colour count (carries no behaviour)
  int32_t colourMapWidth;
  int32_t colourMapHeight;
  int32_t colourMapRowLength;   // pixels from one row to the next
  int16_t colourMapDepth;       // bits per pixel: 8, 16 or 32
  int16_t firstTile;            // number of the first tile texture (the loader sets 1)
  int32_t cleared;              // cleared when the field goes live
  // Generator settings kept without being read.
  int16_t setting0;             // -1 after initialisation; the loader sets 11
  int16_t setting1;             // 2
  int16_t setting2;
  int32_t setting3;             // 0
  int32_t setting4;             // eight times the tile span
  int32_t setting5;             // 5
  int16_t state;                // 17 initialised, 34 live, 0 released
  uint8_t* workBuffer;          // the frame's mesh (allocated by qvu_NewHeightGen)
  int32_t workBufferSize;
  int32_t colourShift;          // 8
  int32_t colourLog2;           // log2(colour-map width / 8)
  int32_t colourMask;           // colour-map width / 8 - 1
  int16_t tilesAcross;          // T
  int16_t tilesDown;            // T
  // What the description gave, for the loader: the grid size G and the tile span (the engine
  // generator's block size).
  int32_t gridSize;
  int32_t tileSpan;
};

// ---- Venue load and release ------------------------------------------------------------------------
// Each reports a record failure through the engine error convention and returns at once; file, decoding
// and memory failures and a faulty description end the program through FatalClientError.

// Resets the record and reads the description (file 5 of the current folder, which must be the venue's
// "terrain"); a description that fails its check ends the program with a message naming the venue and
// what is wrong. 106 for no record. State 17.
void qvu_InitHeightGen(qvu_HeightGen* record);
// Loads the snow map (file 7), then the height array: file 8 when the folder has "8.bin_heightmap.dat"
// and it holds at least G x G floats (a longer file is fine); otherwise built from the vertex list
// (file 1) with the gaps filled and the locked map's samples (file 6) smoothed, and written to the
// cache file "<level folder>\terrain\8.bin_heightmap.dat" (folders created; skipped silently when it
// cannot be written). The written cache is never read back from disk.
void readHeightData(qvu_HeightGen* record);
// Checks (106, 11000 state, 11004 no heights, 11002 width, 11003 height), the triangle budget against
// the engine's limits (413, 221, 206), the work buffer, the colour-map tile textures (803 when the
// colour map's width / 8 is not a power of two), the tiles and level-of-detail tables, the screen-space
// threshold; frees the height array and the colour map. State 34.
void qvu_NewHeightGen(qvu_HeightGen* record);
// 106, 11001 when not live. Frees everything but the tile textures and materials. State 0.
void qvu_FreeHeightGen(qvu_HeightGen* record);

// The engine generator's per-frame procedure (the generator record as the engine hands it over).
// Only while bit 2 of the race's object visibility mask is set. 106, 11001 when not live. Meshes the
// visible tiles into one shape and hands it to the engine; a frame whose mesh would reach the end of
// the work buffer ends the program with "Modellerare = idioter!"; a frame of more than 10000 triangles
// reports 221 and draws nothing.
void qvu_DoHeightGen(qv_Generator* context, qvu_HeightGen* record);

// Seconds spent by qvu_DoHeightGen up to the finished mesh and in all, added up over the frames (the
// physics debug pages show them).
extern float gTerrainMeshSeconds;
extern float gTerrainFrameSeconds;

// ---- Settings ------------------------------------------------------------------------------------

// The screen-space error threshold: a vertex is drawn when its height error, seen from the camera,
// projects to more than tau pixels on a screen of that height and vertical field of view (degrees).
void setTerrainFieldOfView(float tau, float fovDegrees, float scale, int32_t screenHeight);

// The loaded description's values that the detail presets use (all 0 when no field was ever loaded).
struct TerrainDetailValues {
  float farClipHigh;      // far clip at the highest view-distance detail
  float farClipLow;       // far clip at the lowest view-distance detail
  float errorThreshold0;  // screen-space error threshold in pixels at terrain detail 0
  float errorThreshold4;  // the same at terrain detail 4
};
TerrainDetailValues terrainDetailValues();

// ---- Queries (between qvu_NewHeightGen and qvu_FreeHeightGen; pure reads) ----------------------------
//
// Grid sample (c, r) exists for c and r in 0 .. G - 1; one that does not exist reads as height 0 and is
// not marked. Each grid cell is split along its diagonal from (c, r) to (c + 1, r + 1): a point with
// fy > fx (its offsets inside the cell) lies in the triangle (c, r), (c + 1, r + 1), (c, r + 1), any
// other (on the diagonal too) in (c, r), (c + 1, r), (c + 1, r + 1). The height is that triangle's plane.

// The distance between neighbouring grid samples (world size / (G - 1)); 0 without a height field.
float terrainCellSize();
// The extent of the height field in world units (the description's world size); 0 without one.
float terrainWorldSize();
// Height under (point.x, point.y); -100000 when the three corners of the triangle are all marked.
float terrainHeightUnder(const Vector3& point);
// The same from two floats, without the marked test (c from x times the reciprocal of the cell size).
float terrainHeightAt(float x, float y);
// The three corners of the triangle under (point.x, point.y), each 5 units above its sample (a missing
// sample counts 0). Always true.
bool terrainTriangleUnder(const Vector3& point, Vector3 corners[3]);
// Sample (c, r) exists and its type is 1 or 2.
bool isTerrainCellMarked(int32_t c, int32_t r);
// The height of sample (c, r), 0 when it does not exist; and the same truncated toward zero.
float terrainGridHeight(int32_t c, int32_t r);
int32_t terrainGridHeightInt(int32_t c, int32_t r);

// Queries nothing in the game asks yet:
// - the height of the sample of the tile under an integer world position (tile = position / tile span,
//   sample = the rest / integer cell size), truncated to an integer; 0 outside the tiles; and the same
//   multiplied by the integer cell size;
int32_t terrainHeightAtWorld(int32_t x, int32_t y);
int32_t terrainScaledHeightAtWorld(int32_t x, int32_t y);
// - whether the segment between two points (rounded to integers) lies below the ground at 1/5, 2/5,
//   3/5 or 4/5 of its length (the ground from terrainHeightAtWorld);
bool terrainSegmentBelowGround(const Vector3& start, const Vector3& end);
// - the bilinear height of the four samples of the cell around (x, y) (missing samples count 0);
float terrainBilinearHeight(float x, float y);
// - terrainTriangleUnder without the 5-unit lift, false when the three corners are all marked;
bool terrainTriangleUnderUnlifted(const Vector3& point, Vector3 corners[3]);
// - a sample's height and type read and written without a range check of the caller's (samples that
//   do not exist are left alone and read as 0);
float terrainSampleHeight(int32_t c, int32_t r);
void setTerrainSampleHeight(int32_t c, int32_t r, float height);
uint8_t terrainSampleType(int32_t c, int32_t r);
void setTerrainSampleType(int32_t c, int32_t r, uint8_t type);
// - the heights of type-2 samples lying between two type-1 samples of one grid column, then of one grid
//   row, by linear interpolation between those two.
void fillMarkedTerrainGaps();

// - an empty query of two values (it answers 0);
float terrainEmptyQuery(float x, float y);
// - the set-up of one edge of a tile's outline: its slope, its start and its kind (0, 2 or 3; any other
//   kind is refused and the edge left as it was);
struct TerrainEdge {
  float slope = 0.0f;
  float start = 0.0f;
  int32_t kind = 0;
};
bool setUpTerrainEdge(TerrainEdge* edge, float slope, float start, int32_t kind);
// - the texture of terrain file 9 of the venue's "terrain" folder (selected here): a new texture id above the level's running
//   texture counter (terrain_hooks.h), the texture mode from the file's name, the picture decoded, its
//   palette prepared and the texture defined under the file's name; the counter then keeps the id.
//   The id, or -1 when the folder holds no file 9. Failures of the engine steps are fatal
//   ("qv_SetCurrentExtFolder error", "qv_NewTexture error 9", "qvu_PreprocessPalette error",
//   "qv_DefineTexture Error").
int16_t loadTerrainFileNineTexture();

// The snow value at (x, y) (bilinear over the snow map), a second value that is always 0, and the
// surface class of the nearest snow-map pixel.
void sampleSnowMap(float x, float y, float* value, float* second, int32_t* surfaceClass);
float snowMapValueAt(float x, float y);
