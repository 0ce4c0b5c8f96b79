// The software sprite blit (renderer kind 1): draws a sprite texture straight into a 16-bit image as
// a 2D quad given by three screen points (the texture's top-left, top-right and bottom-left corners),
// with a colour tint and an alpha, clipped to a rectangle. An unmirrored, axis-aligned quad draws the
// texture's opaque runs row by row (scaled); any other quad walks the texture coordinates across each
// image row. Runs are written by the span procedures of soft_blit_spans.h.
//
// Under kind 1 the dispatch's qv_BlitSpriteTexture(id, sprite, scale, angle, argument, destination)
// arrives here with `sprite` a qv_SoftBlitTarget, `argument` the tint word (red in the low byte, then
// green, blue, alpha in the top byte) and `destination` the corners (x, y pairs; a fourth corner,
// which the OpenGL kind reads, is ignored); scale and angle are not read.
#pragma once

#include <cstdint>

// Where a blit draws: the image (pixel (x, y) at imageBase + y x rowBytes + 2x, width x height
// pixels) and the clip rectangle (left, top, right, bottom; right and bottom excluded), which the
// blit cuts to the image.
struct qv_SoftBlitTarget {
  void* imageBase;
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  int32_t clip[4];
};

// Draws texture `id`. Corners: P0, P1, P2 as x, y pairs, truncated to whole pixels; P0 maps to texel
// (0, 0), P1 to (width, 0), P2 to (0, height). Tint: red, green, blue (128 keeps a channel; an 8-bit
// texture's colours become (c x tint) >> 7 in its tinted palette, rebuilt when the red, green or blue
// tint changes) and alpha (0 draws nothing; otherwise the blit alpha is alpha x 256 / 255).
// Refusals (nothing drawn, false): 106 null corners, tint, target or image; 800 with the id outside
// the table; 801 an unused slot; 835 a slot without pixels (or, under this renderer, without its
// opaque runs); 837 not a sprite; 502 / 501 no created colour port; 836 a depth or mode the blit
// does not draw (8-bit: modes 0, 3, 6, 7; 16-bit: mode 0); 812 an 8-bit texture without its palette.
// An empty clip rectangle (after the cut to the image) draws nothing and succeeds.
bool qv_Soft_BlitSpriteTexture(int16_t id, const float corners[6], const uint8_t tint[4],
                               const qv_SoftBlitTarget* target);

// The entry of the kind-1 back-end table (see above).
bool qv_Soft_BlitSpriteTextureEntry(int16_t id, const void* sprite, float scale, uint16_t angle, int32_t argument,
                                    const void* destination);

// The screen-to-texture gradients of a blit (16.16 texels per pixel), as the blit computes them:
// det = (x1 - x2)(y0 - y2) - (x0 - x2)(y1 - y2) (0.001 when 0), W and H the texture's size x 65536;
// du/dx = W (y0 - y2) / det, du/dy = -W (x0 - x2) / det, dv/dx = H (y1 - y0) / det,
// dv/dy = H (x0 - x1) / det, each truncated and saturated to 32 bits (not a number gives 0).
struct qv_BlitGradients {
  int32_t x0, y0;
  int32_t dudx, dudy, dvdx, dvdy;
  bool axisAligned;  // du/dx >= 1, dv/dy >= 1, du/dy = 0, dv/dx = 0
};
qv_BlitGradients qv_Soft_BlitGradients(const float corners[6], int32_t width, int32_t height);
