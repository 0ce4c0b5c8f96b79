// What every span loop of the software rasterizer shares: the segment lists a primitive's visible
// pixels arrive in, the records that map a texture (and a light or light map) onto the screen, the
// palette entries of the blended loops, the blend globals copied from the colour port once per frame,
// and the packed colour operations.
//
// Segment lists (TexSegment, 6 bytes):
//   run list  - one entry {y, x, count} per visible run (count >= 1); opaque primitives;
//   pair list - two entries {y, x0, -} {y, x1, -} per visible piece [x0, x1) of line y, skipped when
//               x1 <= x0; translucent primitives.
//   Either ends with an entry (run list) or a pair (pair list) whose y is -1.
//
// Texel coordinates inside a perspective loop: U = u x 4096 (12 fractional bits) and V = v x 2^(W+12)
// for a level of 2^W columns and 2^H rows, so that the texel index is
//   ((V & rowMask) | (U & columnMask)) >> 12,  columnMask = (2^W - 1) << 12,  rowMask = (2^H - 1) << (W + 12)
// and coordinates repeat in both directions (negative ones included), all in unsigned 32-bit arithmetic.
//
// Packed colours (all unsigned 32-bit, M = gPackedColorMask): P(c) = (c x 0x10001) & M puts the three
// channels of a 16-bit pixel side by side with free bits above each, F(p) = (p | p >> 16) & 0xFFFF
// folds back; S(c, L) scales by a light level 0..63 (32 unchanged, 63 white); B(d, c, w) blends c over
// d with a weight 0..32. Every >> 5 truncates; no rounding term anywhere.
#pragma once

#include <cstdint>
#include <cstring>

struct TexSegment {
  int16_t y;      // scan line; -1 ends the list
  int16_t x;      // first pixel (a pair list: x0, then x1 in the second entry)
  int16_t count;  // pixels of a run; not set in a pair list
};
static_assert(sizeof(TexSegment) == 6);

// One per non-flat id, in gTexIDtoTexSegGroupTab (12 bytes; the two positions are byte offsets from
// gMainWorkBuffer).
struct TexSegGroup {
  uint32_t cursor;  // where the next entry goes
  uint32_t first;   // the list's first entry
  int32_t total;    // pixels of all the list's runs
};
static_assert(sizeof(TexSegGroup) == 12);

// The perspective mapping of one primitive: planes of 1/z, u/z and v/z over the screen (u and v in
// texels of the level drawn), their values at the origin and the origin's pixel position.
struct TexGradient {
  float dZdx, dZdy;
  float dUdx, dUdy;
  float dVdx, dVdy;
  float zAtOrigin, uAtOrigin, vAtOrigin;
  float x0, y0;
};
static_assert(sizeof(TexGradient) == 44);

// A light plane: the value at (x0, y0) and its derivatives; 16.16 light (levels 0 to 63). The textured
// Gouraud loops get the light times the 1/z plane's value.
struct LightGradient {
  float x0, y0;
  float value;
  float dx, dy;
};

// The affine mapping of a light map (or other secondary map): columns and rows in 16.16, as floats.
struct LightMapGradient {
  float x0, y0;
  float uOrigin, vOrigin;
  float dudx, dudy;
  float dvdx, dvdy;
};

// The affine mapping of a sprite texture onto its screen rectangle (texels of the texture's own size).
struct SpriteMapping {
  float x0, y0;
  float uOrigin, vOrigin;
  float dudx, dudy;
  float dvdx, dvdy;
  int16_t width, height;
};

// One colour of an alpha palette: the packed colour (with the port's guard bits) and a weight 0..16.
struct AlphaPltEntry {
  uint32_t packed;
  uint32_t weight;
};
static_assert(sizeof(AlphaPltEntry) == 8);

// A 32-bit texel: a 16-bit display colour, a weight 0 to 32 and a spare byte.
struct ARGBTexel {
  uint16_t colour;
  uint8_t weight;
  uint8_t spare;
};
static_assert(sizeof(ARGBTexel) == 4);

// ---- Blend globals (SetupBlendGlobals16 fills them from the current colour port) -----------------
extern uint32_t gPackedColorMask;
extern uint32_t gRedMask, gGreenMask, gBlueMask;
extern uint32_t gGreenMaskHigh;
extern uint32_t gRedCarry, gGreenCarry, gBlueCarry;
extern uint32_t gHalfMask;

// ---- Packed colour operations ----------------------------------------------------------------------
inline uint32_t qv_PackP(uint32_t c) { return (c * 0x10001u) & gPackedColorMask; }
inline uint16_t qv_FoldF(uint32_t p) { return static_cast<uint16_t>((p | p >> 16) & 0xFFFFu); }
// Light scaling; the caller decides the branch once per primitive where it can.
inline uint16_t qv_DarkenS(uint32_t c, uint32_t level) {
  return qv_FoldF(((qv_PackP(c) * level) >> 5) & gPackedColorMask);
}
inline uint16_t qv_BrightenS(uint32_t c, uint32_t level) {
  return static_cast<uint16_t>(~qv_FoldF(((qv_PackP(c ^ 0xFFFFu) * (63u - level)) >> 5) & gPackedColorMask) & 0xFFFFu);
}
inline uint16_t qv_LightS(uint32_t c, uint32_t level) { return level <= 32 ? qv_DarkenS(c, level) : qv_BrightenS(c, level); }
inline uint16_t qv_BlendB(uint32_t d, uint32_t c, uint32_t w) {
  return qv_FoldF(((qv_PackP(d) * (32u - w) + qv_PackP(c) * w) >> 5) & gPackedColorMask);
}

// Two neighbouring 16-bit pixels as one 32-bit store, the left pixel in the low half.
inline void qv_StorePair16(uint8_t* at, uint16_t left, uint16_t right) {
  const uint32_t word = static_cast<uint32_t>(left) | static_cast<uint32_t>(right) << 16;
  std::memcpy(at, &word, 4);
}
inline void qv_Store16(uint8_t* at, uint16_t pixel) { std::memcpy(at, &pixel, 2); }
inline uint16_t qv_Load16(const uint8_t* at) {
  uint16_t pixel;
  std::memcpy(&pixel, at, 2);
  return pixel;
}
