/*
 * Checks how pictures become Glide textures: level and aspect codes, coordinate scales, texel
 * formats, mipmap levels and the reading back of texels. The define and redefine helpers fill a
 * slot in gFx.texSlots and its entry in gTextureTab, and the tests read both. Large overlays take
 * a second step, since they are marked at definition and cut into slices afterwards. Palette
 * pictures from solid() use index 1 throughout, which is why so many expected texels end in 01.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/viewport.h"
#include "tests/engine/glide/glide_fixture.h"

namespace {

using glide_testing::GlideTest;
using namespace platform;

class GlideTextureTest : public GlideTest {};

// The level counts halvings from 256 for the longer side: 64 gives 2, 1 gives 8. The aspect is 3
// for a square, one less for each doubling of width over height and one more the other way, so 256
// x 32 gives 0 and 32 x 256 gives 6. The longer side has scale 1, the shorter its share: 16 / 64 =
// 0.25. No board is needed for this.
TEST(GlideLodAndAspect, LevelsAspectsAndScales) {
  const struct {
    int32_t width, height, lod, aspect;
    float s, t;
  } cases[] = {{256, 256, 0, 3, 1, 1},     {1, 1, 8, 3, 1, 1},        {256, 32, 0, 0, 1, 0.125f},
               {32, 256, 0, 6, 0.125f, 1}, {64, 32, 2, 2, 1, 0.5f},   {16, 64, 2, 5, 0.25f, 1},
               {128, 16, 1, 0, 1, 0.125f}, {8, 32, 3, 5, 0.25f, 1},   {128, 128, 1, 3, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // Start values that no case expects, so a result left unwritten is noticed.
    int32_t lod = -1, aspect = -1;
    float s = 0, t = 0;
    ASSERT_TRUE(qv_3Dfx_SetLodAndAspect(c.width, c.height, &lod, &aspect, &s, &t));
    EXPECT_EQ(lod, c.lod);
    EXPECT_EQ(aspect, c.aspect);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

TEST_F(GlideTextureTest, SizesAndAspectsTheBoardLacksAreRefused) {
  int32_t lod, aspect;
  float s, t;
  // 512 is above the largest side of 256. The next size, 256 x 16, has allowed sides but a ratio
  // of 16 to 1, beyond the limit of 8 to 1.
  EXPECT_FALSE(qv_3Dfx_SetLodAndAspect(512, 512, &lod, &aspect, &s, &t));
  EXPECT_EQ(gErrorCode, qv_illegal3DfxTextureSize);
  qv_ClearError();
  EXPECT_FALSE(qv_3Dfx_SetLodAndAspect(256, 16, &lod, &aspect, &s, &t));
  EXPECT_EQ(gErrorCode, qv_illegal3DfxTextureAspect);
  qv_ClearError();
  // Sides that are not powers of two: 803 and 804 for ordinary textures.
  Picture wide = solid(100, 64, 1, 2, 3);
  EXPECT_EQ(define(wide), -1);
  EXPECT_EQ(gErrorCode, qv_illegalTextureWidth);
  qv_ClearError();
  Picture tall = solid(64, 48, 1, 2, 3);
  EXPECT_EQ(define(tall), -1);
  EXPECT_EQ(gErrorCode, qv_illegalTextureHeight);
}

TEST_F(GlideTextureTest, OverlaysAreRaisedToPowersOfTwoWithTheirScales) {
  Picture picture = solid(100, 20, 255, 0, 0);
  const int16_t id = define(picture, 0, true);
  ASSERT_GE(id, 0);
  const qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  EXPECT_EQ(fx.info.largeLod, 1);  // 128 x 32
  EXPECT_EQ(fx.info.aspect, 1);
  EXPECT_EQ(fx.wrap, 0);
  // With these scales a coordinate in texels covers the board's range: 128 x 2 = 256 across and 32
  // x 2 = 64 down, a quarter of 256 for the 4 to 1 shape.
  EXPECT_FLOAT_EQ(fx.sScale, 2.0f);           // 1 x 256 / 128
  EXPECT_FLOAT_EQ(fx.tScale, 0.25f * 8.0f);   // 1/4 x 256 / 32
  const auto* texels = static_cast<const uint8_t*>(fx.info.data);
  // Rows are now 128 texels long. Column 99 is the last of the picture, and row 20 is the first
  // one added below it.
  EXPECT_EQ(texels[99], 1);
  EXPECT_EQ(texels[100], 0);          // added texels are 0
  EXPECT_EQ(texels[20 * 128], 0);
  // The table keeps the picture's own width; the raised size appears in the Glide form alone.
  EXPECT_EQ(gTextureTab[id].width, 100);
  // Ordinary textures wrap.
  Picture square = solid(16, 16, 0, 0, 255);
  EXPECT_EQ(gFx.texSlots[define(square)].wrap, 1);
}

TEST_F(GlideTextureTest, A512SideIsResampledTo256) {
  Picture picture = solid(512, 64, 0, 0, 0);
  for (int32_t y = 0; y < 64; ++y) {
    // Both pixels of a pair get the same index, so it does not matter which one the resampling
    // takes: pixels 200 and 201 both hold 100, and texel 100 must be 100.
    for (int32_t x = 0; x < 512; ++x) picture.pixels[y * 512 + x] = static_cast<uint8_t>(x / 2);
  }
  const int16_t id = define(picture);
  ASSERT_GE(id, 0);
  const qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  EXPECT_EQ(fx.info.largeLod, 0);
  EXPECT_EQ(fx.info.aspect, 1);  // 256 x 64
  const auto* texels = static_cast<const uint8_t*>(fx.info.data);
  for (int32_t x : {0, 1, 100, 255}) EXPECT_EQ(texels[x], x);
}

TEST_F(GlideTextureTest, LargeOverlaysAreSlicedAtTheNextFrame) {
  Picture picture = solid16(600, 300, 0x7C00);
  const int16_t id = define(picture, 0, true);
  ASSERT_GE(id, 0);
  // The definition just marks the overlay. The slices appear when qv_3Dfx_SliceTexture runs.
  EXPECT_EQ(gFx.texSlots[id].toSlice, 1);
  EXPECT_EQ(gFx.texSlots[id].sliced, 0);
  qv_3Dfx_LayoutTexMem();
  qv_3Dfx_SliceTexture(id);
  ASSERT_EQ(gErrorCode, 0);
  const qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  EXPECT_EQ(fx.sliced, 1);
  // 600 = 256 + 256 + 88 and 300 = 256 + 44, which makes 3 x 2 slices.
  EXPECT_EQ(fx.slicesAcross, 3);
  EXPECT_EQ(fx.slicesDown, 2);
  EXPECT_EQ(fx.sliceSource, nullptr);
  EXPECT_EQ(fx.slices[0][0], 31);  // slots from the end of the table
  // The first index is the row. Row 2 is not used and holds -1.
  EXPECT_EQ(fx.slices[2][0], -1);
  // The slice in the last row and column has the two remainders, 88 x 44, and is raised to 128 x
  // 64 like any other overlay.
  const qv_3Dfx_TexSlot& corner = gFx.texSlots[fx.slices[1][2]];
  EXPECT_EQ(gTextureTab[fx.slices[1][2]].width, 88);
  EXPECT_EQ(gTextureTab[fx.slices[1][2]].height, 44);
  EXPECT_EQ(corner.info.largeLod, 1);  // 128 x 64
  EXPECT_EQ(corner.info.aspect, 2);
  // Released with its slices.
  qv_ReleaseTexture(id);
  // Slot 31 held the first slice, so releasing the overlay has to free slots that the caller never
  // saw.
  EXPECT_EQ(gTextureTab[31].inUse, 0);
  EXPECT_EQ(gFx.texSlots[31].info.data, nullptr);
  // Beyond 1024: the overlay codes.
  const int16_t big = qv_GetNewTexture();
  qv_TextureInfo info{};
  qv_InitTextureInfo(&info);
  std::vector<uint8_t> bytes(2 * 1100 * 4);
  info.bitmap = bytes.data();
  info.width = 1100;
  info.height = 4;
  info.rowBytes = 2200;
  info.depth = 16;
  // Marks the texture as an overlay, which selects the overlay size codes instead of the ordinary
  // width and height codes.
  info.sprite = 1;
  EXPECT_FALSE(qv_3Dfx_DefineTexture_LL(big, &info));
  EXPECT_EQ(gErrorCode, qv_illegalOverlayWidth);
  qv_ClearError();
  info.width = 4;
  info.height = 1100;
  EXPECT_FALSE(qv_3Dfx_DefineTexture_LL(big, &info));
  EXPECT_EQ(gErrorCode, qv_illegalOverlayHeight);
}

TEST_F(GlideTextureTest, SolidAndAlphaHalvesRedefineAnExistingTexture) {
  Picture solidHalf = solid(16, 16, 10, 20, 30);
  const int16_t id = define(solidHalf, qv_TexModeSolidHalf);
  ASSERT_GE(id, 0);
  // The two-byte format with alpha is chosen as soon as one half exists, so the other half can be
  // filled in without a change of format.
  ASSERT_EQ(gFx.texSlots[id].info.format, kGlideTexAP88);
  Picture alphaHalf = solid(16, 16, 0, 0, 0);
  alphaHalf.palette[1] = qvu_PaletteEntry{0x3000, 0x6000, 0x9000, 0xFFFF};  // grey 0x12000 / 768 = 0x60
  // Index 2 is white: 3 x 0xFFFF / 768 is 255 after cutting, so this one texel gets alpha 0xFF
  // while its neighbours get 0x60.
  alphaHalf.pixels[0] = 2;
  alphaHalf.palette[2] = qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  ASSERT_TRUE(redefine(id, alphaHalf, qv_TexModeAlphaHalf));
  const auto* texels = static_cast<const uint16_t*>(gFx.texSlots[id].info.data);
  // The alpha half's own index 2 is used to look up its grey and does not replace the index 1 of
  // the solid half.
  EXPECT_EQ(texels[0], 0xFF01);  // index of the solid half, alpha of the alpha half
  EXPECT_EQ(texels[1], 0x6001);
  EXPECT_EQ(gTextureTab[id].mode, qv_TexModeSolidAlpha);
  // The codes of a half that does not fit.
  Picture narrow = solid(8, 16, 0, 0, 0);
  EXPECT_FALSE(redefine(id, narrow, qv_TexModeSolidHalf));
  EXPECT_EQ(gErrorCode, qv_IncoherentAlphaAndSolidTexWidth);
  qv_ClearError();
  Picture low = solid(16, 8, 0, 0, 0);
  EXPECT_FALSE(redefine(id, low, qv_TexModeSolidHalf));
  EXPECT_EQ(gErrorCode, qv_IncoherentAlphaAndSolidTexHeight);
  qv_ClearError();
  Picture deep = solid16(16, 16, 0);
  EXPECT_FALSE(redefine(id, deep, qv_TexModeAlphaHalf));
  EXPECT_EQ(gErrorCode, qv_SolidAlphaTextureNeeds8BitColor);
  qv_ClearError();
  // Set by hand, because a 16 x 16 texture is not sliced by itself, and put back below so that the
  // slot matches its real state again.
  gFx.texSlots[id].sliced = 1;
  EXPECT_FALSE(redefine(id, alphaHalf, qv_TexModeAlphaHalf));
  EXPECT_EQ(gErrorCode, qv_OverlayAlreadySliced);
  gFx.texSlots[id].sliced = 0;
}

TEST_F(GlideTextureTest, FormatsByDepthAndMode) {
  Picture plain = solid(8, 8, 0x12, 0x34, 0x56);
  int16_t id = define(plain);
  EXPECT_EQ(gFx.texSlots[id].info.format, kGlideTexP8);
  EXPECT_EQ(gFx.texSlots[id].palette[1], 0xFF123456u);
  Picture seeThrough = solid(8, 8, 1, 2, 3);
  // One palette entry with less than full alpha is enough to leave the one-byte format. The high
  // byte of the alpha, 0x80, goes above the index.
  seeThrough.palette[1].alpha = 0x8000;
  id = define(seeThrough);
  EXPECT_EQ(gFx.texSlots[id].info.format, kGlideTexAP88);
  EXPECT_EQ(static_cast<const uint16_t*>(gFx.texSlots[id].info.data)[0], 0x8001);
  Picture scale = solid(8, 8, 255, 255, 255);
  id = define(scale, qv_TexModeScale);
  EXPECT_EQ(gFx.texSlots[id].info.format, kGlideTexAI88);
  Picture deep = solid16(8, 8, 0x1234);
  id = define(deep);
  EXPECT_EQ(gFx.texSlots[id].info.format, kGlideTexARGB1555);
  // 0x1234 with the top bit set, which marks the texel as opaque.
  EXPECT_EQ(static_cast<const uint16_t*>(gFx.texSlots[id].info.data)[0], 0x9234);
  // Scale and darken need 8 bits.
  EXPECT_EQ(define(deep, qv_TexModeScale), -1);
  EXPECT_EQ(gErrorCode, qv_ScaleNeeds8bitTexture);
  qv_ClearError();
  EXPECT_EQ(define(deep, qv_TexModeDarken), -1);
  EXPECT_EQ(gErrorCode, qv_DarkenNeeds8bitTexture);
}

TEST_F(GlideTextureTest, AKeyedSixteenBitOverlayKeepsItsKeyColourWithoutTheTopBit) {
  Picture picture = solid16(4, 4, 0x0421);
  // The pixels are bytes, so these two lines write one 16-bit pixel with the low byte first.
  picture.pixels[0] = 0x1F;  // pixel (0, 0) is the key: 0x001F
  picture.pixels[1] = 0x00;
  const int16_t id = qv_GetNewTexture();
  // Five bits of each channel are kept: 0xF8 gives 31, 0x00 gives 0 and 0x08 gives 1, packed as 31
  // x 1024 + 1 = 0x7C01. This colour takes the place of the picture's 0x001F.
  const uint8_t key[4] = {0xF8, 0x00, 0x08, 0};
  ASSERT_TRUE(qv_DefineSpriteTexture(id, picture.pixels.data(), 4, 4, 8, 16, nullptr, 0, 0, 0, key, "Key", 0));
  const auto* texels = static_cast<const uint16_t*>(gFx.texSlots[id].info.data);
  EXPECT_EQ(texels[0], 0x7C01);  // the key colour, no top bit
  EXPECT_EQ(texels[1], 0x8421);
  uint8_t colour[4];
  // The missing top bit is read back as alpha 0, so transparency survives the conversion.
  ASSERT_TRUE(qv_GetTexel(id, 0, 0, colour));
  EXPECT_EQ(colour[3], 0);
  ASSERT_TRUE(qv_GetTexel(id, 1, 0, colour));
  EXPECT_EQ(colour[3], 255);
}

TEST(GlideMipMaps, AveragesFourColoursAndTakesTheNearestEntryFirstOnTies) {
  std::vector<qvu_PaletteEntry> palette(4);
  palette[0] = {0x0000, 0x0000, 0x0000, 0xFFFF};
  palette[1] = {0x6400, 0x0000, 0x0000, 0xFFFF};  // red 100
  palette[2] = {0x3200, 0x0000, 0x0000, 0xFFFF};  // red 50: the average of 0, 100, 0, 100 is 50
  palette[3] = {0x3200, 0x0000, 0x0000, 0xFFFF};  // the same colour later: not taken
  // 2 x 2 -> 1 x 1.
  uint8_t data[5] = {0, 1, 0, 1, 99};
  // Red adds up to 0xC800; with 5 added and shifted by 2 that is 0x3201, whose high byte is 50.
  // Entry 2 matches exactly.
  MakeMipMaps8(data, 2, 2, palette.data(), 4);
  EXPECT_EQ(data[4], 2);
  // Rounding: (a + b + c + d + 5) >> 2 of 16-bit channels: three zeros and 0x6400 give 0x1901 (high byte 25):
  // nearest to 0 (distance 625) rather than 50 (625): a tie, so the first entry.
  uint8_t tie[5] = {0, 0, 0, 1, 99};
  MakeMipMaps8(tie, 2, 2, palette.data(), 4);
  EXPECT_EQ(tie[4], 0);
  // Index plus alpha: the alpha bytes average with + 2.
  uint16_t texels[5] = {0x0000, 0x0101, 0x0000, 0x0201, 0};
  MakeMipMaps16(texels, 2, 2, palette.data(), 4);
  EXPECT_EQ(texels[4], 0x0102);  // (0 + 1 + 0 + 2 + 2) >> 2 = 1; index 2
  // Down to 1 x 1 with the smaller side held at 1: 4 x 1 -> 2 x 1 -> 1 x 1.
  uint8_t row[7] = {1, 1, 0, 0, 9, 9, 9};
  MakeMipMaps8(row, 4, 1, palette.data(), 4);
  EXPECT_EQ(row[4], 1);
  EXPECT_EQ(row[5], 0);
  EXPECT_EQ(row[6], 2);
}

TEST_F(GlideTextureTest, MipMappedTexturesCarryTheirLevels) {
  // Has to be set before the definition, which is when the levels are built.
  qv_AppPrefs.mipMapTextures = 1;
  Picture picture = solid(8, 4, 9, 9, 9);
  const int16_t id = define(picture);
  ASSERT_GE(id, 0);
  const qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  EXPECT_EQ(fx.info.smallLod, kGlideLod1);
  // log2(256 / 8) = 5, taken from the longer side.
  EXPECT_EQ(fx.info.largeLod, 5);
  // The levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, 43 bytes in one block. Index 42 is therefore the
  // single texel of the smallest level.
  EXPECT_EQ(fx.dataBytes, 32u + 8u + 2u + 1u);
  EXPECT_EQ(static_cast<const uint8_t*>(fx.info.data)[42], 1);
  // A 16-bit texture has no levels.
  Picture deep = solid16(8, 4, 0);
  // Smallest and largest level are the same, so the board has nothing to switch between.
  EXPECT_EQ(gFx.texSlots[define(deep)].info.smallLod, 5);
}

TEST_F(GlideTextureTest, TexelReadsPerMode) {
  Picture picture = solid(4, 4, 10, 20, 30);
  const int16_t id = define(picture);
  uint8_t colour[4];
  ASSERT_TRUE(qv_GetTexel(id, 5, 6, colour));  // wraps to (1, 2)
  EXPECT_EQ(colour[0], 10);
  EXPECT_EQ(colour[2], 30);
  EXPECT_EQ(colour[3], 255);
  Picture halves = solid(4, 4, 10, 20, 30);
  const int16_t pair = define(halves, qv_TexModeSolidHalf);
  Picture alphaHalf = solid(4, 4, 0, 0, 0);
  ASSERT_TRUE(redefine(pair, alphaHalf, qv_TexModeAlphaHalf));
  // The colour comes from the solid half's palette and the alpha from the other half.
  ASSERT_TRUE(qv_GetTexel(pair, 0, 0, colour));
  EXPECT_EQ(colour[0], 10);
  EXPECT_EQ(colour[3], 0);  // the alpha half's black
  Picture scale = solid(4, 4, 1, 1, 1);
  const int16_t scaled = define(scale, qv_TexModeScale);
  EXPECT_FALSE(qv_GetTexel(scaled, 0, 0, colour));
  EXPECT_EQ(gErrorCode, qv_UnsupportedGetTexelTexMode);
  qv_ClearError();
  // Texture 20 was never defined here, and reading it is an error.
  EXPECT_FALSE(qv_GetTexel(20, 0, 0, colour));
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
  qv_ClearError();
  // A sprite gives nothing outside.
  Picture sprite = solid(4, 4, 1, 1, 1);
  const int16_t s = define(sprite, 0, true);
  // Outside a sprite the read fails without an error code, so a caller has to look at the return
  // value and not at gErrorCode.
  EXPECT_FALSE(qv_GetTexel(s, 4, 0, colour));
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
