// TEMPORARY STAND-IN for the filtered and sprite span loops, which the span loops and
// sprite blit issue builds. Until then each loop takes its arguments and draws nothing: primitives
// whose selection ends in one of them (filtered textures and sprites) leave the image as it was.
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

// Filtered and sprites.
void PlotTextureLoop8to16Filtered(const TexSegment* list, const uint8_t* texels, const uint32_t* expanded,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient);
void PlotSpriteLoop8to16(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                         const SpriteMapping* mapping);
void PlotSpriteLoop8to16Filtered(const TexSegment* list, const uint8_t* texels, const uint32_t* expanded,
                                 const SpriteMapping* mapping);
void PlotSpriteLoop16to16(const TexSegment* list, const uint16_t* texels, const SpriteMapping* mapping);
void PlotSpriteLoop16_5ARGBto16Raw(const TexSegment* list, const ARGBTexel* texels, const SpriteMapping* mapping);
void PlotSpriteLoop8to16RealAlpha(const TexSegment* list, const uint8_t* texels, const AlphaPltEntry* palette,
                                  const SpriteMapping* mapping);
void PlotSpriteLoop88to16RealAlpha(const TexSegment* list, const uint16_t* texels, const uint32_t* expanded,
                                   const SpriteMapping* mapping);
void PlotSpriteLoop8to16AddColor(const TexSegment* list, const uint8_t* texels, const uint32_t* add,
                                 const SpriteMapping* mapping);
void PlotSpriteLoop8to16AlphaDarken(const TexSegment* list, const uint8_t* texels, const SpriteMapping* mapping);
