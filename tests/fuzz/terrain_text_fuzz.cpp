// Fuzz entry point of the terrain's text readers: the bytes are read as a terrain description (and,
// when it passes its check with a small grid, a field is built from made-up heights and meshed from a
// camera) and as a vertex list into a small grid whose gaps are then filled. Nothing may read or write
// outside its buffers, whatever the text says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/height_build.h"
#include "game/world/terrain.h"
#include "game/world/terrain_description.h"
#include "game/world/terrain_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TerrainDescriptionValues values;
  std::string bad;
  if (parseTerrainDescription(data, size, &values, &bad)) {
    TerrainGrid grid;
    std::string reason;
    if (checkTerrainDescription(values, &grid, &reason) && grid.gridSize <= 65 && grid.bins <= 4096) {
      std::vector<float> heights(static_cast<size_t>(grid.gridSize) * grid.gridSize);
      for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>((i * 2654435761u) % 997);
      buildTerrainField(grid, heights.data());
      setTerrainFieldOfView(grid.threshold4 > 0.0f ? grid.threshold4 : 1.0f, 90.0f, 1.0f, 768);
      gTerrain.camera[0] = grid.worldSize / 3.0f;
      gTerrain.camera[1] = grid.worldSize / 2.0f;
      gTerrain.camera[2] = 500.0f;
      gTerrain.visibleTiles.clear();
      for (TerrainTile& tile : gTerrain.tiles) {
        tile.visible = 1;
        gTerrain.visibleTiles.push_back(&tile);
      }
      std::vector<uint8_t> work(TerrainWorkLayout::total);
      TerrainOutput out{work.data()};
      meshTerrainTiles(&out);
      terrainHeightUnder(Vector3{grid.worldSize / 2.0f, grid.worldSize / 5.0f, 0.0f});
      releaseTerrainField();
    }
  }
  const int32_t g = 17;
  std::vector<float> heights(static_cast<size_t>(g) * g, kUnknownHeight);
  readVertexList(data, size, g, 64.0f, heights.data());
  fillHeightGaps(heights.data(), g);
  return 0;
}
