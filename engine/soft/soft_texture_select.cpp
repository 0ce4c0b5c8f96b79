// The per-primitive set-up of textured primitives and the choice of their span loop
// (PlotTexture16bitDest, soft_texture_plot.h).
#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/viewport.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/soft/soft_palettes.h"
#include "engine/soft/soft_texture_plot.h"
#include "engine/soft/soft_work_buffers.h"
#include "engine/soft/span_loops.h"
#include "engine/soft/span_loops_blended.h"
#include "engine/soft/span_loops_lit.h"
#include "engine/soft/span_loops_sprite.h"

namespace {

// Turns one textured triangle, polygon or sprite into a call of one span loop.
// PlotTexture16bitDest reads the node and its material, fills a Setup with light, fog, mode and
// screen-space gradients, and hands it to selectAndPlot, which picks the loop by alpha flag, mode,
// texture depth and shape. Palette rows and expanded, alpha and add palettes are derived on the
// way and kept in the colour port or the texture slot for later primitives. The primitive's run
// list must already be in gMainWorkBuffer and DaColorPort must be set.
constexpr int16_t kLightMapMaterialMode = 104;
// An envMapTexture of this value makes a smooth triangle take its main texture coordinates from
// envU and envV of its vertices. Being negative, it counts as no secondary texture in the >= 0
// tests.
constexpr int16_t kSecondaryFromNode = -2;

// The light, fog and palette of one primitive.
struct Lighting {
  uint8_t bytes[3];
  // Brightness from 0 to 0x1FFFF, with 0xFFFF as the neutral middle; lightIndex and level16 are
  // both derived from it.
  int32_t L = 0;
  int32_t lightIndex = 0;
  int32_t fogIndex = 0;
  int32_t alphaLight = 0;
  int32_t level16 = 32;
};

// A plane a0 + dadx (x - x0) + dady (y - y0) through three screen points.
struct Plane {
  // Change of the value per pixel to the right and per pixel down. The value at the first point
  // travels separately, as the start of each gradient.
  float dx, dy;
};
struct Triangle {
  float x[3], y[3];
  // Twice the signed area; the sign follows the winding and cancels out in plane().
  float det;
  // Solves the two edge equations by Cramer's rule. For points (0,0), (10,0), (0,10) with values
  // 0, 5, 20, det is 100, dx is 50 / 100 = 0.5 and dy is 200 / 100 = 2.
  Plane plane(const float a[3]) const {
    const float x1 = x[1] - x[0], y1 = y[1] - y[0], x2 = x[2] - x[0], y2 = y[2] - y[0];
    const float a1 = a[1] - a[0], a2 = a[2] - a[0];
    return Plane{(a1 * y2 - a2 * y1) / det, (a2 * x1 - a1 * x2) / det};
  }
};
Triangle triangleOf(const qv_ProjectedDot* const dots[3]) {
  Triangle t{};
  for (int i = 0; i < 3; ++i) {
    t.x[i] = dots[i]->x;
    t.y[i] = dots[i]->y;
  }
  t.det = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
  // Three points on one line have no area; the small substitute keeps plane() from dividing by
  // zero.
  if (t.det == 0.0f) t.det = 0.1f;
  return t;
}

// A smooth node keeps its colours per vertex, so vertex 0 stands for the whole primitive;
// otherwise the node's single colour is used.
const uint8_t* lightWord(qv_ProcUniPrim* node) {
  return (node->flags & kProcPrimSmooth) != 0 ? qv_ProcPrimVertex(node, 0)->color : qv_ProcPrimColor(node);
}

// Rounds L to the nearest light step, exact halves going down. With lumShift 4 a step is 8192: L 0
// gives 0, 0xFFFF gives (4096 + 65535 - 1) >> 13 = 8, and 0x1FFFF gives 16, so the result spans 0
// to 1 << lumShift inclusive.
int32_t lightIndexOf(int32_t L, const qv_ColorPort* port) {
  const int32_t shift = port->lumShift;
  return ((1 << (16 - shift)) + L - 1) >> (17 - shift);
}

// Same rounding as lightIndexOf, on a level capped at 255. With fogShift 3, level 100 gives (16 +
// 100 - 1) >> 5 = 3 and 255 gives 8. Index 0 means no fog, which is also the answer when fog is
// off.
int32_t fogIndexOf(uint16_t fogLevel, const qv_ColorPort* port) {
  if (gSoftFogOn == 0 || port->fogSteps <= 0) return 0;
  const int32_t shift = port->fogShift;
  return ((1 << (7 - shift)) + std::min<int32_t>(fogLevel, 255) - 1) >> (8 - shift);
}

// Builds cache row (light, fog) of texture `id` from its colours when the row holds another texture's.
void buildCacheRow(const qv_ColorPort* port, int16_t id, int32_t light, int32_t fog) {
  // Fog varies fastest: each light step owns fogSteps + 1 consecutive rows. paletteRow computes
  // the same index, so the two must change together.
  const int32_t row = fog + light * (port->fogSteps + 1);
  // The tag holds only the texture id, so a row already built for this id is kept even if the
  // colours in orgPlt have changed since.
  if (port->lumNFogCacheTexID[row] == id) return;
  const qv_TextureSlot& slot = gTextureTab[id];
  // Both steps are scaled to 0..256. With lumShift 4, light 8 gives X = 128 (unchanged colour) and
  // light 16 gives 256 (white).
  const int32_t X = light << (8 - port->lumShift);
  const int32_t Y = fog << (8 - port->fogShift);
  auto* out = reinterpret_cast<uint16_t*>(port->lumNFogCache) + static_cast<size_t>(row) * 256;
  const int32_t count = std::clamp<int32_t>(slot.colorCount, 0, 256);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t* c = &slot.orgPlt[i].red;
    int32_t channel[3];
    for (int k = 0; k < 3; ++k) {
      int32_t v = c[k];
      // Below 128 the channel is scaled towards black, from 128 up it moves towards 0xFFFF. At X =
      // 64 a channel of 40000 becomes 20000; at 128 the added part is 0, so the two halves meet.
      v = X > 127 ? v + (((0xFFFF - v) * (X - 128)) >> 7) : (v * X) >> 7;
      // Fog is blended after light, so full fog (Y = 256) gives the port's back colour whatever
      // the light was.
      if (Y != 0) v += ((port->backColor16[k] - v) * Y) >> 8;
      channel[k] = v;
    }
    out[i] = qv_Soft_PackColor16(port, static_cast<uint32_t>(channel[0]), static_cast<uint32_t>(channel[1]),
                                 static_cast<uint32_t>(channel[2]));
  }
  // Tagged once the colours are in place; the tag is what lets the next call skip the work.
  port->lumNFogCacheTexID[row] = id;
}

// The 16-bit palette row of an 8-bit texture at the primitive's light and fog (rows built on demand
// in the real-time cache), and the stride of one light step.
struct PaletteRow {
  const uint16_t* row = nullptr;
  const uint16_t* fogRowOfLight0 = nullptr;
  int32_t index = 0;
  int32_t lightStride = 0;
};

// Finds the row in the port's real-time cache or in a prebuilt table. False can mean a reported
// error or simply no table, so the caller checks the error state first and complains about a
// missing row only when a loop needs one.
bool paletteRow(int16_t id, const Lighting& lit, bool gouraud, PaletteRow* out) {
  const qv_ColorPort* port = DaColorPort;
  const qv_TextureSlot& slot = gTextureTab[id];
  const int32_t fogRows = port->fogSteps + 1;
  out->index = lit.fogIndex + lit.lightIndex * fogRows;
  if (port->realTimeLumNFog != 0) {
    QV_REQUIRE(slot.orgPlt != nullptr, qv_NILPointerInParameter, false);
    QV_REQUIRE(port->lumNFogCache != nullptr && port->lumNFogCacheTexID != nullptr,
               qv_RealTimeLumAndFogNotInitiallized, false);
    if (!gouraud) {
      buildCacheRow(port, id, lit.lightIndex, lit.fogIndex);
    } else if (lit.fogIndex != 0) {
      // The fogged Gouraud loop steps between light rows as it draws, so each light step at this
      // fog must be present, not just the current one.
      for (int32_t l = 0; l <= port->lumSteps; ++l) buildCacheRow(port, id, l, lit.fogIndex);
    } else {
      // Without fog the Gouraud loop gets a single row, the middle one. It is the row lightIndexOf
      // finds for L = 0xFFFF: with lumShift 4 and lumSteps 16 both are 8.
      buildCacheRow(port, id, port->lumSteps / 2, 0);
    }
    const auto* cache = reinterpret_cast<const uint16_t*>(port->lumNFogCache);
    out->row = cache + static_cast<size_t>(out->index) * 256;
    out->fogRowOfLight0 = cache + static_cast<size_t>(lit.fogIndex) * 256;
    // Counted in 16-bit entries, not bytes: with fogSteps 8 the next light step lies 256 * 9 =
    // 2304 entries on.
    out->lightStride = 256 * fogRows;
    return true;
  }
  const uint16_t* table = static_cast<const uint16_t*>(slot.lumNFogTabs);
  // The texture's own table is packed to its colour count, while the port's shared table has 256
  // entries per row. The row length must follow the table chosen, or the offsets below land in the
  // wrong row.
  int32_t rowLength = slot.colorCount;
  if (table == nullptr && port->depth == 16 && port->lumNFogTabs != nullptr) {
    table = reinterpret_cast<const uint16_t*>(port->lumNFogTabs);
    rowLength = 256;
  }
  if (table == nullptr) return false;  // reported when a loop needs the row
  out->row = table + static_cast<size_t>(out->index) * rowLength;
  out->fogRowOfLight0 = table + static_cast<size_t>(lit.fogIndex) * rowLength;
  out->lightStride = rowLength * fogRows;
  return true;
}

// The texture level the loops read: the texture's own.
struct Level {
  const void* texels = nullptr;
  int32_t widthLog2 = 0;
  int32_t heightLog2 = 0;
};
// An out-of-range size class gives null texels rather than a read past the bitmap array, so
// callers have to test texels.
Level levelOf(const qv_TextureSlot& slot) {
  return Level{slot.sizeClass < qv_kTextureSizeClasses ? slot.bitmap[slot.sizeClass] : nullptr, slot.log2Width,
               slot.log2Height};
}

// The range test comes first because the slot is read after it. missingCode lets a missing
// secondary texture be reported apart from a missing main one.
bool slotUsable(int16_t id, int32_t missingCode) {
  if (id < 0 || id >= qv_GetTextureCount()) return qv_ErrorInt(qv_TextureOverflow, id);
  if (gTextureTab[id].inUse == 0) return qv_ErrorInt(missingCode, id);
  return true;
}

void record(const char* loop, int32_t nonFlatId) {
  if (gSoftLoopRecorder != nullptr) gSoftLoopRecorder(loop, nonFlatId);
}

// Everything the selection hands to a loop.
struct Setup {
  int32_t nonFlatId = 0;
  const TexSegment* list = nullptr;
  bool alpha = false;
  bool sprite = false;
  bool gouraud = false;
  int16_t texture = -1;
  // -1 means none; selectAndPlot then uses the main texture in its place.
  int16_t secondary = -1;
  int16_t mode = 0;
  Lighting lit;
  TexGradient gradient{};
  LightGradient light{};
  LightMapGradient lightMap{};
  SpriteMapping mapping{};
  // 128 is the centre: bumpLevels turns it into a shift of 0.
  uint8_t bumpOffsets[2] = {128, 128};
};

bool expandedRefreshed(int16_t id, const PaletteRow& row) {
  qv_TextureSlot& slot = gTextureTab[id];
  // renderLong remembers which light and fog row expRGBPlt was expanded from, so the palette is
  // rebuilt only when that row changes or nothing has been expanded yet. It is updated after the
  // call, so a failed update is not taken for a finished one.
  if (slot.renderLong != row.index || slot.expRGBPlt == nullptr) {
    QV_CALL(UpdateExpPlt(id, row.row), false);
    slot.renderLong = row.index;
  }
  QV_REQUIRE(slot.expRGBPlt != nullptr, qv_MissingExpPlt, false);
  return true;
}

// The bump window of the engine's nipple texture as a 256-entry table.
bool bumpLevels(const Setup& s, uint8_t levels[256]) {
  QV_REQUIRE(gBumpNippleTexture >= 0 && gBumpNippleTexture < qv_GetTextureCount() &&
                 gTextureTab[gBumpNippleTexture].inUse != 0,
             qv_BumpNippleWasntDefined, false);
  const qv_TextureSlot& nipple = gTextureTab[gBumpNippleTexture];
  const auto* texels = static_cast<const uint8_t*>(levelOf(nipple).texels);
  QV_REQUIRE(texels != nullptr, qv_NILPointerInParameter, false);
  // One texel per 8 units, held to -8..8. Offset 0 gives -16, clamped to -8, so the window starts
  // at column 0; 255 gives 15, clamped to 8, so it covers columns 16 to 31. The texture must
  // therefore have at least 32 columns and 32 rows.
  const int32_t dx = std::clamp((s.bumpOffsets[1] - 128) / 8, -8, 8);
  const int32_t dy = std::clamp((s.bumpOffsets[0] - 128) / 8, -8, 8);
  for (int32_t r = 0; r < 16; ++r) {
    for (int32_t c = 0; c < 16; ++c) {
      levels[r * 16 + c] = texels[(8 + dy + r) * nipple.width + (8 + dx + c)];
    }
  }
  return true;
}

// The selection table: the loop for the primitive and its inputs.
void selectAndPlot(Setup& s) {
  const qv_TextureSlot& tex = gTextureTab[s.texture];
  const Level level = levelOf(tex);
  QV_REQUIRE_INT(level.texels != nullptr, qv_MissingTextureBitmap, s.texture, );
  const int32_t W = level.widthLog2, H = level.heightLog2;
  const auto* t8 = static_cast<const uint8_t*>(level.texels);
  const auto* t16 = static_cast<const uint16_t*>(level.texels);
  // The filter setting counts for 8-bit textures only; the filtered loops read an expanded 32-bit
  // palette instead of the 16-bit row.
  const bool filtered = tex.depth == 8 && tex.filter != 0;
  const TexGradient* g = &s.gradient;
  const int16_t sec = s.secondary >= 0 ? s.secondary : s.texture;
  PaletteRow row;
  bool haveRow = false;
  if (tex.depth <= 8) {
    haveRow = paletteRow(s.texture, s.lit, s.gouraud, &row);
    // An error raised in paletteRow ends the primitive here; a row that is merely missing passes
    // and is caught by needRow.
    QV_RETURN_IF_ERROR();
  }
  const auto needRow = [&]() { return haveRow || qv_Error(qv_NILPointerInParameter); };
  const auto secondaryLevel = [&]() { return levelOf(gTextureTab[sec]); };
  // Opaque primitives: the scale and bump modes have loops of their own, darken is refused, and
  // the remaining modes draw by depth and shape as plain textures.
  if (!s.alpha) {
    switch (s.mode) {
      case qv_TexModeScale: {
        const Level lm = secondaryLevel();
        if (tex.depth == 8) {
          if (!needRow()) return;
          record("PlotTextureLoop8to16LightMap", s.nonFlatId);
          PlotTextureLoop8to16LightMap(s.list, t8, row.row, W, H, g, static_cast<const uint8_t*>(lm.texels),
                                       lm.widthLog2, lm.heightLog2, &s.lightMap);
        } else {
          record("PlotTextureLoop16to16LightMap", s.nonFlatId);
          PlotTextureLoop16to16LightMap(s.list, t16, W, H, g, static_cast<const uint8_t*>(lm.texels), lm.widthLog2,
                                        lm.heightLog2, &s.lightMap);
        }
        return;
      }
      case qv_TexModeDarken: qv_ErrorInt(qv_illegalTextureMode, s.mode); return;
      case qv_TexModeBump: {
        uint8_t levels[256];
        if (!needRow() || !bumpLevels(s, levels)) return;
        const Level bump = secondaryLevel();
        // A bump texture drawn with its own texels reads slopes, not colour indexes: the row is read
        // through a full 256-entry copy (entries past the texture's colours take its first).
        uint16_t colours[256];
        const int32_t count = std::clamp<int32_t>(tex.colorCount, 1, 256);
        for (int32_t i = 0; i < 256; ++i) colours[i] = row.row[i < count ? i : 0];
        record("PlotTextureLoop8to16Bump", s.nonFlatId);
        PlotTextureLoop8to16Bump(s.list, t8, colours, W, H, g, static_cast<const uint8_t*>(bump.texels),
                                 bump.widthLog2, bump.heightLog2, &s.lightMap, levels);
        return;
      }
      default: break;
    }
    if (tex.depth == 8) {
      if (!needRow()) return;
      // The order of these tests matters: a sprite is settled before Gouraud and fog are looked
      // at, and a Gouraud triangle takes its loop whether or not the texture is filtered.
      if (s.sprite && !filtered) {
        record("PlotSpriteLoop8to16", s.nonFlatId);
        PlotSpriteLoop8to16(s.list, t8, row.row, &s.mapping);
      } else if (s.sprite) {
        if (!expandedRefreshed(s.texture, row)) return;
        record("PlotSpriteLoop8to16Filtered", s.nonFlatId);
        PlotSpriteLoop8to16Filtered(s.list, t8, static_cast<const uint32_t*>(tex.expRGBPlt), &s.mapping);
      } else if (s.gouraud && s.lit.fogIndex == 0) {
        record("PlotTextureLoop8to16Gouraud", s.nonFlatId);
        PlotTextureLoop8to16Gouraud(s.list, t8, row.row, W, H, g, &s.light);
      } else if (s.gouraud) {
        record("PlotTextureLoop8to16GouraudFog", s.nonFlatId);
        // Starts from the row of light 0 at this fog and is given the stride, so the loop itself
        // can reach the row of each light step.
        PlotTextureLoop8to16GouraudFog(s.list, t8, row.fogRowOfLight0, W, H, g, &s.light, row.lightStride);
      } else if (!filtered) {
        record("PlotTextureLoop8to16", s.nonFlatId);
        PlotTextureLoop8to16(s.list, t8, row.row, W, H, g);
      } else {
        if (!expandedRefreshed(s.texture, row)) return;
        record("PlotTextureLoop8to16Filtered", s.nonFlatId);
        PlotTextureLoop8to16Filtered(s.list, t8, static_cast<const uint32_t*>(tex.expRGBPlt), W, H, g);
      }
    } else if (tex.depth == 16) {
      if (s.sprite) {
        record("PlotSpriteLoop16to16", s.nonFlatId);
        PlotSpriteLoop16to16(s.list, t16, &s.mapping);
      } else if (s.gouraud) {
        record("PlotTextureLoop16to16Gouraud", s.nonFlatId);
        PlotTextureLoop16to16Gouraud(s.list, t16, W, H, g, &s.light);
      } else if (s.lit.level16 == 32) {
        record("PlotTextureLoop16to16Raw", s.nonFlatId);
        PlotTextureLoop16to16Raw(s.list, t16, W, H, g);
      } else {
        record("PlotTextureLoop16to16Lum", s.nonFlatId);
        PlotTextureLoop16to16Lum(s.list, s.lit.level16, t16, W, H, g);
      }
    } else if (tex.depth == 32) {
      // 32-bit textures are drawn only with the alpha flag set, in the normal mode above all
      // others handled below.
      qv_ErrorInt(qv_illegalNonAlphaedRGBA32Texture, s.texture);
    } else {
      qv_ErrorInt(qv_illegalTextureDepth, tex.depth);
    }
    return;
  }
  qv_TextureSlot& slot = gTextureTab[s.texture];
  switch (s.mode) {
    case qv_TexModeNormal:
      if (tex.depth == 32) {
        const auto* argb = static_cast<const ARGBTexel*>(level.texels);
        if (s.sprite) {
          record("PlotSpriteLoop16_5ARGBto16Raw", s.nonFlatId);
          PlotSpriteLoop16_5ARGBto16Raw(s.list, argb, &s.mapping);
        } else {
          record("PlotTextureLoop16_5ARGBto16Raw", s.nonFlatId);
          PlotTextureLoop16_5ARGBto16Raw(s.list, argb, W, H, g);
        }
        return;
      }
      if (tex.depth != 8) {
        qv_ErrorInt(s.sprite ? qv_16BitAlphaSpriteNotImplemented : qv_16bitAlphaTextureNotImplemented, s.texture);
        return;
      }
      // The alpha light is not an argument of UpdateAlphaPalette, so it goes into the slot before
      // the call.
      slot.renderShortA = static_cast<int16_t>(s.lit.alphaLight);
      QV_CALL(UpdateAlphaPalette(s.texture, 0), );
      QV_REQUIRE(slot.alphaPlt != nullptr, qv_MissingExpPlt, );
      if (s.sprite) {
        record("PlotSpriteLoop8to16RealAlpha", s.nonFlatId);
        PlotSpriteLoop8to16RealAlpha(s.list, t8, static_cast<const AlphaPltEntry*>(slot.alphaPlt), &s.mapping);
      } else {
        record("PlotTextureLoop8to16RealAlpha", s.nonFlatId);
        PlotTextureLoop8to16RealAlpha(s.list, t8, static_cast<const AlphaPltEntry*>(slot.alphaPlt), W, H, g);
      }
      return;
    case qv_TexModeSolidHalf: qv_ErrorInt(qv_TextureAlphaMapWasntDefined, s.texture); return;
    case qv_TexModeAlphaHalf: qv_ErrorInt(qv_TextureSolidMapWasntDefined, s.texture); return;
    case qv_TexModeSolidAlpha:
      // haveRow is set only for depths up to 8, so a deeper texture stops here even though the
      // loops below read the texels as 16-bit units.
      if (!needRow() || !expandedRefreshed(s.texture, row)) return;
      if (s.sprite) {
        record("PlotSpriteLoop88to16RealAlpha", s.nonFlatId);
        PlotSpriteLoop88to16RealAlpha(s.list, t16, static_cast<const uint32_t*>(slot.expRGBPlt), &s.mapping);
      } else {
        record("PlotTextureLoop88to16RealAlpha", s.nonFlatId);
        PlotTextureLoop88to16RealAlpha(s.list, t16, static_cast<const uint32_t*>(slot.expRGBPlt), W, H, g);
      }
      return;
    case qv_TexModeScale:
      if (s.sprite) {
        qv_ErrorInt(qv_illegalTextureMode, s.mode);
        return;
      }
      record("PlotTextureLoop8to16ScaleAlpha", s.nonFlatId);
      PlotTextureLoop8to16ScaleAlpha(s.list, t8, W, H, g);
      return;
    case qv_TexModeAdd:
      if (tex.depth != 8) {
        qv_ErrorInt(s.sprite ? qv_AddNeeds8bitTexture : qv_16bitAddTextureNotImplemented, s.texture);
        return;
      }
      // renderShortB records the alpha light the add palette was made for; the palette is rebuilt
      // only when a primitive needs another one.
      if (slot.renderShortB != s.lit.alphaLight) {
        QV_CALL(UpdateAddPalette(s.texture, s.lit.alphaLight), );
        slot.renderShortB = static_cast<int16_t>(s.lit.alphaLight);
      }
      if (s.sprite) {
        record("PlotSpriteLoop8to16AddColor", s.nonFlatId);
        PlotSpriteLoop8to16AddColor(s.list, t8, static_cast<const uint32_t*>(slot.alphaPlt), &s.mapping);
      } else {
        record("PlotTextureLoop8to16AddColor", s.nonFlatId);
        PlotTextureLoop8to16AddColor(s.list, t8, static_cast<const uint32_t*>(slot.alphaPlt), W, H, g);
      }
      return;
    case qv_TexModeDarken: {
      const auto* darken = static_cast<const uint8_t*>(secondaryLevel().texels);
      if (s.sprite) {
        record("PlotSpriteLoop8to16AlphaDarken", s.nonFlatId);
        PlotSpriteLoop8to16AlphaDarken(s.list, darken, &s.mapping);
      } else {
        record("PlotTextureLoop8to16AlphaDarken", s.nonFlatId);
        PlotTextureLoop8to16AlphaDarken(s.list, darken, W, H, g);
      }
      return;
    }
    default: qv_ErrorInt(qv_illegalTextureMode, s.mode); return;
  }
}

// The three reference dots of a triangle (its vertices) or polygon (its header's reference dots).
bool referenceDots(const qv_ProcUniPrim* node, bool triangle, const qv_ProjectedDot* out[3]) {
  const qv_Prim* prim = node->prim;
  for (int i = 0; i < 3; ++i) {
    const int32_t dot = triangle ? prim[primHeaderLength(qv_TexTri) + i] : prim[9 + i];
    QV_REQUIRE_INT(dot >= 0, qv_illegalPrimInPlotTexture, prim[0], false);
    out[i] = node->projDots + dot;
  }
  return true;
}

}  // namespace

void PlotTexture16bitDest(int32_t nonFlatId) {
  auto* node = static_cast<qv_ProcUniPrim*>(gNonFlatIDtoProcPrimPtr[nonFlatId]);
  QV_REQUIRE_INT(node != nullptr && node->link.tag == kProcTagPrim, qv_illegalNonFlatPrimType, nonFlatId, );
  const qv_Prim* prim = node->prim;
  const int32_t type = prim[0];
  QV_REQUIRE_INT(type == qv_TexTri || type == qv_Sprite || type == qv_TexPoly, qv_illegalPrimInPlotTexture, type, );
  const int32_t materialId = prim[2] & kPrimMaterialMask;
  QV_REQUIRE_INT(materialId >= 0 && materialId < qv_GetMaterialCount(), qv_TextureLessMaterialOnTexPoly, materialId, );
  const qv_Material& material = gMaterialTab[materialId];
  const int16_t textureId = material.texture;
  // The trace runs before the texture id is checked, so it needs its own range test to read the
  // name.
  QV_TRACE_TEXT("PlotTexture16bitDest", textureId >= 0 && textureId < qv_GetTextureCount()
                                            ? gTextureTab[textureId].name
                                            : "");
  QV_REQUIRE_INT(textureId != -1, qv_TextureLessMaterialOnTexPoly, materialId, );
  if (!slotUsable(textureId, qv_TextureNotActive)) return;
  const qv_ColorPort* port = DaColorPort;
  QV_REQUIRE(port != nullptr, qv_ColorPortWasntSet, );
  const qv_TextureSlot& tex = gTextureTab[textureId];

  Setup s;
  s.nonFlatId = nonFlatId;
  // The group holds an offset into the work buffer, not a pointer.
  s.list = reinterpret_cast<const TexSegment*>(gMainWorkBuffer +
                                               reinterpret_cast<const TexSegGroup*>(gTexIDtoTexSegGroupTab)[nonFlatId]
                                                   .first);
  s.alpha = gNonFlatIDtoAlphaFlagTab[nonFlatId] != 0;
  s.sprite = type == qv_Sprite;
  const bool triangle = type == qv_TexTri;
  s.gouraud = triangle && (node->flags & kProcPrimSmooth) != 0;
  s.texture = textureId;
  // The top byte of this word is the fade; the low bits gave the material id.
  const uint8_t fade = static_cast<uint8_t>(static_cast<uint32_t>(prim[2]) >> 24);

  // Light bytes and the secondary texture.
  const uint8_t* word = lightWord(node);
  // For such a polygon the first two bytes of the light word are bump offsets, so they cannot
  // serve as light. The light bytes become 127, which with lumShift 4 still rounds to the middle
  // step 8.
  const bool lightMapped = type == qv_TexPoly && material.envMapMode == kLightMapMaterialMode;
  for (int k = 0; k < 3; ++k) s.lit.bytes[k] = lightMapped ? 127 : word[k];
  if (lightMapped) {
    s.bumpOffsets[0] = word[0];
    s.bumpOffsets[1] = word[1];
  }
  if ((s.gouraud && material.envMapTexture >= 0) || lightMapped) s.secondary = material.envMapTexture;
  // A fading primitive drops its secondary texture and gets full light. Unless it is Gouraud, L is
  // then 255 << 9 = 130560, which with lumShift 4 is step 16, the white end before fog.
  if (fade != 0) {
    s.lit.bytes[0] = s.lit.bytes[1] = s.lit.bytes[2] = 255;
    s.secondary = -1;
  }
  s.lit.fogIndex = fogIndexOf(node->fogLevel, port);
  if (s.gouraud) {
    // Gouraud light comes from the gradient, so L only picks the base row: the middle one without
    // fog, light 0 with fog, matching what paletteRow builds.
    s.lit.L = s.lit.fogIndex == 0 ? 0xFFFF : 0;
  } else {
    // The mean of the three bytes times 512: 100, 120 and 140 give 120 << 9 = 61440.
    s.lit.L = std::min<int32_t>(((s.lit.bytes[0] + s.lit.bytes[1] + s.lit.bytes[2]) / 3) << 9, 0x1FFFF);
  }
  s.lit.lightIndex = lightIndexOf(s.lit.L, port);
  // Fade lowers the material's alpha in proportion: 200 with fade 51 gives 200 * 204 / 255 = 160,
  // and fade 255 gives 0.
  s.lit.alphaLight = material.emission[3] * (255 - fade) / 255;
  // L 0xFFFF gives 65790 >> 11 = 32, the neutral level; the top of the range would give 64 and is
  // held to 63.
  s.lit.level16 = std::min((s.lit.L + 255) >> 11, 63);

  // Texture mode.
  s.mode = tex.mode;
  if (s.secondary >= 0) {
    if (!slotUsable(s.secondary, qv_UndefinedSecondaryTexture)) return;
    // The secondary's mode normally replaces the texture's own. A texture marked as conflicting
    // keeps its mode, and drawing goes on only if the preference allows it or the reported error
    // is answered as recoverable.
    if (tex.materialConflict == 0) {
      s.mode = gTextureTab[s.secondary].mode;
    } else if (qv_AppPrefs.allowTextureMaterialConflict == 0 && !qv_ErrorRecoverable(qv_TextureMaterialConflict)) {
      return;
    }
  }

  // Gradients.
  const float scaleU = static_cast<float>(tex.width) / 256.0f;
  const float scaleV = static_cast<float>(tex.height) / 256.0f;
  // Filtered textures are sampled half a texel earlier, so texel 32 becomes 31.5.
  const float shift = tex.depth == 8 && tex.filter != 0 ? 0.5f : 0.0f;
  const qv_ProjectedDot* refs[3] = {};
  if (s.sprite) {
    const qv_ProjectedDot& dot = node->projDots[prim[5]];
    const auto& sprite = *reinterpret_cast<const qv_ProcSprite*>(node);
    // Guards the divisions below against a sprite of no size.
    const float w = sprite.width != 0.0f ? sprite.width : 0.1f;
    const float h = sprite.height != 0.0f ? sprite.height : 0.1f;
    // A sprite has one depth, so a plain scale is enough. It is centred on its dot: 128 pixels
    // wide with a 64-texel texture, it starts 64 pixels to the left and advances 0.5 texel per
    // pixel.
    s.mapping = SpriteMapping{dot.x - sprite.width * 0.5f, dot.y - sprite.height * 0.5f, 0.0f, 0.0f,
                              static_cast<float>(tex.width) / w, 0.0f, 0.0f, static_cast<float>(tex.height) / h,
                              tex.width, tex.height};
  } else {
    if (!referenceDots(node, triangle, refs)) return;
    const Triangle t = triangleOf(refs);
    float z[3], u[3], v[3];
    const bool fromNode = s.gouraud && material.envMapTexture == kSecondaryFromNode;
    for (int i = 0; i < 3; ++i) {
      // Inverse depth, and u and v multiplied by it, change linearly across the screen, while u
      // and v alone do not in perspective. That is why planes are laid through the products.
      z[i] = gPipelineState.depthScale * refs[i]->invDepth;
      const int32_t pu = fromNode ? qv_ProcPrimVertex(node, i)->envU >> 8 : prim[3 + i];
      const int32_t pv = fromNode ? qv_ProcPrimVertex(node, i)->envV >> 8 : prim[6 + i];
      u[i] = (static_cast<float>(pu) * scaleU - shift) * z[i];
      v[i] = (static_cast<float>(pv) * scaleV - shift) * z[i];
    }
    const Plane pz = t.plane(z), pu = t.plane(u), pv = t.plane(v);
    s.gradient = TexGradient{pz.dx, pz.dy, pu.dx, pu.dy, pv.dx, pv.dy, z[0], u[0], v[0], t.x[0], t.y[0]};
    // The mean vertex colour times 16384, multiplied by z like u and v so that it is linear on the
    // screen as well.
    if (s.gouraud && material.envMapTexture == -1) {
      float l[3];
      for (int i = 0; i < 3; ++i) {
        const uint8_t* c = qv_ProcPrimVertex(node, i)->color;
        l[i] = static_cast<float>((c[0] + c[1] + c[2]) * 16384 / 3) * z[i];
      }
      const Plane pl = t.plane(l);
      s.light = LightGradient{t.x[0], t.y[0], l[0], pl.dx, pl.dy};
    }
  }

  // Z-texels first in a backdrop pass (opaque primitives: their run lists).
  if (gPipelineState.viewPort != nullptr && gPipelineState.viewPort->pass == kRenderPassBackdrop && !s.alpha &&
      !s.sprite) {
    const int32_t partner = tex.zMapTexture;
    // In this pass a texture without a depth partner is an error and nothing is drawn. A partner
    // without texels, or no gZBuffZTexel, only skips the depth loop, and the colours are still
    // plotted.
    QV_REQUIRE_INT(partner != -1, qv_MissingZTextureID, textureId, );
    if (!slotUsable(static_cast<int16_t>(partner), qv_TextureNotActive)) return;
    const Level z = levelOf(gTextureTab[partner]);
    if (z.texels != nullptr && gZBuffZTexel != nullptr) {
      record("PlotZTexelLoop", nonFlatId);
      PlotZTexelLoop(s.list, static_cast<const float*>(z.texels), z.widthLog2, z.heightLog2, &s.gradient);
    }
  }

  // A secondary map for modes 5, 7 and 9, mapped affinely from the node's second coordinates.
  if (s.mode == qv_TexModeScale || s.mode == qv_TexModeDarken || s.mode == qv_TexModeBump) {
    // selectAndPlot makes the same fallback and reads that slot unchecked, so it has to be
    // validated here.
    const int16_t sec = s.secondary >= 0 ? s.secondary : textureId;
    if (!slotUsable(sec, qv_UndefinedSecondaryTexture)) return;
    if (!s.sprite && (node->flags & kProcPrimSmooth) != 0) {
      // refs was filled in the non-sprite branch above, which is why sprites are excluded. Nodes
      // that are not smooth keep a gradient of zeros.
      const Triangle t = triangleOf(refs);
      const qv_TextureSlot& map = gTextureTab[sec];
      float u[3], v[3];
      for (int i = 0; i < 3; ++i) {
        // envU counts 65536 units across the map, so the product is in texels with 16 fraction
        // bits: 32768 on a 64-texel map gives 2097152, which is texel 32.
        u[i] = static_cast<float>(qv_ProcPrimVertex(node, i)->envU) * static_cast<float>(map.width);
        v[i] = static_cast<float>(qv_ProcPrimVertex(node, i)->envV) * static_cast<float>(map.height);
      }
      const Plane pu = t.plane(u), pv = t.plane(v);
      s.lightMap = LightMapGradient{t.x[0], t.y[0], u[0], v[0], pu.dx, pu.dy, pv.dx, pv.dy};
    }
  }
  selectAndPlot(s);
}
