// The sprite-blit span procedures: every procedure against a per-pixel, per-channel reading of its
// formula on random runs over random destinations in 5:6:5 and 5:5:5, and the fixed cases (count 0,
// alpha below 8, weight 31 from 248 up, the 8+8 weight at alpha 256, the keys, per-texel alpha 0 and
// 0xFFFF, the darken skip).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/data/picture_decode.h"
#include "engine/soft/soft_blit_spans.h"
#include "engine/soft/span_loop_common.h"
#include "tests/engine/support/soft_pixel_formats.h"

namespace {

using Format = soft_testing::PixelFormat;
using soft_testing::k555;
using soft_testing::k565;
using soft_testing::useFormat;

// Channels of a pixel and back (bits outside the channels dropped).
struct Rgb {
  uint32_t r, g, b;
};
// Green starts at bit 5 and blue at bit 0 in both formats, so red's shift is the one position
// taken from the format.
Rgb split(const Format& f, uint16_t p) { return {(p & f.red) >> f.redShift, (p & f.green) >> 5, p & f.blue}; }
// Nothing is masked here: a channel above its maximum would spill into its neighbour, so callers
// must pass values already in range.
uint16_t join(const Format& f, Rgb c) { return static_cast<uint16_t>(c.r << f.redShift | c.g << 5 | c.b); }
uint32_t greenMax(const Format& f) { return (1u << f.greenBits) - 1; }

// The reference blends, channel by channel.
uint16_t blend(const Format& f, uint16_t d, uint16_t c, uint32_t w) {
  const Rgb a = split(f, d), b = split(f, c);
  // The weight runs from 0 (keeps x) to 32 (gives y exactly). Both products are summed before the
  // shift, so the fraction is cut once per channel.
  const auto mix = [w](uint32_t x, uint32_t y) { return (x * (32 - w) + y * w) >> 5; };
  return join(f, {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)});
}
uint16_t add(const Format& f, uint16_t d, uint16_t c, uint32_t w) {
  const Rgb a = split(f, d), b = split(f, c);
  // Each channel saturates at its own maximum, which keeps a bright sum from carrying into the
  // next channel. Red 20 plus 31 at weight 16 gives 20 + 15 = 35, held at 31.
  const auto sum = [w](uint32_t x, uint32_t y, uint32_t max) { return std::min(x + ((y * w) >> 5), max); };
  return join(f, {sum(a.r, b.r, 31), sum(a.g, b.g, greenMax(f)), sum(a.b, b.b, 31)});
}
uint16_t darken(const Format& f, uint16_t d, uint32_t w) {
  const Rgb a = split(f, d);
  // The weight must not exceed 32, because the result goes to join unclamped. Weight 32 returns
  // the same channels but still drops bits outside them.
  return join(f, {(a.r * w) >> 5, (a.g * w) >> 5, (a.b * w) >> 5});
}

enum class Kind { Plain8, Alpha8, TexelAlpha8, Pair88, Plain16, Alpha16, Add8, Darken8 };
// Ties the two variants of one formula together: the linear one walks a single texel row, the
// rotated one steps through the whole texture in u and v.
struct Proc {
  const char* name;
  Kind kind;
  BlitSpanProc linear;
  RotBlitSpanProc rotated;
};
// The random test loops over this table, so a new pair needs a row here and, if its formula is
// new, a Kind handled in expected, wide and randomSource.
const Proc kProcs[] = {
    {"8Plain", Kind::Plain8, BlitSpan8Plain, RotBlitSpan8Plain},
    {"8Alpha", Kind::Alpha8, BlitSpan8Alpha, RotBlitSpan8Alpha},
    {"8TexelAlpha", Kind::TexelAlpha8, BlitSpan8TexelAlpha, RotBlitSpan8TexelAlpha},
    {"88", Kind::Pair88, BlitSpan88, RotBlitSpan88},
    {"16Plain", Kind::Plain16, BlitSpan16Plain, RotBlitSpan16Plain},
    {"16Alpha", Kind::Alpha16, BlitSpan16Alpha, RotBlitSpan16Alpha},
    {"8Add", Kind::Add8, BlitSpan8Add, RotBlitSpan8Add},
    {"8Darken", Kind::Darken8, BlitSpan8Darken, RotBlitSpan8Darken},
};
// Decides which texel vector of Source is filled and read, so it must agree with the vector
// randomSource pushes to for the same kind.
bool wide(Kind k) { return k == Kind::Pair88 || k == Kind::Plain16 || k == Kind::Alpha16; }

// A texture of either texel size, the tinted palette and the source palette.
struct Source {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> t8;
  std::vector<uint16_t> t16;
  std::vector<uint16_t> palette = std::vector<uint16_t>(256);
  std::vector<qvu_PaletteEntry> org = std::vector<qvu_PaletteEntry>(256);
  const void* texels(Kind k) const { return wide(k) ? static_cast<const void*>(t16.data()) : t8.data(); }
  // There is no bounds check; the caller must pass a column and row inside the texture, which the
  // random test ensures by how it picks its steps.
  uint32_t texel(Kind k, int32_t column, int32_t row) const {
    const size_t i = static_cast<size_t>(row) * width + column;
    return wide(k) ? t16[i] : t8[i];
  }
};

// What a procedure makes of one pixel: the new colour, or the old one when the pixel is skipped.
uint16_t expected(const Format& f, Kind k, const Source& s, uint32_t t, uint16_t d, int32_t alpha, bool rotated,
                  uint16_t key) {
  // Alpha 0 to 7 gives weight 0, 248 to 255 gives 31, and only 256 reaches the full 32.
  const uint32_t w = static_cast<uint32_t>(alpha) >> 3;
  switch (k) {
    case Kind::Plain8:
      // The rotated form compares the index with the low byte of the key, so a key of 0xFFFF
      // matches index 255. The linear form ignores the key.
      return rotated && t == (key & 0xFFu) ? d : s.palette[t];
    case Kind::Alpha8:
      return rotated && t == (key & 0xFFu) ? d : blend(f, d, s.palette[t], w);
    case Kind::TexelAlpha8: {
      // The 16-bit alpha times at most 256 fits in 32 bits. The largest case, 65535 * 256 >> 19,
      // is 31, so this kind never copies the palette colour outright.
      const uint32_t tw = (uint32_t{s.org[t].alpha} * static_cast<uint32_t>(alpha)) >> 19;
      return rotated && tw == 0 ? d : blend(f, d, s.palette[t], tw);
    }
    case Kind::Pair88: {
      // The high byte is a weight from 0 to 16 and the low byte the palette index. High byte 16 at
      // alpha 256 gives 4096 >> 7 = 32, and at alpha 128 it gives 16.
      const uint32_t tw = (static_cast<uint32_t>(alpha) * (t >> 8)) >> 7;
      return rotated && tw == 0 ? d : blend(f, d, s.palette[t & 0xFF], tw);
    }
    case Kind::Plain16:
      return rotated && t == key ? d : static_cast<uint16_t>(t);
    case Kind::Alpha16:
      return rotated && t == key ? d : blend(f, d, static_cast<uint16_t>(t), w);
    case Kind::Add8:
      // Here the index is compared with the whole 16-bit key, unlike the plain and alpha kinds, so
      // a key above 255 can match no index.
      return rotated && t == key ? d : add(f, d, s.palette[t], w);
    case Kind::Darken8: {
      // The skip at weight 32 belongs to the linear form alone. It shows in 5:5:5, where a skipped
      // pixel keeps bit 15 and a rewritten one loses it.
      const uint32_t dw = (static_cast<uint32_t>(alpha) * t) >> 8;
      return !rotated && dw == 32 ? d : darken(f, d, dw);
    }
  }
  return 0;
}

Source randomSource(std::mt19937& rng, const Format& f, Kind k, int32_t width, int32_t height) {
  Source s;
  s.width = width;
  s.height = height;
  const size_t n = static_cast<size_t>(width) * height;
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFF);
  const uint32_t channelBits = f.red | f.green | f.blue;
  for (auto& p : s.palette) p = static_cast<uint16_t>(any(rng) & channelBits);
  // About a third of the entries get alpha 0, so the skipped pixels of the rotated per-texel kind
  // come up often.
  for (auto& e : s.org) e = {0, 0, 0, static_cast<uint16_t>(any(rng) % 3 == 0 ? 0 : any(rng))};
  for (size_t i = 0; i < n; ++i) {
    switch (k) {
      // Levels stop at 32, so with alpha at most 256 the darken weight stays within the 32 that
      // the reference can take.
      case Kind::Darken8: s.t8.push_back(static_cast<uint8_t>(any(rng) % 33)); break;
      case Kind::Pair88: s.t16.push_back(static_cast<uint16_t>((any(rng) % 17) << 8 | (any(rng) & 0xFF))); break;
      case Kind::Plain16:
      case Kind::Alpha16: s.t16.push_back(static_cast<uint16_t>(any(rng) & channelBits)); break;
      default: s.t8.push_back(static_cast<uint8_t>(any(rng) % 8 == 0 ? 255 : any(rng) & 0xFF)); break;
    }
  }
  return s;
}

// Each trial draws a texture, key, alpha and fixed-point walk, runs one variant, then recomputes
// each pixel from the saved destination and compares.
TEST(BlitSpanTest, EveryProcedureEqualsItsPerPixelFormula) {
  std::mt19937 rng(53);
  for (const Format* f : {&k565, &k555}) {
    useFormat(*f);
    for (const Proc& p : kProcs) {
      SCOPED_TRACE(std::string(f->name) + " " + p.name);
      for (int trial = 0; trial < 60; ++trial) {
        std::uniform_int_distribution<int32_t> side(1, 40);
        const int32_t width = side(rng), height = side(rng);
        const Source s = randomSource(rng, *f, p.kind, width, height);
        const int32_t alphas[] = {0, 7, 8, 128, 247, 248, 255, 256};
        const int32_t alpha = trial < 8 ? alphas[trial] : std::uniform_int_distribution<int32_t>(0, 256)(rng);
        // Taking the key from the texture's first texel guarantees that at least one texel equals
        // it.
        const uint16_t key = trial % 4 == 0 ? 0xFFFF : static_cast<uint16_t>(wide(p.kind) ? s.t16[0] : s.t8[0]);
        // The rotated procedures receive no row length as an argument, so the width and key must
        // be set before the call.
        SetBlitSourceRow(width, static_cast<int16_t>(key));
        // The run starts at pixel 5 and is at most 60 long, which leaves at least 5 guard pixels
        // on each side to reveal stray writes.
        std::vector<uint16_t> image(70);
        for (auto& d : image) d = static_cast<uint16_t>(rng());
        const std::vector<uint16_t> before = image;
        const int32_t count = std::uniform_int_distribution<int32_t>(0, 60)(rng);
        const bool rotated = trial % 2 == 1;
        // Coordinates that stay inside the texture for `count` pixels.
        const int64_t W = int64_t{width} << 16, H = int64_t{height} << 16;
        // Bounds the step so that the last pixel still lands in 0 to size - 1. With size 262144 (4
        // texels), start 65536 and count 4, the step lies between -21845 and 65535; the largest
        // ends at 262141, still column 3.
        const auto pick = [&](int64_t size, int64_t& start, int64_t& step) {
          start = std::uniform_int_distribution<int64_t>(0, size - 1)(rng);
          const int64_t room = count > 1 ? (size - 1 - start) / (count - 1) : 0;
          const int64_t back = count > 1 ? start / (count - 1) : 0;
          step = std::uniform_int_distribution<int64_t>(-back, room)(rng);
        };
        int64_t u, du, v = 0, dv = 0;
        pick(W, u, du);
        if (rotated) pick(H, v, dv);
        // The linear procedure is handed a pointer to the start of one row, so the row is chosen
        // here; the rotated one gets the whole texture and finds rows through v.
        const int32_t row = rotated ? 0 : std::uniform_int_distribution<int32_t>(0, height - 1)(rng);
        uint8_t* dest = reinterpret_cast<uint8_t*>(image.data() + 5);
        if (rotated) {
          p.rotated(s.texels(p.kind), s.palette.data(), s.org.data(), static_cast<int32_t>(u), static_cast<int32_t>(v),
                    static_cast<int32_t>(du), static_cast<int32_t>(dv), alpha, dest, count);
        } else {
          const size_t offset = static_cast<size_t>(row) * width;
          const void* rowTexels = wide(p.kind) ? static_cast<const void*>(s.t16.data() + offset) : s.t8.data() + offset;
          p.linear(rowTexels, s.palette.data(), s.org.data(), static_cast<int32_t>(u), static_cast<int32_t>(du), alpha,
                   dest, count);
        }
        for (int32_t i = 0; i < 70; ++i) {
          const bool inRun = i >= 5 && i < 5 + count;
          if (!inRun) {
            ASSERT_EQ(image[i], before[i]) << "outside the run at " << i;
            continue;
          }
          const int64_t j = i - 5;
          // Multiplying in 64 bits gives the same position as adding the integer step j times,
          // with no accumulated error to allow for.
          const auto column = static_cast<int32_t>((u + j * du) >> 16);
          const auto texelRow = rotated ? static_cast<int32_t>((v + j * dv) >> 16) : row;
          const uint32_t t = s.texel(p.kind, column, texelRow);
          // The reference reads the saved copy, because the procedure has already overwritten the
          // destination in image.
          ASSERT_EQ(image[i], expected(*f, p.kind, s, t, before[i], alpha, rotated, key))
              << "trial " << trial << " pixel " << j << " texel " << t << " alpha " << alpha;
        }
      }
    }
  }
}

TEST(BlitSpanTest, FixedCases) {
  useFormat(k565);
  const uint16_t white = 0xFFFF, black = 0;
  std::vector<uint16_t> palette(256, white);
  // Index 7 differs from the white of the other entries, so a result shows which entry was read.
  palette[7] = join(k565, {20, 40, 10});
  std::vector<qvu_PaletteEntry> org(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
  org[3].alpha = 0;
  uint16_t dest[4];
  // Offsets added to this pointer count bytes: at() + 2 is dest[1] and at() + 4 is dest[2],
  // letting several procedures share one reset.
  const auto at = [&dest] { return reinterpret_cast<uint8_t*>(dest); };
  const auto reset = [&dest](uint16_t d) { std::fill(std::begin(dest), std::end(dest), d); };

  // A count of 0 writes nothing.
  const uint8_t index7[1] = {7};
  reset(0x1234);
  BlitSpan8Plain(index7, palette.data(), nullptr, 0, 0, 256, at(), 0);
  RotBlitSpan8Plain(index7, palette.data(), nullptr, 0, 0, 0, 0, 256, at(), 0);
  EXPECT_EQ(dest[0], 0x1234);

  // Constant alpha below 8 leaves the destination; 248 to 255 weigh 31 (white over black: 30, 61, 30).
  const uint8_t index0[1] = {0};
  const uint16_t whiteTexel[1] = {white};
  for (int32_t alpha : {0, 7}) {
    // In 5:6:5 the channels cover all 16 bits, so a blend at weight 0 and a skipped pixel leave
    // the same value.
    reset(0x1234);
    BlitSpan8Alpha(index0, palette.data(), nullptr, 0, 0, alpha, at(), 1);
    BlitSpan16Alpha(whiteTexel, nullptr, nullptr, 0, 0, alpha, at() + 2, 1);
    EXPECT_EQ(dest[0], 0x1234);
    EXPECT_EQ(dest[1], 0x1234);
  }
  const uint16_t weight31 = join(k565, {30, 61, 30});
  for (int32_t alpha : {248, 255}) {
    reset(black);
    BlitSpan8Alpha(index0, palette.data(), nullptr, 0, 0, alpha, at(), 1);
    BlitSpan16Alpha(whiteTexel, nullptr, nullptr, 0, 0, alpha, at() + 2, 1);
    EXPECT_EQ(dest[0], weight31);
    EXPECT_EQ(dest[1], weight31);
  }

  // 8+8 at alpha 256 with texel weight 16 writes the palette colour exactly.
  const uint16_t pair[1] = {static_cast<uint16_t>(16 << 8 | 7)};
  reset(0x1234);
  // The weight is 256 * 16 >> 7 = 32, so nothing of the old 0x1234 remains.
  BlitSpan88(pair, palette.data(), nullptr, 0, 0, 256, at(), 1);
  RotBlitSpan88(pair, palette.data(), nullptr, 0, 0, 0, 0, 256, at() + 2, 1);
  EXPECT_EQ(dest[0], palette[7]);
  EXPECT_EQ(dest[1], palette[7]);

  // A key of 0xFFFF skips index 255 in the rotated plain and alpha procedures, not in the add one.
  const uint8_t index255[1] = {255};
  SetBlitSourceRow(1, -1);
  EXPECT_EQ(gBlitColorKey, 0xFFFF);
  reset(0x1234);
  RotBlitSpan8Plain(index255, palette.data(), nullptr, 0, 0, 0, 0, 256, at(), 1);
  RotBlitSpan8Alpha(index255, palette.data(), nullptr, 0, 0, 0, 0, 128, at() + 2, 1);
  // Index 255 is not equal to the full key 0xFFFF, so white is added at weight 32 and every
  // channel saturates.
  RotBlitSpan8Add(index255, palette.data(), nullptr, 0, 0, 0, 0, 256, at() + 4, 1);
  EXPECT_EQ(dest[0], 0x1234);
  EXPECT_EQ(dest[1], 0x1234);
  EXPECT_EQ(dest[2], white);
  // A key below 256 is skipped by all three; a 16-bit key by the 16-bit procedures.
  SetBlitSourceRow(1, 7);
  reset(0x1234);
  RotBlitSpan8Plain(index7, palette.data(), nullptr, 0, 0, 0, 0, 256, at(), 1);
  RotBlitSpan8Add(index7, palette.data(), nullptr, 0, 0, 0, 0, 256, at() + 2, 1);
  SetBlitSourceRow(1, white);
  RotBlitSpan16Plain(whiteTexel, nullptr, nullptr, 0, 0, 0, 0, 256, at() + 4, 1);
  EXPECT_EQ(dest[0], 0x1234);
  EXPECT_EQ(dest[1], 0x1234);
  EXPECT_EQ(dest[2], 0x1234);

  // Per-texel alpha: an alpha of 0 keeps the pixel (the linear twin blends with weight 0, which drops
  // the bit outside the channels; the rotated twin skips); 0xFFFF at blit alpha 256 weighs 31.
  useFormat(k555);
  const uint8_t index3[1] = {3};
  reset(0x8000 | 0x1234);
  // Both variants get weight 0 from entry 3, and bit 15 of the destination tells a rewritten pixel
  // from an untouched one.
  BlitSpan8TexelAlpha(index3, palette.data(), org.data(), 0, 0, 256, at(), 1);
  RotBlitSpan8TexelAlpha(index3, palette.data(), org.data(), 0, 0, 0, 0, 256, at() + 2, 1);
  EXPECT_EQ(dest[0], 0x1234);
  EXPECT_EQ(dest[1], 0x8000 | 0x1234);
  useFormat(k565);
  reset(black);
  BlitSpan8TexelAlpha(index0, palette.data(), org.data(), 0, 0, 256, at(), 1);
  EXPECT_EQ(dest[0], weight31);

  // Darken: weight 32 (texel 32 at alpha 256) leaves the linear twin's pixel alone, 16 halves.
  const uint8_t level32[1] = {32}, level16[1] = {16};
  useFormat(k555);
  reset(0x8000 | 0x7FFF);
  BlitSpan8Darken(level32, nullptr, nullptr, 0, 0, 256, at(), 1);
  // The rotated variant has no skip at weight 32: it computes 31 * 32 >> 5 = 31 per channel and
  // writes the pixel back without bit 15.
  RotBlitSpan8Darken(level32, nullptr, nullptr, 0, 0, 0, 0, 256, at() + 2, 1);
  EXPECT_EQ(dest[0], 0xFFFF);
  EXPECT_EQ(dest[1], 0x7FFF);
  useFormat(k565);
  reset(white);
  BlitSpan8Darken(level16, nullptr, nullptr, 0, 0, 256, at(), 1);
  // Halving truncates: 31 * 16 >> 5 is 15 and, for the six-bit green, 63 * 16 >> 5 is 31.
  EXPECT_EQ(dest[0], join(k565, {15, 31, 15}));
}

}  // namespace
