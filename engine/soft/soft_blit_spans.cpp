// The sprite-blit span procedures (soft_blit_spans.h).
#include "engine/soft/soft_blit_spans.h"

#include "engine/data/picture_decode.h"
#include "engine/soft/span_loop_common.h"
#include "engine/soft/span_loops_blended.h"

// Writes single runs of 16-bit pixels for a sprite blit, replacing, blending, adding to or
// darkening what the image holds. Two templates do the walking: linearRun steps one coordinate
// along a texel row, rotatedRun steps two across the whole texture. The public procedures pass
// them a small lambda that decides whether and how a texel reaches the pixel, with its weight
// coming from the helpers that scale the blit alpha. The rotated procedures also depend on the two
// globals here, so SetBlitSourceRow has to run before them whenever the texture changes.
int32_t gBlitRowTexels = 0;
uint16_t gBlitColorKey = 0;

// Both values stay in force until the next call, because the span procedures do not receive them
// as arguments.
void SetBlitSourceRow(int32_t rowTexels, int32_t key) {
  gBlitRowTexels = rowTexels;
  gBlitColorKey = static_cast<uint16_t>(key);
}

namespace {

// Arithmetic 16.16 integer part of a coordinate stepped in unsigned (wrapping) arithmetic.
inline int32_t whole(uint32_t c) { return static_cast<int32_t>(c) >> 16; }

// One run of a linear procedure: `pixel` gets the texel and the destination pixel's address and
// stores (or skips) the result.
template <typename Texel, typename Pixel>
inline void linearRun(const void* texels, int32_t u, int32_t du, uint8_t* destination, int32_t count, Pixel pixel) {
  // The index is the truncated coordinate: u = 0x18000 with du = 0x8000 reads texels 1, 2, 2, 3.
  const auto* row = static_cast<const Texel*>(texels);
  // Unsigned, because the step is also added after the last pixel and a signed sum running past 32
  // bits would be undefined; here it wraps.
  uint32_t U = static_cast<uint32_t>(u);
  for (int32_t i = 0; i < count; ++i) {
    pixel(row[whole(U)], destination + 2 * static_cast<intptr_t>(i));
    U += static_cast<uint32_t>(du);
  }
}

// Walks a slanted line through the texture by stepping both coordinates, so successive pixels may
// come from different rows. There is no bounds check or wrap on either coordinate.
template <typename Texel, typename Pixel>
inline void rotatedRun(const void* texels, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* destination,
                       int32_t count, Pixel pixel) {
  const auto* all = static_cast<const Texel*>(texels);
  uint32_t U = static_cast<uint32_t>(u), V = static_cast<uint32_t>(v);
  // Widened so that row times row length is computed in 64 bits, and copied once because writes
  // through a byte pointer could otherwise force the global to be reloaded for each pixel.
  const int64_t rowTexels = gBlitRowTexels;
  for (int32_t i = 0; i < count; ++i) {
    // With 64 texels a row, U = 0x28000 and V = 0x30000 read texel 64 x 3 + 2 = 194.
    pixel(all[rowTexels * whole(V) + whole(U)], destination + 2 * static_cast<intptr_t>(i));
    U += static_cast<uint32_t>(du);
    V += static_cast<uint32_t>(dv);
  }
}

// Maps alpha 0..256 to a weight of 0..32, the scale that the shift by 5 in addPixel divides out
// again: 128 gives 16.
inline uint32_t constantWeight(int32_t alpha) { return static_cast<uint32_t>(alpha) >> 3; }

// Combines the palette entry's own alpha with the blit's: 0x8000 under alpha 256 gives 16, while
// 0xFFFF gives 31, just short of the full 32.
inline uint32_t texelAlphaWeight(const qvu_PaletteEntry* source, uint8_t k, int32_t alpha) {
  return ((uint32_t{source[k].alpha} * static_cast<uint32_t>(alpha)) >> 19) & 0xFFu;
}

// The shift is 7 rather than 8 because the high byte reaches only 16: 16 under alpha 256 gives the
// full 32, and 8 under alpha 128 gives 8.
inline uint32_t weight88(uint16_t t, int32_t alpha) { return ((static_cast<uint32_t>(alpha) * (t >> 8)) >> 7) & 0xFFu; }

// The texel is already on the 0..32 scale, so alpha 256 returns it unchanged and alpha 128 turns
// 32 into 16.
inline uint32_t darkenWeight(uint8_t t, int32_t alpha) { return (static_cast<uint32_t>(alpha) * t) >> 8; }

// Scales the colour in packed form, all channels in one multiplication; the mask then clears the
// bits that the shift moved out of their channel, which would otherwise disturb a neighbour in the
// addition.
inline uint16_t addPixel(uint16_t d, uint16_t colour, int32_t alpha) {
  return qv_BlendAdd(d, ((qv_PackP(colour) * constantWeight(alpha)) >> 5) & gPackedColorMask);
}

}  // namespace

// ---- Linear ---------------------------------------------------------------------------------------

void BlitSpan8Plain(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t du,
                    int32_t, uint8_t* destination, int32_t count) {
  // No transparency test is made: this path is given opaque runs, so an index equal to the key
  // would be drawn like any other.
  linearRun<uint8_t>(texels, u, du, destination, count, [palette](uint8_t k, uint8_t* at) { qv_Store16(at, palette[k]); });
}

void BlitSpan8Alpha(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t du,
                    int32_t alpha, uint8_t* destination, int32_t count) {
  // Constant over the run, so it is worked out once; a weight of 0 still loads and stores each
  // pixel.
  const uint32_t w = constantWeight(alpha);
  linearRun<uint8_t>(texels, u, du, destination, count,
                     [palette, w](uint8_t k, uint8_t* at) { qv_Store16(at, qv_BlendB(qv_Load16(at), palette[k], w)); });
}

void BlitSpan8TexelAlpha(const void* texels, const uint16_t* palette, const qvu_PaletteEntry* source, int32_t u,
                         int32_t du, int32_t alpha, uint8_t* destination, int32_t count) {
  linearRun<uint8_t>(texels, u, du, destination, count, [palette, source, alpha](uint8_t k, uint8_t* at) {
    // The same index selects the colour from the tinted palette and the weight from the texture's
    // own palette, so tinting does not alter the transparency.
    qv_Store16(at, qv_BlendB(qv_Load16(at), palette[k], texelAlphaWeight(source, k, alpha)));
  });
}

void BlitSpan88(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t du,
                int32_t alpha, uint8_t* destination, int32_t count) {
  // Texels are two bytes wide here, but u and du still count texels, not bytes.
  linearRun<uint16_t>(texels, u, du, destination, count, [palette, alpha](uint16_t t, uint8_t* at) {
    qv_Store16(at, qv_BlendB(qv_Load16(at), palette[t & 0xFF], weight88(t, alpha)));
  });
}

void BlitSpan16Plain(const void* texels, const uint16_t*, const qvu_PaletteEntry*, int32_t u, int32_t du, int32_t,
                     uint8_t* destination, int32_t count) {
  // The texel is already a destination colour, so neither palette nor alpha takes part.
  linearRun<uint16_t>(texels, u, du, destination, count, [](uint16_t t, uint8_t* at) { qv_Store16(at, t); });
}

void BlitSpan16Alpha(const void* texels, const uint16_t*, const qvu_PaletteEntry*, int32_t u, int32_t du,
                     int32_t alpha, uint8_t* destination, int32_t count) {
  const uint32_t w = constantWeight(alpha);
  linearRun<uint16_t>(texels, u, du, destination, count,
                      [w](uint16_t t, uint8_t* at) { qv_Store16(at, qv_BlendB(qv_Load16(at), t, w)); });
}

void BlitSpan8Add(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t du,
                  int32_t alpha, uint8_t* destination, int32_t count) {
  linearRun<uint8_t>(texels, u, du, destination, count, [palette, alpha](uint8_t k, uint8_t* at) {
    // Alpha 128 adds half of the palette colour; an alpha below 8 has weight 0 and adds nothing.
    qv_Store16(at, addPixel(qv_Load16(at), palette[k], alpha));
  });
}

void BlitSpan8Darken(const void* texels, const uint16_t*, const qvu_PaletteEntry*, int32_t u, int32_t du,
                     int32_t alpha, uint8_t* destination, int32_t count) {
  linearRun<uint8_t>(texels, u, du, destination, count, [alpha](uint8_t t, uint8_t* at) {
    const uint32_t w = darkenWeight(t, alpha) & 0xFFu;
    // A weight of 32 would scale the pixel by 32/32, so the read and write are saved. It takes
    // alpha 256 to get there: alpha 255 with t = 32 gives 31 and still darkens slightly.
    if (w != 32) qv_Store16(at, qv_BlendDarken(qv_Load16(at), w));
  });
}

// ---- Rotated ---------------------------------------------------------------------------------------

void RotBlitSpan8Plain(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t v,
                       int32_t du, int32_t dv, int32_t, uint8_t* destination, int32_t count) {
  const uint8_t key = static_cast<uint8_t>(gBlitColorKey);
  // A slanted walk is not cut into opaque runs, so transparent texels do turn up and are tested
  // one by one, unlike in BlitSpan8Plain.
  rotatedRun<uint8_t>(texels, u, v, du, dv, destination, count, [palette, key](uint8_t k, uint8_t* at) {
    if (k != key) qv_Store16(at, palette[k]);
  });
}

void RotBlitSpan8Alpha(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t v,
                       int32_t du, int32_t dv, int32_t alpha, uint8_t* destination, int32_t count) {
  const uint8_t key = static_cast<uint8_t>(gBlitColorKey);
  const uint32_t w = constantWeight(alpha);
  rotatedRun<uint8_t>(texels, u, v, du, dv, destination, count, [palette, key, w](uint8_t k, uint8_t* at) {
    // The key test comes before the blend; otherwise the key's palette colour would tint the image
    // around the sprite.
    if (k != key) qv_Store16(at, qv_BlendB(qv_Load16(at), palette[k], w));
  });
}

void RotBlitSpan8TexelAlpha(const void* texels, const uint16_t* palette, const qvu_PaletteEntry* source, int32_t u,
                            int32_t v, int32_t du, int32_t dv, int32_t alpha, uint8_t* destination, int32_t count) {
  rotatedRun<uint8_t>(texels, u, v, du, dv, destination, count, [palette, source, alpha](uint8_t k, uint8_t* at) {
    const uint32_t w = texelAlphaWeight(source, k, alpha);
    // The weight stands in for a key test. The cut-off moves with the blit alpha: at 128, entries
    // with an alpha below 4096 come out as 0 and are skipped.
    if (w != 0) qv_Store16(at, qv_BlendB(qv_Load16(at), palette[k], w));
  });
}

void RotBlitSpan88(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t v,
                   int32_t du, int32_t dv, int32_t alpha, uint8_t* destination, int32_t count) {
  rotatedRun<uint16_t>(texels, u, v, du, dv, destination, count, [palette, alpha](uint16_t t, uint8_t* at) {
    const uint32_t w = weight88(t, alpha);
    // Faint texels vanish as the blit fades: at alpha 64 a high byte of 1 gives 64 >> 7 = 0 and is
    // skipped, while 2 gives 1.
    if (w != 0) qv_Store16(at, qv_BlendB(qv_Load16(at), palette[t & 0xFF], w));
  });
}

void RotBlitSpan16Plain(const void* texels, const uint16_t*, const qvu_PaletteEntry*, int32_t u, int32_t v, int32_t du,
                        int32_t dv, int32_t, uint8_t* destination, int32_t count) {
  const uint16_t key = gBlitColorKey;
  rotatedRun<uint16_t>(texels, u, v, du, dv, destination, count, [key](uint16_t t, uint8_t* at) {
    // The whole colour is compared, so a texel differing from the key in a single bit is drawn.
    if (t != key) qv_Store16(at, t);
  });
}

void RotBlitSpan16Alpha(const void* texels, const uint16_t*, const qvu_PaletteEntry*, int32_t u, int32_t v,
                        int32_t du, int32_t dv, int32_t alpha, uint8_t* destination, int32_t count) {
  const uint16_t key = gBlitColorKey;
  const uint32_t w = constantWeight(alpha);
  rotatedRun<uint16_t>(texels, u, v, du, dv, destination, count, [key, w](uint16_t t, uint8_t* at) {
    if (t != key) qv_Store16(at, qv_BlendB(qv_Load16(at), t, w));
  });
}

void RotBlitSpan8Add(const void* texels, const uint16_t* palette, const qvu_PaletteEntry*, int32_t u, int32_t v,
                     int32_t du, int32_t dv, int32_t alpha, uint8_t* destination, int32_t count) {
  // Kept at 16 bits on purpose of the comparison below: narrowing it to a byte, as
  // RotBlitSpan8Plain does, would make index 255 transparent for a key of 0xFFFF.
  const uint16_t key = gBlitColorKey;
  rotatedRun<uint8_t>(texels, u, v, du, dv, destination, count, [palette, key, alpha](uint8_t k, uint8_t* at) {
    if (k != key) qv_Store16(at, addPixel(qv_Load16(at), palette[k], alpha));
  });
}

void RotBlitSpan8Darken(const void* texels, const uint16_t*, const qvu_PaletteEntry*, int32_t u, int32_t v,
                        int32_t du, int32_t dv, int32_t alpha, uint8_t* destination, int32_t count) {
  rotatedRun<uint8_t>(texels, u, v, du, dv, destination, count, [alpha](uint8_t t, uint8_t* at) {
    // The product is formed first, then masked and divided: alpha 128 with t = 32 gives 4096 / 256
    // = 16. For alpha up to 256 and t up to 32 this equals darkenWeight.
    const uint32_t w = (static_cast<uint32_t>(alpha) * t & 0xFFFFu) / 256u;
    qv_Store16(at, qv_BlendDarken(qv_Load16(at), w));
  });
}
