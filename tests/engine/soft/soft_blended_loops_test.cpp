// The blended span loops: the blends' fixed cases in 5:6:5 and 5:5:5, and equality, pixel for pixel,
// with a plain per-pixel reading of each blend (texel coordinates from the stepping reference) on
// random pair lists over random destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/scene/pipeline.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops_blended.h"
#include "tests/engine/support/soft_pixel_formats.h"
#include "tests/engine/support/soft_span_reference.h"

namespace {

using soft_testing::reference;
using soft_testing::texelIndex;

// The tests run the blended span loops over a small 16-bit image and check the pixels they leave
// behind. The first draws one fixed piece with a single texel and compares it with values worked
// out by hand. The second draws random piece lists and compares each pixel with plain reference
// functions, fed with texel positions from the stepping reference. Both choose a pixel format with
// useFormat before they draw, and the fixture points the global destination at its own image. A
// piece is a pair of segments, a start and an end, and a pair with line -1 closes the list.
constexpr int32_t kWidth = 80;
constexpr int32_t kHeight = 6;

using Format = soft_testing::PixelFormat;
using soft_testing::k555;
using soft_testing::k565;
using soft_testing::useFormat;

// Blue sits at bit 0. Nothing is masked, so a value too large for its channel would run into the
// next one.
uint16_t rgb(const Format& f, uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(r << f.redShift | g << f.greenShift | b);
}
// Full intensity in each channel. In 5:5:5 this leaves bit 15 clear, so it differs from 0xFFFF
// there.
uint16_t white(const Format& f) { return static_cast<uint16_t>(f.red | f.green | f.blue); }

class BlendedLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    gSpanDestBase = reinterpret_cast<uint8_t*>(image_.data());
    // Two bytes a pixel, so a line takes 160 bytes.
    gSpanDestRowBytes = kWidth * 2;
  }
  // image_ goes away with the fixture, so the global pointer must not keep its address.
  void TearDown() override { gSpanDestBase = nullptr; }
  uint16_t& at(int32_t x, int32_t y) { return image_[static_cast<size_t>(y) * kWidth + x]; }
  std::vector<uint16_t> image_;
};

// One texel everywhere (a 1 x 1 level) over a destination of one colour: pixels 3..12 of line 0.
const TexGradient kFlat{0, 0, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0};
// The end x is exclusive: pixel 13 is not drawn.
const TexSegment kPiece[] = {{0, 3, 0}, {0, 13, 0}, {-1, 0, 0}, {-1, 0, 0}};

TEST_F(BlendedLoopTest, FixedCasesOfEachBlend) {
  for (const Format* f : {&k565, &k555}) {
    SCOPED_TRACE(f->name);
    useFormat(*f);
    const uint16_t w = white(*f);
    // Green has 6 bits in 5:6:5 and 5 in 5:5:5, so its maximum is 63 or 31.
    const uint32_t gmax = (1u << f->greenBits) - 1;
    const uint16_t some = rgb(*f, 20, 9, 27);
    // Fills the image with one colour, runs the loop and returns pixel 3. Because pixels 4 to 12
    // must equal it and the neighbours 2 and 13 must still hold dest, one comparison by the caller
    // speaks for the whole piece.
    const auto draw = [&](uint16_t dest, auto loop) {
      std::fill(image_.begin(), image_.end(), dest);
      loop();
      for (int32_t x = 4; x < 13; ++x) EXPECT_EQ(at(x, 0), at(3, 0)) << x;
      EXPECT_EQ(at(2, 0), dest);
      EXPECT_EQ(at(13, 0), dest);
      return at(3, 0);
    };
    // With both size shifts 0 the address of t serves as the whole 1 x 1 texture.
    const auto scale = [&](uint16_t dest, uint8_t t) {
      return draw(dest, [&] { PlotTextureLoop8to16ScaleAlpha(kPiece, &t, 0, 0, &kFlat); });
    };
    // 32 is the neutral level: below it the pixel darkens, above it the pixel brightens.
    EXPECT_EQ(scale(some, 32), some);
    EXPECT_EQ(scale(some, 0), 0);
    EXPECT_EQ(scale(some, 63), 0xFFFF);  // every bit, bit 15 of 5:5:5 too
    // One step below neutral: 31 x 31 / 32 gives 30, and a green of 63 gives 61.
    EXPECT_EQ(scale(w, 31), rgb(*f, 30, gmax * 31 / 32, 30));
    // 63 - 47 = 16 leaves 16/32 of the distance to the maximum. From black, red becomes 31 - 15 =
    // 16 and a green of 63 becomes 63 - 31 = 32.
    EXPECT_EQ(scale(rgb(*f, 0, 0, 0), 47), rgb(*f, 31 - 31 * 16 / 32, gmax - gmax * 16 / 32, 31 - 31 * 16 / 32) |
                                               (f == &k555 ? 0x8000 : 0));

    // The weight counts in 32nds: 32 replaces the pixel and 0 leaves it.
    const auto argb = [&](uint16_t dest, ARGBTexel t) {
      return draw(dest, [&] { PlotTextureLoop16_5ARGBto16Raw(kPiece, &t, 0, 0, &kFlat); });
    };
    EXPECT_EQ(argb(some, {rgb(*f, 3, 4, 5), 32, 0}), rgb(*f, 3, 4, 5));
    EXPECT_EQ(argb(some, {rgb(*f, 3, 4, 5), 0, 0}), some);
    EXPECT_EQ(argb(0, {w, 16, 0}), rgb(*f, 15, gmax / 2, 15));

    // Here the weight counts in 16ths, so 16 replaces the pixel and 8 mixes half and half.
    const auto real = [&](uint16_t dest, uint16_t colour, uint32_t weight) {
      const AlphaPltEntry entry{qv_PackP(colour), weight};
      const uint8_t t = 0;
      return draw(dest, [&] { PlotTextureLoop8to16RealAlpha(kPiece, &t, &entry, 0, 0, &kFlat); });
    };
    EXPECT_EQ(real(some, rgb(*f, 3, 4, 5), 16), rgb(*f, 3, 4, 5));
    EXPECT_EQ(real(some, rgb(*f, 3, 4, 5), 0), some);
    EXPECT_EQ(real(w, 0, 8), rgb(*f, 15, gmax / 2, 15));
    // The same blend with the weight in the texel's high byte.
    const auto real88 = [&](uint16_t dest, uint16_t colour, uint32_t weight) {
      // The texel's low byte is the index 1. Entry 0 holds a different colour, so a loop that
      // ignored the index would fail the first check.
      const uint32_t expanded[2] = {0, qv_PackP(colour)};
      const uint16_t t = static_cast<uint16_t>(weight << 8 | 1);
      return draw(dest, [&] { PlotTextureLoop88to16RealAlpha(kPiece, &t, expanded, 0, 0, &kFlat); });
    };
    EXPECT_EQ(real88(some, rgb(*f, 3, 4, 5), 16), rgb(*f, 3, 4, 5));
    EXPECT_EQ(real88(some, rgb(*f, 3, 4, 5), 0), some);
    EXPECT_EQ(real88(w, 0, 8), rgb(*f, 15, gmax / 2, 15));

    const auto add = [&](uint16_t dest, uint16_t colour) {
      const uint32_t table[1] = {qv_PackP(colour)};
      const uint8_t t = 0;
      return draw(dest, [&] { PlotTextureLoop8to16AddColor(kPiece, &t, table, 0, 0, &kFlat); });
    };
    EXPECT_EQ(add(some, w), w);
    // Red would be 20 + 20 = 40 and stops at 31; the other channels add up normally.
    EXPECT_EQ(add(rgb(*f, 20, 3, 4), rgb(*f, 20, 5, 6)), rgb(*f, 31, 8, 10));
    // Green and blue both overflow. Red must be exactly 3 + 4 = 7, which shows that no carry from
    // green reaches it.
    EXPECT_EQ(add(rgb(*f, 3, gmax, 30), rgb(*f, 4, 1, 2)), rgb(*f, 7, gmax, 31));

    const auto darken = [&](uint16_t dest, uint8_t t) {
      return draw(dest, [&] { PlotTextureLoop8to16AlphaDarken(kPiece, &t, 0, 0, &kFlat); });
    };
    EXPECT_EQ(darken(some, 32), some);
    // Half of 20, 9 and 27, rounded down in each channel.
    EXPECT_EQ(darken(some, 16), rgb(*f, 10, 4, 13));
    EXPECT_EQ(darken(some, 0), 0);
  }
}

// Per channel: c x t / 32 darkening, max - (max - c) x (63 - t) / 32 brightening (bit 15 set).
uint16_t scaleReference(const Format& f, uint16_t d, uint32_t t) {
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  // Only brightening sets bit 15, and only in 5:5:5, which is recognised by its packed mask.
  uint32_t out = t > 32 && f.packed == k555.packed ? 0x8000u : 0u;
  for (uint32_t m : masks) {
    const uint32_t c = d & m;
    // Channels are scaled where they sit in the pixel, and & m cuts off the fraction that the
    // shift pushes into the bits below. At t = 63 nothing is subtracted and the channel is full.
    out |= t <= 32 ? (c * t >> 5) & m : m - ((((m - c) * (63 - t)) >> 5) & m);
  }
  return static_cast<uint16_t>(out);
}
// The two weights add up to 32, so w = 0 gives d and w = 32 gives c. For blue 27 and 5 at w = 16
// the result is (432 + 80) / 32 = 16.
uint16_t weightReference(const Format& f, uint16_t d, uint16_t c, uint32_t w) {
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  uint32_t out = 0;
  for (uint32_t m : masks) out |= (((d & m) * (32 - w) + (c & m) * w) >> 5) & m;
  return static_cast<uint16_t>(out);
}
uint16_t addReference(const Format& f, uint16_t d, uint16_t c) {
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  uint32_t out = 0;
  // A channel has no bits below its own mask, so its sum exceeds m exactly when the channel
  // overflows. The 32-bit sum keeps the carry out of red that 16 bits would lose.
  for (uint32_t m : masks) out |= std::min((d & m) + (c & m), m);
  return static_cast<uint16_t>(out);
}
// The real-alpha formula as written, in wrapping 32-bit arithmetic.
uint16_t realReference(const Format& f, uint16_t d, uint32_t packed, uint32_t w) {
  // The pixel is copied into both halves and the mask keeps each channel in one of them, leaving
  // gaps so that all channels can be multiplied at once.
  const uint32_t D = (d * 0x10001u) & f.packed;
  // A darker colour makes the difference negative, which wraps in unsigned arithmetic. The mask
  // then removes what spilled into the gaps.
  const uint32_t s = (D + (((packed - D) * w) >> 4)) & f.packed;
  // Folds the upper half back onto the lower one to get a 16-bit pixel again.
  return static_cast<uint16_t>((s | s >> 16) & 0xFFFF);
}

TEST_F(BlendedLoopTest, LoopsEqualAPerPixelReferenceOnRandomPieces) {
  // The fixed seed repeats the same cases on each run, so a reported trial can be found again.
  std::mt19937 random(53);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const Format* f : {&k565, &k555}) {
    SCOPED_TRACE(f->name);
    useFormat(*f);
    // Source colours use channel bits only, so bit 15 is clear in 5:5:5. The destinations below
    // are arbitrary 16-bit values.
    const auto colour = [&] { return static_cast<uint16_t>(random() & (f->red | f->green | f->blue)); };
    std::vector<AlphaPltEntry> alphaPlt(256);
    std::vector<uint32_t> expanded(256), add(256);
    std::vector<uint16_t> addColours(256);
    for (int i = 0; i < 256; ++i) {
      alphaPlt[static_cast<size_t>(i)] = {qv_PackP(colour()), static_cast<uint32_t>(random() % 17)};
      expanded[static_cast<size_t>(i)] = qv_PackP(colour());
      // The colour is kept in plain form for the reference and packed for the loop.
      addColours[static_cast<size_t>(i)] = colour();
      add[static_cast<size_t>(i)] = qv_PackP(addColours[static_cast<size_t>(i)]);
    }
    for (int trial = 0; trial < 150; ++trial) {
      SCOPED_TRACE(testing::Message() << "trial " << trial);
      const int32_t W = static_cast<int32_t>(random() % 7), H = static_cast<int32_t>(random() % 7);
      // The texture is 2^W by 2^H texels, from a single one up to 64 x 64.
      const size_t n = size_t{1} << (W + H);
      std::vector<uint8_t> levels(n), weights(n), indexes(n);
      std::vector<uint16_t> texels88(n);
      std::vector<ARGBTexel> argb(n);
      for (size_t i = 0; i < n; ++i) {
        // The random ranges match the blends: levels 0 to 63, weights 0 to 32, and 0 to 16 for the
        // real-alpha weights.
        levels[i] = static_cast<uint8_t>(random() % 64);
        weights[i] = static_cast<uint8_t>(random() % 33);
        indexes[i] = static_cast<uint8_t>(random());
        texels88[i] = static_cast<uint16_t>((random() % 17) << 8 | (random() & 0xFF));
        argb[i] = {colour(), static_cast<uint8_t>(random() % 33), 0};
      }
      const float z0 = 0.2f + 0.8f * std::fabs(unit(random));
      const TexGradient g{z0 * 0.01f * unit(random), z0 * 0.01f * unit(random), 2.0f * unit(random),
                          2.0f * unit(random),       2.0f * unit(random),       2.0f * unit(random),
                          z0,                        20.0f * unit(random),      20.0f * unit(random),
                          40.0f * unit(random),      3.0f * unit(random)};
      // Two pieces on different lines and an empty one (x1 <= x0) between them.
      std::vector<TexSegment> list;
      std::vector<std::array<int32_t, 3>> pieces;
      for (int p = 0; p < 3; ++p) {
        const int16_t y = static_cast<int16_t>(p * 2 + random() % 2);
        const int16_t x0 = static_cast<int16_t>(random() % (kWidth - 1));
        // x0 is at most 78 and x1 at most 80, the exclusive end of a line, so a piece has at least
        // one pixel and never runs past the image.
        const int16_t x1 = p == 1 ? x0 : static_cast<int16_t>(x0 + 1 + random() % (kWidth - x0));
        list.push_back({y, x0, 0});
        list.push_back({y, x1, 0});
        pieces.push_back({y, x0, x1});
      }
      list.push_back({-1, 0, 0});
      list.push_back({-1, 0, 0});
      // Draws over fresh noise, then compares each pixel inside the pieces with what expected
      // makes of the old pixel and its texel index.
      const auto check = [&](const char* loop, auto run, auto expected) {
        SCOPED_TRACE(loop);
        for (auto& p : image_) p = static_cast<uint16_t>(random());
        const std::vector<uint16_t> before = image_;
        run();
        for (const auto& [y, x0, x1] : pieces) {
          if (x1 <= x0) continue;
          const auto r = reference(g, W, y, x0, x1 - x0, false);
          for (int32_t x = x0; x < x1; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            const uint32_t t = texelIndex(r.U[x - x0], r.V[x - x0], W, H);
            ASSERT_EQ(image_[i], expected(before[i], t)) << "x " << x << " y " << y << " d " << before[i] << " t " << t;
            // Restoring the checked pixel leaves only stray writes to be found by the comparison
            // of the whole image below.
            image_[i] = before[i];
          }
        }
        ASSERT_EQ(image_, before);  // nothing outside the pieces
      };
      check("scale", [&] { PlotTextureLoop8to16ScaleAlpha(list.data(), levels.data(), W, H, &g); },
            [&](uint16_t d, uint32_t t) { return scaleReference(*f, d, levels[t]); });
      check("argb", [&] { PlotTextureLoop16_5ARGBto16Raw(list.data(), argb.data(), W, H, &g); },
            [&](uint16_t d, uint32_t t) { return weightReference(*f, d, argb[t].colour, argb[t].weight); });
      check("real", [&] { PlotTextureLoop8to16RealAlpha(list.data(), indexes.data(), alphaPlt.data(), W, H, &g); },
            [&](uint16_t d, uint32_t t) {
              return realReference(*f, d, alphaPlt[indexes[t]].packed, alphaPlt[indexes[t]].weight);
            });
      check("real88", [&] { PlotTextureLoop88to16RealAlpha(list.data(), texels88.data(), expanded.data(), W, H, &g); },
            [&](uint16_t d, uint32_t t) {
              return realReference(*f, d, expanded[texels88[t] & 0xFF], texels88[t] >> 8);
            });
      check("add", [&] { PlotTextureLoop8to16AddColor(list.data(), indexes.data(), add.data(), W, H, &g); },
            [&](uint16_t d, uint32_t t) { return addReference(*f, d, addColours[indexes[t]]); });
      // Darkening is a weighted mix with black: the reference gets 0 as its first colour and the
      // old pixel as its second, which gives d x w / 32.
      check("darken", [&] { PlotTextureLoop8to16AlphaDarken(list.data(), weights.data(), W, H, &g); },
            [&](uint16_t d, uint32_t t) { return weightReference(*f, 0, d, weights[t]); });
    }
  }
}

}  // namespace
