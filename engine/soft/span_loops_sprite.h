// The filtered and sprite span loops of the software rasterizer. The filtered loop draws an 8-bit
// texture with bilinear filtering under the perspective stepping (span_stepping.h), its coordinates in
// 16.16 and its colours from the packed (expanded) palette. The sprite loops draw screen-aligned,
// affinely mapped rectangles of a texture of any size: per segment one float evaluation at each end,
// clamped into the sprite (sprites clamp at every edge, never repeat), then one addition a pixel along
// a single texel row. Opaque sprites read run lists, translucent ones pair lists; the translucent
// loops blend as the blended loops do (span_loops_blended.h).
//
// Destination: pixel (x, y) at gSpanDestBase + y x gSpanDestRowBytes + 2x.
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

// One bilinear colour of a 2^W-column texture of width x height texels at 16.16 (U, V): negative
// coordinates clamp to 0, others repeat; the last column and row blend with themselves.
uint16_t BilinearTexel8(const uint8_t* texels, const uint32_t* packed, int32_t U, int32_t V, int32_t widthLog2,
                        int32_t width, int32_t height);
// One bilinear colour of a sprite texture at 20.12 (U, V), clamped at every edge.
uint16_t BilinearSpriteTexel8(const uint8_t* texels, const uint32_t* packed, int32_t U, int32_t V, int32_t width,
                              int32_t height);

// Run list, rounding; traced under the plain loop's name.
void PlotTextureLoop8to16Filtered(const TexSegment* list, const uint8_t* texels, const uint32_t* expanded,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient);
// Run lists, truncating.
void PlotSpriteLoop8to16(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                         const SpriteMapping* mapping);
void PlotSpriteLoop16to16(const TexSegment* list, const uint16_t* texels, const SpriteMapping* mapping);
void PlotSpriteLoop8to16Filtered(const TexSegment* list, const uint8_t* texels, const uint32_t* expanded,
                                 const SpriteMapping* mapping);
// Pair lists; all truncate except the add loop, which rounds. The weight-blend loop is traced.
void PlotSpriteLoop16_5ARGBto16Raw(const TexSegment* list, const ARGBTexel* texels, const SpriteMapping* mapping);
void PlotSpriteLoop8to16RealAlpha(const TexSegment* list, const uint8_t* texels, const AlphaPltEntry* palette,
                                  const SpriteMapping* mapping);
void PlotSpriteLoop88to16RealAlpha(const TexSegment* list, const uint16_t* texels, const uint32_t* expanded,
                                   const SpriteMapping* mapping);
void PlotSpriteLoop8to16AddColor(const TexSegment* list, const uint8_t* texels, const uint32_t* add,
                                 const SpriteMapping* mapping);
void PlotSpriteLoop8to16AlphaDarken(const TexSegment* list, const uint8_t* texels, const SpriteMapping* mapping);
