// The software renderer's texture table: what a definition leaves in the slot for every depth and
// mode, pairs merged in either order, mip-map levels, refusals, texel reads, bitmap copies, release;
// and the software kind's shape creation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_dispatch.h"
#include "engine/data/texture_table.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_create.h"
#include "engine/soft/soft_palettes.h"
#include "engine/soft/soft_texture.h"
#include "engine/soft/span_loop_common.h"
#include "tests/engine/support/soft_scene.h"

namespace {

using soft_testing::pixel565;

constexpr qvu_PaletteEntry kBlack{0, 0, 0, 0xFFFF};
constexpr qvu_PaletteEntry kWhite{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Gives the same value to the three colour channels. Alpha is full unless a test needs a
// translucent colour.
qvu_PaletteEntry grey(uint16_t g, uint16_t alpha = 0xFFFF) { return qvu_PaletteEntry{g, g, g, alpha}; }

// Tests build a record with info(), adjust it, take a slot with claim() and pass both to define().
// They then read the slot's levels directly through level(), own8() and own16(), or through the
// renderer's own texel read with texel().
class SoftTextureTest : public soft_testing::SoftSceneTest {
 protected:
  // A definition record over pixels this test keeps.
  qv_TextureInfo info(int32_t w, int32_t h, int16_t depth, int16_t mode, std::vector<qvu_PaletteEntry> colours = {},
                      uint8_t fill = 0) {
    // Depth is in bits, so 8 x 8 texels at depth 16 take 128 bytes. A depth that is not a multiple
    // of 8 would size the buffer wrongly.
    const size_t bytes = static_cast<size_t>(w) * h * (depth / 8);
    // The pixels and the palette are kept in the fixture because the record holds bare pointers to
    // them.
    bitmaps_.emplace_back(bytes, fill);
    palettes_.push_back(colours);
    qv_TextureInfo i{};
    i.bitmap = bitmaps_.back().data();
    i.width = w;
    i.height = h;
    i.rowBytes = w * (depth / 8);
    i.depth = depth;
    // Without colours the record gets a null palette, as the 16-bit and 32-bit textures here have.
    i.palette = colours.empty() ? nullptr : palettes_.back().data();
    i.colorCount = static_cast<int32_t>(colours.size());
    i.mode = mode;
    i.transparentValue = -1;
    return i;
  }
  uint8_t* pixels(const qv_TextureInfo& i) { return static_cast<uint8_t*>(i.bitmap); }
  int16_t claim() {
    const int16_t id = qv_GetNewTexture();
    // EXPECT rather than ASSERT, because a fatal assertion can be used only in a function that
    // returns void. A failed claim is recorded and the test goes on with the negative id.
    EXPECT_GE(id, 0);
    return id;
  }
  // Takes the record by value, so that tests can pass a temporary and a definition cannot alter
  // the record they keep.
  bool define(int16_t id, qv_TextureInfo i) { return qv_Soft_DefineTexture_LL(id, &i); }
  template <class T>
  static const T* level(int16_t id, int32_t k) {
    // T must match what the mode and depth store: bytes for most 8-bit modes, 16-bit words for
    // merged pairs and 16-bit textures, floats for z-texels, ARGBTexel for 32-bit textures.
    return static_cast<const T*>(gTextureTab[id].bitmap[k]);
  }
  // The size class is also the index of the level that holds the texture at its full size.
  static const uint16_t* own16(int16_t id) { return level<uint16_t>(id, gTextureTab[id].sizeClass); }
  static const uint8_t* own8(int16_t id) { return level<uint8_t>(id, gTextureTab[id].sizeClass); }
  std::array<uint8_t, 4> texel(int16_t id, int32_t x, int32_t y) {
    // The nines show whether the read wrote anything: a read outside a sprite succeeds and leaves
    // them as they are.
    std::array<uint8_t, 4> c{9, 9, 9, 9};
    EXPECT_TRUE(qv_Soft_GetTexel(id, x, y, c.data())) << gErrorCode;
    return c;
  }
};

// The numbers fit a level k that is 1024 >> k texels wide: 256 is level 2, 128 is level 3 and 4 is
// level 8. The slots below the texture's own level stay null.
TEST_F(SoftTextureTest, LevelsAndMipMaps) {
  // 256 x 64: its own level 2, mip-maps 3 to 8, the last 4 x 1. A black and white checker halves to
  // the grey between them.
  qv_TextureInfo i = info(256, 64, 8, qv_TexModeNormal, {kBlack, kWhite, grey(0x8000)});
  for (int32_t y = 0; y < 64; ++y) {
    // Any 2 x 2 block holds two black and two white texels, so their mean is a middle grey.
    // Mip-map texels are palette indexes too, which is why the palette needs entry 2 to hold that
    // grey.
    for (int32_t x = 0; x < 256; ++x) pixels(i)[y * 256 + x] = static_cast<uint8_t>((x + y) & 1);
  }
  i.mipmap = 1;
  const int16_t id = claim();
  ASSERT_TRUE(define(id, i)) << gErrorCode;
  const qv_TextureSlot& slot = gTextureTab[id];
  EXPECT_EQ(slot.sizeClass, 2);
  EXPECT_EQ(slot.mipmapped, 1);
  EXPECT_EQ(slot.bitmap[0], nullptr);
  EXPECT_EQ(slot.bitmap[1], nullptr);
  for (int32_t k = 3; k <= 8; ++k) ASSERT_NE(slot.bitmap[k], nullptr) << k;
  // The mip-maps lie one after another in a single block. The levels 3 to 7 take 4096 + 1024 + 256
  // + 64 + 16 = 5456 bytes, and the four texels of level 8 end the block at 5460.
  EXPECT_EQ(static_cast<const uint8_t*>(slot.bitmap[8]) + 4, static_cast<const uint8_t*>(slot.texMipMapsPtr) +
                                                                   128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4);
  EXPECT_EQ(level<uint8_t>(id, 3)[0], 2);
  EXPECT_EQ(level<uint8_t>(id, 8)[3], 2);

  // A 16-bit texture halves channel by channel, truncating.
  qv_TextureInfo w = info(8, 8, 16, qv_TexModeNormal);
  // Texels 0, 1, 8 and 9 are the top left 2 x 2 block of a texture eight wide, which becomes the
  // first texel of the next level.
  auto* p = reinterpret_cast<uint16_t*>(pixels(w));
  p[0] = pixel565(8, 0, 0);  // red 1 of 31
  p[1] = pixel565(16, 4, 0);
  p[8] = pixel565(16, 4, 8);
  p[9] = pixel565(16, 8, 8);
  w.mipmap = 1;
  const int16_t wide = claim();
  ASSERT_TRUE(define(wide, w)) << gErrorCode;
  // Red is (1 + 2 + 2 + 2) / 4 = 1, green (0 + 1 + 1 + 2) / 4 = 1 and blue (0 + 0 + 1 + 1) / 4 =
  // 0, cut down in each channel. Averaging the whole words would let channels spill into each
  // other.
  EXPECT_EQ(level<uint16_t>(wide, gTextureTab[wide].sizeClass + 1)[0], (1 << 11) | (1 << 5) | 0);

  // 32-bit textures and sprites get none.
  qv_TextureInfo t = info(8, 8, 32, qv_TexModeNormal);
  // Asking for mip-maps at this depth is not an error. The definition succeeds and the slot
  // reports that it has none.
  t.mipmap = 1;
  const int16_t deep = claim();
  ASSERT_TRUE(define(deep, t)) << gErrorCode;
  EXPECT_EQ(gTextureTab[deep].texMipMapsPtr, nullptr);
  EXPECT_EQ(gTextureTab[deep].mipmapped, 0);
}

TEST_F(SoftTextureTest, SizesOfSpritesAndTextures) {
  qv_TextureInfo sprite = info(100, 37, 8, qv_TexModeNormal, {kBlack, kWhite});
  // A sprite may have sides that are no powers of two and is kept in level 0 whatever its size.
  sprite.sprite = 1;
  const int16_t id = claim();
  ASSERT_TRUE(define(id, sprite)) << gErrorCode;
  EXPECT_EQ(gTextureTab[id].sizeClass, 0);
  EXPECT_NE(gTextureTab[id].bitmap[0], nullptr);
  // The same width is refused for a texture. The height of 64 is valid, so the width alone is at
  // fault.
  EXPECT_FALSE(define(claim(), info(100, 64, 8, qv_TexModeNormal, {kBlack})));
  EXPECT_EQ(gErrorCode, qv_illegalTextureWidth);
}

TEST_F(SoftTextureTest, PairsMergeInEitherOrder) {
  // Opacity from grey: 0xFFFF gives 16, 2047 gives 0, 0x8000 gives 8.
  const std::vector<qvu_PaletteEntry> opacity = {grey(0xFFFF), grey(2047), grey(0x8000)};
  const std::vector<qvu_PaletteEntry> colours = {kBlack, qvu_PaletteEntry{0xFFFF, 0, 0, 0xFFFF}, kWhite};
  for (bool solidFirst : {true, false}) {
    SCOPED_TRACE(solidFirst);
    // Going by the palettes, the record called solid is the opacity map and the one called alpha
    // is the colour map.
    qv_TextureInfo solid = info(4, 4, 8, qv_TexModeAlphaHalf, opacity);
    qv_TextureInfo alpha = info(4, 4, 8, qv_TexModeSolidHalf, colours);
    for (int k = 0; k < 16; ++k) {
      pixels(solid)[k] = static_cast<uint8_t>(k % 3);
      // Runs the colour indexes against the opacity indexes, so that swapped bytes or a mix-up of
      // the two maps would show.
      pixels(alpha)[k] = static_cast<uint8_t>(2 - k % 3);
    }
    const int16_t id = claim();
    ASSERT_TRUE(define(id, solidFirst ? solid : alpha)) << gErrorCode;
    ASSERT_TRUE(define(id, solidFirst ? alpha : solid)) << gErrorCode;
    const qv_TextureSlot& slot = gTextureTab[id];
    EXPECT_EQ(slot.mode, qv_TexModeSolidAlpha);
    EXPECT_EQ(slot.colorCount, 3);
    // The opacity is in the high byte and the colour index in the low one. Texel 0 has opacity
    // entry 0, which gives 16, and colour index 2, so it is stored as 0x1002.
    const uint16_t expected[3] = {(16 << 8) | 2, (0 << 8) | 1, (8 << 8) | 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(own16(id)[k], expected[k % 3]) << k;
    // The colour map's palette and its luminance-and-fog table stay, whichever came first.
    ASSERT_NE(slot.orgPlt, nullptr);
    EXPECT_EQ(slot.orgPlt[1].red, 0xFFFF);
    EXPECT_NE(slot.lumNFogTabs, nullptr);
    qv_TextureInfo reported{};
    ASSERT_TRUE(qv_GetTextureInfo(id, &reported));
    EXPECT_EQ(reported.palette, slot.orgPlt);
    EXPECT_EQ(reported.colorCount, 3);
    // A merged slot takes either map again and rewrites its byte.
    qv_TextureInfo again = info(4, 4, 8, qv_TexModeAlphaHalf, opacity, 1);
    ASSERT_TRUE(define(id, again)) << gErrorCode;
    // The new opacity map is filled with index 1, whose grey of 2047 gives 0. The high byte of
    // texel 0 drops from 16 to 0 and its colour index 2 stays.
    EXPECT_EQ(own16(id)[0], 2);
  }
  // A second opacity map after an opacity map is refused.
  const int16_t lone = claim();
  // A slot that holds just one half waits for the other kind. Once merged it takes either map, as
  // the loop above shows.
  ASSERT_TRUE(define(lone, info(4, 4, 8, qv_TexModeAlphaHalf, opacity)));
  EXPECT_FALSE(define(lone, info(4, 4, 8, qv_TexModeAlphaHalf, opacity)));
  EXPECT_EQ(gErrorCode, qv_illegalSolidAlphaTexture);
}

// What is stored depends on the mode: an index for normal textures, a strength up to 63 for scale
// and up to 32 for darken. The middle grey fits 128 * 63 / 255 = 31.6, cut to 31, and 128 * 32 /
// 255 = 16.06, cut to 16.
TEST_F(SoftTextureTest, StoredTexelsByMode) {
  const std::vector<qvu_PaletteEntry> greys = {kBlack, kWhite, grey(0x8080), kBlack, kBlack};
  const struct {
    int16_t mode;
    uint8_t black, white, middle, stray;
  } cases[] = {
      {qv_TexModeNormal, 0, 1, 2, 0},  // indexes; a stray index (5 of 5 colours) becomes 0
      {qv_TexModeScale, 0, 63, 31, 0},
      {qv_TexModeDarken, 0, 32, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    qv_TextureInfo i = info(4, 4, 8, c.mode, greys);
    pixels(i)[1] = 1;
    pixels(i)[2] = 2;
    // With five colours the valid indexes are 0 to 4, so 5 is the first one past the palette.
    pixels(i)[3] = 5;
    const int16_t id = claim();
    ASSERT_TRUE(define(id, i)) << gErrorCode;
    EXPECT_EQ(own8(id)[0], c.black);
    EXPECT_EQ(own8(id)[1], c.white);
    EXPECT_EQ(own8(id)[2], c.middle);
    EXPECT_EQ(own8(id)[3], c.stray);
  }
  // A flat bump map has no slope: ((0 + 8) << 4) | (0 + 8).
  const int16_t bump = claim();
  ASSERT_TRUE(define(bump, info(8, 8, 8, qv_TexModeBump, {grey(0x4000)})));
  EXPECT_EQ(own8(bump)[9], 0x88);
  // Z-texels: 1 / (65535 - grey); they read back as the grey's high byte.
  qv_TextureInfo z = info(4, 4, 8, qv_TexModeZMap, {grey(0x1200), grey(0xFF00)});
  pixels(z)[1] = 1;
  const int16_t zid = claim();
  ASSERT_TRUE(define(zid, z)) << gErrorCode;
  // The grey 0x1200 is 4608, so the stored value is 1 / 60927. Reading it back inverts this, 65535
  // - 60927 = 4608, and the high byte is 0x12.
  EXPECT_FLOAT_EQ(level<float>(zid, gTextureTab[zid].sizeClass)[0], 1.0f / (65535.0f - 0x1200));
  EXPECT_EQ(texel(zid, 0, 0)[0], 0x12);
  EXPECT_EQ(texel(zid, 1, 0)[0], 0xFF);
  // A 16-bit sprite's key value 0 becomes the key colour's pixel.
  qv_TextureInfo s = info(4, 2, 16, qv_TexModeNormal);
  // Texel 0 keeps the fill value 0, which is the key, while this one must come through the
  // definition unchanged.
  reinterpret_cast<uint16_t*>(pixels(s))[1] = 0x1234;
  s.sprite = 1;
  s.transparentValue = 0;
  s.keyColor[0] = 255;
  s.keyColor[1] = 0;
  s.keyColor[2] = 255;
  const int16_t sid = claim();
  ASSERT_TRUE(define(sid, s)) << gErrorCode;
  EXPECT_EQ(own16(sid)[0], pixel565(255, 0, 255));
  EXPECT_EQ(own16(sid)[1], 0x1234);
}

TEST_F(SoftTextureTest, DefinitionRefusals) {
  std::vector<qvu_PaletteEntry> many(257, kWhite);
  const struct {
    int32_t w, h;
    int16_t depth, mode;
    int32_t colours;
    bool nullBitmap;
    int32_t code;
  } cases[] = {
      {8, 8, 8, qv_TexModeNormal, 4, true, qv_MissingTextureBitmap},
      {8, 8, 8, qv_TexModeNormal, 257, false, qv_illegalTextureNumColors},
      {8, 8, 8, qv_TexModeNormal, 0, false, qv_illegalTextureNumColors},
      {8, 8, 16, qv_TexModeScale, 0, false, qv_ScaleNeeds8bitTexture},
      {8, 8, 16, qv_TexModeDarken, 0, false, qv_DarkenNeeds8bitTexture},
      {8, 8, 16, qv_TexModeSolidHalf, 0, false, qv_SolidAlphaTextureNeeds8BitColor},
      {8, 8, 16, qv_TexModeAdd, 0, false, qv_AddNeeds8bitTexture},
      {8, 8, 32, qv_TexModeBump, 0, false, qv_BumpMapNeeds8bitGrayTexture},
      {8, 8, 32, qv_TexModeZMap, 0, false, qv_ZTexelMapNeeds8bitGrayTexture},
      {8, 8, 24, qv_TexModeNormal, 0, false, qv_illegalTextureDepth},
      {2048, 8, 16, qv_TexModeNormal, 0, false, qv_illegalTextureWidth},
      {8, 0, 16, qv_TexModeNormal, 0, false, qv_illegalTextureHeight},
      {8, 12, 16, qv_TexModeNormal, 0, false, qv_illegalTextureHeight},
      {2, 2, 16, qv_TexModeNormal, 0, false, qv_TextureSizeTooSmall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The buffers are built with sizes of at least 1 and a depth the helper can handle, then the
    // row's real numbers are written into the record. Bitmap and palette are therefore present,
    // and the refusal comes from the number under test.
    qv_TextureInfo i = info(std::max(c.w, 1), std::max(c.h, 1), c.depth == 24 ? 8 : c.depth, c.mode,
                            std::vector<qvu_PaletteEntry>(static_cast<size_t>(std::max(c.colours, 1)), kWhite));
    i.width = c.w;
    i.height = c.h;
    i.depth = c.depth;
    i.colorCount = c.colours;
    if (c.nullBitmap) i.bitmap = nullptr;
    // Each row claims a fresh slot, so nothing from an earlier row can influence the result.
    EXPECT_FALSE(define(claim(), i));
    EXPECT_EQ(gErrorCode, c.code);
    qv_ClearError();
  }
  // Mip-maps over a port whose colour reduction the levels cannot use.
  colorPort_.colorReductionMode = 2;
  qv_TextureInfo m = info(8, 8, 8, qv_TexModeNormal, {kWhite});
  m.mipmap = 1;
  EXPECT_FALSE(define(claim(), m));
  EXPECT_EQ(gErrorCode, qv_ColorReductionModeNotSupported);
  // The reduction mode belongs to the port the fixture shares with the rest of the test, so it
  // goes back to 0.
  colorPort_.colorReductionMode = 0;
}

TEST_F(SoftTextureTest, TexelReadsByMode) {
  const std::vector<qvu_PaletteEntry> colours = {qvu_PaletteEntry{0x1100, 0x2200, 0x3300, 0x4400}, kWhite};
  const int16_t plain = claim();
  ASSERT_TRUE(define(plain, info(4, 4, 8, qv_TexModeNormal, colours)));
  // Palette channels have 16 bits and the read returns their high bytes. The four differ here, so
  // swapped channels would be noticed.
  EXPECT_EQ(texel(plain, 0, 0), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(texel(plain, -4, 8), texel(plain, 0, 0));  // wraps
  const int16_t scale = claim();
  ASSERT_TRUE(define(scale, info(4, 4, 8, qv_TexModeScale, {kWhite})));
  EXPECT_EQ(texel(scale, 1, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));  // |255 - 127| x 2 - 1
  const int16_t darken = claim();
  ASSERT_TRUE(define(darken, info(4, 4, 8, qv_TexModeDarken, {kWhite})));
  EXPECT_EQ(texel(darken, 1, 1), (std::array<uint8_t, 4>{255, 255, 255, 0}));
  const int16_t bump = claim();
  ASSERT_TRUE(define(bump, info(4, 4, 8, qv_TexModeBump, {kWhite})));
  EXPECT_EQ(texel(bump, 1, 1), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  const int16_t pair = claim();
  qv_TextureInfo half = info(4, 4, 8, qv_TexModeAlphaHalf, {grey(0x8000)});
  ASSERT_TRUE(define(pair, half));
  uint8_t c[4];
  // With the opacity map alone there is no colour to return. The read fails until the colour map
  // below completes the pair.
  EXPECT_FALSE(qv_Soft_GetTexel(pair, 0, 0, c));
  EXPECT_EQ(gErrorCode, qv_TextureSolidMapWasntDefined);
  qv_ClearError();
  ASSERT_TRUE(define(pair, info(4, 4, 8, qv_TexModeSolidHalf, colours)));
  // The alpha comes from the opacity map and not from the palette entry, whose own alpha would
  // read as 0x44.
  EXPECT_EQ(texel(pair, 0, 0), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 127}));  // opacity 8 x 255 >> 4
  qv_TextureInfo w = info(4, 4, 16, qv_TexModeNormal);
  reinterpret_cast<uint16_t*>(pixels(w))[5] = pixel565(255, 0, 0);
  const int16_t wide = claim();
  ASSERT_TRUE(define(wide, w));
  // Texel 5 is column 1 of row 1. Red keeps five bits, 255 >> 3 = 31, and comes back as 31 << 3 =
  // 248, since the lost low bits are not filled in.
  EXPECT_EQ(texel(wide, 1, 1), (std::array<uint8_t, 4>{248, 0, 0, 255}));
  const int16_t add16 = claim();
  qv_TextureInfo a = info(4, 4, 32, qv_TexModeNormal);
  ASSERT_TRUE(define(add16, a));
  // The mode is overwritten in the slot after the definition, to reach the read's refusal of a
  // mode it cannot handle at this depth.
  gTextureTab[add16].mode = qv_TexModeAdd;
  EXPECT_FALSE(qv_Soft_GetTexel(add16, 0, 0, c));
  EXPECT_EQ(gErrorCode, qv_UnsupportedGetTexelTexMode);
  qv_ClearError();
  // A sprite answers nothing outside itself.
  qv_TextureInfo s = info(4, 4, 8, qv_TexModeNormal, colours);
  s.sprite = 1;
  const int16_t sprite = claim();
  ASSERT_TRUE(define(sprite, s));
  EXPECT_EQ(texel(sprite, 4, 0), (std::array<uint8_t, 4>{9, 9, 9, 9}));
  EXPECT_FALSE(qv_Soft_GetTexel(15, 0, 0, c));
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
}

TEST_F(SoftTextureTest, BitmapCopies) {
  // 32-bit colours 0xRRGGBBAA into a 32-bit texture: the alpha byte 0xFF weighs 32, 0x07 weighs 0.
  const int16_t deep = claim();
  ASSERT_TRUE(define(deep, info(4, 4, 32, qv_TexModeNormal)));
  // The colours are given as numeric values, with red in the top byte and alpha in the lowest. Two
  // of them make the row length of 8 bytes passed below.
  const uint32_t source[2] = {0xFF0000FFu, 0x0000FF07u};
  ASSERT_TRUE(qv_Soft_BitmapToTexture_LL(deep, const_cast<uint32_t*>(source), 2, 1, 8, 32, 0, 0, 2, 1));
  const auto* texels = level<ARGBTexel>(deep, gTextureTab[deep].sizeClass);
  EXPECT_EQ(texels[0].colour, pixel565(255, 0, 0));
  EXPECT_EQ(texels[0].weight, 32);
  EXPECT_EQ(texels[1].colour, pixel565(0, 0, 255));
  EXPECT_EQ(texels[1].weight, 0);
  // A 16-bit source scaled by nearest texel: 2 x 2 onto 4 x 4.
  const int16_t wide = claim();
  ASSERT_TRUE(define(wide, info(4, 4, 16, qv_TexModeNormal)));
  const uint16_t small[4] = {1, 2, 3, 4};
  // Target column x takes source column x * 2 / 4, which gives 0, 0, 1, 1, and rows work the same
  // way. Values are repeated and not blended.
  ASSERT_TRUE(qv_Soft_BitmapToTexture_LL(wide, const_cast<uint16_t*>(small), 2, 2, 4, 16, 0, 0, 4, 4));
  EXPECT_EQ(std::vector<uint16_t>(own16(wide), own16(wide) + 16),
            (std::vector<uint16_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  EXPECT_FALSE(qv_Soft_BitmapToTexture_LL(wide, const_cast<uint32_t*>(source), 2, 1, 8, 32, 0, 0, 4, 4));
  EXPECT_EQ(gErrorCode, qv_UnsupportedBitmapToTextureDepth);
  qv_ClearError();
  EXPECT_FALSE(qv_Soft_BitmapToTexture_LL(wide, nullptr, 2, 1, 8, 16, 0, 0, 4, 4));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(SoftTextureTest, ReleaseAndRedefinitionFreeWhatWasBuilt) {
  // The second colour is half transparent, which makes the definition build an alpha palette
  // besides the colour palette and the luminance-and-fog table.
  qv_TextureInfo i = info(16, 16, 8, qv_TexModeNormal, {kBlack, grey(0x8000, 0x8000)});
  i.mipmap = 1;
  const int16_t id = claim();
  ASSERT_TRUE(define(id, i));
  // The reference stays good through the redefinition and the release, because a slot keeps its
  // place in the table and only its contents change.
  qv_TextureSlot& slot = gTextureTab[id];
  ASSERT_TRUE(slot.orgPlt && slot.alphaPlt && slot.texMipMapsPtr && slot.lumNFogTabs);
  const uint16_t row[2] = {1, 2};
  // Expands the two-colour row into the slot's expRGBPlt, so that the redefinition has that buffer
  // to free as well.
  UpdateExpPlt(id, row);
  ASSERT_NE(slot.expRGBPlt, nullptr);
  // Defined again (as qv_SetTextureInfo does): a 16-bit texture keeps nothing of the 8-bit one.
  qv_TextureInfo again = info(16, 16, 16, qv_TexModeNormal);
  ASSERT_TRUE(qv_SetTextureInfo(id, &again)) << gErrorCode;
  EXPECT_EQ(slot.orgPlt, nullptr);
  EXPECT_EQ(slot.alphaPlt, nullptr);
  EXPECT_EQ(slot.expRGBPlt, nullptr);
  EXPECT_EQ(slot.lumNFogTabs, nullptr);
  EXPECT_EQ(slot.texMipMapsPtr, nullptr);
  // The release frees the rest and marks the cache dirty.
  colorPort_.lumNFogCacheDirty = 0;
  ASSERT_TRUE(qv_ReleaseTexture(id));
  EXPECT_EQ(slot.inUse, 0);
  for (void* level : slot.bitmap) EXPECT_EQ(level, nullptr);
  EXPECT_EQ(colorPort_.lumNFogCacheDirty, 1);
  // The slot is already free, so a second release must report that and not free its buffers again.
  qv_Soft_ReleaseTexture_LL(id);
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
}

TEST_F(SoftTextureTest, MipMapBlockGoesBeforeTheReleaseAndTheOwnLevelStays) {
  // The game frees a texture's pixel block before it releases the texture.
  qv_TextureInfo i = info(16, 16, 16, qv_TexModeNormal);
  i.mipmap = 1;
  const int16_t id = claim();
  ASSERT_TRUE(define(id, i));
  // Remembers the address of the full-size level, to show that it lies outside the mip-map block
  // and is not moved or rebuilt when the block goes.
  const void* own = gTextureTab[id].bitmap[gTextureTab[id].sizeClass];
  ASSERT_TRUE(qv_ReleaseTextureBitmap(id));
  EXPECT_EQ(gTextureTab[id].bitmap[gTextureTab[id].sizeClass], own);
  EXPECT_EQ(gTextureTab[id].bitmap[gTextureTab[id].sizeClass + 1], nullptr);
  // The release must cope with a mip-map block that is already gone and still free the full-size
  // level.
  ASSERT_TRUE(qv_ReleaseTexture(id));
}

TEST_F(SoftTextureTest, PaletteRefresh) {
  const int16_t id = claim();
  ASSERT_TRUE(define(id, info(4, 4, 8, qv_TexModeNormal, {kWhite, kBlack})));
  EXPECT_EQ(gTextureTab[id].alpha, 0);
  // Changing the palette in place does not update what was derived from it. The slot counts as
  // opaque until a refresh looks at the colours again.
  gTextureTab[id].orgPlt[1].alpha = 0;
  gTextureTab[id].renderLong = 5;
  qv_Soft_RefreshTexturePalette(id, 1);  // without bit value 2: nothing
  EXPECT_EQ(gTextureTab[id].alpha, 0);
  qv_Soft_RefreshTexturePalette(id, 2);
  EXPECT_EQ(gTextureTab[id].alpha, 1);
  ASSERT_NE(gTextureTab[id].alphaPlt, nullptr);
  EXPECT_EQ(static_cast<const AlphaPltEntry*>(gTextureTab[id].alphaPlt)[1].weight, 0u);
  // The refresh also drops the value 5 set above, so a value kept from the old palette is not used
  // again.
  EXPECT_EQ(gTextureTab[id].renderLong, -1);
}

TEST_F(SoftTextureTest, NearestTextureColour) {
  const qvu_PaletteEntry colours[3] = {kBlack, kWhite, grey(0x8000)};
  // Grey is 0x1000 away in each channel and black 0x7000, so entry 2 wins. In the next call white
  // differs in red alone, by 0x0FFF.
  EXPECT_EQ(qv_Soft_NearestTextureColor(colours, 3, 0x7000, 0x7000, 0x7000), 2);
  EXPECT_EQ(qv_Soft_NearestTextureColor(colours, 3, 0xF000, 0xFFFF, 0xFFFF), 1);
  // With no colours the answer is 0, the same as for a match with entry 0, so callers cannot tell
  // the two apart by the result.
  EXPECT_EQ(qv_Soft_NearestTextureColor(colours, 0, 0xF000, 0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(qv_Soft_NearestTextureColor(nullptr, 3, 0, 0, 0), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(SoftTextureTest, ShapeCopiesLeaveRoomForExplodedDots) {
  // 100 dots in 40 explodable triangles: room for 120 dots, the end marker after the 100th.
  material(0, 255, 255, 255);
  std::vector<qv_Dot> dots;
  for (int i = 0; i < 100; ++i) dots.push_back(qv_Dot{static_cast<float>(i), 1.0f, 0.0f, 0.0f, 0.0f});
  dots.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
  std::vector<qv_Prim> prims;
  // Neighbouring triangles share corners. Once exploded they cannot, so 40 triangles need 40 * 3 =
  // 120 dots although just 100 are given.
  for (int t = 0; t < 40; ++t) {
    prims.insert(prims.end(), {qv_TexTri, 3, 0, 0, 0, 0, 0, 0, 0, t, t + 1, t + 2, kPrimListEnd});
  }
  prims.push_back(kPrimStreamEnd);
  qv_Shape shape;
  std::memset(&shape, 0, sizeof shape);
  qv_InitShape(&shape);
  shape.dots = dots.data();
  shape.prims = prims.data();
  shape.flags = kShapeExplodable;
  ASSERT_TRUE(qv_NewShapeExt(&shape)) << gErrorCode;
  EXPECT_NE(shape.dots, dots.data());
  EXPECT_EQ(shape.dots[99].x, 99.0f);
  // The marker follows the dots actually in use and not the end of the room, so code that walks
  // the dots stops after 100.
  EXPECT_EQ(shape.dots[100].x, kDotEndMarkerX);
  // Index 120 is the 121st entry: the block must hold 120 dots and an end marker behind them.
  shape.dots[120].x = 1.0f;  // the last dot of the room (the sanitizer watches the block's end)
  qv_ReleaseShape(&shape);

  // 401 primitives under the engine defaults.
  qv_AppPrefs.maxShapePrims = 400;
  std::vector<qv_Prim> many;
  // The primitives all use the same three corners, so the dots are no obstacle, and the count
  // alone is one over the limit of 400.
  for (int t = 0; t < 401; ++t) many.insert(many.end(), {qv_TexTri, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, kPrimListEnd});
  many.push_back(kPrimStreamEnd);
  qv_Shape big;
  std::memset(&big, 0, sizeof big);
  qv_InitShape(&big);
  big.dots = dots.data();
  big.prims = many.data();
  EXPECT_FALSE(qv_NewShapeExt(&big));
  EXPECT_EQ(gErrorCode, qv_MaxShapePrimNbrOverflow);
}

}  // namespace
