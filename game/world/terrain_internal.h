// The height field's module state, shared by the terrain's own files (set-up, queries, level of
// detail) and their tests. Nothing outside game/world/terrain* and its tests includes this.
//
// There is one height field at a time. Its grid is cut into T x T square tiles of N x N cells; tile
// (i, j) covers grid columns i N .. i N + N and rows j N .. j N + N, so neighbouring tiles share their
// border samples. Each tile holds its V x V vertices (V = N + 1), vertex (k, l) at index k + l V.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/snow_map.h"
#include "game/world/terrain_description.h"

struct qv_Shape;
struct qv_Instance;

// A vertex's flag bits.
inline constexpr uint8_t kTerrainDrawn = 0x80;       // part of this frame's mesh
inline constexpr uint8_t kTerrainWanted = 0x10;      // wanted by its own projected error
inline constexpr uint8_t kTerrainChildBits = 0x0F;   // drawn children, one bit per direction

// Cell types: 1 and 3 force a vertex wanted, 2 forces it unwanted (no loader writes any but 0; 1 and 2
// also mark a sample as having no terrain surface for the height queries).
struct TerrainCell {
  float height;
  uint8_t flags;
  uint8_t type;
};

// Neighbour links of a tile.
enum TerrainNeighbour : int { kNeighbourUp = 0, kNeighbourRight = 1, kNeighbourLeft = 2, kNeighbourDown = 3 };

struct TerrainTile {
  float* errors = nullptr;       // V x V: the vertex's height error against the edge it splits
  TerrainCell* cells = nullptr;  // V x V
  float boxMax[3] = {};          // ((i + 1) N cell, (j + 1) N cell, highest height)
  float boxMin[3] = {};          // (i N cell, j N cell, lowest height)
  int32_t firstUndecided = 0;    // vertex-order positions below it are switched off without a test
  int32_t firstSurelyDrawn = 0;  // positions from it on are switched on without a test
  TerrainTile* neighbours[4] = {};  // (i, j + 1), (i + 1, j), (i - 1, j), (i, j - 1); null at the edge
  uint16_t* order = nullptr;     // V x V vertex indices sorted by error (equal errors in index order)
  uint16_t* binTable = nullptr;  // bins + 1 positions in the order
  int32_t firstOutput = -1;      // the strip's first output vertex this frame (-1 none)
  int32_t endOutput = -1;        // the output cursor before the strip's closing vertex
  int32_t material = 0;          // composite material of the tile's texture
  uint8_t visible = 0;           // listed this frame
  int32_t gridX = 0;             // i N
  int32_t gridY = 0;             // j N
};

// A vertex's two parents in the restricted quadtree (index 0: none) and, for each, the bit of the
// parent's flag byte that stands for this child.
struct TerrainDependency {
  uint16_t parent[2];
  uint8_t direction[2];
};

// Entry i of the vertex position table: k = i mod V, the reversed row V - 1 - i div V.
struct TerrainVertexPosition {
  int16_t k;
  int16_t reversedRow;
};

struct TerrainState {
  TerrainGrid grid;
  bool built = false;                 // tiles and tables exist
  std::vector<TerrainTile> tiles;     // T x T, tile (i, j) at j T + i
  std::vector<TerrainCell> cellStore;
  std::vector<float> errorStore;
  std::vector<uint16_t> orderStore;
  std::vector<uint16_t> binStore;
  std::vector<TerrainDependency> dependencies;  // V x V
  std::vector<float> texCoords;                 // V: i (256 div N) / 256
  TerrainVertexPosition positions[1024] = {};
  // The snow map (owned pixels).
  std::vector<uint8_t> snowPixels;
  SnowMapView snow;
  // Screen-space error: tau pixels, and k = tau / (lambda scale) with its square.
  float tau = 0.0f;
  float errorScale = 0.0f;
  float errorScale2 = 0.0f;
  // Seams between tiles of different detail are patched (always on).
  bool seamPatching = true;
  // The camera of this frame.
  float camera[3] = {};
  std::vector<TerrainTile*> visibleTiles;
};

extern TerrainState gTerrain;

inline TerrainTile* terrainTile(int32_t i, int32_t j) {
  return &gTerrain.tiles[static_cast<size_t>(j) * gTerrain.grid.tilesPerRow + i];
}

// ---- Building (terrain_field.cpp) ------------------------------------------------------------------

// Builds the tiles and every table from a checked grid and a G x G height array (rows reversed):
// heights copied into the tiles, flags 0 but the corners and centre drawn, types 0, boxes, errors,
// vertex orders, bin tables, neighbour links, the position, texture-coordinate and dependency tables.
// Materials are left 0 (the caller sets them). Replaces what was there.
void buildTerrainField(const TerrainGrid& grid, const float* heights);
// Frees the tiles and tables (the snow map stays).
void releaseTerrainField();
// Back to the set-up state of the level of detail: every tile's positions 0 and V x V, flags 0 but the
// corners and centre drawn, no output, not visible.
void resetTerrainDetail();

// ---- Level of detail (terrain_lod.cpp) -----------------------------------------------------------------

// The restricted-quadtree parents of every vertex of a tile of V x V vertices.
void buildTerrainDependencies(int32_t tileVertices, std::vector<TerrainDependency>* out);
// The vertex that a vertex's error measures against: the two ends of the edge it splits; false for
// the four corners (error 0).
bool terrainSplitEnds(int32_t tileCells, int32_t k, int32_t l, int32_t ends[2][2]);
// Errors, vertex order and bin table of one tile.
void buildTileErrorTables(TerrainTile* tile);

// Lower and upper error thresholds of a tile seen from the camera (both capped at the bin range).
void terrainTileThresholds(const TerrainTile& tile, const float camera[3], float* lower, float* upper);
// Classifies one tile's vertices for the camera in gTerrain.camera: the bands that changed since the
// last frame are switched without a test, the undecided band is tested vertex by vertex, and changes of
// the drawn bit travel up the dependency chains.
void classifyTerrainTile(TerrainTile* tile);
// Whether a vertex at (x, y, z) with error e projects to more than tau pixels from the camera.
bool terrainVertexWanted(const float camera[3], float x, float y, float z, float error);

// ---- The frame's mesh (terrain_mesh.cpp) ---------------------------------------------------------------

// The work buffer: output vertices, a gap of 300 bytes, the primitive stream, a gap of 300 bytes, the
// per-primitive planes the engine fills when the shape goes live. Room for a budget of n triangles.
inline constexpr int32_t kTerrainTriangleBudget = 10000;
inline constexpr int32_t kTerrainVertexBytes = 20;
inline constexpr int32_t kTerrainTriangleWords = 16;  // 64 bytes: a 12-word header, 3 vertices, -1
constexpr int32_t terrainRound4(int32_t bytes) { return (bytes + 3) / 4 * 4; }
struct TerrainWorkLayout {
  static constexpr int32_t n = kTerrainTriangleBudget;
  static constexpr int32_t vertexBytes = terrainRound4(kTerrainVertexBytes * (2 * n + 3));
  static constexpr int32_t primStart = vertexBytes + 300;
  static constexpr int32_t primBytes = terrainRound4(144 * n + 220);
  static constexpr int32_t planeStart = primStart + primBytes + 300;
  static constexpr int32_t planeBytes = terrainRound4(20 * n + 40);
  static constexpr int32_t total = planeStart + planeBytes;
  // The vertex cursor stays below this (bytes from the start), the primitive cursor below the next.
  static constexpr int32_t vertexLimit = primStart - 800;
  static constexpr int32_t primLimit = planeStart - 4000;
};

struct qv_Dot;
using qv_Prim = int32_t;

// Where one frame's mesh goes, with its cursors.
struct TerrainOutput {
  uint8_t* buffer = nullptr;  // TerrainWorkLayout::total bytes
  int32_t vertexCount = 0;
  int32_t primWords = 0;      // words written into the primitive stream
  int32_t triangleCount = 0;
  bool overflow = false;      // a write would have reached a cursor limit: nothing more was written
  qv_Dot* vertices() const;
  qv_Prim* prims() const;
};

// Classifies and emits every tile of gTerrain.visibleTiles (its visible bytes set), patches the seams
// between listed neighbours, and ends the vertex list (x = 1.8e38) and the primitive stream (-2). Stops
// at the first write that would reach a cursor limit (overflow set). False on overflow.
bool meshTerrainTiles(TerrainOutput* out);
// The parts of meshTerrainTiles, for tests: one tile's strip, and one tile's four seams.
bool emitTerrainTileStrip(TerrainTile* tile, TerrainOutput* out);
bool patchTerrainTileSeams(TerrainTile* tile, TerrainOutput* out);
