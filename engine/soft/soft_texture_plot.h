// Textured primitives of the software frame: stage 11 gathers every textured primitive's visible
// pixels from the delta buffer into its segment list (runs for opaque primitives, pairs for
// translucent ones) and draws the opaque ones at once; stage 13 draws the translucent ones far to near
// over the finished image. PlotTexture16bitDest sets up one primitive (material, texture, light and
// fog, palette row, gradients) and picks its span loop.
//
// Light of a primitive: the bytes b0..b2 of its node's light word (a smooth node: its first vertex's),
// 127, 127, 127 for a light-mapped polygon (material mode 104), 255 each with a fade (the material
// word's high byte); L = ((b0 + b1 + b2) / 3) << 9, at most 0x1FFFF; a Gouraud triangle has L =
// 0xFFFF without fog and 0 with. Light index = ((1 << (16 - lumShift)) + L - 1) >> (17 - lumShift),
// fog index = ((1 << (7 - fogShift)) + min(fog level, 255) - 1) >> (8 - fogShift) (0 without fog),
// palette row = fog index + light index x (fogSteps + 1); a 16-bit texture's level = min((L + 255) >>
// 11, 63).
#pragma once

#include <cstdint>

// Stage 11. 402 when the segment lists would reach the work buffer's limit; 1257 with the number when
// the translucent primitives collected differ from those counted.
void DispatchNPlotTextures();
// Stage 13: the translucent primitives by increasing mean 1/z (farthest first), on 16-bit ports only.
void PlotAlphaSpans();
// The blend globals from the current colour port.
void SetupBlendGlobals16();
// Sets up non-flat primitive `nonFlatId` and draws its segment list with the loop its texture, mode,
// depth, light and translucency select. Errors (with their parameters): 810 not a primitive node; 1246
// with the type word, a primitive other than textured triangle, sprite, textured polygon; 710 with the
// material, a material without texture; 800 / 801 with the id; 828 recoverable, a secondary texture
// over a texture that conflicts with materials; 106 no palette (or no palette table); 509 a port
// without its real-time cache; 1270 no z-texel partner in a backdrop pass; 822 an unused secondary
// texture; 846 no bump nipple; 819, 824, 826, 827, 829, 831, 851, 853, 1233, 1234 by the selection.
void PlotTexture16bitDest(int32_t nonFlatId);

// A recording seam for tests: when set, called with each selected loop's name and the primitive's
// non-flat id just before the loop runs.
using SoftLoopRecorder = void (*)(const char* loop, int32_t nonFlatId);
extern SoftLoopRecorder gSoftLoopRecorder;
// Segments and pixels of the frame's textured primitives (read by tests and statistics).
extern int32_t gAlphaTexCount;
