// The span procedures of the software sprite blit (soft_blit.h): each writes one run of 16-bit pixels
// of a 2D sprite straight into an image. A linear procedure reads one texel row, stepping u (16.16)
// by du a pixel; a rotated one reads the whole texture, stepping u and v, and skips transparent
// texels. Both write pixel by pixel with the packed colour operations (span_loop_common.h), whose
// globals SetupBlendGlobals16 fills from the colour port before a blit.
//
// Arguments: texels (a linear procedure: the first texel of its row; a rotated one: texel (0, 0));
// palette: the texture's tinted palette, one 16-bit colour per palette entry (8-bit procedures);
// source palette: the texture's own colours (read by the per-texel-alpha procedures only); u, v and
// their steps in 16.16 (u >> 16 and v >> 16 are arithmetic); alpha: the blit's alpha, 256 opaque
// (constant weight alpha >> 3, so 248..255 weigh 31 of 32 and anything below 8 leaves the image);
// destination: the run's first pixel; count: pixels (0 writes nothing). No rounding term anywhere.
//
// The rotated procedures read texel gBlitRowTexels x (v >> 16) + (u >> 16) and compare it with
// gBlitColorKey (both set by SetBlitSourceRow): 8Plain and 8Alpha skip a texel equal to the key's low
// byte, 8Add one equal to all 16 bits of the key (so a key of 0xFFFF skips index 255 in the first two
// and nothing in the third), 16Plain and 16Alpha one equal to the key; 8TexelAlpha and 88 skip a
// weight of 0; 8Darken never skips. Of the linear procedures only 8Darken skips (a weight of 32). The
// caller keeps every texel read inside the texture.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;

using BlitSpanProc = void (*)(const void* texels, const uint16_t* palette, const qvu_PaletteEntry* sourcePalette,
                              int32_t u, int32_t du, int32_t alpha, uint8_t* destination, int32_t count);
using RotBlitSpanProc = void (*)(const void* texels, const uint16_t* palette, const qvu_PaletteEntry* sourcePalette,
                                 int32_t u, int32_t v, int32_t du, int32_t dv, int32_t alpha, uint8_t* destination,
                                 int32_t count);

// The rotated procedures' row length in texels and transparent value (an 8-bit texture's key index,
// a 16-bit texture's key colour; -1 as 0xFFFF).
extern int32_t gBlitRowTexels;
extern uint16_t gBlitColorKey;
void SetBlitSourceRow(int32_t rowTexels, int32_t key);

// 8-bit index k: palette[k].
void BlitSpan8Plain(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                    int32_t);
// 8-bit index k: B(d, palette[k], alpha >> 3).
void BlitSpan8Alpha(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                    int32_t);
// 8-bit index k: B(d, palette[k], (sourcePalette[k].alpha x alpha) >> 19).
void BlitSpan8TexelAlpha(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                         int32_t);
// 16-bit texel, index in the low byte, weight 0..16 in the high byte: B(d, palette[low], (alpha x
// high) >> 7).
void BlitSpan88(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*, int32_t);
// 16-bit colour t: t.
void BlitSpan16Plain(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                     int32_t);
// 16-bit colour t: B(d, t, alpha >> 3).
void BlitSpan16Alpha(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                     int32_t);
// 8-bit index k: ((P(palette[k]) x (alpha >> 3)) >> 5) & M added to P(d), each channel saturating.
void BlitSpan8Add(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                  int32_t);
// 8-bit weight t (0..32): F(((P(d) x w) >> 5) & M), w = (alpha x t) >> 8.
void BlitSpan8Darken(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, uint8_t*,
                     int32_t);

void RotBlitSpan8Plain(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                       int32_t, uint8_t*, int32_t);
void RotBlitSpan8Alpha(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                       int32_t, uint8_t*, int32_t);
void RotBlitSpan8TexelAlpha(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                            int32_t, uint8_t*, int32_t);
void RotBlitSpan88(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t, int32_t,
                   uint8_t*, int32_t);
void RotBlitSpan16Plain(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                        int32_t, uint8_t*, int32_t);
void RotBlitSpan16Alpha(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                        int32_t, uint8_t*, int32_t);
void RotBlitSpan8Add(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                     int32_t, uint8_t*, int32_t);
void RotBlitSpan8Darken(const void*, const uint16_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t,
                        int32_t, uint8_t*, int32_t);
