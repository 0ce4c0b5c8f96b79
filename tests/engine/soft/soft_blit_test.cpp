// The software sprite blit: whole blits against a per-pixel reading of the quad's mapping (axis-aligned
// at whole scales, rotated and mirrored at random), the path choice, the refusals, clipping to the
// image, the tinted palette's rebuilds, the alpha choices, degenerate quads and the dispatch under
// kind 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_dispatch.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/soft/soft_blit.h"
#include "tests/engine/support/soft_scene.h"

namespace {

using soft_testing::SoftSceneTest;

constexpr uint16_t kBack = 0x1234;

class BlitTest : public SoftSceneTest {
 protected:
  int32_t viewWidth() const override { return 160; }
  int32_t viewHeight() const override { return 100; }
  void SetUp() override {
    SoftSceneTest::SetUp();
    fillImage(kBack);
    target_ = {image_.data(), viewWidth() * 2, viewWidth(), viewHeight(), {0, 0, viewWidth(), viewHeight()}};
  }

  // An 8-bit sprite whose texels are 1 + (x + 3y) % 200, with key index 0 on every seventh texel
  // (the first one is the key position); colours from a fixed random palette.
  int16_t sprite8(int32_t w, int32_t h, int16_t mode = qv_TexModeNormal) {
    fillTexels8(w, h);
    const int16_t id = qv_GetNewTexture();
    const uint8_t keyColour[4] = {0, 0, 0, 0};
    EXPECT_TRUE(qv_DefineSpriteTexture(id, texels_.data(), w, h, w, 8, palette_.data(), 256, 0, 0, keyColour,
                                       "blit", mode))
        << gErrorCode;
    return id;
  }
  // The texels and palette of sprite8.
  void fillTexels8(int32_t w, int32_t h) {
    texels_.assign(static_cast<size_t>(w) * h, 0);
    for (int32_t i = 0; i < w * h; ++i) {
      texels_[static_cast<size_t>(i)] = i % 7 == 0 ? 0 : static_cast<uint8_t>(1 + (i % w + 3 * (i / w)) % 200);
    }
    std::mt19937 rng(7);
    palette_.assign(256, qvu_PaletteEntry{});
    for (auto& e : palette_) {
      e = {static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), 0xFFFF};
    }
  }
  // A 16-bit sprite of random 5:6:5 colours, the colour of texel 0 being the key.
  int16_t sprite16(int32_t w, int32_t h) {
    std::mt19937 rng(11);
    wide_.assign(static_cast<size_t>(w) * h, 0);
    for (auto& t : wide_) t = static_cast<uint16_t>(rng() % 5 == 0 ? 0x0841 : rng());
    wide_[0] = 0x0841;
    const int16_t id = qv_GetNewTexture();
    const uint8_t keyColour[4] = {8, 8, 8, 0};  // packs to 0x0841: key pixels stay the key
    EXPECT_TRUE(qv_DefineSpriteTexture(id, wide_.data(), w, h, 2 * w, 16, nullptr, 0, 0, 0, keyColour, "blit16", 0))
        << gErrorCode;
    return id;
  }

  bool blit(int16_t id, std::vector<float> corners, std::array<uint8_t, 4> tint = {128, 128, 128, 255}) {
    corners.resize(8);
    return qv_Soft_BlitSpriteTexture(id, corners.data(), tint.data(), &target_);
  }

  // The tinted colour of palette entry k, packed 5:6:5 from the channels' top bits.
  uint16_t tinted(int32_t k, std::array<uint8_t, 4> tint) const {
    const auto c = [&](uint16_t v, uint8_t t) { return std::min<uint32_t>((uint32_t{v} * t) >> 7, 0xFFFF); };
    const qvu_PaletteEntry& e = palette_[static_cast<size_t>(k)];
    return static_cast<uint16_t>((c(e.red, tint[0]) >> 11) << 11 | (c(e.green, tint[1]) >> 10) << 5 |
                                 c(e.blue, tint[2]) >> 11);
  }

  // The image a blit should leave: every pixel of the clip rectangle whose mapped texel lies inside
  // the texture and is not the key takes `colour` of the texel (8-bit plain, or 16-bit plain).
  std::vector<uint16_t> expectedImage(const qv_BlitGradients& g, int32_t w, int32_t h, bool eightBit,
                                      std::array<uint8_t, 4> tint, bool axisAligned) const {
    std::vector<uint16_t> out(image_.size(), kBack);
    const int32_t* c = target_.clip;
    for (int32_t y = std::max(c[1], 0); y < std::min(c[3], viewHeight()); ++y) {
      for (int32_t x = std::max(c[0], 0); x < std::min(c[2], viewWidth()); ++x) {
        const int64_t dx = x - g.x0, dy = y - g.y0;
        const int64_t u = axisAligned ? dx * g.dudx : int64_t{g.dudx} * dx + int64_t{g.dudy} * dy;
        const int64_t v = axisAligned ? int64_t{g.dvdy} * dy : int64_t{g.dvdx} * dx + int64_t{g.dvdy} * dy;
        if (u < 0 || v < 0 || (u >> 16) >= w || (v >> 16) >= h) continue;
        const size_t i = static_cast<size_t>(v >> 16) * w + static_cast<size_t>(u >> 16);
        if (eightBit) {
          if (texels_[i] != 0) out[static_cast<size_t>(y) * viewWidth() + x] = tinted(texels_[i], tint);
        } else if (wide_[i] != 0x0841) {
          out[static_cast<size_t>(y) * viewWidth() + x] = wide_[i];
        }
      }
    }
    return out;
  }

  size_t changedPixels() const {
    return static_cast<size_t>(std::count_if(image_.begin(), image_.end(), [](uint16_t p) { return p != kBack; }));
  }

  qv_SoftBlitTarget target_{};
  std::vector<uint8_t> texels_;
  std::vector<uint16_t> wide_;
  std::vector<qvu_PaletteEntry> palette_;
};

TEST_F(BlitTest, AxisAlignedQuadsDrawTheOpaqueTexelsAtWholeScales) {
  const int16_t id = sprite8(64, 32);
  // Scale 1 (the corners of the 64 x 32 case), then scale 2 cut by the image, then a clip rectangle.
  const std::vector<std::vector<float>> cases = {
      {10, 10, 74, 10, 10, 42}, {40, 30, 168, 30, 40, 94}, {-20.0f, -6.0f, 44.0f, -6.0f, -20.0f, 26.0f}};
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    fillImage(kBack);
    if (k == 2) target_.clip[0] = 5, target_.clip[1] = 3, target_.clip[2] = 30, target_.clip[3] = 200;
    const qv_BlitGradients g = qv_Soft_BlitGradients(cases[k].data(), 64, 32);
    ASSERT_TRUE(g.axisAligned);
    ASSERT_TRUE(blit(id, cases[k]));
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(image_, expectedImage(g, 64, 32, true, {128, 128, 128, 255}, true));
  }
  EXPECT_EQ(qv_Soft_BlitGradients(cases[0].data(), 64, 32).dudx, 65536);
  EXPECT_EQ(qv_Soft_BlitGradients(cases[0].data(), 64, 32).dvdy, 65536);
}

TEST_F(BlitTest, RotatedAndMirroredQuadsFollowTheirMapping) {
  const int16_t id8 = sprite8(37, 23);
  const int16_t id16 = sprite16(20, 29);
  // Swapping the first two corners of the axis-aligned case takes the rotated path.
  EXPECT_FALSE(qv_Soft_BlitGradients(std::vector<float>{74, 10, 10, 10, 10, 42}.data(), 64, 32).axisAligned);
  std::mt19937 rng(121);
  std::uniform_real_distribution<float> pos(-40.0f, 200.0f);
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE(trial);
    fillImage(kBack);
    const bool eightBit = trial % 2 == 0;
    const int32_t w = eightBit ? 37 : 20, h = eightBit ? 23 : 29;
    std::vector<float> corners;
    if (trial < 4) {
      // Mirrored horizontally and vertically.
      corners = trial / 2 == 0 ? std::vector<float>{90, 20, 30, 20, 90, 60} : std::vector<float>{30, 80, 90, 80, 30, 20};
    } else {
      // A random parallelogram around a random centre, rotated and scaled.
      const float cx = pos(rng), cy = pos(rng) * 0.5f, angle = static_cast<float>(rng() % 628) / 100.0f;
      const float sx = 0.3f + static_cast<float>(rng() % 300) / 100.0f, sy = (rng() % 2 ? -1.0f : 1.0f) * sx;
      const float c = std::cos(angle), s = std::sin(angle);
      corners = {cx, cy, cx + c * w * sx, cy + s * w * sx, cx - s * h * sy, cy + c * h * sy};
    }
    target_.clip[0] = static_cast<int32_t>(rng() % 40) - 10;
    target_.clip[1] = static_cast<int32_t>(rng() % 40) - 10;
    target_.clip[2] = target_.clip[0] + static_cast<int32_t>(rng() % 200);
    target_.clip[3] = target_.clip[1] + static_cast<int32_t>(rng() % 150);
    const std::array<uint8_t, 4> tint = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                         static_cast<uint8_t>(rng()), 255};
    const qv_BlitGradients g = qv_Soft_BlitGradients(corners.data(), w, h);
    if (g.axisAligned) continue;
    ASSERT_TRUE(blit(eightBit ? id8 : id16, corners, tint));
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_EQ(image_, expectedImage(g, w, h, eightBit, tint, false));
  }
  // A quad whose texture lies wholly left of the clip rectangle: no row meets it.
  fillImage(kBack);
  target_.clip[0] = 100;
  ASSERT_TRUE(blit(id8, {10, 10, 50, 20, 0, 50}));
  EXPECT_EQ(changedPixels(), 0u);
}

TEST_F(BlitTest, RefusalsAndEmptyClipsDrawNothing) {
  const int16_t id = sprite8(16, 16);
  const int16_t unused = 15;
  ASSERT_FALSE(qv_IsTextureActive(unused));
  const int16_t plain = qv_GetNewTexture();
  std::vector<uint8_t> bitmap(64, 1);
  std::vector<qvu_PaletteEntry> pal(256, qvu_PaletteEntry{0xFFFF, 0, 0, 0xFFFF});
  ASSERT_TRUE(qv_DefineTexture(plain, bitmap.data(), 8, 8, 8, 8, pal.data(), 256, "plain", 0));
  const int16_t scale = sprite8(8, 8, qv_TexModeScale);
  const int16_t released = sprite8(8, 8);
  void* pixels = gTextureTab[released].bitmap[0];
  gTextureTab[released].bitmap[0] = nullptr;
  const int16_t noPalette = sprite8(8, 8);
  qvu_PaletteEntry* keep = gTextureTab[noPalette].orgPlt;
  gTextureTab[noPalette].orgPlt = nullptr;

  float corners[8] = {10, 10, 26, 10, 10, 26};
  const uint8_t tint[4] = {128, 128, 128, 255};
  qv_SoftBlitTarget noImage = target_;
  noImage.imageBase = nullptr;
  struct Case {
    const char* name;
    int16_t id;
    const float* corners;
    const uint8_t* tint;
    const qv_SoftBlitTarget* target;
    int32_t code;
  };
  const Case cases[] = {
      {"null corners", id, nullptr, tint, &target_, 106},
      {"null tint", id, corners, nullptr, &target_, 106},
      {"null target", id, corners, tint, nullptr, 106},
      {"null image", id, corners, tint, &noImage, 106},
      {"id at maxTextures", 16, corners, tint, &target_, 800},
      {"negative id", -1, corners, tint, &target_, 800},
      {"unused slot", unused, corners, tint, &target_, 801},
      {"no pixels", released, corners, tint, &target_, 835},
      {"not a sprite", plain, corners, tint, &target_, 837},
      {"scale mode", scale, corners, tint, &target_, 836},
      {"no palette", noPalette, corners, tint, &target_, 812},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_ClearError();
    EXPECT_FALSE(qv_Soft_BlitSpriteTexture(c.id, c.corners, c.tint, c.target));
    EXPECT_EQ(gErrorCode, c.code);
    EXPECT_EQ(changedPixels(), 0u);
  }
  gTextureTab[noPalette].orgPlt = keep;
  gTextureTab[released].bitmap[0] = pixels;
  qv_ClearError();

  // Alpha 0, an empty clip rectangle and one outside the image draw nothing and report nothing.
  EXPECT_TRUE(blit(id, {10, 10, 26, 10, 10, 26}, {128, 128, 128, 0}));
  for (const std::array<int32_t, 4>& clip : {std::array<int32_t, 4>{20, 0, 20, 100}, {0, 30, 160, 30},
                                             {160, 0, 300, 100}, {-50, -50, 0, 0}}) {
    std::copy(clip.begin(), clip.end(), target_.clip);
    EXPECT_TRUE(blit(id, {10, 10, 26, 10, 10, 26}));
  }
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(changedPixels(), 0u);
}

TEST_F(BlitTest, TintedPaletteAndAlphaChoices) {
  const int16_t id = sprite8(16, 16);
  const std::vector<float> corners = {10, 10, 26, 10, 10, 26};
  ASSERT_TRUE(blit(id, corners, {128, 200, 64, 255}));
  auto* table = static_cast<uint16_t*>(gTextureTab[id].tintedPlt);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[5], tinted(5, {128, 200, 64, 255}));
  // Alpha 255 takes the plain procedures: the tinted colour exactly.
  EXPECT_EQ(pixel(11, 10), tinted(texels_[1], {128, 200, 64, 255}));

  // Changing only the alpha keeps the palette (a marker left in it survives); alpha 254 blends with
  // weight 31 over the image.
  table[200] = 0xBEEF;
  fillImage(0);
  ASSERT_TRUE(blit(id, corners, {128, 200, 64, 254}));
  EXPECT_EQ(table[200], 0xBEEF);
  const uint16_t colour = tinted(texels_[1], {128, 200, 64, 255});
  const auto weight31 = [](uint16_t c) {
    return static_cast<uint16_t>((((c >> 11) * 31 >> 5) << 11) | ((((c >> 5) & 63) * 31 >> 5) << 5) |
                                 ((c & 31) * 31 >> 5));
  };
  EXPECT_EQ(pixel(11, 10), weight31(colour));
  // The green tint byte rebuilds it.
  ASSERT_TRUE(blit(id, corners, {128, 201, 64, 254}));
  EXPECT_NE(table[200], 0xBEEF);
  EXPECT_EQ(std::vector<uint8_t>(gTextureTab[id].tint, gTextureTab[id].tint + 4),
            (std::vector<uint8_t>{128, 201, 64, 254}));
  // A tint of 255 doubles a channel, at most full.
  ASSERT_TRUE(blit(id, corners, {255, 255, 255, 255}));
  EXPECT_EQ(table[5], tinted(5, {255, 255, 255, 255}));
}

TEST_F(BlitTest, DegenerateQuadsStayInsideTheTextureAndTheImage) {
  // A 64-wide opaque sprite drawn 32 pixels wide whose P0 truncates toward zero: its runs reach 33
  // pixels, and the 33rd would read column 64, past the row (past the bitmap on the last row).
  const int16_t solid = qv_GetNewTexture();
  std::vector<uint8_t> bitmap(64 * 32, 1);
  std::vector<qvu_PaletteEntry> pal(256, qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  const uint8_t keyColour[4] = {0, 0, 0, 0};
  ASSERT_TRUE(qv_DefineSpriteTexture(solid, bitmap.data(), 64, 32, 64, 8, pal.data(), 256, qv_kNoSpriteKey,
                                     qv_kNoSpriteKey, keyColour, "solid", 0));
  const std::vector<float> skewed = {-0.5f, 0.0f, 32.6f, 0.0f, -0.5f, 32.0f};
  ASSERT_TRUE(qv_Soft_BlitGradients(skewed.data(), 64, 32).axisAligned);
  ASSERT_TRUE(blit(solid, skewed));
  EXPECT_EQ(pixel(31, 31), 0xFFFF);
  EXPECT_EQ(pixel(32, 31), kBack);
  // Rows above the quad's top map to rows before the texture's first: nothing.
  fillImage(kBack);
  ASSERT_TRUE(blit(solid, {20, 40, 84, 40, 20, 72}));
  EXPECT_EQ(pixel(30, 39), kBack);
  EXPECT_EQ(pixel(30, 40), 0xFFFF);
  EXPECT_EQ(pixel(30, 72), kBack);

  // Collinear corners: det 0 becomes 0.001, and the gradients saturate.
  const std::vector<float> line = {0, 0, 10, 0, 20, 0};
  const qv_BlitGradients g = qv_Soft_BlitGradients(line.data(), 64, 32);
  EXPECT_EQ(g.dudx, 0);
  EXPECT_EQ(g.dudy, INT32_MAX);
  EXPECT_EQ(g.dvdx, 0);
  EXPECT_EQ(g.dvdy, INT32_MIN);
  const std::vector<float> point = {5, 5, 5, 5, 5, 5};
  EXPECT_EQ(qv_Soft_BlitGradients(point.data(), 64, 32).dudx, 0);
  // Degenerate, huge and not-a-number corners draw wrongly at worst (the sanitizers watch the reads).
  const float nan = std::nanf("");
  for (const std::vector<float>& c : {line, point, std::vector<float>{-1e30f, -1e30f, 1e30f, -1e30f, -1e30f, 1e30f},
                                      std::vector<float>{1e9f, 0, -1e9f, 1, 3, 1e9f},
                                      std::vector<float>{nan, nan, nan, nan, nan, nan},
                                      std::vector<float>{0, 0, 1e-3f, 0, 0, 100}}) {
    ASSERT_TRUE(blit(solid, c));
    ASSERT_EQ(gErrorCode, 0);
  }
}

TEST_F(BlitTest, TheDispatchReachesTheBlitUnderKindOne) {
  const int16_t id = sprite8(16, 16);
  const float corners[8] = {30, 20, 20, 40, 50, 30, 0, 0};
  const uint8_t tint[4] = {100, 128, 160, 200};
  ASSERT_TRUE(qv_Soft_BlitSpriteTexture(id, corners, tint, &target_));
  const std::vector<uint16_t> direct = image_;
  ASSERT_GT(changedPixels(), 0u);
  fillImage(kBack);
  const uint32_t word = 100u | 128u << 8 | 160u << 16 | 200u << 24;
  ASSERT_TRUE(qv_BlitSpriteTexture(id, &target_, 1.0f, 0, static_cast<int32_t>(word), corners));
  EXPECT_EQ(image_, direct);
}

TEST_F(BlitTest, OverlaysAreBlittedUnderKindOne) {
  const int16_t id = sprite8(16, 16);
  // A picture overlay at (30, 20), at its own size: the texture 1:1 with its key left out.
  ASSERT_TRUE(qvu_InitPictOverlays(4, &viewPort_, id));
  const int32_t picture[1] = {id};
  ASSERT_TRUE(qvu_QueuePictOverlay(picture, 30, 20));
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<float> corners = {30, 20, 46, 20, 30, 36};
  EXPECT_EQ(image_, expectedImage(qv_Soft_BlitGradients(corners.data(), 16, 16), 16, 16, true,
                                  {128, 128, 128, 255}, true));

  // An overlay's colour does not tint (128 is used) but its alpha blends: 128 weighs 16 of 32.
  fillImage(0);
  qv_Overlay o;
  qv_SetCurrentOverlayPort(&gPictOverlayPort);
  qv_GetOverlayInfo(1, &o);
  o.flags |= qv_kOverlayVisible | qv_kOverlayRecompute;
  o.color[0] = 255;
  o.color[1] = 0;
  o.color[3] = 128;
  qv_SetOverlayInfo(1, &o);
  ASSERT_TRUE(qv_DrawOverlays(1));
  ASSERT_EQ(gErrorCode, 0);
  const uint16_t c = tinted(texels_[1], {128, 128, 128, 255});
  const uint16_t half = static_cast<uint16_t>(((c >> 11) >> 1) << 11 | (((c >> 5) & 63) >> 1) << 5 | (c & 31) >> 1);
  EXPECT_EQ(pixel(31, 20), half);
  EXPECT_EQ(pixel(30, 20), 0);  // the key
  EXPECT_TRUE(qvu_ExitPictOverlays());
}

TEST_F(BlitTest, AnOrdinaryTextureOverlayIsBlittedWhole) {
  // A named picture, not a sprite: the overlay becomes a sprite without key, so every texel is drawn,
  // those of index 0 too.
  fillTexels8(16, 16);
  const int16_t id = qv_GetNewTexture();
  ASSERT_TRUE(qv_DefineTexture(id, texels_.data(), 16, 16, 16, 8, palette_.data(), 256, "named", 0));
  ASSERT_EQ(gTextureTab[id].sprite, 0);
  ASSERT_TRUE(qvu_InitPictOverlays(4, &viewPort_, id));
  const int32_t picture[1] = {id};
  for (int frame = 0; frame < 2; ++frame) {  // the second time it is a sprite already
    SCOPED_TRACE(frame);
    fillImage(kBack);
    ASSERT_TRUE(qvu_QueuePictOverlay(picture, 30, 20));
    ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
    ASSERT_EQ(gErrorCode, 0);
    std::vector<uint16_t> expected(image_.size(), kBack);
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        expected[static_cast<size_t>(20 + y) * viewWidth() + 30 + x] =
            tinted(texels_[static_cast<size_t>(y) * 16 + x], {128, 128, 128, 255});
      }
    }
    EXPECT_EQ(image_, expected);
  }
  EXPECT_EQ(gTextureTab[id].sprite, 1);
  EXPECT_EQ(gTextureTab[id].transparentIndex, -1);
  EXPECT_TRUE(qvu_ExitPictOverlays());
}

}  // namespace
