// The lit span loops: light clamping, one-pixel runs, light level 32, light-map levels and repeats,
// bump levels, luminance rows, and equality, pixel for pixel, with a plain per-pixel reading of each
// loop (texel coordinates from the stepping reference) on random runs in 5:6:5 and 5:5:5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops_lit.h"
#include "tests/engine/support/soft_span_reference.h"

namespace {

using soft_testing::reference;
using soft_testing::texelIndex;

// The lit span loops draw lists of runs into an 80 x 6 image of 16-bit pixels, which the fixture
// installs as the global span destination together with a colour mask and a colour port. The first
// tests use tiny textures and constant light, so the expected pixels can be worked out by hand.
// The last one draws random runs with each loop and recomputes each pixel from the gradients.
// Light for the textured loops is given already multiplied by 1/z, and the loop divides it out
// again.
constexpr int32_t kWidth = 80;
constexpr int32_t kHeight = 6;
// Each mask holds green in the upper half-word and red and blue in the lower one: 0x07E0 and
// 0xF81F for 5:6:5, 0x03E0 and 0x7C1F for 5:5:5.
constexpr uint32_t kMask565 = 0x07E0F81Fu;
constexpr uint32_t kMask555 = 0x03E07C1Fu;

class LitLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The marker shows which pixels a loop left alone.
    image_.assign(static_cast<size_t>(kWidth) * kHeight, kMarker);
    gSpanDestBase = reinterpret_cast<uint8_t*>(image_.data());
    gSpanDestRowBytes = kWidth * 2;
    gPackedColorMask = kMask565;
    saved_ = DaColorPort;
    port_.lumShift = 3;
    DaColorPort = &port_;
  }
  // The destination pointer leads into image_, which ends with the fixture, so it must not outlive
  // the test.
  void TearDown() override {
    gSpanDestBase = nullptr;
    DaColorPort = saved_;
  }
  uint16_t at(int32_t x, int32_t y = 0) const { return image_[static_cast<size_t>(y) * kWidth + x]; }
  std::vector<uint16_t> row(int32_t x, int32_t n) const {
    return std::vector<uint16_t>(image_.begin() + x, image_.begin() + x + n);
  }
  static constexpr uint16_t kMarker = 0xBEEF;
  std::vector<uint16_t> image_;
  qv_ColorPort port_{};
  qv_ColorPort* saved_ = nullptr;
};

// Texel x at pixel x (u = x + 0.5), 1/z = 0.5 everywhere.
const TexGradient kAffine{0, 0, 0.5f, 0, 0, 0, 0.5f, 0.25f, 0.0f, 0, 0};
// With both slopes zero the origin has no effect, and the plane has this value at any pixel.
LightGradient constantLight(float value) { return LightGradient{0, 0, value, 0, 0}; }

TEST_F(LitLoopTest, GouraudLightClampsAndStartsAtTheRunStart) {
  const uint8_t texels[4] = {0, 1, 2, 3};
  const uint16_t palette[4] = {0x1234, 0x8410, 0xF81F, 0x07E0};
  const uint16_t texels16[4] = {0x1234, 0x8410, 0xF81F, 0x07E0};
  // A segment is line, first column and pixel count; line -1 ends the list.
  const TexSegment run[] = {{0, 0, 12}, {-1, 0, 0}};
  const auto all = [&](uint16_t v) { return std::vector<uint16_t>(12, v); };
  const struct {
    float light;  // times 1/z = 0.5 for the textured loops
    bool black;
  } cases[] = {{-1.0f, true}, {-5.0e6f, true}, {float(0x400000) * 0.5f, false}, {1.0e9f, false}};
  // Light is clamped to 0..0x3FFFFF and its level is light >> 16, so levels run from 0 (black) to
  // 63 (white). The third case gives 0x400000 after the division by 0.5, one above the limit, and
  // must end at level 63 instead of wrapping.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.light);
    const uint16_t expected = c.black ? 0 : 0xFFFF;
    const LightGradient l = constantLight(c.light);
    PlotTextureLoop8to16Gouraud(run, texels, palette, 2, 0, &kAffine, &l);
    EXPECT_EQ(row(0, 12), all(expected));
    PlotTextureLoop16to16Gouraud(run, texels16, 2, 0, &kAffine, &l);
    EXPECT_EQ(row(0, 12), all(expected));
    // The flat loop has no 1/z to divide by, so doubling the value gives it the same light as the
    // textured loops.
    const LightGradient flat = constantLight(c.light * 2.0f);
    PlotGouraudLoop16(run, 0x1234, &flat);
    EXPECT_EQ(row(0, 12), all(expected));
  }
  // Level 32 everywhere keeps the palette colours exactly.
  const LightGradient l32 = constantLight(float(32 << 16) * 0.5f);
  PlotTextureLoop8to16Gouraud(run, texels, palette, 2, 0, &kAffine, &l32);
  EXPECT_EQ(row(0, 4), std::vector<uint16_t>(palette, palette + 4));
  // A one-pixel run takes the start light alone: level 32 at x = 5 although level 0 lies one pixel on.
  std::fill(image_.begin(), image_.end(), kMarker);
  const LightGradient steep{5, 0, float(32 << 16) * 0.5f, -float(32 << 16) * 0.5f, 0};
  const TexSegment one[] = {{0, 5, 1}, {-1, 0, 0}};
  PlotTextureLoop8to16Gouraud(one, texels, palette, 2, 0, &kAffine, &steep);
  // The texture is 4 texels wide, so column 5 reads texel 5 & 3 = 1.
  EXPECT_EQ(at(5), palette[1]);
  EXPECT_EQ(at(4), kMarker);
  EXPECT_EQ(at(6), kMarker);
}

TEST_F(LitLoopTest, FogLoopPicksLuminanceRows) {
  // 9 light rows of 4 entries: entry = row x 16 + texel.
  std::vector<uint16_t> table(9 * 4);
  for (int r = 0; r < 9; ++r)
    for (int t = 0; t < 4; ++t) table[static_cast<size_t>(r * 4 + t)] = static_cast<uint16_t>(r * 16 + t);
  const uint8_t texels[4] = {0, 1, 2, 3};
  const TexSegment run[] = {{0, 0, 4}, {-1, 0, 0}};
  const struct {
    int32_t light;
    int row;
  } cases[] = {{0, 0}, {0x3FFFFF, 7}, {-7, 0}, {0x7FFFFF, 7}, {(4 << 19), 4}, {(4 << 19) - 1, 3}};
  // The row is ((light >> 6) << 3) >> 16 after clamping. For 4 << 19 that is 0x8000, then 0x40000,
  // then row 4; one less gives 0x7FFF, 0x3FFF8 and row 3. The largest clamped light reaches row 7,
  // so the ninth row is not read here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.light);
    const LightGradient l = constantLight(float(c.light) * 0.5f);
    PlotTextureLoop8to16GouraudFog(run, texels, table.data(), 2, 0, &kAffine, &l, 4);
    EXPECT_EQ(row(0, 4), (std::vector<uint16_t>{uint16_t(c.row * 16), uint16_t(c.row * 16 + 1),
                                                uint16_t(c.row * 16 + 2), uint16_t(c.row * 16 + 3)}));
  }
}

TEST_F(LitLoopTest, LightMapLevelsAndRepeats) {
  const uint16_t colour = (20 << 11) | (40 << 5) | 10;
  const uint8_t texels[1] = {0};
  const uint16_t palette[1] = {colour};
  const uint16_t texels16[1] = {colour};
  const TexSegment run[] = {{0, 0, 12}, {-1, 0, 0}};
  // One column per pixel (65536 a texel), the map's row from the origin.
  const auto draw = [&](const uint8_t* map, int32_t lw, int32_t lh, float v, bool wide) {
    // The half texel of 32768 puts each sample in the middle of a map cell, so rounding cannot
    // move it to a neighbour. For v = -1 the origin is -32768, which lies in row -1.
    const LightMapGradient g{0, 0, 32768.0f, v * 65536.0f + 32768.0f, 65536.0f, 0, 0, 0};
    if (wide) {
      PlotTextureLoop16to16LightMap(run, texels16, 0, 0, &kAffine, map, lw, lh, &g);
    } else {
      PlotTextureLoop8to16LightMap(run, texels, palette, 0, 0, &kAffine, map, lw, lh, &g);
    }
    return row(0, 12);
  };
  // Level 32 keeps the colour, 0 gives black and 63 gives white, so each map column is
  // recognisable in the image.
  const uint8_t levels[3] = {32, 0, 63};
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    // A 4 x 2 map: row 0 {32, 0, 63, 32}, row 1 {0, 0, 0, 0}; columns repeat every 4, rows every 2.
    const uint8_t map[8] = {levels[0], levels[1], levels[2], 32, 0, 0, 0, 0};
    std::vector<uint16_t> keep = draw(map, 2, 1, 0.0f, wide);
    for (int32_t x = 0; x < 12; ++x) {
      const uint16_t expected = x % 4 == 1 ? 0 : x % 4 == 2 ? 0xFFFF : colour;
      EXPECT_EQ(keep[static_cast<size_t>(x)], expected) << x;
    }
    EXPECT_EQ(draw(map, 2, 1, 2.0f, wide), keep);                       // row 2 is row 0
    // A vector of twelve zeros is twelve black pixels, as row 1 holds only level 0.
    EXPECT_EQ(draw(map, 2, 1, -1.0f, wide), std::vector<uint16_t>(12));  // row -1 is row 1
  }
}

TEST_F(LitLoopTest, BumpLevelsLightTheTexture) {
  const uint16_t colour = (20 << 11) | (40 << 5) | 10;
  const uint8_t texels[4] = {0, 0, 0, 0};
  const uint16_t palette[1] = {colour};
  const uint8_t bump[4] = {7, 8, 9, 7};
  // Entries the bump map does not name hold 5, so a lookup with the wrong byte gives a colour
  // other than the three expected.
  std::vector<uint8_t> levels(256, 5);
  levels[7] = 32;
  levels[8] = 0;
  levels[9] = 63;
  const TexSegment run[] = {{0, 0, 8}, {-1, 0, 0}};
  const LightMapGradient unused{};
  PlotTextureLoop8to16Bump(run, texels, palette, 2, 0, &kAffine, bump, 2, 0, &unused, levels.data());
  EXPECT_EQ(row(0, 8), (std::vector<uint16_t>{colour, 0, 0xFFFF, colour, colour, 0, 0xFFFF, colour}));
  // A bump map of another size is read at the texel's column masked to its own width.
  PlotTextureLoop8to16Bump(run, texels, palette, 2, 0, &kAffine, bump, 1, 0, &unused, levels.data());
  // Width exponent 1 keeps columns 0 and 1, so the bump bytes read are 7, 8, 7, 8.
  EXPECT_EQ(row(0, 4), (std::vector<uint16_t>{colour, 0, colour, 0}));
}

TEST_F(LitLoopTest, LoopsEqualAPerPixelReferenceOnRandomRuns) {
  // The fixed seed makes a failing trial repeatable with the same standard library; the results of
  // uniform_real_distribution may differ between libraries.
  std::mt19937 random(530);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<uint16_t> palette(256);
  for (auto& p : palette) p = static_cast<uint16_t>(random());
  std::vector<uint16_t> table(256 * 9);
  for (auto& p : table) p = static_cast<uint16_t>(random());
  const auto planeAt = [](const LightGradient& l, int32_t x, int32_t y) {
    return (float(x) - l.x0) * l.dx + (float(y) - l.y0) * l.dy + l.value;
  };
  const auto zAt = [](const TexGradient& g, int32_t x, int32_t y) {
    return (float(x) - g.x0) * g.dZdx + (float(y) - g.y0) * g.dZdy + g.zAtOrigin;
  };
  const auto clampL = [](int32_t v) { return std::clamp(v, 0, 0x3FFFFF); };
  // The engine's own rounding is used because the pixels are compared for equality, and another
  // rounding of halves could move a coordinate or a level.
  const auto roundF = [](float v) { return qv_SoftRound(v); };
  for (uint32_t mask : {kMask565, kMask555}) {
    gPackedColorMask = mask;
    for (int trial = 0; trial < 150; ++trial) {
      SCOPED_TRACE(testing::Message() << std::hex << mask << std::dec << " trial " << trial);
      // Sizes are powers of two given as exponents: 0 to 6 means 1 to 64 texels a side, so
      // one-texel textures are drawn too.
      const int32_t W = int32_t(random() % 7), H = int32_t(random() % 7);
      const int32_t LW = int32_t(random() % 6), LH = int32_t(random() % 6);
      const size_t n = size_t{1} << (W + H);
      std::vector<uint8_t> t8(n), bump(n), map(size_t{1} << (LW + LH));
      std::vector<uint16_t> t16(n);
      for (size_t i = 0; i < n; ++i) {
        t8[i] = uint8_t(random());
        bump[i] = uint8_t(random());
        t16[i] = uint16_t(random());
      }
      for (auto& m : map) m = uint8_t(random() % 64);
      std::vector<uint8_t> levels(256);
      for (auto& l : levels) l = uint8_t(random() % 64);
      const float z0 = 0.2f + 0.8f * std::fabs(unit(random));
      const TexGradient g{z0 * 0.01f * unit(random), z0 * 0.01f * unit(random), 2.0f * unit(random),
                          2.0f * unit(random),       2.0f * unit(random),       2.0f * unit(random),
                          z0,                        20.0f * unit(random),      20.0f * unit(random),
                          40.0f * unit(random),      3.0f * unit(random)};
      // Divided by z0, the value lies between about -0.96e6 and 3.84e6, and slopes of up to 1e5 a
      // pixel can carry it past either end of the clamp.
      const LightGradient light{40.0f * unit(random), 3.0f * unit(random), z0 * 2.4e6f * (0.6f + unit(random)),
                                z0 * 1.0e5f * unit(random), z0 * 1.0e5f * unit(random)};
      const LightMapGradient lm{40.0f * unit(random), 3.0f * unit(random), 3.0e6f * unit(random),
                                3.0e6f * unit(random), 1.0e5f * unit(random), 1.0e5f * unit(random),
                                1.0e5f * unit(random), 1.0e5f * unit(random)};
      std::vector<TexSegment> list;
      for (int p = 0; p < 3; ++p) {
        const int16_t x = int16_t(random() % (kWidth - 1));
        list.push_back({int16_t(p * 2 + random() % 2), x, int16_t(1 + random() % (kWidth - x))});
      }
      list.push_back({-1, 0, 0});
      // The light-map coordinates of pixel x of a run, stepped from its ends or by the derivatives.
      const float rows = float(int64_t{1} << (LW + 12)) / 65536.0f;
      const auto mapU = [&](int32_t x, int32_t y) {
        return uint32_t(roundF((float(x) - lm.x0) * (lm.dudx / 16.0f) + (float(y) - lm.y0) * (lm.dudy / 16.0f) +
                               lm.uOrigin / 16.0f));
      };
      const auto mapV = [&](int32_t x, int32_t y) {
        return uint32_t(roundF((float(x) - lm.x0) * (lm.dvdx * rows) + (float(y) - lm.y0) * (lm.dvdy * rows) +
                               lm.vOrigin * rows));
      };
      // Draws the list with one loop, then compares each covered pixel with `expected` and the
      // rest with the marker. truncTail is handed on to the stepping reference. A failed ASSERT
      // leaves only this lambda, so the loops after it are still checked.
      const auto check = [&](const char* loop, bool truncTail, auto run, auto expected) {
        SCOPED_TRACE(loop);
        std::fill(image_.begin(), image_.end(), kMarker);
        run();
        // Coverage is recorded apart from the image because a drawn colour may equal the marker.
        std::vector<bool> covered(image_.size(), false);
        for (size_t s = 0; s + 1 < list.size(); ++s) {
          const TexSegment seg = list[s];
          const auto r = reference(g, W, seg.y, seg.x, seg.count, false, truncTail);
          for (int32_t i = 0; i < seg.count; ++i) {
            const uint32_t t = texelIndex(r.U[size_t(i)], r.V[size_t(i)], W, H);
            ASSERT_EQ(at(seg.x + i, seg.y), expected(seg, i, t)) << i;
            covered[size_t(seg.y) * kWidth + size_t(seg.x + i)] = true;
          }
        }
        for (size_t p = 0; p < image_.size(); ++p) {
          if (!covered[p]) {
            ASSERT_EQ(image_[p], kMarker) << p;
          }
        }
      };
      // Light at pixel i of a run from its two ends (divided by 1/z when `z`).
      const auto runLight = [&](const TexSegment& s, int32_t i, bool z) {
        const auto end = [&](int32_t x) {
          return clampL(roundF(z ? planeAt(light, x, s.y) * (1.0f / zAt(g, x, s.y)) : planeAt(light, x, s.y)));
        };
        // The second end is the column after the last pixel. The step is a truncated integer: from
        // 0 to 10 over 4 pixels it is 2, giving 0, 2, 4, 6. Both ends are clamped, so no pixel
        // between them needs it. A falling light works through unsigned wrap-around.
        const int32_t a = end(s.x), b = end(s.x + s.count);
        return uint32_t(a) + uint32_t(i) * uint32_t((b - a) / s.count);
      };
      check("8 Gouraud", false, [&] { PlotTextureLoop8to16Gouraud(list.data(), t8.data(), palette.data(), W, H, &g, &light); },
            [&](const TexSegment& s, int32_t i, uint32_t t) { return qv_LightS(palette[t8[t]], runLight(s, i, true) >> 16); });
      check("16 Gouraud", true, [&] { PlotTextureLoop16to16Gouraud(list.data(), t16.data(), W, H, &g, &light); },
            [&](const TexSegment& s, int32_t i, uint32_t t) { return qv_LightS(t16[t], runLight(s, i, true) >> 16); });
      check("Gouraud fog", true,
            [&] { PlotTextureLoop8to16GouraudFog(list.data(), t8.data(), table.data(), W, H, &g, &light, 256); },
            [&](const TexSegment& s, int32_t i, uint32_t t) {
              const auto p = [&](int32_t x) {
                return int32_t((uint32_t(clampL(roundF(planeAt(light, x, s.y) * (1.0f / zAt(g, x, s.y))))) >> 6) << 3);
              };
              // This loop steps the scaled row position, not the light, so the truncation of the
              // step happens on other numbers than in runLight.
              const int32_t a = p(s.x), b = p(s.x + s.count);
              const uint32_t P = uint32_t(a) + uint32_t(i) * uint32_t((b - a) / s.count);
              return table[t8[t] + 256 * (P >> 16)];
            });
      check("light map 8", false,
            [&] { PlotTextureLoop8to16LightMap(list.data(), t8.data(), palette.data(), W, H, &g, map.data(), LW, LH, &lm); },
            [&](const TexSegment& s, int32_t i, uint32_t t) {
              const uint32_t u = mapU(s.x, s.y), v = mapV(s.x, s.y);
              // The difference is made signed before the division; as an unsigned number a
              // coordinate that falls along the run would give a huge step.
              const uint32_t su = uint32_t(int32_t(mapU(s.x + s.count, s.y) - u) / s.count);
              const uint32_t sv = uint32_t(int32_t(mapV(s.x + s.count, s.y) - v) / s.count);
              const uint32_t k = texelIndex(u + uint32_t(i) * su, v + uint32_t(i) * sv, LW, LH);
              return qv_LightS(palette[t8[t]], map[k]);
            });
      check("light map 16", false,
            [&] { PlotTextureLoop16to16LightMap(list.data(), t16.data(), W, H, &g, map.data(), LW, LH, &lm); },
            [&](const TexSegment& s, int32_t i, uint32_t t) {
              // Unlike the 8-bit loop, this one steps by the rounded derivatives and does not look
              // at the end of the run.
              const uint32_t su = uint32_t(roundF(lm.dudx / 16.0f)), sv = uint32_t(roundF(lm.dvdx * rows));
              const uint32_t k =
                  texelIndex(mapU(s.x, s.y) + uint32_t(i) * su, mapV(s.x, s.y) + uint32_t(i) * sv, LW, LH);
              return qv_LightS(t16[t], map[k]);
            });
      // The bump map has the texture's size here, so one index t serves both.
      check("bump", false,
            [&] { PlotTextureLoop8to16Bump(list.data(), t8.data(), palette.data(), W, H, &g, bump.data(), W, H, &lm, levels.data()); },
            [&](const TexSegment&, int32_t, uint32_t t) { return qv_LightS(palette[t8[t]], levels[bump[t]]); });
      const uint16_t flatColour = uint16_t(random());
      // Divided by z0 because the flat loop applies no 1/z, which keeps its light in the range of
      // the textured loops.
      const LightGradient flatLight{light.x0, light.y0, light.value / z0, light.dx / z0, light.dy / z0};
      check("flat Gouraud", false, [&] { PlotGouraudLoop16(list.data(), flatColour, &flatLight); },
            [&](const TexSegment& s, int32_t i, uint32_t) {
              const auto end = [&](int32_t x) { return clampL(roundF(planeAt(flatLight, x, s.y))); };
              const int32_t a = end(s.x), b = end(s.x + s.count);
              return qv_LightS(flatColour, (uint32_t(a) + uint32_t(i) * uint32_t((b - a) / s.count)) >> 16);
            });
    }
  }
}

}  // namespace
