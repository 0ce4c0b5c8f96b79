// The software sprite blit (soft_blit.h): checks, gradients, the choice of span procedures, the tinted
// palette and the two row walks.
#include "engine/soft/soft_blit.h"

#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_blit_spans.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/soft/soft_texture_plot.h"

namespace {

// Products of a 32-bit gradient and a pixel distance can reach 2^63, and the sum of two of them no
// longer fits a signed 64-bit integer.
__extension__ typedef __int128 Wide;

constexpr const char* kTintedPltLabel = "gTextureTab[TexID].tintedPlt";

// Truncation toward zero that saturates at the 32-bit limits (not a number gives 0).
int32_t saturate(double v) {
  // The limits are tested before the cast because converting an out-of-range or not-a-number
  // double to an integer is undefined in C++.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

struct Procs {
  BlitSpanProc linear = nullptr;
  RotBlitSpanProc rotated = nullptr;
  // Bytes from one texture row to the next, used by the axis-aligned path to find a row.
  int32_t rowBytes = 0;
  // Set when the procedures take alpha from the original palette, which the blit then passes as
  // their source.
  bool texelAlpha = false;
};

// The procedures for the slot and blit alpha `a` (836 / 812 reported; false then).
bool chooseProcs(int16_t id, const qv_TextureSlot& slot, int32_t a, Procs& out) {
  const int32_t width = slot.width;
  if (slot.depth == 8) {
    switch (slot.mode) {
      case qv_TexModeNormal:
        // Per-texel alpha takes precedence over the blit alpha, whose value still reaches the span
        // procedure.
        if (slot.alpha != 0) {
          QV_REQUIRE_INT(slot.orgPlt != nullptr, qv_MissingTexturePalette, id, false);
          out = {BlitSpan8TexelAlpha, RotBlitSpan8TexelAlpha, width, true};
        } else if (a < 256) {
          out = {BlitSpan8Alpha, RotBlitSpan8Alpha, width, false};
        } else {
          out = {BlitSpan8Plain, RotBlitSpan8Plain, width, false};
        }
        return true;
      case qv_TexModeAdd: out = {BlitSpan8Add, RotBlitSpan8Add, width, false}; return true;
      // This mode steps two bytes per texel although the slot's depth is 8.
      case qv_TexModeSolidAlpha: out = {BlitSpan88, RotBlitSpan88, 2 * width, false}; return true;
      case qv_TexModeDarken: out = {BlitSpan8Darken, RotBlitSpan8Darken, width, false}; return true;
      default: break;
    }
  } else if (slot.depth == 16 && slot.mode == qv_TexModeNormal) {
    out = a < 256 ? Procs{BlitSpan16Alpha, RotBlitSpan16Alpha, 2 * width, false}
                  : Procs{BlitSpan16Plain, RotBlitSpan16Plain, 2 * width, false};
    return true;
  }
  qv_ErrorInt(qv_UnsupportedBlitSpriteDepthOrTexMode, id);
  return false;
}

// The 8-bit texture's tinted palette: allocated when missing (256 entries, so that any 8-bit texel
// value reads inside it), rebuilt when just allocated or when the red, green or blue tint changed.
// Entries past the texture's colours take its first colour.
bool updateTintedPalette(int16_t id, qv_TextureSlot& slot, const uint8_t tint[4]) {
  QV_REQUIRE_INT(slot.orgPlt != nullptr, qv_MissingTexturePalette, id, false);
  bool rebuild = false;
  if (slot.tintedPlt == nullptr) {
    uint16_t* table = nullptr;
    QV_CALL(qv_NewBuffer(table, qv_kPaletteEntries * sizeof(uint16_t), kTintedPltLabel), false);
    slot.tintedPlt = table;
    rebuild = true;
  }
  QV_REQUIRE_INT(slot.tintedPlt != nullptr, qv_MissingOverlayPltTintTab, id, false);
  // Alpha, the fourth byte, is left out of the comparison because the table does not depend on it.
  // A sprite that merely fades therefore keeps its table.
  if (!rebuild && std::memcmp(slot.tint, tint, 3) == 0) return true;
  auto* table = static_cast<uint16_t*>(slot.tintedPlt);
  // A tint of 128 leaves a channel unchanged. A channel of 32768 with tint 192 gives 49152, while
  // 40000 with tint 255 gives 79687 and is cut to 65535.
  const auto channel = [](uint32_t c, uint8_t t) { return std::min<uint32_t>((c * t) >> 7, 0xFFFF); };
  // At least one colour is converted, so that table[0] is set before the fill below copies it.
  const int32_t colours = std::clamp<int32_t>(slot.colorCount, 1, qv_kPaletteEntries);
  for (int32_t k = 0; k < colours; ++k) {
    const qvu_PaletteEntry& c = slot.orgPlt[k];
    table[k] = qv_Soft_PackColor16(DaColorPort, channel(c.red, tint[0]), channel(c.green, tint[1]),
                                   channel(c.blue, tint[2]));
  }
  std::fill(table + colours, table + qv_kPaletteEntries, table[0]);
  std::memcpy(slot.tint, tint, 4);
  return true;
}

// Everything one blit needs, gathered once by qv_Soft_BlitSpriteTexture and then only read by the
// two paths.
struct Blit {
  const qv_TextureSlot* slot;
  const void* texels;
  // The tinted 16-bit table of an 8-bit texture; null for a 16-bit texture.
  const uint16_t* palette;
  const qvu_PaletteEntry* source;
  Procs procs;
  // Blend weight from 1 to 256, where 256 is opaque.
  int32_t a;
  qv_BlitGradients g;
  uint8_t* base;
  int32_t rowBytes;
  // Left, top, right, bottom in image pixels; right and bottom are exclusive.
  int32_t clip[4];
};

uint8_t* pixelAt(const Blit& b, int32_t x, int32_t y) {
  // Pixels are two bytes wide. The row offset is widened before multiplying so that it cannot
  // overflow 32 bits.
  return b.base + static_cast<intptr_t>(y) * b.rowBytes + 2 * static_cast<intptr_t>(x);
}

// The run of one row: from `left`, the first pixel whose texel lies inside the texture, then the
// pixels up to the first outside or `right`. T is wide enough for every value the walk reaches.
template <typename T>
int32_t findRun(T u, T v, T du, T dv, T W, T H, int32_t left, int32_t right, int32_t* start, T* us, T* vs) {
  // The inside test describes a convex area, so a straight walk enters and leaves it at most once,
  // and stopping at the first outside pixel loses nothing. With W four texels wide, v inside and
  // constant, u starting one texel before the edge, a step of one texel and left 10, the run
  // starts at 11 and has 4 pixels.
  const auto inside = [W, H](T a, T b) { return a >= 0 && a < W && b >= 0 && b < H; };
  int32_t x = left;
  QV_TRACE("RotSpanBlit::bfFindLeft");
  while (x < right && !inside(u, v)) {
    ++x;
    u += du;
    v += dv;
  }
  *start = x;
  *us = u;
  *vs = v;
  QV_TRACE("RotSpanBlit::bfFindRight");
  while (x < right && inside(u, v)) {
    ++x;
    u += du;
    v += dv;
  }
  return x - *start;
}

// Draws a sprite by stepping through the texture in both directions along each destination row.
// The starting coordinates are worked out afresh from the corner for every row, so no error builds
// up from row to row.
void rotatedPath(const Blit& b) {
  QV_TRACE("RotSpanBlit");
  // A start below 2^61 and a total movement below 2^61 keep every value of the walk below 2^62,
  // well within 64 bits.
  constexpr Wide kNarrow = Wide{1} << 61;
  const Wide W = Wide{b.slot->width} << 16, H = Wide{b.slot->height} << 16;
  const int32_t left = b.clip[0], right = b.clip[2];
  const Wide steps = Wide{right} - left;
  // The largest distance u and v can move over a row, taken as the sum of both. The gradients are
  // widened before the sign change because negating INT32_MIN would overflow.
  const Wide reach = (Wide{b.g.dudx < 0 ? -int64_t{b.g.dudx} : b.g.dudx} +
                      Wide{b.g.dvdx < 0 ? -int64_t{b.g.dvdx} : b.g.dvdx}) * steps;
  for (int32_t y = b.clip[1]; y < b.clip[3]; ++y) {
    const int64_t dx = int64_t{left} - b.g.x0, dy = int64_t{y} - b.g.y0;
    const Wide u = Wide{b.g.dudx} * dx + Wide{b.g.dudy} * dy;
    const Wide v = Wide{b.g.dvdx} * dx + Wide{b.g.dvdy} * dy;
    int32_t start = 0, count = 0;
    int32_t us = 0, vs = 0;
    if (u > -kNarrow && u < kNarrow && v > -kNarrow && v < kNarrow && reach < kNarrow) {
      // The usual case: every value of the walk fits 64 bits.
      int64_t u0 = 0, v0 = 0;
      count = findRun<int64_t>(static_cast<int64_t>(u), static_cast<int64_t>(v), b.g.dudx, b.g.dvdx,
                               static_cast<int64_t>(W), static_cast<int64_t>(H), left, right, &start, &u0, &v0);
      us = static_cast<int32_t>(u0);
      vs = static_cast<int32_t>(v0);
    } else {
      Wide u0 = 0, v0 = 0;
      count = findRun<Wide>(u, v, b.g.dudx, b.g.dvdx, W, H, left, right, &start, &u0, &v0);
      us = static_cast<int32_t>(u0);
      vs = static_cast<int32_t>(v0);
    }
    // Without a run, us and vs hold no usable texture position, so the row is left here.
    if (count <= 0) continue;
    QV_TRACE("RotSpanBlit::bfSpanRotProc");
    b.procs.rotated(b.texels, b.palette, b.source, us, vs, b.g.dudx, b.g.dvdx, b.a, pixelAt(b, start, y), count);
    QV_TRACE("RotSpanBlit::afSpanRotProc");
  }
  QV_TRACE("qv_Soft_BlitSpriteTexture (rot) sdone");
}

// Draws an upright, unmirrored sprite from its span mask: every destination row picks one texture
// row and draws just the runs listed for it, instead of testing each pixel for being inside the
// texture.
void linearPath(const Blit& b, const float corners[6]) {
  QV_TRACE("LinearSpanBlit");
  const int32_t width = b.slot->width, height = b.slot->height, half = width / 2;
  const int64_t W = int64_t{width} << 16;
  // Destination pixels per texel in 16.16 fixed point. A 64-texel sprite drawn 128 pixels wide
  // gives 131072, which is 2.0.
  const int64_t s = (int64_t{saturate(static_cast<double>(corners[2]) - static_cast<double>(corners[0]))} << 16) /
                    width;
  const int64_t dudx = b.g.dudx;  // at least 1 on this path
  const auto* texels = static_cast<const uint8_t*>(b.texels);
  for (int32_t y = b.clip[1]; y < b.clip[3]; ++y) {
    // The right shift rounds down, so a row just above the sprite gives -1 and is left out, where
    // a division would give 0 and draw the first texture row again.
    const int64_t r = (int64_t{b.g.dvdy} * (int64_t{y} - b.g.y0)) >> 16;
    if (r < 0 || r >= height) continue;  // a row outside the texture draws nothing
    const int16_t* runs = b.slot->spanMask[r];
    if (runs == nullptr) continue;
    const uint8_t* row = texels + r * b.procs.rowBytes;
    for (; runs[0] != qv_kSpanEnd && runs[1] != qv_kSpanEnd; runs += 2) {
      // Run positions count from the texture's middle column, so half the width is added before
      // scaling. For the 64-texel sprite drawn 128 wide, a run from -32 to 0 covers x0 up to, but
      // not including, x0 + 64.
      int64_t xs = (((int64_t{runs[0]} + half) * s) >> 16) + b.g.x0;
      int64_t xe = (((int64_t{runs[1]} + half) * s) >> 16) + b.g.x0;
      if (xe <= b.clip[0] || xs >= b.clip[2]) continue;
      xs = std::max<int64_t>(xs, b.clip[0]);
      xe = std::min<int64_t>(xe, b.clip[2]);
      if (xe - xs <= 0) continue;
      // Keep every texel read inside the row: pixels before column 0 are left out, and the run ends
      // at the row's end.
      int64_t u = (xs - b.g.x0) * dudx;
      if (u < 0) {
        // Rounds up to the first pixel at or past column 0. With u = -100000 and a step of 65536,
        // two pixels are left out and u becomes 31072.
        const int64_t skip = (-u + dudx - 1) / dudx;
        xs += skip;
        u += skip * dudx;
      }
      if (u >= W) continue;
      // The second limit is the number of steps that stay below the row's end, rounded up. With W
      // = 262144, u = 0 and a step of 100000 it is 3, reading at 0, 100000 and 200000.
      const int64_t count = std::min<int64_t>(xe - xs, (W - u + dudx - 1) / dudx);
      if (count <= 0) continue;
      b.procs.linear(row, b.palette, b.source, static_cast<int32_t>(u), static_cast<int32_t>(dudx), b.a,
                     pixelAt(b, static_cast<int32_t>(xs), y), static_cast<int32_t>(count));
    }
  }
  QV_TRACE("qv_Soft_BlitSpriteTexture (non-rot) sdone");
}

}  // namespace

// Solves for the 16.16 texture steps per destination pixel from three corners: u runs from 0 at
// the first corner to the full width at the second, v from 0 at the first to the full height at
// the third. A 64 by 64 texture on (0,0), (128,0), (0,128) has det = -16384 and gives dudx = dvdy
// = 32768, half a texel per pixel.
qv_BlitGradients qv_Soft_BlitGradients(const float corners[6], int32_t width, int32_t height) {
  qv_BlitGradients g{};
  const int64_t x0 = saturate(corners[0]), y0 = saturate(corners[1]);
  const int64_t x1 = saturate(corners[2]), y1 = saturate(corners[3]);
  const int64_t x2 = saturate(corners[4]), y2 = saturate(corners[5]);
  double det = static_cast<double>(x1 - x2) * static_cast<double>(y0 - y2) -
               static_cast<double>(x0 - x2) * static_cast<double>(y1 - y2);
  // Corners in one line give a zero determinant. The small substitute avoids dividing by zero, and
  // saturate limits the large gradients that can result.
  if (det == 0.0) det = 0.001;
  const double W = static_cast<double>(width) * 65536.0, H = static_cast<double>(height) * 65536.0;
  g.x0 = static_cast<int32_t>(x0);
  g.y0 = static_cast<int32_t>(y0);
  g.dudx = saturate(W * static_cast<double>(y0 - y2) / det);
  g.dudy = saturate(-W * static_cast<double>(x0 - x2) / det);
  g.dvdx = saturate(H * static_cast<double>(y1 - y0) / det);
  g.dvdy = saturate(H * static_cast<double>(x0 - x1) / det);
  // Mirrored or upside-down sprites have a negative step and take the rotated path. The minimum of
  // 1 for dudx is also what lets linearPath divide by it.
  g.axisAligned = g.dudx >= 1 && g.dvdy >= 1 && g.dudy == 0 && g.dvdx == 0;
  return g;
}

bool qv_Soft_BlitSpriteTexture(int16_t id, const float corners[6], const uint8_t tint[4],
                               const qv_SoftBlitTarget* target) {
  QV_TRACE_INT("qv_Soft_BlitSpriteTexture", id);
  QV_REQUIRE_PTRS(false, corners, tint, target);
  QV_REQUIRE_PTRS(false, target->imageBase);
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_AppPrefs.maxTextures && id < qv_GetTextureCount(),
                 qv_TextureOverflow, id, false);
  qv_TextureSlot& slot = gTextureTab[id];
  QV_REQUIRE_INT(slot.inUse != 0, qv_TextureNotActive, id, false);
  // A fully transparent blit succeeds without drawing, but only once the slot is known to be
  // active. Its pixels are not checked in that case.
  if (tint[3] == 0) return true;
  // Maps 255 to 256, the opaque weight, and leaves the other values as they are: 254 gives 254 and
  // 128 gives 128.
  const int32_t a = (int32_t{tint[3]} * 256) / 255;
  const bool hasPixels = slot.sizeClass < qv_kTextureSizeClasses && slot.bitmap[slot.sizeClass] != nullptr &&
                         slot.width >= 1 && slot.height >= 1;
  QV_REQUIRE_INT(hasPixels, qv_SpriteTextureNotDefined, id, false);
  QV_REQUIRE_INT(slot.sprite != 0, qv_TextureNotSpriteTexture, id, false);

  // Zero initialization leaves the palette null, which is what a 16-bit texture passes on.
  Blit b{};
  b.g = qv_Soft_BlitGradients(corners, slot.width, slot.height);
  // The clip rectangle, cut to the image.
  b.clip[0] = std::max(target->clip[0], 0);
  b.clip[1] = std::max(target->clip[1], 0);
  b.clip[2] = std::min(target->clip[2], target->width);
  b.clip[3] = std::min(target->clip[3], target->height);
  // Nothing is visible, so the blit succeeds before any procedure is chosen or palette built.
  if (b.clip[0] >= b.clip[2] || b.clip[1] >= b.clip[3]) return true;

  if (!chooseProcs(id, slot, a, b.procs)) return false;
  QV_REQUIRE_INT(!b.g.axisAligned || b.procs.linear != nullptr, qv_UnassignedBlitSpanProc, id, false);
  QV_REQUIRE_INT(b.g.axisAligned || b.procs.rotated != nullptr, qv_UnassignedBlitSpanRotProc, id, false);
  // The span mask is required for the axis-aligned path alone; the rotated one finds its runs
  // itself.
  QV_REQUIRE_INT(!b.g.axisAligned || slot.spanMask != nullptr, qv_SpriteTextureNotDefined, id, false);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  if (slot.depth == 8) {
    QV_CALL(updateTintedPalette(id, slot, tint), false);
    b.palette = static_cast<const uint16_t*>(slot.tintedPlt);
  }
  SetupBlendGlobals16();
  // Width and transparent index are not among the span procedures' arguments, so they are handed
  // over here, before either path runs.
  SetBlitSourceRow(slot.width, slot.transparentIndex);
  b.slot = &slot;
  b.texels = slot.bitmap[slot.sizeClass];
  b.source = b.procs.texelAlpha ? slot.orgPlt : nullptr;
  b.a = a;
  b.base = static_cast<uint8_t*>(target->imageBase);
  b.rowBytes = target->rowBytes;
  if (b.g.axisAligned) {
    linearPath(b, corners);
  } else {
    rotatedPath(b);
  }
  return true;
}

// Adapts the back-end table's general signature to the blit: the sprite pointer carries the target
// record, the destination pointer the six corner floats, and the unnamed parameters are ignored.
bool qv_Soft_BlitSpriteTextureEntry(int16_t id, const void* sprite, float, uint16_t, int32_t argument,
                                    const void* destination) {
  const auto word = static_cast<uint32_t>(argument);
  // The tint is packed with red in the lowest byte and alpha in the highest: 0xFF804020 gives red
  // 0x20, green 0x40, blue 0x80 and alpha 0xFF.
  const uint8_t tint[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  return qv_Soft_BlitSpriteTexture(id, static_cast<const float*>(destination), tint,
                                   static_cast<const qv_SoftBlitTarget*>(sprite));
}
