#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/data/sprite_texture.h"
#include "tests/engine/support/texture_fixture.h"

namespace {

using texture_testing::EngineFixture;
using texture_testing::Picture8;

std::vector<int16_t> spans(const int16_t* row) {
  std::vector<int16_t> out;
  if (!row) return out;
  for (; *row != qv_kSpanEnd; ++row) out.push_back(*row);
  return out;
}

class SpriteTextureTest : public EngineFixture {};

// Span masks and sprite keys under the software renderer, which is the one that builds the masks.
// (The back end is not asked: these tests only claim slots and call the mask and key operations.)
class SoftwareSpriteTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    qv_AppPrefs.rendererKind = qv_kRendererSoftware;
  }
};

TEST(SpriteSpanMask, RowsOfTheExamples) {
  // key, opaque, opaque, key | four opaque | four key
  const uint8_t pixels[] = {0, 5, 5, 0, 1, 2, 3, 4, 0, 0, 0, 0};
  int16_t** mask = qv_BuildSpriteSpanMask(pixels, 4, 3, 4, 8, 0);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(spans(mask[0]), (std::vector<int16_t>{-1, 1}));
  EXPECT_EQ(spans(mask[1]), (std::vector<int16_t>{-2, 2}));
  EXPECT_EQ(mask[2], nullptr);
  std::free(mask);

  // 16-bit pixels, two runs in one row.
  const uint16_t wide[] = {7, 1, 7, 1, 1, 7};
  mask = qv_BuildSpriteSpanMask(wide, 6, 1, 12, 16, 7);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(spans(mask[0]), (std::vector<int16_t>{-2, -1, 0, 2}));
  std::free(mask);
}

TEST_F(SoftwareSpriteTest, DummyMaskAndMakeSprite) {
  int16_t id = qv_GetNewTexture();
  gTextureTab[id].width = 6;
  gTextureTab[id].height = 2;
  ASSERT_TRUE(qv_MakeSpriteTexture(id));
  EXPECT_EQ(gTextureTab[id].sprite, 1);
  EXPECT_EQ(gTextureTab[id].transparentIndex, -1);
  ASSERT_EQ(gTextureTab[id].spanMaskPresent, 1);
  EXPECT_EQ(spans(gTextureTab[id].spanMask[0]), (std::vector<int16_t>{-3, 3}));
  EXPECT_EQ(spans(gTextureTab[id].spanMask[1]), (std::vector<int16_t>{-3, 3}));
  int16_t** before = gTextureTab[id].spanMask;
  ASSERT_TRUE(qv_MakeSpriteTexture(id));  // already a sprite: nothing happens
  EXPECT_EQ(gTextureTab[id].spanMask, before);
}

TEST_F(SpriteTextureTest, DummyMaskOnlyForTheSoftwareRenderer) {
  int16_t id = qv_GetNewTexture();
  gTextureTab[id].width = 4;
  gTextureTab[id].height = 4;
  ASSERT_TRUE(qv_CreateDummySpriteMask(id));
  EXPECT_EQ(gTextureTab[id].spanMask, nullptr);
}

TEST_F(SpriteTextureTest, SpriteWithoutKey) {
  int16_t id = qv_GetNewTexture();
  Picture8 picture(16, 16);
  const uint8_t black[4] = {0, 0, 0, 0};
  ASSERT_TRUE(qv_DefineSpriteTexture(id, picture.pixels.data(), 16, 16, 16, 8, picture.palette.data(), 256, -1, 0, black,
                                     "Tag", qv_TexModeNormal));
  EXPECT_EQ(gTextureTab[id].sprite, 1);
  EXPECT_EQ(gTextureTab[id].transparentIndex, -1);
  EXPECT_EQ(gTextureTab[id].alpha, 1);  // sprites are drawn with alpha
  qv_TextureInfo info;
  ASSERT_TRUE(qv_GetTextureInfo(id, &info));
  EXPECT_EQ(info.sprite, 1);
  EXPECT_EQ(info.transparentValue, -1);
  // The sprite flag does not stay when the slot is defined again as an ordinary texture.
  ASSERT_TRUE(define(id, picture, "Tag"));
  EXPECT_EQ(gTextureTab[id].sprite, 0);
}

TEST_F(SpriteTextureTest, EightBitKeyTakesTheKeyColour) {
  int16_t id = qv_GetNewTexture();
  Picture8 picture(8, 8);
  picture.at(0, 0) = 7;
  const uint8_t key[4] = {10, 20, 30, 99};
  ASSERT_TRUE(qv_DefineSpriteTexture(id, picture.pixels.data(), 8, 8, 8, 8, picture.palette.data(), 256, 0, 0, key,
                                     "Keyed", qv_TexModeNormal));
  EXPECT_EQ(picture.palette[7].red, 10);
  EXPECT_EQ(picture.palette[7].green, 20);
  EXPECT_EQ(picture.palette[7].blue, 30);
  EXPECT_EQ(picture.palette[7].alpha, 0);
  EXPECT_EQ(gTextureTab[id].transparentIndex, 7);
  qv_TextureInfo info;
  ASSERT_TRUE(qv_GetTextureInfo(id, &info));
  EXPECT_EQ(info.transparentValue, 7);

  // In other modes the palette stays.
  int16_t scaled = qv_GetNewTexture();
  Picture8 second(8, 8);
  second.at(2, 1) = 9;
  ASSERT_TRUE(qv_DefineSpriteTexture(scaled, second.pixels.data(), 8, 8, 8, 8, second.palette.data(), 256, 2, 1, key,
                                     "Scaled", qv_TexModeScale));
  EXPECT_EQ(second.palette[9].alpha, 0xFFFF);
  EXPECT_EQ(gTextureTab[scaled].transparentIndex, 9);
}

TEST_F(SoftwareSpriteTest, DefiningBuildsTheMasks) {
  // Row 0: key, 3, 3, key; row 1: all 3. The key is the pixel at (0, 0).
  Picture8 keyed(4, 2);
  for (int x = 0; x < 4; ++x) keyed.at(x, 1) = 3;
  keyed.at(1, 0) = keyed.at(2, 0) = 3;
  const uint8_t black[4] = {0, 0, 0, 0};
  int16_t id = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineSpriteTexture(id, keyed.pixels.data(), 4, 2, 4, 8, keyed.palette.data(), 256, 0, 0, black,
                                     "Keyed", qv_TexModeNormal));
  ASSERT_EQ(gTextureTab[id].spanMaskPresent, 1);
  EXPECT_EQ(spans(gTextureTab[id].spanMask[0]), (std::vector<int16_t>{-1, 1}));
  EXPECT_EQ(spans(gTextureTab[id].spanMask[1]), (std::vector<int16_t>{-2, 2}));
  // The key entry is left out of the alpha rule here, so the sprite is alpha only as a sprite.
  EXPECT_EQ(keyed.palette[0].alpha, 0);

  // In mode 2 the value 0 is transparent, whatever the key pixel holds.
  Picture8 alphaHalf(4, 1);
  alphaHalf.at(0, 0) = 9;
  alphaHalf.at(3, 0) = 9;
  int16_t half = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineSpriteTexture(half, alphaHalf.pixels.data(), 4, 1, 4, 8, alphaHalf.palette.data(), 256, 0, 0,
                                     black, "Half", qv_TexModeAlphaHalf));
  EXPECT_EQ(spans(gTextureTab[half].spanMask[0]), (std::vector<int16_t>{-2, -1, 1, 2}));

  // Without a key: the dummy mask. Redefining frees the old mask (the sanitizer sees any leak).
  ASSERT_TRUE(qv_DefineSpriteTexture(id, keyed.pixels.data(), 4, 2, 4, 8, keyed.palette.data(), 256, qv_kNoSpriteKey,
                                     0, black, "Keyed", qv_TexModeNormal));
  EXPECT_EQ(gTextureTab[id].transparentIndex, -1);
  EXPECT_EQ(spans(gTextureTab[id].spanMask[0]), (std::vector<int16_t>{-2, 2}));
  ASSERT_TRUE(qv_ReleaseTexture(id));
  EXPECT_EQ(gTextureTab[id].spanMask, nullptr);
}

TEST_F(SpriteTextureTest, SpriteRefusals) {
  int16_t id = qv_GetNewTexture();
  Picture8 picture(8, 8);
  const uint8_t key[4] = {0, 0, 0, 0};
  const struct {
    int16_t id;
    int32_t width, height;
    int16_t keyX, keyY;
    bool nullKey;
    int16_t code;
  } cases[] = {
      {id, 8, 8, 0, 0, true, qv_NILPointerInParameter},
      {16, 8, 8, 0, 0, false, qv_TextureOverflow},
      {9, 8, 8, 0, 0, false, qv_TextureNotActive},
      {id, 0, 8, 0, 0, false, qv_illegalSpriteTextureWidth},
      {id, 8, 1025, 0, 0, false, qv_illegalSpriteTextureHeight},
      {id, 8, 8, 8, 0, false, qv_illegalSpriteTextureWidth},   // key outside the bitmap
      {id, 8, 8, 0, 12, false, qv_illegalSpriteTextureHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    qv_ClearError();
    EXPECT_FALSE(qv_DefineSpriteTexture(c.id, picture.pixels.data(), c.width, c.height, c.width, 8,
                                        picture.palette.data(), 256, c.keyX, c.keyY, c.nullKey ? nullptr : key, "s",
                                        qv_TexModeNormal));
    EXPECT_EQ(gErrorCode, c.code);
  }
  qv_ClearError();
  EXPECT_FALSE(qv_DefineSpriteTexture(id, picture.pixels.data(), 8, 8, 8, 8, nullptr, 256, 0, 0, key, "s",
                                      qv_TexModeNormal));
  EXPECT_EQ(gErrorCode, qv_MissingTexturePalette);
}

// The normals are normalised with the engine's table square root: the engine runs.
using GreyToVectorMap = EngineFixture;

TEST_F(GreyToVectorMap, ConstantHeightPointsUp) {
  std::vector<uint8_t> grey(5 * 3, 90);
  std::vector<float> out(5 * 3 * 3, -9.0f);
  ASSERT_TRUE(qv_ConvertGrayToVectorMap(grey.data(), 5, 3, 5, out.data(), 1.0f, 4.0f));
  for (size_t i = 0; i < out.size(); i += 3) {
    EXPECT_NEAR(out[i], 0.0f, 1e-6f);
    EXPECT_NEAR(out[i + 1], 0.0f, 1e-6f);
    EXPECT_NEAR(out[i + 2], 1.0f, 1e-3f);
  }
  EXPECT_FALSE(qv_ConvertGrayToVectorMap(nullptr, 5, 3, 5, out.data(), 1.0f, 4.0f));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(GreyToVectorMap, SlopeTiltsTheNormal) {
  // Heights rising to the right (x) tilt every normal away from +x; rows are alike, so y stays 0.
  const int w = 8, h = 4;
  std::vector<uint8_t> grey(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) grey[y * w + x] = static_cast<uint8_t>(100 + x * 10);
  }
  std::vector<float> out(w * h * 3);
  ASSERT_TRUE(qv_ConvertGrayToVectorMap(grey.data(), w, h, w, out.data(), 1.0f, 8.0f));
  const float* v = &out[(1 * w + 3) * 3];  // an inner pixel
  EXPECT_LT(v[0], 0.0f);
  EXPECT_NEAR(v[1], 0.0f, 1e-5f);
  EXPECT_GT(v[2], 0.0f);
  EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-3f);
}

TEST_F(SpriteTextureTest, ZMapPairs) {
  int16_t base = newTexture("Ground");
  int16_t depth = newTexture("GroundDepth", qv_TexModeZMap);
  ASSERT_TRUE(qv_SetTextureZMapTexture(base, depth));
  EXPECT_EQ(gTextureTab[base].zMapTexture, depth);
  EXPECT_FALSE(qv_SetTextureZMapTexture(depth, base));
  EXPECT_EQ(gErrorCode, qv_ZTextureModeNotZMap);
  qv_ClearError();
  EXPECT_FALSE(qv_SetTextureZMapTexture(base, 13));
  EXPECT_EQ(gErrorCode, qv_TextureNotActive);
}

}  // namespace
