// TEMPORARY STAND-IN for the lit, filtered and sprite span loops, which the span loops and
// sprite blit issue builds. Until then each loop takes its arguments and draws nothing: primitives
// whose selection ends in one of them (Gouraud-lit and light-mapped ones, bump maps,
// filtered textures and sprites) leave the image as it was.
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

// Lit (run lists).
void PlotTextureLoop8to16Gouraud(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                 int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                 const LightGradient* light);
void PlotTextureLoop8to16GouraudFog(const TexSegment* list, const uint8_t* texels, const uint16_t* table,
                                    int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                    const LightGradient* light, int32_t rowStride);
void PlotTextureLoop16to16Gouraud(const TexSegment* list, const uint16_t* texels, int32_t widthLog2,
                                  int32_t heightLog2, const TexGradient* gradient, const LightGradient* light);
void PlotGouraudLoop16(const TexSegment* list, uint16_t colour, const LightGradient* light);
void PlotTextureLoop8to16LightMap(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                                  int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                                  const uint8_t* lightMap, int32_t lightWidthLog2, int32_t lightHeightLog2,
                                  const LightMapGradient* lightGradient);
void PlotTextureLoop16to16LightMap(const TexSegment* list, const uint16_t* texels, int32_t widthLog2,
                                   int32_t heightLog2, const TexGradient* gradient, const uint8_t* lightMap,
                                   int32_t lightWidthLog2, int32_t lightHeightLog2,
                                   const LightMapGradient* lightGradient);
void PlotTextureLoop8to16Bump(const TexSegment* list, const uint8_t* texels, const uint16_t* palette,
                              int32_t widthLog2, int32_t heightLog2, const TexGradient* gradient,
                              const uint8_t* bumpMap, int32_t bumpWidthLog2, int32_t bumpHeightLog2,
                              const LightMapGradient* bumpGradient, const uint8_t* levels);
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
