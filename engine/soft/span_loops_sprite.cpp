// The filtered and sprite span loops (span_loops_sprite.h).
#include "engine/soft/span_loops_sprite.h"

#include "engine/base/errors.h"
#include "engine/scene/pipeline.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops_blended.h"
#include "engine/soft/span_stepping.h"

namespace {

// Blends four packed colours, first along both rows and then between them. One multiplication
// handles all channels at once, and each pair of weights adds up to 32, which the shift by 5
// divides out: fu = 8 takes 24 parts of the left texel and 8 of the right.
uint16_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fu, uint32_t fv) {
  const uint32_t m = gPackedColorMask;
  // Masking after each stage removes the fraction bits that the shift moved into the gaps below
  // the channels; left in, they would enter the next multiplication.
  const uint32_t top = ((tl * (32 - fu) + tr * fu) >> 5) & m;
  const uint32_t bottom = ((bl * (32 - fu) + br * fu) >> 5) & m;
  return qv_FoldF(((top * (32 - fv) + bottom * fv) >> 5) & m);
}

// A sprite segment's texel walk: index (D + i x step) >> 12 along one row; the filtered loop keeps
// the column U (20.12) and row V apart.
struct SpriteWalk {
  uint32_t D = 0, step = 0;
  // Signed, because the half-texel shift of the filtered walk can take a coordinate below zero.
  int32_t U = 0, V = 0;
};

// The conversion is chosen at compile time, so the pixel loops carry no test for it. Only the
// add-colour sprite loop asks for rounding.
template <bool kRound>
uint32_t convert(float v) {
  return kRound ? qv_SpanRound(v) : qv_SpanTrunc(v);
}

float notNegative(float v) { return v >= 0.0f ? v : 0.0f; }  // NaN too becomes 0

// Works out one segment's start and step. The row is taken at the first pixel and held for the
// whole segment, so dvdx affects only where a segment starts. The caller must pass n above 0,
// since it is a divisor.
template <bool kRound>
SpriteWalk walk(const SpriteMapping& m, int32_t y, int32_t x, int32_t n, bool filtered) {
  const float dx = static_cast<float>(x) - m.x0, dy = static_cast<float>(y) - m.y0;
  // The far end is one past the last pixel, so the column difference divided by n is the step of
  // one pixel.
  const float ex = static_cast<float>(x + n) - m.x0;
  const float lastColumn = static_cast<float>(m.width - 1) * 4096.0f;
  const float lastRow = static_cast<float>(m.height - 1) * 4096.0f;
  float us = (dx * m.dudx + dy * m.dudy + m.uOrigin) * 4096.0f;
  float ue = (ex * m.dudx + dy * m.dudy + m.uOrigin) * 4096.0f;
  float vs = (dx * m.dvdx + dy * m.dvdy + m.vOrigin) * 4096.0f;
  // Lower bounds come first, so a NaN is already 0 when the upper bound is tested.
  us = notNegative(us);
  ue = notNegative(ue);
  if (us > lastColumn) us = lastColumn;
  if (ue > lastColumn) ue = lastColumn;
  SpriteWalk w;
  // Taken from the limited ends, so the walk is spread over columns inside the sprite. From column
  // 0 to column 16 over 8 pixels the step is 65536 / 8 = 8192, and the pixel at i = 3 reads column
  // 6.
  w.step = convert<kRound>((ue - us) / static_cast<float>(n));
  if (filtered) {
    // The row is not limited here: the helper clamps it.
    const float vRaw = (dx * m.dvdx + dy * m.dvdy + m.vOrigin) * 4096.0f;
    // 2048 is half a texel in 12 fractional bits. It puts texel centres at fraction 0: column 10.5
    // is 43008, which becomes 40960, exactly column 10 with no share of its neighbour.
    w.U = static_cast<int32_t>(convert<kRound>(us) - 2048u);
    w.V = static_cast<int32_t>(convert<kRound>(vRaw) - 2048u);
    return w;
  }
  vs = notNegative(vs);
  if (vs > lastRow) vs = lastRow;
  // The row's fraction is cleared before the multiplication, or fraction times width would spill
  // into the column. With width 64, row 2.5 (10240) becomes 8192, and 8192 x 64 + 12288 for column
  // 3 gives 536576, whose >> 12 is 131 = 2 x 64 + 3. The width need not be a power of two.
  w.D = (convert<kRound>(vs) & ~0xFFFu) * static_cast<uint32_t>(m.width) + convert<kRound>(us);
  return w;
}

// Every segment of a run list (kPairs false) or pair list, each pixel from colour(d, index) or, for
// the filtered sprite, colour(d, U, V).
template <bool kPairs, bool kRound, bool kFiltered, class Colour>
void stepSprite(const TexSegment* list, const SpriteMapping& m, Colour colour) {
  // A pair list spends two entries on each segment, the second supplying the end x; a run list
  // spends one and carries a count.
  for (const TexSegment* s = list; s->y != -1; s += kPairs ? 2 : 1) {
    const int32_t x = s->x;
    const int32_t n = kPairs ? s[1].x - s->x : s->count;
    // Empty segments must be dropped before walk() divides by n.
    if (n <= 0) continue;
    uint8_t* row = gSpanDestBase + static_cast<intptr_t>(s->y) * gSpanDestRowBytes;
    const SpriteWalk w = walk<kRound>(m, s->y, x, n, kFiltered);
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* at = row + 2 * (x + i);
      const uint32_t di = static_cast<uint32_t>(i) * w.step;
      // This has to be if constexpr: the filtered and unfiltered colour functions take different
      // arguments, so the branch not taken would fail to compile.
      if constexpr (kFiltered) {
        qv_Store16(at, colour(static_cast<int32_t>(static_cast<uint32_t>(w.U) + di), w.V));
      } else {
        // The destination is loaded for the opaque loops too, which ignore it, so that all
        // unfiltered loops share one signature.
        qv_Store16(at, colour(qv_Load16(at), (w.D + di) >> 12));
      }
    }
  }
}

}  // namespace

uint16_t BilinearTexel8(const uint8_t* texels, const uint32_t* packed, int32_t U, int32_t V, int32_t widthLog2,
                        int32_t width, int32_t height) {
  // Coordinates are 16.16. Negative ones go to column 0, and the mask wraps those past the end,
  // which needs a power-of-two width.
  const int32_t c = (U < 0 ? 0 : U >> 16) & (width - 1);
  const int32_t r = (V < 0 ? 0 : V >> 16) & (height - 1);
  const int32_t k = c + (r << widthLog2);
  // At the last column the right neighbour is the texel itself, so the filter does not reach into
  // the next row; the last row is treated the same way through down = 0.
  const int32_t right = c == width - 1 ? k : k + 1;
  const int32_t down = r == height - 1 ? 0 : width;
  // The top five fraction bits become a weight of 0 to 31: U = 0x28000, column 2.5, gives column 2
  // and fu = 16.
  const auto fu = static_cast<uint32_t>(U >> 11) & 31u, fv = static_cast<uint32_t>(V >> 11) & 31u;
  return bilinear(packed[texels[k]], packed[texels[right]], packed[texels[k + down]], packed[texels[right + down]],
                  fu, fv);
}

// Coordinates have 12 fractional bits and are clamped at the edges, not wrapped, so the sprite may
// have any size.
uint16_t BilinearSpriteTexel8(const uint8_t* texels, const uint32_t* packed, int32_t U, int32_t V, int32_t width,
                              int32_t height) {
  // An offset left at 0 makes both samples along that axis the same texel, so outside the sprite
  // the fraction no longer matters, even for a negative coordinate.
  int32_t r = 0, down = 0;
  if (V >= 0) {
    r = V >> 12;
    // The last row counts as outside, because it has no row below to blend with.
    if (r >= height - 1) {
      r = height - 1;
    } else {
      down = width;
    }
  }
  int32_t c = 0, right = 0;
  if (U >= 0) {
    if ((U >> 12) >= width - 1) {
      c = width - 1;
    } else {
      c = U >> 12;
      right = 1;
    }
  }
  const int32_t k = r * width + c;
  // The top five of the 12 fraction bits, on the same 0 to 31 scale that bilinear() expects.
  const auto fu = static_cast<uint32_t>(U >> 7) & 31u, fv = static_cast<uint32_t>(V >> 7) & 31u;
  return bilinear(packed[texels[k]], packed[texels[k + right]], packed[texels[k + down]],
                  packed[texels[k + down + right]], fu, fv);
}

void PlotTextureLoop8to16Filtered(const TexSegment* list, const uint8_t* texels, const uint32_t* expanded,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient) {
  QV_TRACE("\"PlotTextureLoop8to16\"");
  // Both coordinates in 16.16: the stepping's column scale (4096) times 16, its row scale 2^16.
  TexGradient g = *gradient;
  // Only the column terms are scaled, and on a local copy, so the caller's gradient stays as it
  // was.
  g.dUdx *= 16.0f;
  g.dUdy *= 16.0f;
  g.uAtOrigin *= 16.0f;
  const int32_t width = 1 << widthLog2, height = 1 << heightLog2;
  // No TexelMask here: the filter needs row, column and both fractions separately, and
  // BilinearTexel8 does its own wrapping.
  auto plot = Plot16{[=](const uint8_t*, int32_t, uint32_t U, uint32_t V) {
    return BilinearTexel8(texels, expanded, static_cast<int32_t>(U), static_cast<int32_t>(V), widthLog2, width,
                          height);
  }};
  for (const TexSegment* s = list; s->y != -1; ++s) {
    qv_StepPerspectiveSegment<false>(g, 65536.0f, s->y, s->x, s->count, plot);
  }
}

void PlotSpriteLoop8to16(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                         const SpriteMapping* mapping) {
  // All flags are false: a run list, truncated coordinates and no filtering.
  stepSprite<false, false, false>(list, *mapping,
                                  [=](uint16_t, uint32_t k) { return palette[texels[k]]; });
}

void PlotSpriteLoop16to16(const TexSegment* list, const uint16_t* texels, const SpriteMapping* mapping) {
  stepSprite<false, false, false>(list, *mapping, [=](uint16_t, uint32_t k) { return texels[k]; });
}

void PlotSpriteLoop8to16Filtered(const TexSegment* list, const uint8_t* texels, const uint32_t* expanded,
                                 const SpriteMapping* mapping) {
  // The size is copied into the colour function because BilinearSpriteTexel8 clamps against it at
  // each pixel.
  const int32_t width = mapping->width, height = mapping->height;
  stepSprite<false, false, true>(list, *mapping, [=](int32_t U, int32_t V) {
    return BilinearSpriteTexel8(texels, expanded, U, V, width, height);
  });
}

void PlotSpriteLoop16_5ARGBto16Raw(const TexSegment* list, const ARGBTexel* texels, const SpriteMapping* mapping) {
  QV_TRACE("\"PlotSpriteLoop16_5ARGBto16Raw\"");
  // The first flag selects the pair list, which the blended sprite loops use, while the opaque and
  // filtered ones take run lists.
  stepSprite<true, false, false>(list, *mapping, [=](uint16_t d, uint32_t k) {
    return qv_BlendB(d, texels[k].colour, texels[k].weight);
  });
}

void PlotSpriteLoop8to16RealAlpha(const TexSegment* list, const uint8_t* texels, const AlphaPltEntry* palette,
                                  const SpriteMapping* mapping) {
  stepSprite<true, false, false>(list, *mapping, [=](uint16_t d, uint32_t k) {
    const AlphaPltEntry& e = palette[texels[k]];
    return qv_BlendRealAlpha(d, e.packed, e.weight);
  });
}

void PlotSpriteLoop88to16RealAlpha(const TexSegment* list, const uint16_t* texels, const uint32_t* expanded,
                                   const SpriteMapping* mapping) {
  stepSprite<true, false, false>(list, *mapping, [=](uint16_t d, uint32_t k) {
    // The same split as in the perspective loop for these texels: palette index in the low byte,
    // weight in the high byte.
    return qv_BlendRealAlpha(d, expanded[texels[k] & 0xFFu], static_cast<uint32_t>(texels[k] >> 8));
  });
}

void PlotSpriteLoop8to16AddColor(const TexSegment* list, const uint8_t* texels, const uint32_t* add,
                                 const SpriteMapping* mapping) {
  // The second flag is true here alone, so start and step go through qv_SpanRound; changing it can
  // shift which texel a pixel picks.
  stepSprite<true, true, false>(list, *mapping, [=](uint16_t d, uint32_t k) { return qv_BlendAdd(d, add[texels[k]]); });
}

void PlotSpriteLoop8to16AlphaDarken(const TexSegment* list, const uint8_t* texels, const SpriteMapping* mapping) {
  // The texel is the weight itself, so neither a palette nor a table is passed.
  stepSprite<true, false, false>(list, *mapping, [=](uint16_t d, uint32_t k) { return qv_BlendDarken(d, texels[k]); });
}
