// The filtered and sprite span loops: clamped sprite ends spread evenly, rows and columns clamped at
// every edge, 1-texel-wide sprites, the two bilinear helpers' edges and weights, pair lists, and the
// sprite loops against a per-pixel reading of the mapping on random segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/scene/pipeline.h"
#include "engine/soft/soft_float.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops_blended.h"
#include "engine/soft/span_loops_sprite.h"

namespace {

constexpr int32_t kSpriteWidth = 64;
constexpr int32_t kSpriteHeight = 4;
constexpr uint16_t kMarker = 0xBEEF;

class SpriteLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.assign(static_cast<size_t>(kSpriteWidth) * kSpriteHeight, kMarker);
    gSpanDestBase = reinterpret_cast<uint8_t*>(image_.data());
    gSpanDestRowBytes = kSpriteWidth * 2;
    gPackedColorMask = 0x07E0F81Fu;
  }
  void TearDown() override { gSpanDestBase = nullptr; }
  std::vector<uint16_t> row(int32_t x, int32_t n, int32_t y = 0) const {
    const auto at = image_.begin() + y * kSpriteWidth + x;
    return std::vector<uint16_t>(at, at + n);
  }
  std::vector<uint16_t> image_;
};

// Texel index = palette entry = pixel.
std::vector<uint16_t> identity() {
  std::vector<uint16_t> p(256);
  for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  return p;
}

TEST_F(SpriteLoopTest, SpriteEndsClampAndSpreadEvenly) {
  // 8 x 3 texels numbered row x 8 + column.
  std::vector<uint8_t> texels(24);
  for (int i = 0; i < 24; ++i) texels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  const std::vector<uint16_t> palette = identity();
  const TexSegment run[] = {{0, 0, 8}, {-1, 0, 0}};
  const auto draw = [&](float u0, float dudx, float v) {
    const SpriteMapping m{0, 0, u0, v, dudx, 0, 0.25f, 0, 8, 3};
    PlotSpriteLoop8to16(run, texels.data(), palette.data(), &m);
    return row(0, 8);
  };
  // u from -4 to 12: clamped to 0 .. 7, step 7 x 4096 / 8 = 3584.
  EXPECT_EQ(draw(-4.0f, 2.0f, 0.5f), (std::vector<uint16_t>{0, 0, 1, 2, 3, 4, 5, 6}));
  // The end one past the last pixel (u = 8) clamps to the last column as well.
  EXPECT_EQ(draw(0.0f, 1.0f, 0.5f), (std::vector<uint16_t>{0, 0, 1, 2, 3, 4, 5, 6}));
  // Rows above and below the sprite draw its first and last rows; dv/dx never changes the row.
  EXPECT_EQ(draw(0.0f, 0.875f, -3.0f), (std::vector<uint16_t>{0, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(draw(0.0f, 0.875f, 99.0f), (std::vector<uint16_t>{16, 16, 17, 18, 19, 20, 21, 22}));
  // NaN mappings stay inside the sprite.
  EXPECT_EQ(draw(std::nanf(""), 1.0f, std::nanf("")), std::vector<uint16_t>(8, 0));
  // A 1-texel-wide sprite repeats its column.
  const SpriteMapping narrow{0, 0, 0.0f, 1.5f, 3.0f, 0, 0, 0, 1, 3};
  PlotSpriteLoop8to16(run, texels.data(), palette.data(), &narrow);
  EXPECT_EQ(row(0, 8), std::vector<uint16_t>(8, 1));
  // Pair lists: x1 <= x0 draws nothing.
  std::fill(image_.begin(), image_.end(), kMarker);
  const uint8_t darken[1] = {16};
  const SpriteMapping one{0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  const TexSegment pairs[] = {{1, 5, 0}, {1, 5, 0}, {2, 7, 0}, {2, 3, 0}, {3, 1, 0}, {3, 3, 0}, {-1, 0, 0}, {-1, 0, 0}};
  PlotSpriteLoop8to16AlphaDarken(pairs, darken, &one);
  EXPECT_EQ(std::count(image_.begin(), image_.end(), kMarker), kSpriteWidth * kSpriteHeight - 2);
  EXPECT_EQ(row(1, 2, 3), std::vector<uint16_t>(2, qv_BlendDarken(kMarker, 16)));
}

TEST_F(SpriteLoopTest, BilinearHelpers) {
  const uint32_t packed[2] = {qv_PackP(0xFFFF), qv_PackP(0)};  // index 0 white, 1 black
  // 4 x 2 texture: row 0 white black white black, row 1 black.
  const uint8_t texels[8] = {0, 1, 0, 1, 1, 1, 1, 1};
  const auto at = [&](double u, double v) {
    return BilinearTexel8(texels, packed, static_cast<int32_t>(std::floor(u * 65536)),
                          static_cast<int32_t>(std::floor(v * 65536)), 2, 4, 2);
  };
  const uint16_t half = (15 << 11) | (31 << 5) | 15;
  EXPECT_EQ(at(0, 0), 0xFFFF);
  EXPECT_EQ(at(0.5, 0), half);      // white and black, fu = 16
  EXPECT_EQ(at(3.5, 0), 0);         // the last column blends with itself (black), not with column 0
  EXPECT_EQ(at(4.5, 0), half);      // one full width further wraps to column 0
  EXPECT_EQ(at(-1.0, 0), 0xFFFF);   // negative: column 0 (its fraction still weighs the neighbour)
  EXPECT_EQ(at(-0.5, 0), half);
  EXPECT_EQ(at(0, 1.5), 0);         // the last row blends with itself
  // Sprites clamp at every edge; fu = fv = 0 is the top-left texel exactly.
  const auto sprite = [&](double u, double v) {
    return BilinearSpriteTexel8(texels, packed, static_cast<int32_t>(std::floor(u * 4096)),
                                static_cast<int32_t>(std::floor(v * 4096)), 4, 2);
  };
  EXPECT_EQ(sprite(0, 0), 0xFFFF);
  EXPECT_EQ(sprite(0.5, 0), half);
  EXPECT_EQ(sprite(3.5, 0), 0);
  EXPECT_EQ(sprite(4.5, 0), 0);      // clamped to the last column, no wrap
  EXPECT_EQ(sprite(-2.0, -2.0), 0xFFFF);
  EXPECT_EQ(sprite(2.0, 9.0), 0);    // the last row
  // The filtered sprite loop shifts by half a texel: a 1:1 mapping centred on texels draws them.
  const TexSegment two[] = {{0, 0, 2}, {-1, 0, 0}};
  const SpriteMapping m{0, 0, 0.5f, 0.5f, 1.0f, 0, 0, 0, 4, 2};
  PlotSpriteLoop8to16Filtered(two, texels, packed, &m);
  EXPECT_EQ(row(0, 2), (std::vector<uint16_t>{0xFFFF, 0}));
  const TexSegment run[] = {{0, 0, 4}, {-1, 0, 0}};
  // The filtered perspective loop over the same texture: a pixel at u = 0.5 + x (already shifted).
  const TexGradient g{0, 0, 1.0f, 0, 0, 0, 1.0f, 0.5f, 0.0f, 0, 0};
  PlotTextureLoop8to16Filtered(run, texels, packed, 2, 1, &g);
  EXPECT_EQ(row(0, 4), (std::vector<uint16_t>{half, half, half, 0}));
}

// The mapping of a sprite segment read per pixel.
uint32_t spriteIndex(const SpriteMapping& m, int32_t y, int32_t x, int32_t n, int32_t i, bool round) {
  const auto conv = [&](float v) { return static_cast<uint32_t>(round ? qv_SoftRound(v) : qv_SoftTrunc(v)); };
  const float dx = float(x) - m.x0, dy = float(y) - m.y0, ex = float(x + n) - m.x0;
  const float lastU = float(m.width - 1) * 4096.0f, lastV = float(m.height - 1) * 4096.0f;
  const float us = std::min(std::max((dx * m.dudx + dy * m.dudy + m.uOrigin) * 4096.0f, 0.0f), lastU);
  const float ue = std::min(std::max((ex * m.dudx + dy * m.dudy + m.uOrigin) * 4096.0f, 0.0f), lastU);
  const float vs = std::min(std::max((dx * m.dvdx + dy * m.dvdy + m.vOrigin) * 4096.0f, 0.0f), lastV);
  const uint32_t step = conv((ue - us) / float(n));
  const uint32_t D = (conv(vs) & ~0xFFFu) * uint32_t(m.width) + conv(us);
  return (D + uint32_t(i) * step) >> 12;
}

TEST_F(SpriteLoopTest, SpriteLoopsEqualThePerPixelMapping) {
  std::mt19937 random(5353);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<uint16_t> palette(256);
  for (auto& p : palette) p = uint16_t(random());
  std::vector<uint32_t> add(256);
  for (auto& a : add) a = qv_PackP(uint16_t(random()));
  gBlueCarry = 1u << 5;
  gGreenCarry = 1u << 27;
  gRedCarry = 1u << 16;
  gBlueMask = 0x1F;
  gGreenMaskHigh = 0x07E00000;
  gRedMask = 0xF800;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const int16_t w = int16_t(1 + random() % 40), h = int16_t(1 + random() % 20);
    std::vector<uint8_t> t8(size_t(w) * size_t(h));
    std::vector<uint16_t> t16(t8.size());
    for (size_t i = 0; i < t8.size(); ++i) {
      t8[i] = uint8_t(random() % 33);
      t16[i] = uint16_t(random());
    }
    const SpriteMapping m{20.0f * unit(random), 2.0f * unit(random), 30.0f * unit(random), 15.0f * unit(random),
                          2.0f * unit(random),  unit(random),         unit(random),         unit(random), w, h};
    const int16_t y = int16_t(random() % kSpriteHeight), x = int16_t(random() % (kSpriteWidth - 1));
    const int16_t n = int16_t(1 + random() % (kSpriteWidth - x));
    const TexSegment run[] = {{y, x, n}, {-1, 0, 0}};
    const TexSegment pair[] = {{y, x, 0}, {y, int16_t(x + n), 0}, {-1, 0, 0}, {-1, 0, 0}};
    PlotSpriteLoop16to16(run, t16.data(), &m);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(row(x + i, 1, y)[0], t16[spriteIndex(m, y, x, n, i, false)]) << i;
    PlotSpriteLoop8to16(run, t8.data(), palette.data(), &m);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(row(x + i, 1, y)[0], palette[t8[spriteIndex(m, y, x, n, i, false)]]);
    const std::vector<uint16_t> before = image_;
    PlotSpriteLoop8to16AddColor(pair, t8.data(), add.data(), &m);
    for (int32_t i = 0; i < n; ++i) {
      const size_t p = size_t(y) * kSpriteWidth + size_t(x + i);
      ASSERT_EQ(image_[p], qv_BlendAdd(before[p], add[t8[spriteIndex(m, y, x, n, i, true)]])) << i;
    }
    const std::vector<uint16_t> before2 = image_;
    PlotSpriteLoop8to16AlphaDarken(pair, t8.data(), &m);
    for (int32_t i = 0; i < n; ++i) {
      const size_t p = size_t(y) * kSpriteWidth + size_t(x + i);
      ASSERT_EQ(image_[p], qv_BlendDarken(before2[p], t8[spriteIndex(m, y, x, n, i, false)])) << i;
    }
  }
}

}  // namespace
