// The height field's tiles and tables, built from a checked description and a height array.
#include <algorithm>
#include <cmath>

#include "game/world/height_build.h"
#include "game/world/terrain.h"
#include "game/world/terrain_internal.h"

// Cuts a height array into square tiles and fills the tables that level of detail and meshing read
// through gTerrain. A build releases the old field, sizes the shared stores, points each tile at
// its own slice of them, then copies heights and links neighbours before the detail state is
// reset. The error scale is set separately and outlives a rebuild, since neither releasing nor
// resetting touches it.
TerrainState gTerrain;

namespace {

void markCornersAndCentre(TerrainTile* tile) {
  const int32_t v = gTerrain.grid.tileVertices;
  const int32_t n = gTerrain.grid.tileCells;
  // With N = 16 and V = 17 the indices are 0, 16, 288, 272 and 144.
  for (int32_t index : {0, n, n + n * v, n * v, n / 2 + (n / 2) * v}) {
    tile->cells[index].flags = static_cast<uint8_t>(tile->cells[index].flags | kTerrainDrawn);
  }
}

}  // namespace

void buildTerrainField(const TerrainGrid& grid, const float* heights) {
  releaseTerrainField();
  gTerrain.grid = grid;
  const int32_t g = grid.gridSize;
  const int32_t v = grid.tileVertices;
  const int32_t n = grid.tileCells;
  const int32_t t = grid.tilesPerRow;
  const size_t perTile = static_cast<size_t>(v) * v;
  const size_t tileCount = static_cast<size_t>(t) * t;
  // Tiles keep raw pointers into these vectors and to each other, so none may be resized once the
  // tile loop has run.
  gTerrain.tiles.assign(tileCount, TerrainTile{});
  gTerrain.cellStore.assign(tileCount * perTile, TerrainCell{0.0f, 0, 0});
  gTerrain.errorStore.assign(tileCount * perTile, 0.0f);
  gTerrain.orderStore.assign(tileCount * perTile, 0);
  gTerrain.binStore.assign(tileCount * static_cast<size_t>(grid.bins + 1), 0);

  // The shared tables: positions, texture coordinates, dependencies.
  for (int32_t i = 0; i < 1024; ++i) {
    // classifyTerrainTile indexes this fixed table by vertex, so V x V must not exceed 1024. With
    // V = 17, entry 20 has k = 3 and reversed row 15.
    gTerrain.positions[i].k = static_cast<int16_t>(i % v);
    gTerrain.positions[i].reversedRow = static_cast<int16_t>(v - 1 - i / v);
  }
  gTerrain.texCoords.resize(static_cast<size_t>(v));
  for (int32_t i = 0; i < v; ++i) {
    // For N = 16 the step is 16/256 and i = 16 gives exactly 1. Multiples of 1/256 are exact in a
    // float, so texWord gets whole numbers back.
    gTerrain.texCoords[i] = static_cast<float>(i * (256 / n)) / 256.0f;
  }
  buildTerrainDependencies(v, &gTerrain.dependencies);

  for (int32_t j = 0; j < t; ++j) {
    for (int32_t i = 0; i < t; ++i) {
      const size_t index = static_cast<size_t>(j) * t + i;
      TerrainTile& tile = gTerrain.tiles[index];
      tile.cells = &gTerrain.cellStore[index * perTile];
      tile.errors = &gTerrain.errorStore[index * perTile];
      tile.order = &gTerrain.orderStore[index * perTile];
      tile.binTable = &gTerrain.binStore[index * static_cast<size_t>(grid.bins + 1)];
      tile.gridX = i * n;
      tile.gridY = j * n;
      float lowest = 0.0f, highest = 0.0f;
      for (int32_t l = 0; l < v; ++l) {
        for (int32_t k = 0; k < v; ++k) {
          // k and l run up to N inclusive: with N = 16, column 16 is stored as k = 16 of one tile
          // and k = 0 of the next.
          const float h = heights[heightIndex(g, i * n + k, j * n + l)];
          tile.cells[k + l * v].height = h;
          // The first vertex seeds both extremes; starting from 0 would leave a wrong lowest
          // height in a tile wholly above zero.
          if ((k == 0 && l == 0) || h < lowest) lowest = h;
          if ((k == 0 && l == 0) || h > highest) highest = h;
        }
      }
      tile.boxMin[0] = static_cast<float>(i * n) * grid.cell;
      tile.boxMin[1] = static_cast<float>(j * n) * grid.cell;
      tile.boxMin[2] = lowest;
      tile.boxMax[0] = static_cast<float>((i + 1) * n) * grid.cell;
      tile.boxMax[1] = static_cast<float>((j + 1) * n) * grid.cell;
      tile.boxMax[2] = highest;
      tile.neighbours[kNeighbourUp] = j + 1 < t ? &gTerrain.tiles[index + t] : nullptr;
      tile.neighbours[kNeighbourRight] = i + 1 < t ? &gTerrain.tiles[index + 1] : nullptr;
      tile.neighbours[kNeighbourLeft] = i > 0 ? &gTerrain.tiles[index - 1] : nullptr;
      tile.neighbours[kNeighbourDown] = j > 0 ? &gTerrain.tiles[index - t] : nullptr;
      // Reads the heights just copied, and only this tile's, so neighbours may still be unfilled.
      buildTileErrorTables(&tile);
    }
  }
  gTerrain.built = true;
  resetTerrainDetail();
}

// With the undecided band spanning the whole order, the next classifyTerrainTile visits every
// vertex once. Band and flags must be reset together, because later frames skip vertices that stay
// outside the band.
void resetTerrainDetail() {
  const int32_t count = gTerrain.grid.tileVertices * gTerrain.grid.tileVertices;
  for (TerrainTile& tile : gTerrain.tiles) {
    tile.firstUndecided = 0;
    tile.firstSurelyDrawn = count;
    tile.firstOutput = -1;
    tile.endOutput = -1;
    tile.visible = 0;
    for (int32_t i = 0; i < count; ++i) tile.cells[i].flags = 0;
    markCornersAndCentre(&tile);
  }
  gTerrain.visibleTiles.clear();
}

// Swapping with empty temporaries gives the memory back, which clear() need not do. The visible
// list is emptied too, as its pointers lead into the freed tiles.
void releaseTerrainField() {
  std::vector<TerrainTile>().swap(gTerrain.tiles);
  std::vector<TerrainCell>().swap(gTerrain.cellStore);
  std::vector<float>().swap(gTerrain.errorStore);
  std::vector<uint16_t>().swap(gTerrain.orderStore);
  std::vector<uint16_t>().swap(gTerrain.binStore);
  std::vector<TerrainDependency>().swap(gTerrain.dependencies);
  std::vector<float>().swap(gTerrain.texCoords);
  gTerrain.visibleTiles.clear();
  gTerrain.built = false;
}

void setTerrainFieldOfView(float tau, float fovDegrees, float scale, int32_t screenHeight) {
  gTerrain.tau = tau;
  // Multiplying by pi / 360 halves the angle and converts it to radians. For 90 degrees and 480
  // rows lambda is 240, so tau 4 and scale 1 give an error scale of 1/60.
  const float lambda =
      static_cast<float>(screenHeight) / (2.0f * std::tan(fovDegrees * 3.14159265f / 360.0f));
  gTerrain.errorScale = tau / (lambda * scale);
  // Lets terrainVertexWanted compare squares without taking a root.
  gTerrain.errorScale2 = gTerrain.errorScale * gTerrain.errorScale;
}

TerrainDetailValues terrainDetailValues() {
  const TerrainGrid& g = gTerrain.grid;
  return TerrainDetailValues{static_cast<float>(g.farClipHigh), static_cast<float>(g.farClipLow), g.threshold0,
                             g.threshold4};
}
