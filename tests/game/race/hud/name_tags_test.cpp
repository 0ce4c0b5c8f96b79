// Name tags: the standings' tag texture from two small font sheets (the longest name, a character whose
// glyph cell lies outside a sheet, the second definition replacing the first), the glyphs of the tags
// over the racers at depth 8 and 16, a tag cut to 16 characters, and the fatal sprite number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "game/world/texture_loader.h"
#include "engine/draw2d/font8x7.h"
#include "engine/soft/soft_color_port.h"
#include "game/race/hud/hud_resources.h"
#include "game/race/hud/name_tags.h"
#include "tests/game/race/hud/hud_fixture.h"

namespace {

// A sheet of `glyphRows` rows of 16 glyph cells (11 x 14 pixels, 8 bits), every pixel of a cell holding
// its character code, allocated to the byte so that a read past it is caught.
HudFontSheet sheetOf(int glyphRows, int width) {
  HudFontSheet s;
  s.width = width;
  s.height = 14 * glyphRows;
  s.rowBytes = width;
  s.depth = 8;
  s.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(s.rowBytes) * s.height));
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < width; ++x) s.pixels[y * width + x] = static_cast<uint8_t>(32 + (y / 14) * 16 + (x / 11) % 16);
  }
  s.palette = static_cast<qvu_PaletteEntry*>(std::calloc(256, sizeof(qvu_PaletteEntry)));
  s.paletteSize = 256;
  s.prepared = true;
  return s;
}

class NameTags : public hud_testing::HudFixture<> {
 protected:
  void TearDown() override {
    releaseHudResources();
    HudFixture::TearDown();
  }
};

TEST_F(NameTags, TheLongestNameStaysInsideTheTagAndSheetAIsDefinedLast) {
  gHudFontSheetB = sheetOf(2, 176);  // characters 32 to 63 only: letters lie outside
  gHudFontSheetA = sheetOf(14, 176 + 16);
  const std::string name(31, 'w');  // 32 cells with the slot mark, far wider than a sheet row
  const int16_t id = makeNameTagTexture(name.c_str(), 7);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_GE(id, 0);
  EXPECT_EQ(std::string(qv_GetTextureName(id)), "nametagg");
  EXPECT_EQ(gTextureTab[id].width, 176 + 16);  // sheet A's definition replaced sheet B's
  EXPECT_EQ(gTextureTab[id].height, 32);
  // A null name takes the map picture.
  const int16_t map = picture("rutorMap.jpg");
  EXPECT_EQ(makeNameTagTexture(nullptr, 0), map);
}

TEST_F(NameTags, WithoutFontSheetsTheTagIsBlank) {
  const int16_t id = makeNameTagTexture("Ola", 1);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gTextureTab[id].width, 256);
  EXPECT_EQ(gTextureTab[id].height, 32);
}

TEST_F(NameTags, GlyphsAtDepthEightAndSixteen) {
  const uint8_t* glyph = qvu_GetFontGlyph('K');
  ASSERT_NE(glyph, nullptr);
  std::vector<uint8_t> upper(10 * 8, 77), lower(10 * 8, 77);
  drawNametagGlyph('K', upper.data() + 1, 10, 8);
  drawNametagGlyph('k', lower.data() + 1, 10, 8);
  EXPECT_EQ(upper, lower);  // lower case draws as upper case
  for (int y = 0; y < 7; ++y) {
    EXPECT_EQ(upper[y * 10], 77);  // nothing left of the cell
    EXPECT_EQ(upper[y * 10 + 9], 77);
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(upper[y * 10 + 1 + x], glyph[qvu_FontPixelOffset(x, y)] != 0 ? 0 : 255) << x << "," << y;
    }
  }
  EXPECT_EQ(upper[7 * 10 + 1], 77);  // the eighth row is not drawn

  std::vector<uint16_t> pixels(8 * 7, 1234);
  drawNametagGlyph('K', reinterpret_cast<uint8_t*>(pixels.data()), 16, 16);
  const uint16_t red = static_cast<uint16_t>(qv_Soft_RGBToPixel(255, 0, 0));
  const uint16_t black = static_cast<uint16_t>(qv_Soft_RGBToPixel(0, 0, 0));
  for (int i = 0; i < 56; ++i) {
    EXPECT_EQ(pixels[i], glyph[qvu_FontPixelOffset(i % 8, i / 8)] != 0 ? red : black) << i;
  }
  std::vector<uint8_t> untouched(64, 5);
  drawNametagGlyph('K', untouched.data(), 8, 24);
  EXPECT_EQ(untouched, std::vector<uint8_t>(64, 5));
}

TEST_F(NameTags, ATagOverARacerShowsAtMostSixteenCharacters) {
  // The software renderer's tags are drawn into the sprite's own pixels.
  const int16_t kind = qv_AppPrefs.rendererKind;
  qv_AppPrefs.rendererKind = qv_kRendererSoftware;
  const int16_t id = static_cast<int16_t>(gHighestCommonTextureId + 80);
  ASSERT_TRUE(qv_NewTexture(id));
  ASSERT_TRUE(qv_NewEmptyTexture(id, 128, 16, 8, 1, "tag"));
  // The software renderer keeps a sprite's pixels in its texture slot; the test back end does not, so
  // the slot is given a buffer of the sprite's size.
  std::vector<uint8_t> own(128 * 16, 7);
  void*& slotPixels = gTextureTab[id].bitmap[gTextureTab[id].sizeClass];
  void* const kept = slotPixels;
  slotPixels = own.data();
  auto tagOf = [id](const char* name) {
    CreatePlayerNametag(80, name);
    qv_TextureInfo info;
    qv_InitTextureInfo(&info);
    EXPECT_TRUE(qv_GetTextureInfo(id, &info));
    const auto* pixels = static_cast<const uint8_t*>(info.bitmap);
    return pixels != nullptr ? std::vector<uint8_t>(pixels, pixels + info.rowBytes * info.height) : std::vector<uint8_t>{};
  };
  const std::vector<uint8_t> sixteen = tagOf("ABCDEFGHIJKLMNOP");
  ASSERT_EQ(sixteen.size(), 128u * 16u);
  EXPECT_EQ(tagOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), sixteen) << "the name is cut after 16 characters";
  EXPECT_NE(tagOf("ABCDEFGHIJKLMNO"), sixteen);
  // Sixteen characters fill the 128 pixels from the left edge; the first row stays background.
  EXPECT_EQ(std::count(sixteen.begin(), sixteen.begin() + 128, 255), 128);
  int firstCellInk = 0;
  for (int y = 1; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) firstCellInk += sixteen[static_cast<size_t>(y) * 128 + x] == 0 ? 1 : 0;
  }
  EXPECT_GT(firstCellInk, 0) << "the first letter in the first 8 columns";
  slotPixels = kept;
  qv_AppPrefs.rendererKind = kind;
}

TEST_F(NameTags, ASpriteNumberOutsideTheTagsEndsTheProgram) {
  EXPECT_EQ(fatalMessage([] { CreatePlayerNametag(79, "Ola"); }), "SpriteID not valid in CreatePlayerNametag, check log!");
  EXPECT_EQ(fatalMessage([] { CreatePlayerNametag(88, "Ola"); }), "SpriteID not valid in CreatePlayerNametag, check log!");
}

}  // namespace
