#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/opengl/opengl_textures.h"
#include "engine/scene/renderer_dispatch.h"
#include "tests/engine/support/ogl_fixture.h"

namespace {

using ogl_testing::OpenGLTest;

class OpenGLTextureTest : public OpenGLTest {};

std::array<uint8_t, 4> texel(int16_t id, int32_t x, int32_t y) {
  std::array<uint8_t, 4> colour{};
  EXPECT_TRUE(qv_GetTexel(id, x, y, colour.data()));
  return colour;
}

TEST_F(OpenGLTextureTest, UploadAndReadBack) {
  Picture picture = solid(8, 4, 200, 100, 50);
  picture.pixels[3 + 2 * 8] = 2;
  picture.palette[2] = qvu_PaletteEntry{0x1234, 0xFF00, 0x0000, 0x8000};
  const int16_t id = defineTexture(picture, "Snow");
  ASSERT_GE(id, 0);
  EXPECT_EQ(gErrorCode, 0);
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  EXPECT_EQ(entry.paddedWidth, 8);
  EXPECT_EQ(entry.paddedHeight, 4);
  EXPECT_FLOAT_EQ(entry.uScale, 1.0f);
  EXPECT_EQ(entry.internalFormat, GL_RGBA8);  // the video runs at 32 bits
  // OpenGL texture id + 1 holds the palette's high bytes.
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(id) + 1));
  EXPECT_EQ(texel(id, 0, 0), (std::array<uint8_t, 4>{200, 100, 50, 255}));
  EXPECT_EQ(texel(id, 3, 2), (std::array<uint8_t, 4>{0x12, 0xFF, 0x00, 0x80}));
  EXPECT_EQ(gTextureTab[id].alpha, 1);  // an entry below full alpha
  // Outside the picture: refused, nothing read past the texture.
  uint8_t colour[4];
  EXPECT_FALSE(qv_GetTexel(id, 8, 0, colour));
  EXPECT_EQ(gErrorCode, qv_illegalTextureWidth);
  qv_ClearError();
  // Released: the OpenGL texture goes, the slot is free.
  ASSERT_TRUE(qv_ReleaseTexture(id));
  EXPECT_FALSE(glIsTexture(static_cast<GLuint>(id) + 1));
  EXPECT_EQ(gTextureTab[id].inUse, 0);
  EXPECT_EQ(gOGL.textures[id].paddedWidth, 0);
}

TEST_F(OpenGLTextureTest, SizeRules) {
  // 512 wide is refused with 2109 although the card takes larger textures.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  ASSERT_GT(largest, 512);
  Picture wide = solid(512, 8, 1, 2, 3);
  EXPECT_EQ(defineTexture(wide, "Wide"), -1);
  EXPECT_EQ(gErrorCode, qv_OGLTextureSizeOverflow);
  qv_ClearError();
  qv_ReleaseAllTextures();
  // An ordinary texture needs power-of-two sides.
  Picture odd = solid(100, 64, 1, 2, 3);
  EXPECT_EQ(defineTexture(odd, "Odd"), -1);
  EXPECT_EQ(gErrorCode, qv_illegalTextureWidth);
  qv_ClearError();
  qv_ReleaseAllTextures();
  // A sprite is padded: 100 x 60 becomes 128 x 64 with scales 0.78125 and 0.9375.
  Picture sprite = solid(100, 60, 10, 20, 30);
  const int16_t id = defineTexture(sprite, "Sprite", 0, true);
  ASSERT_GE(id, 0) << gErrorCode;
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  EXPECT_EQ(entry.paddedWidth, 128);
  EXPECT_EQ(entry.paddedHeight, 64);
  EXPECT_FLOAT_EQ(entry.uScale, 0.78125f);
  EXPECT_FLOAT_EQ(entry.vScale, 0.9375f);
  EXPECT_EQ(gTextureTab[id].width, 100);
  EXPECT_EQ(gTextureTab[id].alpha, 1);  // sprites count as alpha textures
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id) + 1);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glBindTexture(GL_TEXTURE_2D, 0);
  gOGL.boundTexture = -2;
  EXPECT_EQ(width, 128);
  // The padding is cleared; the last texel row of the picture is its own (rows are padded rows).
  EXPECT_EQ(texel(id, 99, 59), (std::array<uint8_t, 4>{10, 20, 30, 255}));
}

// A sprite's key texels stay see-through but take their visible neighbours' colour, so that the linear
// filter fades the sprite's edge in its own colour instead of darkening it toward the key's black; a
// key texel with no visible neighbour keeps the key colour.
TEST_F(OpenGLTextureTest, SpriteKeyTexelsTakeTheirNeighboursColour) {
  Picture picture = solid(8, 4, 200, 40, 30);
  for (int32_t y = 0; y < 4; ++y) picture.pixels[static_cast<size_t>(y) * 8] = 0;  // the key column
  picture.pixels[7] = 0, picture.pixels[6] = 0, picture.pixels[15] = 0, picture.pixels[14] = 0;
  picture.pixels[6 + 8 * 2] = 0, picture.pixels[7 + 8 * 2] = 0, picture.pixels[6 + 8 * 3] = 0;
  picture.pixels[7 + 8 * 3] = 0;  // the right two columns: the far one has no visible neighbour
  picture.pixels[3 + 8 * 1] = 2;
  picture.palette[2] = qvu_PaletteEntry{0x6400, 0x6400, 0xFF00, 0xFFFF};
  const int16_t id = qv_GetNewTexture();
  const uint8_t black[4] = {0, 0, 0, 0};
  ASSERT_TRUE(qv_DefineSpriteTexture(id, picture.pixels.data(), 8, 4, 8, 8, picture.palette.data(), 256, 0, 0, black,
                                     "Keyed", 0));
  EXPECT_EQ(texel(id, 0, 0), (std::array<uint8_t, 4>{200, 40, 30, 0}));
  EXPECT_EQ(texel(id, 2, 1), (std::array<uint8_t, 4>{200, 40, 30, 255}));  // visible texels as they are
  EXPECT_EQ(texel(id, 3, 1), (std::array<uint8_t, 4>{100, 100, 255, 255}));
  EXPECT_EQ(texel(id, 6, 0), (std::array<uint8_t, 4>{200, 40, 30, 0}));
  EXPECT_EQ(texel(id, 7, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(OpenGLTextureTest, SolidAndAlphaHalvesMerge) {
  const int16_t id = qv_GetNewTexture();
  Picture colours = solid(4, 4, 255, 0, 0);
  Picture greys = solid(4, 4, 0, 0, 0);
  greys.palette[1] = qvu_PaletteEntry{0x8000, 0x8000, 0x8000, 0xFFFF};
  ASSERT_TRUE(qv_DefineTexture(id, colours.pixels.data(), 4, 4, 4, 8, colours.palette.data(), 256, "Pair.s",
                               qv_TexModeSolidHalf));
  ASSERT_TRUE(qv_DefineTexture(id, greys.pixels.data(), 4, 4, 4, 8, greys.palette.data(), 256, "Pair.a",
                               qv_TexModeAlphaHalf));
  EXPECT_EQ(gTextureTab[id].mode, qv_TexModeSolidAlpha);
  // The colour from the solid half, the alpha from the alpha half's grey level (3 x 0x8000 / 768).
  EXPECT_EQ(texel(id, 1, 1), (std::array<uint8_t, 4>{255, 0, 0, 128}));
  // A half of another size does not fit.
  const int16_t other = qv_GetNewTexture();
  Picture small = solid(4, 4, 1, 1, 1);
  Picture large = solid(8, 4, 1, 1, 1);
  ASSERT_TRUE(qv_DefineTexture(other, small.pixels.data(), 4, 4, 4, 8, small.palette.data(), 256, "B.s", 1));
  EXPECT_FALSE(qv_DefineTexture(other, large.pixels.data(), 8, 4, 8, 8, large.palette.data(), 256, "B.a", 2));
  EXPECT_EQ(gErrorCode, qv_IncoherentAlphaAndSolidTexWidth);
}

TEST_F(OpenGLTextureTest, ScalePalettesAndDirectColour) {
  // A scale texture draws intensities: grey 0xC000 becomes white with alpha 2e - 0xFFFE.
  Picture scale = solid(4, 4, 0, 0, 0);
  scale.palette[1] = qvu_PaletteEntry{0xC000, 0xC000, 0xC000, 0xFFFF};
  const int16_t id = defineTexture(scale, "Shade", qv_TexModeScale);
  ASSERT_GE(id, 0);
  EXPECT_EQ(texel(id, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, (2 * 0xC000 - 0xFFFE) >> 8}));
  EXPECT_EQ(scale.palette[1].red, 0xC000);  // the caller's palette is left as it was
  // 16-bit pictures: channels x 8, opaque; the bitmap update writes the top-left corner.
  std::vector<uint16_t> bits(16, static_cast<uint16_t>((31 << 10) | (16 << 5) | 1));
  const int16_t direct = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineTexture(direct, bits.data(), 4, 4, 8, 16, nullptr, 0, "Direct", 0));
  EXPECT_EQ(texel(direct, 3, 3), (std::array<uint8_t, 4>{248, 128, 8, 255}));
  std::vector<uint32_t> rgba(4, 0xFF030201u);  // bytes 1, 2, 3, 255
  ASSERT_TRUE(qv_BitmapToTexture(direct, rgba.data(), 2, 2, 8, 32, 0, 0, 2, 2));
  EXPECT_EQ(texel(direct, 1, 1), (std::array<uint8_t, 4>{1, 2, 3, 255}));  // the kept read-back was renewed
  EXPECT_EQ(texel(direct, 2, 2), (std::array<uint8_t, 4>{248, 128, 8, 255}));
}

TEST_F(OpenGLTextureTest, MipmapsAndWrap) {
  qv_AppPrefs.mipMapTextures = 1;
  Picture picture = solid(16, 16, 40, 80, 120);
  const int16_t id = defineTexture(picture, "Mipped");
  ASSERT_GE(id, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id) + 1);
  GLint level4 = 0, minFilter = 0, wrap = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &level4);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  std::vector<uint8_t> smallest(4);
  glGetTexImage(GL_TEXTURE_2D, 4, GL_RGBA, GL_UNSIGNED_BYTE, smallest.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  gOGL.boundTexture = -2;
  EXPECT_EQ(level4, 1);  // 16, 8, 4, 2, 1
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_EQ(wrap, GL_REPEAT);
  EXPECT_EQ(smallest, (std::vector<uint8_t>{40, 80, 120, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLTextureTest, BitmapConversion) {
  // GL-free: the conversion of every depth, flipped or not.
  const uint8_t indices[4] = {0, 1, 2, 3};
  std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0, 0, 0, 0});
  palette[1] = {0xFF00, 0x1100, 0x2200, 0x3300};
  palette[3] = {0x0100, 0x0200, 0x0300, 0x0400};
  std::vector<uint8_t> out(16);
  ASSERT_TRUE(ConvertBitmap(indices, palette.data(), 2, 2, 2, 8, out.data(), 8, true, false));
  // Flipped: the source's second row (indices 2, 3) comes first.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0xFF, 0x11, 0x22, 0x33}));
  ASSERT_TRUE(ConvertBitmap(indices, palette.data(), 2, 2, 2, 8, out.data(), 2, false, true));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 3);
  const uint16_t pixel = 0x7FFF;
  ASSERT_TRUE(ConvertBitmap(&pixel, nullptr, 1, 1, 2, 16, out.data(), 4, false, false));
  EXPECT_EQ(out[0], 248);
  EXPECT_EQ(out[3], 255);
  EXPECT_FALSE(ConvertBitmap(indices, nullptr, 2, 2, 2, 8, out.data(), 8, false, false));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  EXPECT_FALSE(ConvertBitmap(indices, palette.data(), 2, 2, 2, 24, out.data(), 8, false, false));
  EXPECT_EQ(gErrorCode, qv_OGLillegalTextureDepth);
  qv_ClearError();
}

TEST_F(OpenGLTextureTest, ScalePaletteConversion) {
  const qvu_PaletteEntry in[4] = {
      {65535, 65535, 65535, 1}, {32767, 32767, 32767, 1}, {0, 0, 0, 1}, {30000, 30000, 30000, 7}};
  qvu_PaletteEntry out[4];
  qv_ConvertToScalePalette(in, 4, 5, out);
  EXPECT_EQ(out[0].red, 0xFFFF);
  EXPECT_EQ(out[0].alpha, 0xFFFF);
  EXPECT_EQ(out[1].red, 0xFFFF);
  EXPECT_EQ(out[1].alpha, 0);
  EXPECT_EQ(out[2].red, 0);
  EXPECT_EQ(out[2].alpha, 0xFFFE);
  EXPECT_EQ(out[3].alpha, 0xFFFE - 60000);
  qvu_PaletteEntry same[1] = {{30000, 30000, 30000, 7}};
  qv_ConvertToScalePalette(same, 1, 7, same);  // in place
  EXPECT_EQ(same[0].red, 0);
  EXPECT_EQ(same[0].alpha, 0xFFFF - 30000);
  qv_ConvertToScalePalette(in, 4, 6, out);
  EXPECT_EQ(gErrorCode, qv_illegalTextureModeConversion);
  qv_ClearError();
}

TEST_F(OpenGLTextureTest, EightBitTexturesKeepTheirColoursInTheSlot) {
  // The info record reports an 8-bit texture's colours; a pair's are its colour map's, in either order.
  Picture plain = solid(4, 4, 10, 20, 30);
  const int16_t id = defineTexture(plain, "Plain");
  ASSERT_GE(id, 0);
  qv_TextureInfo info{};
  ASSERT_TRUE(qv_GetTextureInfo(id, &info));
  ASSERT_NE(info.palette, nullptr);
  EXPECT_NE(info.palette, plain.palette.data());
  EXPECT_EQ(info.palette[1].red, plain.palette[1].red);
  for (bool coloursFirst : {true, false}) {
    SCOPED_TRACE(coloursFirst);
    const int16_t pair = qv_GetNewTexture();
    Picture colours = solid(4, 4, 255, 0, 0);
    Picture greys = solid(4, 4, 128, 128, 128);
    const auto half = [&](bool colourMap) {
      Picture& p = colourMap ? colours : greys;
      return qv_DefineTexture(pair, p.pixels.data(), 4, 4, 4, 8, p.palette.data(), 256, "Pair",
                              colourMap ? qv_TexModeSolidHalf : qv_TexModeAlphaHalf);
    };
    ASSERT_TRUE(half(coloursFirst));
    ASSERT_TRUE(half(!coloursFirst));
    ASSERT_TRUE(qv_GetTextureInfo(pair, &info));
    ASSERT_NE(info.palette, nullptr);
    EXPECT_EQ(info.palette[1].red, 0xFFFF);
    EXPECT_EQ(info.palette[1].green, 0);
    ASSERT_TRUE(qv_ReleaseTexture(pair));
    EXPECT_EQ(gTextureTab[pair].orgPlt, nullptr);
  }
  // 16-bit textures have none.
  std::vector<uint16_t> pixels(16, 0x1234);
  const int16_t direct = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineTexture(direct, pixels.data(), 4, 4, 8, 16, nullptr, 0, "Direct", 0));
  EXPECT_EQ(gTextureTab[direct].orgPlt, nullptr);
}

}  // namespace
