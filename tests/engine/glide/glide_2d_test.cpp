/*
 * Draws rectangles, pictures, sprites and text through the Glide back end and checks what reaches
 * a recording board instead of looking at pixels. A test hands its source data to a draw call,
 * then reads the board's polygons, the buffer each went to, the partial texture downloads and the
 * last arguments of named Glide calls. The record and gErrorCode carry over from one call to the
 * next within a test, so polygon counts are running totals unless the list is cleared, and an
 * expected error is cleared before the next check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/draw2d/picture.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/draw2d/text_port.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/base/vram.h"
#include "tests/engine/glide/glide_fixture.h"

namespace {

using glide_testing::GlideTest;
using namespace platform;

class Glide2DTest : public GlideTest {};

TEST_F(Glide2DTest, RectanglesReachTheFrontBufferWithFlagBit0) {
  ASSERT_TRUE(qv_DrawRect(10, 20, 30, 40, 1, 2, 3, nullptr, 0, 2));
  ASSERT_EQ(board().polygons.size(), 1u);
  EXPECT_EQ(board().polygonBuffers, (std::vector<int32_t>{kGlideBackBuffer}));
  // Corner 2 lies opposite the origin: 10 + 30 = 40 and 20 + 40 = 60, so the third and fourth
  // arguments are a width and a height.
  EXPECT_FLOAT_EQ(board().polygons[0][2].x, 40.0f);
  EXPECT_FLOAT_EQ(board().polygons[0][2].y, 60.0f);
  EXPECT_EQ(board().last("grConstantColorValue"), (std::vector<int64_t>{0xFF010203}));
  // Flags 2 reach the back buffer only; 3 adds a front-buffer pass before the back-buffer one, so
  // this call appends two entries to the one already recorded.
  ASSERT_TRUE(qv_DrawRect(0, 0, 5, 5, 0, 0, 0, nullptr, 0, 3));
  EXPECT_EQ(board().polygonBuffers,
            (std::vector<int32_t>{kGlideBackBuffer, kGlideFrontBuffer, kGlideBackBuffer}));
}

TEST_F(Glide2DTest, APictureIsBlittedInTilesWithItsKeyColourMasked) {
  std::vector<uint8_t> pixels(600 * 300);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 7);
  std::vector<uint32_t> palette(256, 0xFF000000u);
  palette[3] = 0xFF0B0F13;
  // Tiles are at most 256 x 256: 600 splits into 256 + 256 + 88 and 300 into 256 + 44, giving 3 x
  // 2 = 6 quads with one download each.
  ASSERT_TRUE(qv_3Dfx_BlitPict(pixels.data(), palette.data(), 600, 300, 600, 3, 5, 6, 2));
  ASSERT_EQ(board().polygons.size(), 6u);
  ASSERT_EQ(board().partials.size(), 6u);
  // The key entry is rewritten in the caller's own palette: alpha becomes 0 and the channels keep
  // their high 5, 6 and 5 bits, so 0B, 0F, 13 turn into 08, 0C, 10. The chroma key has to equal
  // this reduced colour to match the keyed pixels.
  EXPECT_EQ(palette[3], 0x00080C10u);
  EXPECT_EQ(board().last("grChromakeyValue"), (std::vector<int64_t>{0x00080C10}));
  // Tile (1, 1): x 256..511 from 261, rows 256..299 (44 rows).
  EXPECT_EQ(board().partials[4].lastRow, 43);
  // Index 4 is row 1 x 3 columns + column 1, so the tile's first byte comes from source row 256,
  // column 256, at the 600-byte stride.
  EXPECT_EQ(board().partials[4].rows[0], pixels[256 * 600 + 256]);
  EXPECT_FLOAT_EQ(board().polygons[4][0].x, 261.0f);
  EXPECT_FLOAT_EQ(board().polygons[4][0].y, 262.0f);
  EXPECT_FLOAT_EQ(board().polygons[5][1].x, 605.0f);  // the last tile ends at the picture's edge
  EXPECT_EQ(board().palettes.size(), 1u);
  // The same palette again is not downloaded again.
  ASSERT_TRUE(qv_3Dfx_BlitPict(pixels.data(), palette.data(), 10, 10, 600, -1, 0, 0, 1));
  EXPECT_EQ(board().palettes.size(), 1u);
  EXPECT_EQ(board().polygonBuffers.back(), kGlideFrontBuffer);
}

TEST_F(Glide2DTest, ATextureLosesTheTileSlotToABlit) {
  // tmuHigh is the last usable address, hence the - 1. The 256 x 256 8-bit texture without mipmaps
  // fills all 65536 bytes, so even a 4 x 4 blit gets its tile only by evicting it.
  gFx.tmuHigh[0] = gFx.tmuLow[0] + 65536 - 1;
  gFx.available = 65536;
  Picture picture = solid(256, 256, 1, 2, 3);
  const int16_t id = define(picture);
  qv_3Dfx_LayoutTexMem();
  ASSERT_TRUE(qv_3Dfx_MakeResident(id, -1));
  std::vector<uint8_t> pixels(16, 1);
  std::vector<uint32_t> palette(256, 0);
  ASSERT_TRUE(qv_3Dfx_BlitPict(pixels.data(), palette.data(), 4, 4, 4, -1, 0, 0, 2));
  EXPECT_EQ(gFx.texSlots[id].residentSlot, -1);
  // No tile slot at all: 1514.
  gFx.tmuHigh[0] = gFx.tmuLow[0] + 4096 - 1;
  gFx.available = 4096;
  // The layout must be computed again for the new limits to count; 4096 bytes cannot hold a 256 x
  // 256 tile.
  qv_3Dfx_LayoutTexMem();
  EXPECT_FALSE(qv_3Dfx_BlitPict(pixels.data(), palette.data(), 4, 4, 4, -1, 0, 0, 2));
  EXPECT_EQ(gErrorCode, qv_3DfxillegalOldSlotNotFound);
}

TEST_F(Glide2DTest, SpriteBlitsModulateByTheColourAndClip) {
  Picture picture = solid(16, 8, 200, 100, 50);
  const int16_t id = define(picture, 0, true);
  ASSERT_GE(id, 0);
  // Three points define the quad: the origin, the end of the top edge and the end of the left
  // edge. The fourth corner follows from them.
  const float corners[6] = {10, 10, 42, 10, 10, 26};  // 32 x 16 on screen
  const float clip[4] = {0, 0, 30, 100};
  // A channel of 0x80 already means full strength, so 0xC0 x 255 >> 7 = 382 has to be capped at
  // 255.
  ASSERT_TRUE(qv_3Dfx_BlitSpriteTexture(id, corners, 0x80408000u | 0xC0u, clip));
  // 0x40 -> 0x40 x 255 >> 7 = 0x7F; 0x80 -> 0xFF; 0xC0 -> 0xFF; alpha stays.
  EXPECT_EQ(board().last("grConstantColorValue"), (std::vector<int64_t>{0x807FFFFF}));
  ASSERT_EQ(board().polygons.size(), 1u);
  const auto& polygon = board().polygons[0];
  ASSERT_EQ(polygon.size(), 4u);
  EXPECT_FLOAT_EQ(polygon[1].x, 30.0f);  // clipped at the right
  // The clip leaves 20 of 32 screen pixels, so s stops at 160 on Glide's 0 to 256 scale. Moving x
  // alone would squeeze the image instead of cutting it.
  EXPECT_FLOAT_EQ(polygon[1].tmu[0].sow, 256.0f * 20.0f / 32.0f);
  // Alpha 0 draws nothing; the codes.
  ASSERT_TRUE(qv_3Dfx_BlitSpriteTexture(id, corners, 0x00FFFFFFu, clip));
  EXPECT_EQ(board().polygons.size(), 1u);
  Picture plain = solid(16, 16, 1, 1, 1);
  const int16_t notSprite = define(plain);
  EXPECT_FALSE(qv_3Dfx_BlitSpriteTexture(notSprite, corners, 0xFFFFFFFFu, clip));
  EXPECT_EQ(gErrorCode, qv_TextureNotSpriteTexture);
  qv_ClearError();
  // Slot 20 is inside the table of 32 but undefined, while 400 is beyond its end, so the two ids
  // give different codes.
  EXPECT_FALSE(qv_3Dfx_BlitSpriteTexture(20, corners, 0xFFFFFFFFu, clip));
  EXPECT_EQ(gErrorCode, qv_SpriteTextureNotDefined);
  qv_ClearError();
  EXPECT_FALSE(qv_3Dfx_BlitSpriteTexture(400, corners, 0xFFFFFFFFu, clip));
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  qv_ClearError();
  // Through the dispatch: the sprite argument is the clip rectangle.
  ASSERT_TRUE(qv_BlitSpriteTexture(id, clip, 1.0f, 0, static_cast<int32_t>(0xFF808080u), corners));
  EXPECT_EQ(board().polygons.size(), 2u);
}

TEST_F(Glide2DTest, PicturesAndTextPortsDrawThroughTheBackEnd) {
  qvu_Pict pict{};
  ASSERT_TRUE(qvu_InitPict(&pict));
  pict.width = 4;
  pict.height = 2;
  pict.rowBytes = 4;
  pict.depth = 8;
  pict.bitmap = static_cast<uint8_t*>(std::calloc(8, 1));
  pict.palette = static_cast<qvu_PaletteEntry*>(std::calloc(2, sizeof(qvu_PaletteEntry)));
  pict.palette[1] = qvu_PaletteEntry{0xFF00, 0x8000, 0x0100, 0xFFFF};
  pict.colorCount = 2;
  ASSERT_TRUE(qvu_NewPict(&pict));
  // Creation converts the colours into privatePalette and nulls this pointer, so the caller must
  // not read pict.palette afterwards.
  EXPECT_EQ(pict.palette, nullptr);
  ASSERT_NE(pict.privatePalette, nullptr);
  // Each 16-bit channel keeps its high byte: FF00, 8000, 0100 become FF, 80, 01. Entry 2 lies past
  // colorCount and is filled with opaque black.
  EXPECT_EQ(static_cast<const uint32_t*>(pict.privatePalette)[1], 0xFFFF8001u);
  EXPECT_EQ(static_cast<const uint32_t*>(pict.privatePalette)[2], 0xFF000000u);
  qvu_VRAMRecord vram{};
  ASSERT_TRUE(qvu_DrawPict(&pict, 3, 4, &vram, qvu_kPictBackBuffer));
  EXPECT_EQ(board().polygons.size(), 1u);
  EXPECT_FLOAT_EQ(board().polygons[0][0].x, 3.0f);
  ASSERT_TRUE(qvu_ReleasePict(&pict));

  qv_TextPort port{};
  ASSERT_TRUE(qvu_LLTInitTextPort(&port));
  port.width = 64;
  port.height = 16;
  port.screenX = 100;
  port.screenY = 50;
  port.vram = &vram;
  ASSERT_TRUE(qvu_LLTNewTextPort(&port));
  qvu_LLTSetCurrentTextPort(&port);
  qvu_LLTPrintString("HI");
  // Drops the picture's quad so that index 0 below belongs to the text port.
  board().polygons.clear();
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  ASSERT_EQ(board().polygons.size(), 1u);
  EXPECT_FLOAT_EQ(board().polygons[0][0].x, 100.0f);
  // The port is only 64 pixels wide, yet its 16 rows are downloaded at the full 256-byte tile
  // width.
  EXPECT_EQ(board().partials.back().rows.size(), 16u * 256u);
  qvu_LLTReleaseTextPort(&port);
}

}  // namespace
