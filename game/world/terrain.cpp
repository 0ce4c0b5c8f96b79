// The height field's venue load and release, and the engine generator's per-frame procedure.
#include "game/world/terrain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/generator.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "game/world/height_build.h"
#include "game/world/terrain_hooks.h"
#include "game/world/terrain_internal.h"
#include "platform/clock.h"
#include "platform/paths.h"

// Running totals in seconds, added to at the end of qvu_DoHeightGen. The mesh total covers the
// tile search and the meshing, the frame total also the hand-over to the engine. A call that
// returns early adds nothing to either.
float gTerrainMeshSeconds = 0.0f;
float gTerrainFrameSeconds = 0.0f;

namespace {

constexpr int32_t kDescriptionFile = 5;
constexpr int32_t kVertexListFile = 1;
constexpr int32_t kLockedMapFile = 6;
constexpr int32_t kSnowMapFile = 7;
constexpr const char* kHeightCacheName = "8.bin_heightmap.dat";
constexpr int32_t kTerrainMaterial = 11;

// The shape and instance through which each frame's mesh reaches the engine.
qv_Shape* gTerrainShape = nullptr;
qv_Instance* gTerrainInstance = nullptr;

// Puts the venue's name into the message, so that a failed load tells which level's data to look
// at. It does not return, so callers need no error path after it.
[[noreturn]] void venueFatal(const char* operation, const std::string& what) {
  const std::string text = std::string(operation) + ": the terrain of venue \"" + terrainLevelName() + "\" " + what;
  FatalClientError(text.c_str());
}

// Loads a file of the current folder by its number; the message is fatal on failure.
std::vector<uint8_t> loadFile(int32_t number, const char* fatalText) {
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileDataFromID(number, &bytes, &length);
  if (gErrorCode != 0 || bytes == nullptr || length < 0) {
    std::free(bytes);
    FatalClientError(fatalText);
  }
  // The bytes are copied into a vector so that the C buffer can be freed here and callers have
  // nothing to release.
  std::vector<uint8_t> data(bytes, bytes + length);
  std::free(bytes);
  return data;
}

// Owns the two malloc buffers that qvu_DepackPict hands out and frees them at the end of the
// scope. It is passed by pointer, because a copy would free the same buffers twice.
struct DecodedPicture {
  uint8_t* bitmap = nullptr;
  uint16_t width = 0, height = 0, rowBytes = 0, depth = 0;
  qvu_PaletteEntry* palette = nullptr;
  int16_t colours = 0;
  ~DecodedPicture() {
    std::free(bitmap);
    std::free(palette);
  }
};

void decodePicture(const std::vector<uint8_t>& data, DecodedPicture* out, const char* fatalText) {
  if (!qvu_DepackPict(qvu_kPictTypeGuess, data.data(), static_cast<uint32_t>(data.size()), &out->bitmap, &out->width,
                      &out->height, &out->rowBytes, &out->depth, &out->palette, &out->colours) ||
      gErrorCode != 0) {
    FatalClientError(fatalText);
  }
}

// Needs gTerrain.grid to be filled in already, since the view's scale is derived from worldSize.
// The minimum of 2 x 2 pixels is what snowMapSample needs for its four neighbours.
void loadSnowMap() {
  const TerrainGrid& g = gTerrain.grid;
  const std::vector<uint8_t> data = loadFile(kSnowMapFile, "qvu_LoadFileData for ZidaRir error");
  DecodedPicture map;
  decodePicture(data, &map, "qv_DepackPict error snow map");
  if (map.depth != 8 || map.width < 2 || map.height < 2) {
    venueFatal("readHeightData", "has a snow map that is not an 8-bit picture of at least 2 x 2 pixels");
  }
  gTerrain.snowPixels.assign(map.bitmap, map.bitmap + static_cast<size_t>(map.width) * map.height);
  // The view points into snowPixels, so that vector must not change while the view is in use. A
  // map 1024 pixels wide over a world of 8192 has scale 0.125, one pixel per 8 units.
  gTerrain.snow = SnowMapView{gTerrain.snowPixels.data(), map.width, map.height,
                              static_cast<float>(map.width) / g.worldSize};
}

void freeSnowMap() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. The view is
  // reset with it so that it keeps no pointer to freed pixels.
  std::vector<uint8_t>().swap(gTerrain.snowPixels);
  gTerrain.snow = SnowMapView{};
}

// The height cache inside the venue's "terrain" folder, when it holds at least G x G floats.
bool readHeightCache(float* heights) {
  // A missing file is normal and returns false, which makes the caller build the heights. A file
  // that is found but cannot be loaded is fatal.
  const int32_t index = qvu_FindExtFileIndex(kHeightCacheName, false);
  if (index < 0) return false;
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileData(index, &bytes, &length);
  if (gErrorCode != 0 || bytes == nullptr || length < 0) {
    std::free(bytes);
    FatalClientError("readHeightData: qv_LoadExtFileData for heigth data error");
  }
  const bool ok = decodeHeightCache(bytes, static_cast<size_t>(length), gTerrain.grid.gridSize, heights);
  std::free(bytes);
  return ok;
}

// A level name that can stand as one path component.
bool safeLevelName(const std::string& name) {
  // Any ".." is refused, even inside a longer name, as are separators and colons, so the folder
  // built from the name stays below LEVELS.
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("..") != std::string::npos) return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

// Writes the cache "LEVELS\<level>\terrain\8.bin_heightmap.dat" (folders created); skipped quietly when
// the level name is not a plain name or the file cannot be written.
void writeHeightCache(const float* heights) {
  const std::string name = terrainLevelName();
  if (!safeLevelName(name)) return;
  const std::string folder = "LEVELS\\" + name + "\\terrain";
  // Failure to create the folder or write the file is not reported: the heights are already in
  // memory, and the cache only saves work on a later load.
  if (!platform::createFolder(folder)) return;
  const std::vector<uint8_t> bytes = encodeHeightCache(heights, gTerrain.grid.gridSize);
  platform::writeWholeFile(folder + "\\" + kHeightCacheName, bytes.data(), bytes.size());
}

// Builds the heights the slow way. The steps depend on one another: mark everything unknown, enter
// the listed vertices, fill the gaps, smooth with the locked map, and only then write the finished
// result to the cache.
void buildHeightsFromVertices(float* heights) {
  const TerrainGrid& g = gTerrain.grid;
  const size_t count = static_cast<size_t>(g.gridSize) * g.gridSize;
  // Grid points that the vertex list leaves out still hold this mark when fillHeightGaps runs.
  std::fill(heights, heights + count, kUnknownHeight);
  const std::vector<uint8_t> lockedData = loadFile(kLockedMapFile, "qvu_LoadFileData for ZidaRir error");
  DecodedPicture locked;
  decodePicture(lockedData, &locked, "qv_DepackPict error locked map");
  // smoothLockedHeights receives the bitmap without its size, so the width must match exactly,
  // while extra rows do no harm. A grid of 257 points needs 256 columns and at least 256 rows.
  if (locked.depth != 8 || locked.width != g.gridSize - 1 || locked.height < g.gridSize - 1) {
    venueFatal("readHeightData",
               "has a locked map that is not an 8-bit picture of " + std::to_string(g.gridSize - 1) + " x " +
                   std::to_string(g.gridSize - 1) + " pixels");
  }
  const std::vector<uint8_t> vertices =
      loadFile(kVertexListFile, "readHeightData: qv_LoadExtFileData for heigth data error");
  readVertexList(vertices.data(), vertices.size(), g.gridSize, g.cell, heights);
  fillHeightGaps(heights, g.gridSize);
  smoothLockedHeights(heights, g.gridSize, locked.bitmap);
  writeHeightCache(heights);
}

// Subtracting 1 flips the lowest set bit and those below it, so only a single-bit value gives 0:
// 64 & 63 is 0, but 96 & 95 is 64.
bool isPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Gives the smallest n with 2^n at or above the value, which is exact for the powers of two passed
// here: 256 gives 8 and 1 gives 0.
int32_t log2Of(int32_t value) {
  int32_t n = 0;
  while ((1 << n) < value) ++n;
  return n;
}

// The colour map cut into one texture per tile; false after an engine error.
bool defineTileTextures(qvu_HeightGen* record, int16_t* firstTexture) {
  const TerrainGrid& g = gTerrain.grid;
  const int32_t t = g.tilesPerRow;
  // The mask b - 1 and the logarithm below work only for a power of two. A map 2048 wide gives b =
  // 256, logarithm 8 and mask 255.
  const int32_t b = record->colourMapWidth / 8;
  if (!isPowerOfTwo(b)) {
    qv_ErrorInt(qv_illegalTextureWidth, b);
    return false;
  }
  record->colourShift = 8;
  record->colourLog2 = log2Of(b);
  record->colourMask = b - 1;
  // Neighbouring tiles share their border pixels, so tiles start size - 1 apart. With width 2048
  // and 8 tiles per row, size is 256 and the map needs at least 8 x 255 + 1 = 2041 rows.
  const int32_t size = record->colourMapWidth / t;
  const int32_t depth = record->colourMapDepth;
  if (record->colourMap == nullptr || (depth != 8 && depth != 16 && depth != 32) || size < 2 || size > 1024 ||
      record->colourMapHeight < t * (size - 1) + 1 || record->colourMapRowLength < record->colourMapWidth) {
    venueFatal("qvu_NewHeightGen", "has a colour map too small for its " + std::to_string(t) + " x " +
                                       std::to_string(t) + " tiles (or not of 8, 16 or 32 bits)");
  }
  const int32_t bytesPerPixel = depth / 8;
  const int32_t rowBytes = record->colourMapRowLength * bytesPerPixel;
  const int32_t base = terrainTileTextureBase();
  int16_t highest = -1;
  for (int32_t q = 0; q < t; ++q) {
    for (int32_t p = 0; p < t; ++p) {
      // Ids run on along each row and then row by row. qvu_NewHeightGen works out each tile's
      // texture from the first id by the same rule, so the two must change together.
      const int32_t e = q * t + p + record->firstTile;
      const int16_t id = static_cast<int16_t>(base + e);
      qv_NewTexture(id);
      if (gErrorCode != 0) FatalClientError("qv_NewTexture error 9");
      if (q == 0 && p == 0) *firstTexture = id;
      char name[32];
      std::snprintf(name, sizeof name, e < 10 ? "terrain_tile_0%d" : "terrain_tile_%d", e);
      // Tile row 0 is cut from the lower end of the picture, whose rows run top first. With 8
      // tiles of size 256, row 0 starts at pixel row 7 x 255 = 1785 and row 7 at 0; column 1
      // starts at pixel 255, the last column of tile 0.
      uint8_t* block = record->colourMap + static_cast<size_t>((t - 1 - q) * (size - 1)) * rowBytes +
                       static_cast<size_t>(p * (size - 1)) * bytesPerPixel;
      // The row length is that of the whole map, so the engine can step through one tile's block
      // in place without a separate copy being cut out.
      QV_CALL(qv_DefineTexture(id, block, size, size, rowBytes, static_cast<int16_t>(depth), record->colourMapPalette,
                               record->colourMapColours, name, qv_TexModeNormal),
              false);
      QV_CALL(qv_SetTextureWrap(id, 0), false);
      highest = id;
      terrainAdvanceLoadingBar();
    }
  }
  terrainKeepHighestTexture(highest);
  return true;
}

// Clearing the pointers makes repeated calls harmless. qvu_NewHeightGen calls this before
// allocating, qvu_FreeHeightGen when the venue ends.
void releaseFrameRecords() {
  std::free(gTerrainShape);
  std::free(gTerrainInstance);
  gTerrainShape = nullptr;
  gTerrainInstance = nullptr;
}

// The visible mark keeps a tile from being listed twice in a frame. Every way out of
// qvu_DoHeightGen after tiles have been collected must come through here, or the marked tiles
// would be passed over in the next frame.
void endFrameList() {
  for (TerrainTile* tile : gTerrain.visibleTiles) tile->visible = 0;
  gTerrain.visibleTiles.clear();
}

}  // namespace

// First step of a venue load: reads the description and sets the grid that the later steps rely
// on. readHeightData follows, then the caller's width, height and colour map, then
// qvu_NewHeightGen; from then on qvu_DoHeightGen may run until qvu_FreeHeightGen. The record's
// state enforces this order.
void qvu_InitHeightGen(qvu_HeightGen* record) {
  QV_TRACE("qvu_InitHeightGen");
  QV_REQUIRE_PTRS(, record);
  // Wipes the pointers as well without freeing anything, so the record must not own buffers at
  // this point.
  std::memset(record, 0, sizeof *record);
  // -1 means not set: qvu_NewHeightGen refuses a missing width or height, but replaces a missing
  // depth with the width.
  record->width = record->height = record->depth = -1;
  record->setting0 = -1;
  record->state = kHeightGenInitialised;
  const std::vector<uint8_t> text =
      loadFile(kDescriptionFile, "qvu_InitHeightGen: qv_LoadExtFileData for heigth data error");
  TerrainDescriptionValues values;
  std::string badLine;
  if (!parseTerrainDescription(text.data(), text.size(), &values, &badLine)) {
    // Shortened so that a long line, or a file without line breaks, cannot swamp the message.
    if (badLine.size() > 60) badLine.resize(60);
    const std::string message = "qvu_InitHeightGen: Error in terrain description. (venue \"" + terrainLevelName() +
                                "\", the line \"" + badLine + "\" holds no number)";
    FatalClientError(message.c_str());
  }
  TerrainGrid grid;
  std::string reason;
  if (!checkTerrainDescription(values, &grid, &reason)) {
    venueFatal("qvu_InitHeightGen", "has an error in its description: " + reason);
  }
  // The old field is released only after the new description has passed its checks, and before the
  // new grid is stored, so old tiles do not remain beside a grid of another size.
  releaseTerrainField();
  gTerrain.grid = grid;
  record->gridSize = grid.gridSize;
  record->tileSpan = grid.tileSpan;
}

// Fills the snow map and record->heights, from the cache if it is usable and otherwise from the
// vertex list. The venue's terrain folder must be the current one, since the files are looked up
// by number or name there.
void readHeightData(qvu_HeightGen* record) {
  QV_TRACE("readHeightData");
  QV_REQUIRE_PTRS(, record);
  QV_REQUIRE(record->state == kHeightGenInitialised, qvu_UtilityGeneratorWasntInitialized, );
  loadSnowMap();
  const TerrainGrid& g = gTerrain.grid;
  // Widened before multiplying, so that the square of a large grid size is not computed in 32
  // bits.
  const size_t count = static_cast<size_t>(g.gridSize) * g.gridSize;
  std::free(record->heights);
  record->heights = static_cast<float*>(qv_AllocNamedBuffer(count * sizeof(float), "terrain heights"));
  if (record->heights == nullptr) FatalClientError("readHeightData: Could not release memory.");
  // The cache inside the venue archive; a short one is no height array: the vertex list builds it.
  if (readHeightCache(record->heights)) return;
  buildHeightsFromVertices(record->heights);
}

// Turns the loaded data into the live terrain: tile textures, the field and one material per tile.
// The colour map and the raw heights are used up and their pointers cleared, so another call needs
// both supplied again.
void qvu_NewHeightGen(qvu_HeightGen* record) {
  QV_TRACE("qvu_NewHeightGen");
  QV_REQUIRE_PTRS(, record);
  QV_REQUIRE(record->state == kHeightGenInitialised, qvu_UtilityGeneratorWasntInitialized, );
  QV_REQUIRE(record->heights != nullptr, qvu_MissingGeneratorHeightMap, );
  QV_REQUIRE(record->width != -1, qvu_MissingGeneratorWidth, );
  QV_REQUIRE(record->height != -1, qvu_MissingGeneratorHeight, );
  if (record->depth == -1) record->depth = record->width;
  releaseFrameRecords();
  gTerrainShape = static_cast<qv_Shape*>(std::calloc(1, sizeof(qv_Shape)));
  gTerrainInstance = static_cast<qv_Instance*>(std::calloc(1, sizeof(qv_Instance)));
  if (gTerrainShape == nullptr || gTerrainInstance == nullptr) FatalClientError("readHeightData: Could not release memory.");
  // The budget of terrain triangles per frame must fit the engine's limits.
  QV_REQUIRE_INT(qv_AppPrefs.maxProjPrims >= kTerrainTriangleBudget, qv_MaxViewPortPrimOverflow, qv_AppPrefs.maxProjPrims, );
  QV_REQUIRE_INT(qv_AppPrefs.maxShapePrims >= kTerrainTriangleBudget, qv_MaxShapePrimNbrOverflow, qv_AppPrefs.maxShapePrims, );
  QV_REQUIRE_INT(qv_AppPrefs.maxShapeDots >= 2 * kTerrainTriangleBudget + 3, qv_MaxShapeDotNbrOverflow,
                 qv_AppPrefs.maxShapeDots, );
  qv_FreeNamedBuffer(record->workBuffer, "terrain work buffer");
  record->workBuffer = static_cast<uint8_t*>(qv_AllocNamedBuffer(TerrainWorkLayout::total, "terrain work buffer"));
  QV_RETURN_IF_ERROR();
  record->workBufferSize = TerrainWorkLayout::total;

  int16_t firstTexture = 0;
  if (!defineTileTextures(record, &firstTexture)) return;
  // Released only now, because defineTileTextures cuts each tile straight from this picture.
  std::free(record->colourMap);
  std::free(record->colourMapPalette);
  record->colourMap = nullptr;
  record->colourMapPalette = nullptr;
  // A copy rather than a reference, so the values used below hold even if buildTerrainField
  // rewrites gTerrain.
  const TerrainGrid grid = gTerrain.grid;
  record->tilesAcross = record->tilesDown = static_cast<int16_t>(grid.tilesPerRow);

  buildTerrainField(grid, record->heights);
  for (int32_t j = 0; j < grid.tilesPerRow; ++j) {
    for (int32_t i = 0; i < grid.tilesPerRow; ++i) {
      // Runs after buildTerrainField, which sets up the tiles that take the material. With 8 tiles
      // per row, tile (3, 2) uses firstTexture + 3 + 16, or firstTexture + 19.
      const int32_t material = qv_InsertCompositeMaterial(kTerrainMaterial, static_cast<int16_t>(firstTexture + i + j * grid.tilesPerRow));
      QV_RETURN_IF_ERROR();
      terrainTile(i, j)->material = material;
    }
  }
  setTerrainFieldOfView(qv_AppPrefs.rendererKind == qv_kRendererSoftware ? 4.0f : 2.5f, terrainCameraFov(), 1.0f,
                        terrainScreenHeight());
  std::free(record->heights);
  record->heights = nullptr;
  record->cleared = 0;
  // Set last, so that a return on an error above leaves the record not live and qvu_DoHeightGen
  // refuses to draw it.
  record->state = kHeightGenLive;
}

// Accepts only a live record, so a second release is reported as an error. To load again, start
// from qvu_InitHeightGen, which puts the state back.
void qvu_FreeHeightGen(qvu_HeightGen* record) {
  QV_TRACE("qvu_FreeHeightGen");
  QV_REQUIRE_PTRS(, record);
  QV_REQUIRE(record->state == kHeightGenLive, qvu_UtilityGeneratorWasntNewed, );
  releaseFrameRecords();
  releaseTerrainField();
  qv_FreeNamedBuffer(record->workBuffer, "terrain work buffer");
  record->workBuffer = nullptr;
  record->workBufferSize = 0;
  freeSnowMap();
  record->state = kHeightGenReleased;
}

// Collects the tiles in view, meshes them into the work buffer and passes the result to the engine
// as one shape in one instance. Nothing of the mesh is kept: shape, instance and tile list start
// afresh each frame.
void qvu_DoHeightGen(qv_Generator* context, qvu_HeightGen* record) {
  const double started = platform::clockSeconds();
  if (!terrainInThisView()) return;
  QV_TRACE("qvu_DoHeightGen");
  QV_REQUIRE_PTRS(, context, record);
  QV_REQUIRE(record->state == kHeightGenLive, qvu_UtilityGeneratorWasntNewed, );
  const TerrainGrid& g = gTerrain.grid;
  TerrainOutput out;
  // The mesh is written into the buffer allocated once by qvu_NewHeightGen, whose layout
  // TerrainWorkLayout fixes.
  out.buffer = record->workBuffer;
  terrainCameraPosition(gTerrain.camera);
  // The visible tiles: the engine's cells are tiles (its block size is the tile span).
  for (int32_t row = 0; row < context->rowCount; ++row) {
    const int32_t j = context->firstRow + row;
    if (j < 0 || j >= g.tilesPerRow) continue;
    // The raster holds a first and a last column for each row, both included: row 2 uses entries 4
    // and 5. A first column above the last gives an empty row, and cells outside the terrain are
    // skipped.
    for (int32_t i = context->raster[2 * row]; i <= context->raster[2 * row + 1]; ++i) {
      if (i < 0 || i >= g.tilesPerRow) continue;
      TerrainTile* tile = terrainTile(i, j);
      const int32_t seen = terrainClassifyTileBox(tile->boxMin, tile->boxMax);
      // Results 3 and -1 leave the tile out, and a tile already marked is not added again.
      if (seen == 3 || seen == -1 || tile->visible != 0) continue;
      tile->visible = 1;
      gTerrain.visibleTiles.push_back(tile);
    }
  }
  if (!meshTerrainTiles(&out)) {
    endFrameList();
    FatalClientError("Modellerare = idioter!");
  }
  const double meshed = platform::clockSeconds();
  // More triangles than the budget would overrun the planes the engine writes when the shape goes live.
  if (out.triangleCount > kTerrainTriangleBudget) {
    endFrameList();
    qv_ErrorInt(qv_MaxShapePrimNbrOverflow, out.triangleCount);
    return;
  }
  if (out.triangleCount > 0) {
    qv_Shape* shape = gTerrainShape;
    qv_Instance* instance = gTerrainInstance;
    qv_InitShape(shape);
    qv_InitInstance(instance);
    instance->shape = shape;
    // A radius of 2^31 keeps the engine from dropping the whole terrain by its size; the tiles
    // have already been tested one by one.
    instance->radius = 2147483648.0f;
    shape->flags = static_cast<uint8_t>(shape->flags & ~kShapeChanged);
    // Vertices, primitives and planes share the record's work buffer, with the planes starting at
    // planeStart. The buffer must therefore stay allocated while the engine uses the shape.
    qv_NewShapeOnArrays(shape, out.vertexCount, out.triangleCount, out.vertices(), out.prims(),
                        reinterpret_cast<qv_PolyPlane*>(out.buffer + TerrainWorkLayout::planeStart), nullptr, true);
    shape->flags = static_cast<uint8_t>(shape->flags & ~kShapeChanged);
    // An error while making the shape skips drawing for this frame only; the tile list is still
    // cleared and the times are still added.
    if (gErrorCode == 0) {
      qv_GenerateInstance(context, instance);
      shape->flags = static_cast<uint8_t>(shape->flags & ~kShapeChanged);
    }
  }
  endFrameList();
  gTerrainMeshSeconds += static_cast<float>(meshed - started);
  gTerrainFrameSeconds += static_cast<float>(platform::clockSeconds() - started);
}
