// The blended span loops of the software rasterizer: translucent textured primitives, each pixel
// computed from the texel and the 16-bit colour already in the destination. Each takes one
// primitive's pair list (span_loop_common.h), steps it as span_stepping.h says and reads and writes
// the destination as the perspective loops do (a block: eight pixels read, four 32-bit stores). All
// blends work on packed colours (gPackedColorMask, filled by SetupBlendGlobals16) and truncate: no
// rounding term anywhere. Texel values and table weights are expected in their stated ranges.
//
// Destination: pixel (x, y) at gSpanDestBase + y x gSpanDestRowBytes + 2x. Every loop is traced.
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

// Texels are light levels 0..63: 32 keeps the destination, below darkens, above brightens, 0 black,
// 63 white (0xFFFF).
void PlotTextureLoop8to16ScaleAlpha(const TexSegment* list, const uint8_t* texels, int32_t widthLog2,
                                    int32_t heightLog2, const TexGradient* gradient);
// A display colour and a weight 0..32 per texel: B(d, colour, weight).
void PlotTextureLoop16_5ARGBto16Raw(const TexSegment* list, const ARGBTexel* texels, int32_t widthLog2,
                                    int32_t heightLog2, const TexGradient* gradient);
// Indexes into the texture's alpha palette: D + ((E.packed - D) x E.weight >> 4), modulo 2^32.
void PlotTextureLoop8to16RealAlpha(const TexSegment* list, const uint8_t* texels, const AlphaPltEntry* palette,
                                   int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient);
// 16-bit texels, index in the low byte and weight 0..16 in the high byte, colours from the expanded
// (packed) palette; the same blend as the alpha palette's.
void PlotTextureLoop88to16RealAlpha(const TexSegment* list, const uint16_t* texels, const uint32_t* expanded,
                                    int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient);
// Indexes into a packed add table: each channel of add + destination saturates at its maximum.
void PlotTextureLoop8to16AddColor(const TexSegment* list, const uint8_t* texels, const uint32_t* add,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient);
// Texels are weights 0..32 that darken the destination (32 keeps it, 0 black).
void PlotTextureLoop8to16AlphaDarken(const TexSegment* list, const uint8_t* texels, int32_t widthLog2,
                                     int32_t heightLog2, const TexGradient* gradient);

// The per-pixel blends the loops above (and the sprite loops) apply, d the destination pixel.
inline uint16_t qv_BlendRealAlpha(uint32_t d, uint32_t packed, uint32_t weight) {
  const uint32_t D = qv_PackP(d);
  return qv_FoldF((D + (((packed - D) * weight) >> 4)) & gPackedColorMask);
}
inline uint16_t qv_BlendAdd(uint32_t d, uint32_t packed) {
  uint32_t s = packed + qv_PackP(d);
  if (s & gBlueCarry) s |= gBlueMask;
  if (s & gGreenCarry) s |= gGreenMaskHigh;
  if (s & gRedCarry) s |= gRedMask;
  return qv_FoldF(s & gPackedColorMask);
}
inline uint16_t qv_BlendDarken(uint32_t d, uint32_t weight) {
  return qv_FoldF(((qv_PackP(d) * weight) >> 5) & gPackedColorMask);
}
