#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_modes.h"
#include "tests/doubles/game_doubles.h"

namespace {

class TextureModesTest : public ::testing::Test {
 protected:
  void SetUp() override { game_doubles::resetGameDoubles(); }
  void TearDown() override { game_doubles::resetGameDoubles(); }
};

TEST_F(TextureModesTest, SuffixesGiveModesAndLeaveTheName) {
  const struct {
    const char* name;
    int32_t mode;
    const char* left;
  } cases[] = {
      {"rock.t.bmp", 1002, "rock.bmp"},     {"snow.dl.jpg", 5, "snow.jpg"},     {"ice.b.bmp", 0, "ice.bmp"},
      {"a.s32.bmp", 4, "a.bmp"},            {"a.a32.bmp", 8, "a.bmp"},          {"tree.dlx.bmp", 0, "tree.dlx.bmp"},
      {"Tree.s.bmp", 1, "Tree.bmp"},        {"Tree.A.BMP", 2, "Tree.BMP"},      {"Glow.add.bmp", 6, "Glow.bmp"},
      {"Shadow.d.bmp", 7, "Shadow.bmp"},    {"Frost.bump.bmp", 9, "Frost.bmp"}, {"Depth.z.bmp", 10, "Depth.bmp"},
      {"Haze.l.bmp", 1000, "Haze.bmp"},     {"Flare.white.jpg", 1003, "Flare.jpg"},
      {"Tree.s", 1, "Tree"},                {"Sky.jpg", 0, "Sky.jpg"},          {"", 0, ""},
      // Only the first occurrence of a suffix is tried: ".s" in ".snow" does not match, so the
      // ".s" later in the name is never reached.
      {"x.snow.s.bmp", 0, "x.snow.s.bmp"},
      // Rows are tried in order: ".d" matches before ".add" is tried.
      {"glass.d.add.bmp", 7, "glass.add.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    EXPECT_EQ(qvu_GetTextureMode(buffer.data()), c.mode);
    EXPECT_STREQ(buffer.data(), c.left);
    EXPECT_EQ(gErrorCode, 0);
  }
  EXPECT_EQ(qvu_GetTextureMode(nullptr), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

std::vector<qvu_PaletteEntry> palette(std::initializer_list<qvu_PaletteEntry> entries) { return entries; }

TEST_F(TextureModesTest, PreprocessPaletteByMode) {
  // mode 6: every alpha opaque.
  auto p = palette({{1, 2, 3, 0}, {4, 5, 6, 100}});
  int16_t mode = 6;
  qvu_PreprocessPalette(&mode, 8, p.data(), 2, 0);
  EXPECT_EQ(mode, 6);
  EXPECT_EQ(p[0].alpha, 0xFFFF);
  EXPECT_EQ(p[1].alpha, 0xFFFF);

  // 1000: alpha from the grey level red x 0.3 + blue x 0.1 + green x 0.6; the mode becomes 0.
  p = palette({{0xFFFF, 0xFFFF, 0xFFFF, 7}, {1000, 2000, 3000, 7}, {0, 0, 0, 7}});
  mode = 1000;
  qvu_PreprocessPalette(&mode, 8, p.data(), 3, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(p[0].alpha, 0xFFFF);
  EXPECT_EQ(p[1].alpha, 1800);  // 300 + 300 + 1200
  EXPECT_EQ(p[2].alpha, 0);
  EXPECT_EQ(p[1].red, 1000);

  // 1002: the given index becomes transparent; an index past the colours changes nothing.
  p = palette({{1, 1, 1, 0xFFFF}, {2, 2, 2, 0xFFFF}});
  mode = 1002;
  qvu_PreprocessPalette(&mode, 8, p.data(), 2, 1);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(p[0].alpha, 0xFFFF);
  EXPECT_EQ(p[1].alpha, 0);
  mode = 1002;
  qvu_PreprocessPalette(&mode, 8, p.data(), 2, 200);
  EXPECT_EQ(p[0].alpha, 0xFFFF);

  // 1003: white, alpha from the old grey level; the mode becomes 0.
  p = palette({{1000, 2000, 3000, 5}});
  mode = 1003;
  qvu_PreprocessPalette(&mode, 8, p.data(), 1, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(p[0].red, 0xFFFF);
  EXPECT_EQ(p[0].green, 0xFFFF);
  EXPECT_EQ(p[0].blue, 0xFFFF);
  EXPECT_EQ(p[0].alpha, 1800);

  // 1001 has no palette preparation.
  mode = 1001;
  qvu_PreprocessPalette(&mode, 8, p.data(), 1, 0);
  EXPECT_EQ(gErrorCode, qvu_UnsupportedTextureMode);
  qv_ClearError();

  // Other modes change nothing.
  p = palette({{1, 2, 3, 4}});
  for (int16_t m : {0, 1, 2, 5, 7, 9, 10}) {
    mode = m;
    qvu_PreprocessPalette(&mode, 8, p.data(), 1, 0);
    EXPECT_EQ(mode, m);
    EXPECT_EQ(p[0].alpha, 4);
  }
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(TextureModesTest, PreprocessPaletteOfOtherDepths) {
  auto p = palette({{1, 2, 3, 4}});
  int16_t mode = 1003;
  qvu_PreprocessPalette(&mode, 16, p.data(), 1, 0);
  EXPECT_EQ(mode, 1003);
  EXPECT_EQ(p[0].red, 1);
  mode = 1000;
  qvu_PreprocessPalette(&mode, 16, nullptr, 0, 0);
  EXPECT_EQ(mode, 0);
  mode = 1002;
  qvu_PreprocessPalette(&mode, 32, nullptr, 0, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(gErrorCode, 0);
  mode = 6;
  qvu_PreprocessPalette(&mode, 8, nullptr, 1, 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // A count of 0 or less changes no entry.
  p = palette({{1, 2, 3, 4}});
  mode = 6;
  qvu_PreprocessPalette(&mode, 8, p.data(), 0, 0);
  qvu_PreprocessPalette(&mode, 8, p.data(), -3, 0);
  EXPECT_EQ(p[0].alpha, 4);
}

}  // namespace
