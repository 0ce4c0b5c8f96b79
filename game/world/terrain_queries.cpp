// Height, triangle and snow queries of the height field.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/world/terrain.h"
#include "game/world/terrain_internal.h"

namespace {

// Stands in for a height when a triangle counts as marked, so callers of terrainHeightUnder must
// test for it before doing arithmetic with the result.
constexpr float kMarkedHeight = -100000.0f;
// Added to each corner's z by terrainTriangleUnder and taken off again by
// terrainTriangleUnderUnlifted; both must use the same value.
constexpr float kTriangleLift = 5.0f;

// A cell index from a coordinate in cells, brought into a range where it is one first (far outside the
// grid every sample is missing anyway).
int32_t cellIndex(float cells) {
  float f = std::floor(cells);
  // The negated comparison also catches NaN, which ends up at the lower bound. Bounds of 2^30
  // leave room for the c + 1 and r + 1 of the callers without integer overflow.
  if (!(f > -1073741824.0f)) f = -1073741824.0f;
  if (f > 1073741824.0f) f = 1073741824.0f;
  return static_cast<int32_t>(f);
}

// The cell of grid sample (c, r), or null when the sample does not exist.
TerrainCell* mutableSampleCell(int32_t c, int32_t r);

const TerrainCell* sampleCell(int32_t c, int32_t r) { return mutableSampleCell(c, r); }

TerrainCell* mutableSampleCell(int32_t c, int32_t r) {
  const TerrainGrid& g = gTerrain.grid;
  // The grid has gridSize samples per side, so the last valid index is gridSize - 1. Callers get
  // null before the terrain is built as well as outside the grid.
  if (!gTerrain.built || c < 0 || r < 0 || c >= g.gridSize || r >= g.gridSize) return nullptr;
  // The shift stands for a division by tileCells, so tileCells must equal 1 << tileShift. With a
  // shift of 3, c = 8 gives tile 1, column 0: a sample on an inner tile border resolves to the
  // tile that starts there.
  int32_t i = c >> g.tileShift, j = r >> g.tileShift;
  // With 17 samples, 8 cells per tile and 2 tiles per row, c = 16 gives i = 2, which is no tile;
  // stepping back to tile 1 makes it column 8 there.
  if (i == g.tilesPerRow) --i;  // the last grid line belongs to the last tile
  if (j == g.tilesPerRow) --j;
  TerrainTile& tile = gTerrain.tiles[static_cast<size_t>(j) * g.tilesPerRow + i];
  return &tile.cells[(c - i * g.tileCells) + (r - j * g.tileCells) * g.tileVertices];
}

// A missing sample reads as height 0, so the surroundings of the grid behave as flat ground at
// that level.
float sampleHeight(int32_t c, int32_t r) {
  const TerrainCell* cell = sampleCell(c, r);
  return cell ? cell->height : 0.0f;
}

bool sampleMarked(int32_t c, int32_t r) {
  const TerrainCell* cell = sampleCell(c, r);
  return cell && (cell->type == 1 || cell->type == 2);
}

// The plane of the triangle (c0, r0), (c1, r1), (c2, r2) = the one under (x, y) of cell (c, r), from
// the heights of the cell's corners: h00 (c, r), h10 (c + 1, r), h01 (c, r + 1), h11 (c + 1, r + 1).
float planeHeight(float x, float y, int32_t c, int32_t r, float h00, float h10, float h01, float h11) {
  const float cell = gTerrain.grid.cell;
  const float fx = x - static_cast<float>(c) * cell;
  const float fy = y - static_cast<float>(r) * cell;
  // The diagonal from h00 to h11 splits the cell. Here h10 plays no part: a is the height on the
  // left edge at fy, b the height on the diagonal at the same fy, and fx / fy blends between them.
  // With cell 10, fx 2, fy 8 and h00, h01, h11 = 0, 10, 20, a is 8, b is 16 and the result 10.
  if (fy > fx) {
    const float t = fy / cell;
    const float a = h00 + (h01 - h00) * t;
    const float b = h00 + (h11 - h00) * t;
    return fy > 0.0f ? a + (b - a) * fx / fy : a;
  }
  // The other triangle is measured back from the h11 corner, with a on the right edge and b on the
  // diagonal. With cell 10, fx 8, fy 4 and h00, h10, h11 = 0, 10, 20, d is 6, a is 14, b is 8 and
  // the result 12.
  const float d = static_cast<float>(r + 1) * cell - y;
  const float s = d / cell;
  const float a = h11 + (h10 - h11) * s;
  const float b = h11 + (h00 - h11) * s;
  const float e = static_cast<float>(c + 1) * cell - x;
  // At d = 0 the row has shrunk to the h11 corner, so a is already the answer and the division
  // must be skipped.
  return d > 0.0f ? a + (b - a) * e / d : a;
}

bool markedType(uint8_t type) { return type == 1 || type == 2; }

// The height under (x, y) in cell (c, r); -100000 when `markedTest` and the three corners of its
// triangle are all marked.
float triangleHeight(float x, float y, int32_t c, int32_t r, bool markedTest) {
  const TerrainGrid& g = gTerrain.grid;
  // This must stay the same test as in planeHeight, or the marks would be checked on one triangle
  // and the height taken from the other.
  const bool upper = y - static_cast<float>(r) * g.cell > x - static_cast<float>(c) * g.cell;
  if (c >= 0 && r >= 0 && c <= g.gridSize - 2 && r <= g.gridSize - 2) {
    // The cell lies in one tile: all four corners are its vertices.
    const int32_t i = c >> g.tileShift, j = r >> g.tileShift;
    const TerrainTile& tile = gTerrain.tiles[static_cast<size_t>(j) * g.tilesPerRow + i];
    const TerrainCell* v = &tile.cells[(c - i * g.tileCells) + (r - j * g.tileCells) * g.tileVertices];
    const TerrainCell& v00 = v[0];
    const TerrainCell& v10 = v[1];
    const TerrainCell& v01 = v[g.tileVertices];
    const TerrainCell& v11 = v[g.tileVertices + 1];
    // Both triangles of a cell share the corners v00 and v11; only the third corner depends on the
    // side.
    if (markedTest && markedType(v00.type) && markedType(v11.type) &&
        markedType(upper ? v01.type : v10.type)) {
      return kMarkedHeight;
    }
    return planeHeight(x, y, c, r, v00.height, v10.height, v01.height, v11.height);
  }
  if (markedTest && sampleMarked(c, r) && sampleMarked(c + 1, r + 1) &&
      (upper ? sampleMarked(c, r + 1) : sampleMarked(c + 1, r))) {
    return kMarkedHeight;
  }
  // Corners outside the grid count as height 0, so a cell that straddles the border slopes towards
  // 0.
  return planeHeight(x, y, c, r, sampleHeight(c, r), sampleHeight(c + 1, r), sampleHeight(c, r + 1),
                     sampleHeight(c + 1, r + 1));
}

}  // namespace

// Only x and y of the point matter; its z is not compared with the ground.
float terrainHeightUnder(const Vector3& point) {
  if (!gTerrain.built) return 0.0f;
  const float cell = gTerrain.grid.cell;
  return triangleHeight(point.x, point.y, cellIndex(point.x / cell), cellIndex(point.y / cell), true);
}

// Unlike terrainHeightUnder, this interpolates on marked triangles too and so does not return the
// marked height.
float terrainHeightAt(float x, float y) {
  if (!gTerrain.built) return 0.0f;
  const float inv = gTerrain.grid.invCell;
  return triangleHeight(x, y, cellIndex(x * inv), cellIndex(y * inv), false);
}

bool terrainTriangleUnder(const Vector3& point, Vector3 corners[3]) {
  // Without a built terrain the cells are taken as 1 unit wide, which keeps the division valid;
  // the triangle then lies flat at the lift height.
  const float cell = gTerrain.built ? gTerrain.grid.cell : 1.0f;
  const int32_t c = cellIndex(point.x / cell), r = cellIndex(point.y / cell);
  const float x0 = static_cast<float>(c) * cell, x1 = static_cast<float>(c + 1) * cell;
  const float y0 = static_cast<float>(r) * cell, y1 = static_cast<float>(r + 1) * cell;
  // Points on the diagonal go to the second triangle, as in planeHeight. Both corner lists run the
  // same way round: the cross product of the edges from corner 0 to corners 1 and 2 has a positive
  // z.
  if (point.x - x0 < point.y - y0) {
    corners[0].set(x0, y0, sampleHeight(c, r) + kTriangleLift);
    corners[1].set(x1, y1, sampleHeight(c + 1, r + 1) + kTriangleLift);
    corners[2].set(x0, y1, sampleHeight(c, r + 1) + kTriangleLift);
  } else {
    corners[0].set(x1, y0, sampleHeight(c + 1, r) + kTriangleLift);
    corners[1].set(x1, y1, sampleHeight(c + 1, r + 1) + kTriangleLift);
    corners[2].set(x0, y0, sampleHeight(c, r) + kTriangleLift);
  }
  return true;
}

bool isTerrainCellMarked(int32_t c, int32_t r) { return sampleMarked(c, r); }

float terrainGridHeight(int32_t c, int32_t r) { return sampleHeight(c, r); }

int32_t terrainGridHeightInt(int32_t c, int32_t r) {
  const float h = sampleHeight(c, r);
  // Converting an out-of-range float to an integer is undefined, so the result saturates. NaN
  // fails this first test and gives INT32_MIN.
  if (!(h > -2147483648.0f)) return INT32_MIN;
  if (!(h < 2147483648.0f)) return INT32_MAX;
  return static_cast<int32_t>(h);
}

// Each output pointer may be null. Without snow pixels the value and the class are 0; second is 0
// in either case.
void sampleSnowMap(float x, float y, float* value, float* second, int32_t* surfaceClass) {
  int32_t surface = 0;
  const float v = gTerrain.snow.pixels ? snowMapSample(gTerrain.snow, x, y, &surface) : 0.0f;
  if (value) *value = v;
  if (second) *second = 0.0f;
  if (surfaceClass) *surfaceClass = surface;
}

float terrainCellSize() { return gTerrain.built ? gTerrain.grid.cell : 0.0f; }
float terrainWorldSize() { return gTerrain.built ? gTerrain.grid.worldSize : 0.0f; }

float snowMapValueAt(float x, float y) {
  return gTerrain.snow.pixels ? snowMapSample(gTerrain.snow, x, y, nullptr) : 0.0f;
}

// ---- Queries nothing in the game asks yet ----------------------------------------------------------

int32_t terrainHeightAtWorld(int32_t x, int32_t y) {
  const TerrainGrid& g = gTerrain.grid;
  if (!gTerrain.built || x < 0 || y < 0 || g.tileSpan <= 0 || g.cellInt <= 0) return 0;
  const int32_t i = x / g.tileSpan, j = y / g.tileSpan;
  if (i >= g.tilesPerRow || j >= g.tilesPerRow) return 0;
  // Whole-number cell sizes can leave a remainder at the end of a tile: with a tileSpan of 15, a
  // cellInt of 1 and 8 cells, x = 14 would give index 14, and the limit holds it at the last
  // vertex, 8.
  const int32_t k = std::min((x - i * g.tileSpan) / g.cellInt, g.tileCells);
  const int32_t l = std::min((y - j * g.tileSpan) / g.cellInt, g.tileCells);
  const float h = terrainTile(i, j)->cells[k + l * g.tileVertices].height;
  if (!(h > -2147483648.0f) || !(h < 2147483648.0f)) return 0;
  return static_cast<int32_t>(h);
}

int32_t terrainScaledHeightAtWorld(int32_t x, int32_t y) {
  // The product is formed in 64 bits because it can pass the 32-bit range: 100000 times 30000 is
  // clamped to INT32_MAX.
  const int64_t scaled = static_cast<int64_t>(terrainHeightAtWorld(x, y)) * gTerrain.grid.cellInt;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

bool terrainSegmentBelowGround(const Vector3& start, const Vector3& end) {
  auto whole = [](float v) {
    const float r = std::round(v);
    return static_cast<int32_t>(std::clamp(r, -1073741824.0f, 1073741824.0f));
  };
  const int32_t x0 = whole(start.x), y0 = whole(start.y), z0 = whole(start.z);
  const int32_t x1 = whole(end.x), y1 = whole(end.y), z1 = whole(end.z);
  // Tests the points at one to four fifths of the segment and leaves out both ends. For z from 0
  // to 100 these are 20, 40, 60 and 80. Off the grid the ground counts as 0, so a negative z is
  // below it.
  for (int32_t n = 1; n <= 4; ++n) {
    const int64_t x = x0 + static_cast<int64_t>(x1 - x0) * n / 5;
    const int64_t y = y0 + static_cast<int64_t>(y1 - y0) * n / 5;
    const int64_t z = z0 + static_cast<int64_t>(z1 - z0) * n / 5;
    if (z < terrainHeightAtWorld(static_cast<int32_t>(x), static_cast<int32_t>(y))) return true;
  }
  return false;
}

// Blends all four corners, so inside a cell it can differ from terrainHeightAt. With h11 = 100 and
// the others 0, the middle gives 25 here and 50 on the triangle.
float terrainBilinearHeight(float x, float y) {
  if (!gTerrain.built) return 0.0f;
  const float fx = x * gTerrain.grid.invCell, fy = y * gTerrain.grid.invCell;
  const int32_t c = cellIndex(fx), r = cellIndex(fy);
  const float u = fx - static_cast<float>(c), v = fy - static_cast<float>(r);
  return (sampleHeight(c, r) * (1.0f - u) + sampleHeight(c + 1, r) * u) * (1.0f - v) +
         (sampleHeight(c, r + 1) * (1.0f - u) + sampleHeight(c + 1, r + 1) * u) * v;
}

bool terrainTriangleUnderUnlifted(const Vector3& point, Vector3 corners[3]) {
  terrainTriangleUnder(point, corners);
  const float cell = gTerrain.built ? gTerrain.grid.cell : 1.0f;
  bool allMarked = true;
  for (int i = 0; i < 3; ++i) {
    corners[i].z -= kTriangleLift;
    // Corners lie on grid lines, but the division can land just under the whole index; adding a
    // half before the floor picks the nearest sample.
    allMarked = allMarked && sampleMarked(cellIndex(corners[i].x / cell + 0.5f), cellIndex(corners[i].y / cell + 0.5f));
  }
  return !allMarked;
}

float terrainSampleHeight(int32_t c, int32_t r) { return sampleHeight(c, r); }

// Writes to samples that do not exist are dropped without notice.
void setTerrainSampleHeight(int32_t c, int32_t r, float height) {
  if (TerrainCell* cell = mutableSampleCell(c, r)) cell->height = height;
}

uint8_t terrainSampleType(int32_t c, int32_t r) {
  const TerrainCell* cell = sampleCell(c, r);
  return cell ? cell->type : 0;
}

void setTerrainSampleType(int32_t c, int32_t r, uint8_t type) {
  if (TerrainCell* cell = mutableSampleCell(c, r)) cell->type = type;
}

void fillMarkedTerrainGaps() {
  if (!gTerrain.built) return;
  const int32_t g = gTerrain.grid.gridSize;
  // Along one line (a column when `columns`, else a row): every run of type-2 samples with a type-1
  // sample at both ends takes the heights between those two.
  auto fillLine = [g](int32_t line, bool columns) {
    auto at = [&](int32_t i) { return columns ? mutableSampleCell(line, i) : mutableSampleCell(i, line); };
    int32_t start = -1;
    for (int32_t i = 0; i < g; ++i) {
      const uint8_t type = at(i)->type;
      if (type == 1) {
        if (start >= 0 && i - start > 1) {
          bool allSecond = true;
          for (int32_t k = start + 1; k < i; ++k) allSecond = allSecond && at(k)->type == 2;
          if (allSecond) {
            const float from = at(start)->height, to = at(i)->height;
            for (int32_t k = start + 1; k < i; ++k) {
              at(k)->height = from + (to - from) * static_cast<float>(k - start) / static_cast<float>(i - start);
            }
          }
        }
        // The sample that closes one run also opens the next.
        start = i;
      } else if (type != 2) {
        start = -1;
      }
    }
  };
  // Only type-2 heights are written and only type-1 heights are read as ends, so the column pass
  // cannot disturb the row pass. A sample bridged both ways keeps the row value.
  for (int32_t c = 0; c < g; ++c) fillLine(c, true);
  for (int32_t r = 0; r < g; ++r) fillLine(r, false);
}
