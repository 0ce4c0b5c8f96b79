// The sample venue's terrain files, read with the height field's own readers: the heights they build,
// and the triangle budget from every camera of a sweep over the venue.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/picture_decode.h"
#include "tests/game/support/terrain_test_support.h"
#include "tests/support/test_paths.h"
#include "tools/samplegen/bear_junction_terrain.h"

namespace {

namespace bj = samplegen::bear_junction;

std::vector<uint8_t> readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SampleTerrain : ::testing::Test {
  static void SetUpTestSuite() {
    archive_ = readHostFile(testing_support::sampleRoot() + "/LEVELS/Bear Junction.mrg");
  }
  static void TearDownTestSuite() { std::vector<uint8_t>().swap(archive_); }

  void SetUp() override {
    ASSERT_FALSE(archive_.empty()) << "the sample venue is missing";
    qv_ClearError();
    startedHere_ = !qvu_ExtFilesInitialized();
    if (startedHere_) {
      ASSERT_TRUE(qvu_InitExtFiles());
    }
    stream_ = qvu_AddMergedFile(qvu_kExtStreamMergedMemory, archive_.data(), archive_.size());
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_GT(qvu_SetCurrentExtFolder("terrain"), 0);
  }
  void TearDown() override {
    releaseTerrainField();  // a built field would give the next test's sleds this venue's ground
    qvu_ReleaseExtFileStream(stream_);
    if (startedHere_) qvu_ExitExtFiles();
    qv_ClearError();
  }

  static std::vector<uint8_t> file(int32_t number) {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    EXPECT_TRUE(qvu_LoadExtFileDataFromID(number, &bytes, &length)) << "file " << number;
    std::vector<uint8_t> data(bytes, bytes + (bytes ? length : 0));
    std::free(bytes);
    return data;
  }

  struct Picture {
    uint8_t* bitmap = nullptr;
    uint16_t width = 0, height = 0, rowBytes = 0, depth = 0;
    qvu_PaletteEntry* palette = nullptr;
    int16_t colours = 0;
    ~Picture() {
      std::free(bitmap);
      std::free(palette);
    }
  };
  static void decode(const std::vector<uint8_t>& data, Picture* p) {
    ASSERT_TRUE(qvu_DepackPict(qvu_kPictTypeGuess, data.data(), static_cast<uint32_t>(data.size()), &p->bitmap,
                               &p->width, &p->height, &p->rowBytes, &p->depth, &p->palette, &p->colours));
  }

  // The heights as the venue load builds them from the vertex list and the locked map.
  void buildHeights() {
    const std::vector<uint8_t> text = file(5);
    TerrainDescriptionValues values;
    ASSERT_TRUE(parseTerrainDescription(text.data(), text.size(), &values));
    std::string reason;
    ASSERT_TRUE(checkTerrainDescription(values, &grid_, &reason)) << reason;
    heights_.assign(static_cast<size_t>(grid_.gridSize) * grid_.gridSize, kUnknownHeight);
    const std::vector<uint8_t> vertices = file(1);
    readVertexList(vertices.data(), vertices.size(), grid_.gridSize, grid_.cell, heights_.data());
    fillHeightGaps(heights_.data(), grid_.gridSize);
    Picture locked;
    decode(file(6), &locked);
    ASSERT_EQ(locked.depth, 8);
    ASSERT_EQ(locked.width, grid_.gridSize - 1);
    ASSERT_EQ(locked.height, grid_.gridSize - 1);
    smoothLockedHeights(heights_.data(), grid_.gridSize, locked.bitmap);
  }

  static std::vector<uint8_t> archive_;
  int32_t stream_ = -1;
  bool startedHere_ = false;
  TerrainGrid grid_;
  std::vector<float> heights_;
};

std::vector<uint8_t> SampleTerrain::archive_;

TEST_F(SampleTerrain, DescriptionMapsAndHeightsFollowTheVenuesGround) {
  buildHeights();
  EXPECT_EQ(grid_.gridSize, bj::kTerrainGrid);
  EXPECT_EQ(grid_.tileVertices, bj::kTerrainTileVertices);
  EXPECT_EQ(grid_.cell, bj::kTerrainCell);
  EXPECT_EQ(grid_.tileSpan, 2048);
  int32_t filled = 0;
  for (int32_t r = 0; r < grid_.gridSize; ++r) {
    for (int32_t c = 0; c < grid_.gridSize; ++c) {
      const float h = heights_[heightIndex(grid_.gridSize, c, r)];
      const float ground = bj::groundHeight(c * grid_.cell, r * grid_.cell);
      ASSERT_NE(h, kUnknownHeight) << c << "," << r;
      const bool smoothed = r >= 1 && c <= grid_.gridSize - 2 && bj::trackLocked(c, r);
      if (!bj::vertexListLeavesOut(c, r) && !smoothed) {
        EXPECT_NEAR(h, ground, 0.006f) << c << "," << r;  // as listed, to two decimals
      } else {
        ++filled;
        EXPECT_NEAR(h, ground, 60.0f) << c << "," << r;  // filled in (or smoothed) close to the ground
      }
    }
  }
  EXPECT_GT(filled, 4000);
  // The colour map is cut into 8 x 8 blocks of 64 pixels; the snow map is 8-bit.
  Picture colour, snow;
  decode(file(2), &colour);
  EXPECT_EQ(colour.width / 8, 64);
  EXPECT_GE(colour.height, 8 * 63 + 1);
  decode(file(7), &snow);
  EXPECT_EQ(snow.depth, 8);
  EXPECT_GE(snow.width, 2);
  EXPECT_GE(snow.height, 2);
  // No height cache travels in the archive: every load builds the heights.
  EXPECT_LT(qvu_FindExtFileIndex("8.bin_heightmap.dat", false), 0);
}

TEST_F(SampleTerrain, EveryCameraOfASweepStaysWithinTheTriangleBudget) {
  buildHeights();
  buildTerrainField(grid_, heights_.data());
  // The finest preset (the description's threshold at terrain detail 4) on a 1024 x 768 screen, and
  // every tile listed as if the whole venue were in view: any frustum only takes tiles away.
  setTerrainFieldOfView(grid_.threshold4, 90.0f, 1.0f, 768);
  std::vector<uint8_t> work(TerrainWorkLayout::total);
  int32_t most = 0;
  for (float y = -2000.0f; y <= 18400.0f; y += 1700.0f) {
    for (float x = -2000.0f; x <= 18400.0f; x += 1700.0f) {
      for (float above : {20.0f, 300.0f, 2000.0f, 8000.0f}) {
        gTerrain.camera[0] = x;
        gTerrain.camera[1] = y;
        gTerrain.camera[2] = bj::groundHeight(x, y) + above;
        gTerrain.visibleTiles.clear();
        for (TerrainTile& tile : gTerrain.tiles) {
          tile.visible = 1;
          gTerrain.visibleTiles.push_back(&tile);
        }
        TerrainOutput out{work.data()};
        ASSERT_TRUE(meshTerrainTiles(&out)) << x << ", " << y << ", " << above;
        for (TerrainTile& tile : gTerrain.tiles) tile.visible = 0;
        EXPECT_LE(out.triangleCount, kTerrainTriangleBudget) << x << ", " << y << ", " << above;
        most = std::max(most, out.triangleCount);
      }
    }
  }
  EXPECT_GT(most, 2000);  // the sweep does come close to the ground's detail
  RecordProperty("most_triangles", most);
}

}  // namespace
