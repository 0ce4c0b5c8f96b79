// The perspective span loops: where the stepping changes (head, blocks, tail), wrapping, list ends,
// light scaling, and equality with a plain per-pixel loop of the same stepping on random segments,
// gradients and textures; closeness to a per-pixel divide where the depth changes slowly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/scene/pipeline.h"
#include "engine/soft/soft_float.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops.h"
#include "engine/soft/span_stepping.h"
#include "tests/engine/support/soft_span_reference.h"

namespace {

constexpr int32_t kSpanWidth = 96;
constexpr int32_t kSpanHeight = 8;

// A destination of kSpanWidth x kSpanHeight 16-bit pixels (or bytes), filled with a marker.
class SpanLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.assign(static_cast<size_t>(kSpanWidth) * kSpanHeight, kMarker);
    gSpanDestBase = reinterpret_cast<uint8_t*>(image_.data());
    gSpanDestRowBytes = kSpanWidth * 2;
    gPackedColorMask = 0x07E0F81Fu;
  }
  void TearDown() override {
    gSpanDestBase = nullptr;
    gZBuffZTexel = nullptr;
  }
  uint16_t at(int32_t x, int32_t y = 0) const { return image_[static_cast<size_t>(y) * kSpanWidth + x]; }
  static constexpr uint16_t kMarker = 0xBEEF;
  std::vector<uint16_t> image_;
};

// Texel index = palette entry = pixel: a pixel shows which texel was sampled.
std::vector<uint8_t> identityTexels(int32_t n) {
  std::vector<uint8_t> t(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}
std::vector<uint16_t> identityPalette() {
  std::vector<uint16_t> p(256);
  for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  return p;
}

// u = x / 2 + 0.25, v = 3 + y at constant 1/z 0.5, scaled by a depth that changes along x.
TexGradient perspective() { return TexGradient{0.01f, 0.0f, 0.25f, 0.0f, 0.0f, 0.5f, 0.5f, 0.125f, 1.5f, 0, 0}; }

using soft_testing::Reference;
using soft_testing::reference;
using soft_testing::texelIndex;

TEST_F(SpanLoopTest, HeadBlocksAndTailOfASegment) {
  // 16 x 16 texels whose index is the pixel drawn.
  const std::vector<uint8_t> texels = identityTexels(256);
  const std::vector<uint16_t> palette = identityPalette();
  const TexGradient g = perspective();
  const TexSegment list[] = {{0, 5, 13}, {-1, 0, 0}};
  PlotTextureLoop8to16(list, texels.data(), palette.data(), 4, 4, &g);
  const Reference r = reference(g, 4, 0, 5, 13, false);
  for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(at(5 + i), texelIndex(r.U[i], r.V[i], 4, 4)) << i;
  EXPECT_EQ(at(4), kMarker);
  EXPECT_EQ(at(18), kMarker);
  // The tail (pixels 16 and 17) steps an eighth of the way to the boundary at 24, not to the
  // segment's end at 18.
  const float u16 = (0.25f * 16 + 0.125f) / (0.01f * 16 + 0.5f);
  const float u24 = (0.25f * 24 + 0.125f) / (0.01f * 24 + 0.5f);
  const int32_t step = (qv_SoftRound(u24 * 4096.0f) - qv_SoftRound(u16 * 4096.0f)) >> 3;
  EXPECT_EQ(static_cast<int32_t>(r.U[12] - r.U[11]), step);
}

TEST_F(SpanLoopTest, EveryStartAndLengthWritesExactlyItsPixels) {
  const std::vector<uint8_t> texels = identityTexels(256);
  const std::vector<uint16_t> palette = identityPalette();
  const TexGradient g = perspective();
  // One-pixel segments at every x mod 8; segments with no head (x = 0 mod 8) and no tail.
  const struct {
    int16_t x, n;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 16}, {3, 5}, {3, 21}, {16, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.n);
    std::fill(image_.begin(), image_.end(), kMarker);
    const TexSegment list[] = {{2, c.x, c.n}, {-1, 0, 0}};
    PlotTextureLoop8to16(list, texels.data(), palette.data(), 4, 4, &g);
    const Reference r = reference(g, 4, 2, c.x, c.n, false);
    for (int32_t x = 0; x < kSpanWidth; ++x) {
      if (x < c.x || x >= c.x + c.n) {
        EXPECT_EQ(at(x, 2), kMarker) << x;
      } else {
        EXPECT_EQ(at(x, 2), texelIndex(r.U[x - c.x], r.V[x - c.x], 4, 4)) << x;
      }
    }
    EXPECT_EQ(std::count(image_.begin(), image_.end(), kMarker), kSpanWidth * kSpanHeight - c.n);
  }
}

TEST_F(SpanLoopTest, CoordinatesRepeatBothWays) {
  const std::vector<uint8_t> texels = identityTexels(256);
  const std::vector<uint16_t> palette = identityPalette();
  // Affine: u = x - 1 from the origin at x = 0, v = -1 (the last row).
  const TexGradient g{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, -1.0f, 0, 0};
  const TexSegment list[] = {{0, 0, 18}, {-1, 0, 0}};
  PlotTextureLoop8to16(list, texels.data(), palette.data(), 4, 4, &g);
  EXPECT_EQ(at(0), 15 * 16 + 15);  // u = -1: the last column
  EXPECT_EQ(at(1), 15 * 16 + 0);
  EXPECT_EQ(at(17), 15 * 16 + 0);  // u = 16 wraps to 0
}

TEST_F(SpanLoopTest, ListEnds) {
  const std::vector<uint8_t> texels = identityTexels(256);
  const std::vector<uint16_t> palette = identityPalette();
  const TexGradient g = perspective();
  const TexSegment empty[] = {{-1, 3, 4}};
  PlotTextureLoop8to16(empty, texels.data(), palette.data(), 4, 4, &g);
  EXPECT_EQ(std::count(image_.begin(), image_.end(), kMarker), kSpanWidth * kSpanHeight);
  // Pair lists: a pair with x1 <= x0 draws nothing and the next pair still draws.
  struct Record {
    std::vector<std::pair<int32_t, int32_t>> pixels;
    int32_t y = 0;
    void line(int32_t row) { y = row; }
    void one(int32_t x, uint32_t, uint32_t) { pixels.emplace_back(x, y); }
    void eight(int32_t x, uint32_t, uint32_t, uint32_t, uint32_t) {
      for (int i = 0; i < 8; ++i) pixels.emplace_back(x + i, y);
    }
  } record;
  const TexSegment pairs[] = {{1, 6, 0}, {1, 6, 0}, {2, 9, 0}, {2, 4, 0}, {3, 2, 0}, {3, 5, 0}, {-1, 0, 0}, {-1, 0, 0}};
  qv_StepPairList(pairs, g, 4, record);
  EXPECT_EQ(record.pixels, (std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {3, 3}, {4, 3}}));
}

TEST_F(SpanLoopTest, LightScalingOf16BitTexels) {
  const uint16_t texels[4] = {0xFFFF, 0x8410, 0x0841, 0xF81F};
  const TexGradient g{0, 0, 1.0f, 0, 0, 0, 1.0f, 0.5f, 0.5f, 0, 0};  // texel x at pixel x
  const TexSegment list[] = {{0, 0, 4}, {-1, 0, 0}};
  const auto draw = [&](int32_t level) {
    PlotTextureLoop16to16Lum(list, level, texels, 2, 0, &g);
    return std::vector<uint16_t>(image_.begin(), image_.begin() + 4);
  };
  EXPECT_EQ(draw(0), (std::vector<uint16_t>{0, 0, 0, 0}));
  EXPECT_EQ(draw(63), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  // 31 of 32: every channel darkened by 1/32, truncating (31 x 31 / 32 = 30, 63 x 31 / 32 = 61).
  EXPECT_EQ(draw(31), (std::vector<uint16_t>{(30 << 11) | (61 << 5) | 30, (15 << 11) | (31 << 5) | 15,
                                             (0 << 11) | (1 << 5) | 0, (30 << 11) | 30}));
  PlotTextureLoop16to16Raw(list, texels, 2, 0, &g);
  EXPECT_EQ(at(1), 0x8410);
}

TEST_F(SpanLoopTest, ByteDestinationAndZTexels) {
  // 8-bit destination through a translation table; the start truncates.
  std::vector<uint8_t> bytes(static_cast<size_t>(kSpanWidth) * kSpanHeight, 0xEE);
  gSpanDestBase = bytes.data();
  gSpanDestRowBytes = kSpanWidth;
  std::vector<uint8_t> table(256);
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  const std::vector<uint8_t> texels = identityTexels(256);
  const TexGradient g{0, 0, 1.0f, 0, 0, 0, 1.0f, 0.75f, 0.0f, 0, 0};  // u = x + 0.75: truncated to x
  const TexSegment list[] = {{1, 3, 14}, {-1, 0, 0}};
  PlotTextureLoop8to8(list, texels.data(), table.data(), 8, 0, &g);
  for (int32_t x = 3; x < 17; ++x) EXPECT_EQ(bytes[static_cast<size_t>(kSpanWidth + x)], 255 - x) << x;
  EXPECT_EQ(bytes[static_cast<size_t>(kSpanWidth + 2)], 0xEE);
  EXPECT_EQ(bytes[static_cast<size_t>(kSpanWidth + 17)], 0xEE);
  // Z-texels go to the 1/z buffer with its own row length.
  std::vector<float> zbuffer(40 * 4, -1.0f);
  gZBuffZTexel = zbuffer.data();
  gZBuffZTexelWidth = 40;
  std::vector<float> z(16);
  for (int i = 0; i < 16; ++i) z[static_cast<size_t>(i)] = static_cast<float>(i) * 0.5f;
  const TexSegment run[] = {{2, 30, 10}, {-1, 0, 0}};
  PlotZTexelLoop(run, z.data(), 4, 0, &g);
  EXPECT_FLOAT_EQ(zbuffer[2 * 40 + 30], 14 * 0.5f);
  EXPECT_FLOAT_EQ(zbuffer[2 * 40 + 39], 7 * 0.5f);  // u = 39.75: column 7
  EXPECT_FLOAT_EQ(zbuffer[2 * 40 + 29], -1.0f);
}

// Random segments, gradients and textures: each loop equals the plain reading pixel for pixel.
TEST_F(SpanLoopTest, LoopsEqualThePlainSteppingOnRandomInput) {
  std::mt19937 random(52);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<uint16_t> palette(256);
  for (auto& p : palette) p = static_cast<uint16_t>(random());
  std::vector<uint8_t> table(256);
  for (auto& t : table) t = static_cast<uint8_t>(random());
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t W = static_cast<int32_t>(random() % 9), H = static_cast<int32_t>(random() % 9);
    std::vector<uint8_t> t8(static_cast<size_t>(1) << (W + H));
    std::vector<uint16_t> t16(t8.size());
    for (size_t i = 0; i < t8.size(); ++i) {
      t8[i] = static_cast<uint8_t>(random());
      t16[i] = static_cast<uint16_t>(random());
    }
    const float z0 = 0.2f + 0.8f * std::fabs(unit(random));
    const TexGradient g{z0 * 0.01f * unit(random), z0 * 0.01f * unit(random), 2.0f * unit(random), 2.0f * unit(random),
                        2.0f * unit(random),       2.0f * unit(random),       z0,
                        20.0f * unit(random),      20.0f * unit(random),      40.0f * unit(random),
                        4.0f * unit(random)};
    const int16_t y = static_cast<int16_t>(random() % kSpanHeight);
    const int16_t x = static_cast<int16_t>(random() % (kSpanWidth - 1));
    const int16_t n = static_cast<int16_t>(1 + random() % (kSpanWidth - x));
    const TexSegment list[] = {{y, x, n}, {-1, 0, 0}};
    const int32_t level = static_cast<int32_t>(random() % 64);
    const Reference r = reference(g, W, y, x, n, false);
    const Reference rt = reference(g, W, y, x, n, true);
    SCOPED_TRACE(testing::Message() << "trial " << trial);

    PlotTextureLoop8to16(list, t8.data(), palette.data(), W, H, &g);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(at(x + i, y), palette[t8[texelIndex(r.U[i], r.V[i], W, H)]]) << i;
    PlotTextureLoop16to16Raw(list, t16.data(), W, H, &g);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(at(x + i, y), t16[texelIndex(r.U[i], r.V[i], W, H)]) << i;
    PlotTextureLoop16to16Lum(list, level, t16.data(), W, H, &g);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(at(x + i, y), qv_LightS(t16[texelIndex(r.U[i], r.V[i], W, H)], level));
    std::vector<uint8_t> bytes(static_cast<size_t>(kSpanWidth) * kSpanHeight);
    gSpanDestBase = bytes.data();
    gSpanDestRowBytes = kSpanWidth;
    PlotTextureLoop8to8(list, t8.data(), table.data(), W, H, &g);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(bytes[static_cast<size_t>(y) * kSpanWidth + x + i], table[t8[texelIndex(rt.U[i], rt.V[i], W, H)]]);
    }
    gSpanDestBase = reinterpret_cast<uint8_t*>(image_.data());
    gSpanDestRowBytes = kSpanWidth * 2;
  }
}

// Where 1/z changes by under 10 % across 8 pixels, the texel drawn lies within one texel of the one
// a per-pixel divide gives.
TEST_F(SpanLoopTest, CloseToAPerPixelDivide) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const std::vector<uint8_t> texels = identityTexels(256);
  const std::vector<uint16_t> palette = identityPalette();
  int32_t checked = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const float z0 = 0.5f + 0.5f * std::fabs(unit(random));
    const float dz = z0 * 0.012f * unit(random);  // at most 9.6 % over 8 pixels
    const TexGradient g{dz, 0.0f, 0.3f * unit(random), 0.0f, 0.3f * unit(random), 0.0f, z0, 3.0f * unit(random),
                        3.0f * unit(random), 0.0f, 0.0f};
    const TexSegment list[] = {{0, 0, kSpanWidth}, {-1, 0, 0}};
    PlotTextureLoop8to16(list, texels.data(), palette.data(), 4, 4, &g);
    for (int32_t x = 0; x < kSpanWidth; ++x) {
      const double z = g.zAtOrigin + static_cast<double>(g.dZdx) * x;
      const double zBlock = std::min(g.zAtOrigin + static_cast<double>(g.dZdx) * (x & ~7),
                                     g.zAtOrigin + static_cast<double>(g.dZdx) * ((x & ~7) + 8));
      if (zBlock <= 0.0 || 8.0 * std::fabs(g.dZdx) >= 0.1 * zBlock) continue;
      const double u = (g.uAtOrigin + static_cast<double>(g.dUdx) * x) / z;
      const double v = (g.vAtOrigin + static_cast<double>(g.dVdx) * x) / z;
      const auto wrapped = [](double a, int32_t sampled) {
        const double d = std::fmod(std::fabs(a - sampled), 16.0);
        return std::min(d, 16.0 - d);
      };
      const int32_t column = at(x) & 15, row = at(x) >> 4;
      ASSERT_LE(wrapped(std::floor(u), column), 1.0) << trial << " " << x;
      ASSERT_LE(wrapped(std::floor(v), row), 1.0) << trial << " " << x;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
