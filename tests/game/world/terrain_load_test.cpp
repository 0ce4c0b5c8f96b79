// The height field's venue load and release, and the per-frame generator procedure, on small venues
// built in memory: heights from the vertex list or from the cache, the cache written, the tile textures,
// refusals of faulty files, the triangle budget.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/generator.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/shape.h"
#include "engine/scene/viewport.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/app/fatal_exit.h"
#include "game/world/frustum.h"
#include "game/world/texture_loader.h"
#include "game/world/terrain.h"
#include "platform/paths.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/support/test_paths.h"
#include "tools/mrg/merged_archive_writer.h"
#include "tools/pictures/picture_writers.h"

namespace {

using tools::pictures::IndexedImage;

// 33 samples enclose 32 cells, so with 16 cells per tile the venue is 2 x 2 tiles. The map sizes
// in Venue and the tile counts expected below depend on this.
constexpr int32_t kGrid = 33;
constexpr float kWorld = 2048.0f;  // cell 64, tiles of 1024

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Calls value(x, y) row by row and stores the result as the pixel's palette index, so a map's
// bytes can be given directly as a formula. The 256 palette entries all differ.
std::vector<uint8_t> bmp8(int width, int height, const std::function<uint8_t(int, int)>& value) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < 256; ++i) image.palette.push_back(tools::pictures::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.indices.push_back(value(x, y));
  return tools::pictures::writeIndexedBmp(image, 8);
}

// Gives 100 to 212 in steps of 4, for example 152 at (1, 0): 100 + 13 * 4. Whole numbers survive
// std::to_string and reading back exactly, which the bitwise comparisons of heights need.
float venueHeight(int32_t c, int32_t r) { return 100.0f + static_cast<float>((c * 13 + r * 7) % 29) * 4.0f; }

// The defaults give a valid description; a test makes a faulty one by changing a single argument.
std::string description(int grid = kGrid, int tileVertices = 17, float world = kWorld) {
  return "# test venue\r\n" + std::to_string(grid) + "\r\n" + std::to_string(tileVertices) + "\r\n" +
         std::to_string(world) + "\r\n16\r\n128\r\n50000\r\n20000\r\n6.0\r\n1.5\r\n";
}

// Every sample but those with odd column and row, which the loader fills in.
std::string vertexList() {
  std::string text = "some exporter header\r\nVERTEX local\r\n";
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      if (c % 2 == 1 && r % 2 == 1) continue;
      text += std::to_string(c * 64) + " " + std::to_string(r * 64) + " " + std::to_string(venueHeight(c, r)) + "\r\n";
    }
  }
  return text;
}

// The archive's terrain folder; tests change files before mounting.
struct Venue {
  // The number that starts a file name is the ID by which the file is loaded, as with ID 2 for the
  // colour map in load(). The locked map has one pixel per cell, 32 x 32. The snow map's 16 pixels
  // cover 2048 units, so its change from byte 20 to byte 100 at pixel 8 lies at x = 1024.
  tools::MergedArchiveWriter archive;
  Venue() {
    archive.addFile("terrain", "1.Vertices.txt", bytesOf(vertexList()));
    archive.addFile("terrain", "2.ColourMap.bmp", bmp8(64, 64, [](int x, int y) { return static_cast<uint8_t>(x * 4 + y); }));
    archive.addFile("terrain", "5.Terrain.txt", bytesOf(description()));
    archive.addFile("terrain", "6.Locked.bmp", bmp8(32, 32, [](int x, int y) { return x == 10 && y > 4 ? 1 : 0; }));
    archive.addFile("terrain", "7.Snow.bmp", bmp8(16, 16, [](int x, int) { return static_cast<uint8_t>(x < 8 ? 20 : 100); }));
  }
};

class TerrainLoad : public ::testing::Test {
 protected:
  // The order matters: the preferences are filled in, adjustPrefs may change them, and only then
  // are they handed to the engine, which is started on the test back end. The test
  // FaultyFilesStopTheLoadWithAMessageNamingTheVenue also calls this between its cases, so it has
  // to work again after a TearDown in the same process.
  void SetUp() override {
    gErrorProc = nullptr;
    qv_ClearError();
    resetFatalExitState();
    qv_ResetAppPrefs();
    qv_AppPrefs.maxTextures = 2050;
    qv_AppPrefs.maxMaterials = 4096;
    qv_AppPrefs.maxShapeDots = 30000;
    // This is the lowest limit the height field accepts; TerrainLoadSmallLimits shows that 9999 is
    // refused.
    qv_AppPrefs.maxShapePrims = 10000;
    qv_AppPrefs.maxProjPrims = 15000;
    qv_AppPrefs.maxVisShapes = 100;
    qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
    adjustPrefs();
    const qv_AppPrefsRecord prefs = qv_AppPrefs;
    ASSERT_TRUE(qv_SetAppPrefs(&prefs));
    qv_UseTestBackEnd(qv_kRendererOpenGL);
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
    ASSERT_TRUE(qv_NewMaterial(11));
    // load() names this material in setting0, so it has to exist before a record goes live.
    ASSERT_TRUE(qv_DefineColorMaterial(11, black, white, white, black, "Terrain"));
    // TearDown releases the stream but does not shut the file system down, so a later test in the
    // same process finds it already initialised.
    if (!qvu_ExtFilesInitialized()) {
      ASSERT_TRUE(qvu_InitExtFiles());
    }
    scratch_ = testing_support::freshScratchFolder();
    platform::setGameRoot(scratch_);
    std::snprintf(gLevelFolderPath, sizeof gLevelFolderPath, "LEVELS\\Test Venue");
    gHighestLevelTextureId = 100;  // the level's running texture counter
    gViewFrustum = Frustum{};
  }
  // Releases in reverse order of use: the record while the engine still runs, then the archive
  // stream, then the textures and the engine itself. It also has to cope with a test that stopped
  // halfway, so each part is checked or may be empty, and errors left by the test are cleared
  // between the steps.
  void TearDown() override {
    qv_ClearError();
    discard(&record_);
    if (stream_ >= 0 && qvu_ExtFilesInitialized()) qvu_ReleaseExtFileStream(stream_);
    stream_ = -1;
    qv_ClearError();
    if (qv_IsInitialized()) {
      qv_ReleaseAllTextures();
      qv_ClearError();
      qv_ExitQARV();
    }
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
    qv_ResetAppPrefs();
    resetFatalExitState();
    releaseTerrainField();
    qv_ClearError();
  }
  // Lets a derived fixture change the preferences after the defaults are set and before the engine
  // receives them.
  virtual void adjustPrefs() {}

  // The main view port's camera at (x, y, z) looking straight down, and the game's frustum from it.
  static void lookDownFrom(float x, float y, float z) {
    // The port is filled in completely before the frustum is built from it, as the frustum is set
    // from the port's camera. Tests call this before qvu_DoHeightGen, because SetUp leaves an
    // empty frustum.
    qv_InitViewPort(&gGameViewPort);
    gGameViewPort.width = 1024;
    gGameViewPort.height = 768;
    gGameViewPort.hither = 10.0f;
    gGameViewPort.yon = 100000.0f;
    gGameViewPort.camera.x = x;
    gGameViewPort.camera.y = y;
    gGameViewPort.camera.z = z;
    // A full turn is 65536 units, so a quarter turn down is 65536 - 16384 = 49152.
    gGameViewPort.camera.angles[1] = 49152;  // pitch a quarter turn down
    gViewFrustum = Frustum{};
    gViewFrustum.init(gGameViewPort);
    gViewFrustum.setFromCamera(gGameViewPort);
  }

  // The archive is built into a member, so its bytes outlive this call and last until the stream
  // is released. A test that mounts twice must release the first stream before the second call,
  // which overwrites both bytes_ and stream_.
  void mount(const Venue& venue) {
    std::string error;
    ASSERT_TRUE(venue.archive.build(bytes_, &error)) << error;
    stream_ = qvu_AddMergedFile(qvu_kExtStreamMergedMemory, bytes_.data(), bytes_.size());
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_GT(qvu_SetCurrentExtFolder("terrain"), 0);
  }

  // What the level loader does around readHeightData: the colour map decoded into the record_.
  void load(qvu_HeightGen* record, bool live = true) {
    // The steps depend on each other: the record is initialised first, the colour map and heights
    // are put into it, and its dimensions are copied from gridSize once that is known. With live
    // false the record stops at the initialised state, so that a test can look at the heights or
    // call qvu_NewHeightGen itself. A failed ASSERT leaves this function but not the calling test.
    qvu_InitHeightGen(record);
    ASSERT_EQ(gErrorCode, 0);
    uint8_t* data = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(qvu_LoadExtFileDataFromID(2, &data, &length));
    uint16_t w, h, rowBytes, depth;
    ASSERT_TRUE(qvu_DepackPict(qvu_kPictTypeGuess, data, static_cast<uint32_t>(length), &record->colourMap, &w, &h,
                               &rowBytes, &depth, &record->colourMapPalette, &record->colourMapColours));
    std::free(data);
    readHeightData(record);
    ASSERT_EQ(gErrorCode, 0);
    record->colourMapWidth = w;
    record->colourMapHeight = h;
    record->colourMapDepth = static_cast<int16_t>(depth);
    // Turns the row length from bytes into pixels; at 8 bits per pixel the divisor is 1.
    record->colourMapRowLength = rowBytes / (depth / 8);
    record->width = record->height = record->depth = record->gridSize;
    record->firstTile = 1;
    record->setting0 = 11;
    if (live) {
      qvu_NewHeightGen(record);
      ASSERT_EQ(gErrorCode, 0);
      ASSERT_EQ(record->state, kHeightGenLive);
    }
  }

  // Runs the body and returns the text of the fatal exit, which arrives here as a QuitProgram
  // exception. An empty string means that the body returned normally.
  template <typename Body>
  std::string fatalMessage(Body body) {
    try {
      body();
    } catch (const QuitProgram& quit) {
      return quit.message();
    }
    return "";
  }

  std::string cachePath() const { return scratch_ + "/LEVELS/Test Venue/terrain/8.bin_heightmap.dat"; }

  // Frees what a record holds however far its load got (a fatal exit leaves it half built).
  static void discard(qvu_HeightGen* record) {
    if (record->state == kHeightGenLive) {
      qvu_FreeHeightGen(record);
      qv_ClearError();
    }
    std::free(record->heights);
    std::free(record->colourMap);
    std::free(record->colourMapPalette);
    qv_FreeNamedBuffer(record->workBuffer, "terrain work buffer");
    *record = qvu_HeightGen{};
  }

  std::string scratch_;
  std::vector<uint8_t> bytes_;
  int32_t stream_ = -1;
  qvu_HeightGen record_{};
};

// Builds the expected heights with the loader's own steps. Samples that no vertex line sets keep
// kUnknownHeight, which is how the gaps are recognised, and the gaps are filled before the
// smoothing reads its neighbours. The locked pixels must stay the same as those in Venue.
std::vector<float> referenceHeights() {
  std::vector<float> h(static_cast<size_t>(kGrid) * kGrid, kUnknownHeight);
  const std::string text = vertexList();
  readVertexList(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kGrid, 64.0f, h.data());
  fillHeightGaps(h.data(), kGrid);
  std::vector<uint8_t> locked(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) locked[x + y * 32] = x == 10 && y > 4 ? 1 : 0;
  smoothLockedHeights(h.data(), kGrid, locked.data());
  return h;
}

TEST_F(TerrainLoad, HeightsFromTheVertexListAreBuiltCachedAndQueried) {
  Venue venue;
  mount(venue);
  // Stops before the record goes live, because qvu_NewHeightGen gives up the heights array that is
  // compared here.
  load(&record_, false);
  EXPECT_EQ(record_.gridSize, kGrid);
  EXPECT_EQ(record_.tileSpan, 1024);
  const std::vector<float> expected = referenceHeights();
  ASSERT_NE(record_.heights, nullptr);
  EXPECT_EQ(std::memcmp(record_.heights, expected.data(), expected.size() * 4), 0);
  // The cache: G x G little-endian floats under the level folder.
  std::ifstream in(cachePath(), std::ios::binary);
  const std::vector<uint8_t> cache((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(cache.size(), expected.size() * 4);
  EXPECT_EQ(cache, encodeHeightCache(expected.data(), kGrid));

  qvu_NewHeightGen(&record_);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(record_.heights, nullptr);
  EXPECT_EQ(record_.colourMap, nullptr);
  EXPECT_EQ(record_.tilesAcross, 2);
  EXPECT_EQ(record_.workBufferSize, TerrainWorkLayout::total);
  EXPECT_EQ(record_.colourLog2, 3);  // 64 / 8 = 8
  for (int32_t r = 0; r < kGrid; ++r) {
    // The record's array is already gone at this point, so these heights come from the field's own
    // tiles.
    for (int32_t c = 0; c < kGrid; ++c) EXPECT_EQ(terrainGridHeight(c, r), expected[heightIndex(kGrid, c, r)]);
  }
  // The snow map is sampled: the left half packed snow (70), the right half byte 100.
  float value, second;
  int32_t surface;
  // x = 100 falls at pixel 100 / 128 = 0.78, between two pixels of byte 20, and 1900 at 14.84,
  // between two of byte 100. Interpolating equal neighbours leaves 70 and (100 - 64) * 1.1 = 39.6.
  sampleSnowMap(100.0f, 1000.0f, &value, &second, &surface);
  EXPECT_FLOAT_EQ(value, 70.0f);
  EXPECT_EQ(second, 0.0f);
  EXPECT_EQ(surface, 64);
  EXPECT_FLOAT_EQ(snowMapValueAt(1900.0f, 1000.0f), 39.6f);
  qvu_FreeHeightGen(&record_);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(record_.state, kHeightGenReleased);
  EXPECT_EQ(record_.workBuffer, nullptr);
  // A second release is reported as an error and does not free anything again.
  qvu_FreeHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qvu_UtilityGeneratorWasntNewed);
}

TEST_F(TerrainLoad, TileTexturesAreCutFromTheColourMapWithTheirNamesAndMaterials) {
  Venue venue;
  mount(venue);
  load(&record_);
  // Four tiles: textures 101 .. 104 (the running counter 100 plus 1 .. 4), 32 x 32 each; the counter
  // keeps the highest, so the race teardown releases them with the level textures.
  EXPECT_EQ(gHighestLevelTextureId, 104);
  const char* names[4] = {"terrain_tile_01", "terrain_tile_02", "terrain_tile_03", "terrain_tile_04"};
  for (int e = 1; e <= 4; ++e) {
    qv_TextureInfo info;
    ASSERT_TRUE(qv_GetTextureInfo(static_cast<int16_t>(100 + e), &info)) << e;
    // The colour map's 64 pixels are shared by two tiles per side, which gives 32 each.
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 32);
    EXPECT_STREQ(qv_GetTextureName(static_cast<int16_t>(100 + e)), names[e - 1]);
  }
  // Tile (i, j) is drawn with texture 101 + i + 2 j.
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(qv_GetMaterialTexture(terrainTile(i, j)->material), 101 + i + 2 * j);
    }
  }
  qvu_FreeHeightGen(&record_);
}

TEST_F(TerrainLoad, TheCacheInsideTheArchiveIsUsedAndTheVertexFilesAreNotRead) {
  Venue venue;
  std::vector<float> cached(static_cast<size_t>(kGrid) * kGrid);
  // The values stay below 50 while the vertex list starts at 100, so a match can only come from
  // the cache.
  for (size_t i = 0; i < cached.size(); ++i) cached[i] = static_cast<float>(i % 50);
  std::vector<uint8_t> file = encodeHeightCache(cached.data(), kGrid);
  file.insert(file.end(), 12, 0xEE);  // a longer file is fine
  venue.archive.addFile("terrain", "8.bin_heightmap.dat", file);
  // Without files 1 and 6 the venue could not be built from vertices.
  tools::MergedArchiveWriter::Folder& folder = venue.archive.folder("terrain");
  // Removes the vertex list and the locked map by the first character of their names; the other
  // files stay.
  std::erase_if(folder.files, [](const auto& f) { return f.name[0] == '1' || f.name[0] == '6'; });
  mount(venue);
  load(&record_, false);
  EXPECT_EQ(std::memcmp(record_.heights, cached.data(), cached.size() * 4), 0);
  EXPECT_FALSE(std::filesystem::exists(cachePath()));  // nothing is written when the cache was read
  qvu_NewHeightGen(&record_);
  qvu_FreeHeightGen(&record_);
}

TEST_F(TerrainLoad, AShortCacheIsNotReadPastItsEndTheHeightsAreBuiltInstead) {
  Venue venue;
  // One float short of the full 33 * 33 * 4 = 4356 bytes. Its zeros differ from every height in
  // the vertex list, so using it would show.
  venue.archive.addFile("terrain", "8.bin_heightmap.dat", std::vector<uint8_t>(kGrid * kGrid * 4 - 4, 0));
  mount(venue);
  load(&record_, false);
  const std::vector<float> expected = referenceHeights();
  EXPECT_EQ(std::memcmp(record_.heights, expected.data(), expected.size() * 4), 0);
  qvu_NewHeightGen(&record_);
  qvu_FreeHeightGen(&record_);
}

TEST_F(TerrainLoad, TheCacheIsWrittenOnlyUnderAPlainLevelName) {
  // The last part of each path is a parent folder, empty or a drive, not a plain folder name. The
  // load itself must still succeed; it is only the writing of the cache that is left out.
  for (const char* path : {"LEVELS\\..", "LEVELS\\", "LEVELS\\a/..", "LEVELS\\C:"}) {
    Venue venue;
    mount(venue);
    std::snprintf(gLevelFolderPath, sizeof gLevelFolderPath, "%s", path);
      load(&record_, false);
    discard(&record_);
    // The stream is released before the next round mounts a new archive into the same members.
    qvu_ReleaseExtFileStream(stream_);
    stream_ = -1;
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_)) {
    if (entry.path().filename() == "8.bin_heightmap.dat") ++files;
  }
  EXPECT_EQ(files, 0u);
}

TEST_F(TerrainLoad, FaultyFilesStopTheLoadWithAMessageNamingTheVenue) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<uint8_t> bytes;
    const char* part;
  };
  const std::vector<Case> cases = {
      {"letters", "5.Terrain.txt", bytesOf("33\r\nseventeen\r\n"),
       "qvu_InitHeightGen: Error in terrain description. (venue \"Test Venue\", the line \"seventeen\""},
      {"tile cells", "5.Terrain.txt", bytesOf(description(33, 7)), "tile vertices 7"},
      {"world size", "5.Terrain.txt", bytesOf(description(33, 17, 0.0f)), "world size"},
      {"locked map small", "6.Locked.bmp", bmp8(31, 31, [](int, int) { return 0; }), "locked map"},
      {"snow map tiny", "7.Snow.bmp", bmp8(1, 1, [](int, int) { return 0; }), "snow map"},
      {"colour map short", "2.ColourMap.bmp", bmp8(64, 40, [](int, int) { return 3; }), "colour map"},
  };
  for (const Case& c : cases) {
    // A fatal exit leaves a half-built record and a mounted archive, so each case starts with a
    // fresh engine and scratch folder.
    TearDown();
    SetUp();
    Venue venue;
    venue.archive.addFile("terrain", c.file, c.bytes);
    mount(venue);
    const std::string message = fatalMessage([&] { load(&record_); });
    EXPECT_NE(message.find(c.part), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("\"Test Venue\""), std::string::npos) << c.name << ": " << message;
  }
}

TEST_F(TerrainLoad, AColourMapWhoseWidthOverEightIsNotAPowerOfTwoFailsBeforeAnyTexture) {
  Venue venue;
  // 48 / 8 = 6 is no power of two, while the usual 64 / 8 = 8 gives the log2 of 3 expected above.
  venue.archive.addFile("terrain", "2.ColourMap.bmp", bmp8(48, 64, [](int, int) { return 3; }));
  mount(venue);
  load(&record_, false);
  qvu_NewHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qv_illegalTextureWidth);
  EXPECT_FALSE(qv_IsTextureActive(101));
  // The failed call leaves the record in its earlier state, so its buffers still belong to it and
  // discard frees them.
  EXPECT_EQ(record_.state, kHeightGenInitialised);
  discard(&record_);
}

// Follows the order in which qvu_NewHeightGen checks a record: state, heights, width, height. Each
// step supplies what the previous error missed and so reaches the next check.
TEST_F(TerrainLoad, RecordChecks) {
  qvu_InitHeightGen(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qvu_NewHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qvu_UtilityGeneratorWasntInitialized);
  qv_ClearError();
  record_.state = kHeightGenInitialised;
  qvu_NewHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qvu_MissingGeneratorHeightMap);
  qv_ClearError();
  float heights[9] = {};
  record_.heights = heights;
  record_.width = -1;
  qvu_NewHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qvu_MissingGeneratorWidth);
  qv_ClearError();
  record_.width = 3;
  record_.height = -1;
  qvu_NewHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qvu_MissingGeneratorHeight);
  qv_ClearError();
  qv_Generator generator{};
  // The generator is empty and has no raster, so the record's state has to be refused before the
  // raster is read.
  qvu_DoHeightGen(&generator, &record_);
  EXPECT_EQ(gErrorCode, qvu_UtilityGeneratorWasntNewed);
  // The heights point to an array on the stack, which discard in TearDown would otherwise pass to
  // free.
  record_.heights = nullptr;
}

class TerrainLoadSmallLimits : public TerrainLoad {
  void adjustPrefs() override { qv_AppPrefs.maxShapePrims = 9999; }
};

TEST_F(TerrainLoadSmallLimits, AnEngineShapeLimitBelowTheBudgetIsRefused) {
  Venue venue;
  mount(venue);
  load(&record_, false);
  qvu_NewHeightGen(&record_);
  EXPECT_EQ(gErrorCode, qv_MaxShapePrimNbrOverflow);
  discard(&record_);
}

// ---- The per-frame generator procedure ------------------------------------------------------------

struct Frame {
  // Stands in for what the engine hands to a generator each frame. The raster holds a first and a
  // last cell for each row, starting at firstRow. Both generator and collector point into this
  // object, so a copy would still refer to the original's arrays; copying is therefore deleted.
  std::vector<qv_Instance> items = std::vector<qv_Instance>(8);
  qv_InstanceCollector collector{};
  qv_Generator generator{};
  int32_t raster[4] = {0, 1, 0, 1};  // rows 0 and 1, cells 0 to 1
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  Frame() {
    collector.items = items.data();
    collector.capacity = 8;
    qv_ResetCollector(&collector, 222);
    generator.raster = raster;
    generator.firstRow = 0;
    generator.rowCount = 2;
    generator.collector = &collector;
  }
};

TEST_F(TerrainLoad, EachFrameHandsOneGeneratedShapeToTheEngine) {
  Venue venue;
  mount(venue);
  load(&record_);
  setTerrainFieldOfView(2.0f, 90.0f, 1.0f, 768);
  lookDownFrom(1024.0f, 1024.0f, 3000.0f);
  Frame frame;
  qvu_DoHeightGen(&frame.generator, &record_);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(frame.collector.count, 1);
  const qv_Instance& copy = frame.items[0];
  ASSERT_NE(copy.shape, nullptr);
  EXPECT_EQ(copy.shape->state, kShapeCreated);
  EXPECT_GE(copy.shape->primCount, 16);  // at least the corners and centres of four tiles
  // The shape borrows the record's work buffer for its dots, so it can be used only while the
  // record is live.
  EXPECT_EQ(copy.shape->dots, reinterpret_cast<qv_Dot*>(record_.workBuffer));
  EXPECT_EQ(copy.shape->radius, 2147483648.0f);
  EXPECT_EQ(copy.pos.x, 0.0f);
  // Every tile's visible byte is cleared again.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(terrainTile(i, j)->visible, 0);
  // Cells outside the grid are skipped.
  Frame outside;
  // With firstRow -1 the first pair, cells -3 to 7, belongs to row -1 and is skipped. The second
  // pair, cells 0 to 1, belongs to row 0, which is why one shape is still handed over.
  outside.raster[0] = -3, outside.raster[1] = 7;
  outside.generator.firstRow = -1;
  qvu_DoHeightGen(&outside.generator, &record_);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(outside.collector.count, 1);
  qvu_FreeHeightGen(&record_);
}

TEST_F(TerrainLoad, AFrameOverTheTriangleBudgetReports221AndHandsNothingOver) {
  // A rough venue of 8 x 8 tiles: at a tiny threshold every tile is refined to its 512 triangles.
  Venue venue;
  // 128 cells of 64 units make 8 x 8 tiles, and a fully refined tile has 16 * 16 * 2 = 512
  // triangles. The other maps are enlarged to suit this grid.
  venue.archive.addFile("terrain", "5.Terrain.txt", bytesOf(description(129, 17, 8192.0f)));
  std::string text = "VERTEX local\r\n";
  for (int r = 0; r < 129; ++r)
    for (int c = 0; c < 129; ++c)
      text += std::to_string(c * 64) + " " + std::to_string(r * 64) + " " + std::to_string(((c * c * 7 + r * r * 13 + c * r * 5) % 101) * 9) + "\r\n";
  venue.archive.addFile("terrain", "1.Vertices.txt", bytesOf(text));
  venue.archive.addFile("terrain", "6.Locked.bmp", bmp8(128, 128, [](int, int) { return 0; }));
  venue.archive.addFile("terrain", "2.ColourMap.bmp", bmp8(512, 512, [](int x, int) { return static_cast<uint8_t>(x); }));
  mount(venue);
  load(&record_);
  lookDownFrom(4096.0f, 4096.0f, 6000.0f);
  setTerrainFieldOfView(0.001f, 90.0f, 1.0f, 768);
  // 21 tiles (rows 0 and 1, and five of row 2): 10752 triangles, inside the work buffer but over the
  // budget: 221, and no shape is handed over.
  Frame frame;
  // Rows 0 and 1 give 8 tiles each and row 2 gives 5, so 21 * 512 = 10752 exceeds the budget of
  // 10000.
  int32_t rows[6] = {0, 7, 0, 7, 0, 4};
  frame.generator.raster = rows;
  frame.generator.rowCount = 3;
  qvu_DoHeightGen(&frame.generator, &record_);
  EXPECT_EQ(gErrorCode, qv_MaxShapePrimNbrOverflow);
  EXPECT_EQ(frame.collector.count, 0);
  qv_ClearError();
  // All 64 tiles would run past the work buffer: the program ends, nothing is written beyond it.
  Frame all;
  int32_t every[16];
  // 64 tiles of 512 triangles come to 32768, which ends the program instead of only setting an
  // error. The record stays live afterwards and is released by TearDown.
  for (int r = 0; r < 8; ++r) every[2 * r] = 0, every[2 * r + 1] = 7;
  all.generator.raster = every;
  all.generator.rowCount = 8;
  const std::string message = fatalMessage([&] { qvu_DoHeightGen(&all.generator, &record_); });
  EXPECT_EQ(message, "Modellerare = idioter!");
  EXPECT_EQ(all.collector.count, 0);
}

}  // namespace
