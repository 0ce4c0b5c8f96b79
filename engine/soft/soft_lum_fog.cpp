// Luminance-and-fog tables of 8-bit textures and of palette colour ports.
#include "engine/soft/soft_lum_fog.h"

#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"

namespace {

// The luminance-scaled palette of the level being built.
qvu_PaletteEntry gTempLumTab[256];

// Two straight lines that meet at the middle level. With 32 steps (middle 16, shift 4) a channel
// of 32768 gives 16384 at level 8, 32768 at level 16, 49151 at level 24 and 65535 at level 32.
uint16_t rampChannel(uint32_t c, int32_t level, int32_t middle, int32_t shift) {
  uint32_t v = 0;
  if (level < middle) {
    v = (c * static_cast<uint32_t>(level)) >> shift;
  } else {
    v = c + (((0xFFFFu - c) * static_cast<uint32_t>(level - middle)) >> shift);
  }
  // The cap matters for step counts that are not powers of two. With 48 steps (middle 24, shift 4)
  // the channel 32768 would reach 81918 at level 48.
  return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF));
}

int32_t fogChannel(int32_t lit, int32_t fog, int32_t level, int32_t shift) {
  // The difference is negative when the fog is darker, so the arithmetic stays signed: lit 40000,
  // fog 20000, level 8 and shift 5 give 35000.
  return lit + (((fog - lit) * level) >> shift);
}

// Fills `rows` rows of `count` entries for every luminance and fog level of `port`; `store` writes
// entry k of a row from the blended colour.
template <typename Store>
void buildRows(const qv_ColorPort* port, const qvu_PaletteEntry* colours, int32_t count, Store store) {
  // A negative step count is taken as 0, which still leaves one level; rowCount does the same, so
  // allocation and filling agree.
  const int32_t lumSteps = std::max<int32_t>(port->lumSteps, 0);
  const int32_t fogSteps = std::max<int32_t>(port->fogSteps, 0);
  const int32_t middle = lumSteps / 2;
  const int32_t shift = qv_Soft_LumRampShift(lumSteps);
  for (int32_t level = 0; level <= lumSteps; ++level) {
    // The lit palette depends on the luminance level alone, so it is built once and reused by the
    // fog rows below. It goes into the shared gTempLumTab, so count must not exceed 256.
    CalcLumColors(level, middle, shift, colours, count, gTempLumTab);
    for (int32_t fog = 0; fog <= fogSteps; ++fog) {
      const int32_t row = level * (fogSteps + 1) + fog;
      for (int32_t k = 0; k < count; ++k) {
        const qvu_PaletteEntry& lit = gTempLumTab[k];
        const int32_t red = fogChannel(lit.red, port->backColor16[0], fog, port->fogShift);
        const int32_t green = fogChannel(lit.green, port->backColor16[1], fog, port->fogShift);
        const int32_t blue = fogChannel(lit.blue, port->backColor16[2], fog, port->fogShift);
        // With 8 fog steps and 256 colours, level 2, fog 3 and colour 5 give row 21 and entry
        // 5381.
        store(static_cast<size_t>(row) * static_cast<size_t>(count) + static_cast<size_t>(k),
              static_cast<uint32_t>(red), static_cast<uint32_t>(green), static_cast<uint32_t>(blue));
      }
    }
  }
}

// Both ranges include their last level: 16 luminance and 8 fog steps make 17 x 9 = 153 rows.
size_t rowCount(const qv_ColorPort* port) {
  return static_cast<size_t>(std::max<int32_t>(port->lumSteps, 0) + 1) *
         static_cast<size_t>(std::max<int32_t>(port->fogSteps, 0) + 1);
}

}  // namespace

int32_t qv_Soft_LumRampShift(int32_t lumSteps) {
  if (lumSteps <= 1) return 0;
  int32_t log2 = 0;
  while ((lumSteps >> (log2 + 1)) != 0) ++log2;
  // For a power of two, shifting by this divides by the middle level: 32 steps give 4, and 2^4 is
  // 16. Steps of 2 or 3 give 0.
  return log2 - 1;
}

// The middle and shift must come from the same step count, or the ramp's two halves no longer
// reach their end colours.
void CalcLumColors(int32_t level, int32_t middle, int32_t shift, const qvu_PaletteEntry* colours, int32_t count,
                   qvu_PaletteEntry* destination) {
  for (int32_t k = 0; k < count; ++k) {
    destination[k].red = rampChannel(colours[k].red, level, middle, shift);
    destination[k].green = rampChannel(colours[k].green, level, middle, shift);
    destination[k].blue = rampChannel(colours[k].blue, level, middle, shift);
    destination[k].alpha = colours[k].alpha;
  }
}

uint16_t qv_Soft_PackColor16(const qv_ColorPort* port, uint32_t red, uint32_t green, uint32_t blue) {
  // Bits above 16 are cut off, since they would spill into a neighbouring channel's place in the
  // pixel.
  const uint32_t channels[3] = {red & 0xFFFF, green & 0xFFFF, blue & 0xFFFF};
  uint32_t pixel = 0;
  // Each channel has a pair of shifts, first down, then up: with 11 and 11, 0xFFFF becomes 31 and
  // then 0xF800.
  for (int c = 0; c < 3; ++c) pixel |= (channels[c] >> port->channelShifts[2 * c]) << port->channelShifts[2 * c + 1];
  return static_cast<uint16_t>(pixel);
}

void qv_Soft_CalcTextureLumNFogs(int16_t id, const qvu_PaletteEntry* colours) {
  QV_TRACE_INT("qv_Soft_CalcTextureLumNFogs", id);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  const qv_ColorPort* port = DaColorPort;
  QV_REQUIRE(port->state == kColorPortCreated, qv_ColorPortWasntNewed, );
  if (port->realTimeLumNFog != 0 || port->depth != 16) return;
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, );
  qv_TextureSlot& slot = gTextureTab[id];
  if (slot.depth != 8) return;
  // Tested only after the early returns, so null colours raise no error for a texture or port that
  // needs no table.
  QV_REQUIRE_PTRS(, colours);
  const int32_t count = slot.colorCount;
  QV_REQUIRE_INT(count >= 1, qv_illegalTextureNumColors, count, );
  const size_t entries = rowCount(port) * static_cast<size_t>(count);
  // The slot does not say how many colours an existing table was made for: a table is always made
  // anew at this definition's size.
  qv_ReleaseBufferField(slot.lumNFogTabs, "gTextureTab[TexID].lumNFogTabs");
  uint16_t* table = nullptr;
  QV_CALL(qv_NewBuffer(table, entries * sizeof(uint16_t), "gTextureTab[TexID].lumNFogTabs"), );
  // The slot receives the table only once the allocation has succeeded.
  slot.lumNFogTabs = table;
  buildRows(port, colours, std::min<int32_t>(count, 256), [&](size_t at, uint32_t r, uint32_t g, uint32_t b) {
    table[at] = qv_Soft_PackColor16(port, r, g, b);
  });
}

bool qv_CalcLumNFogs(qv_ColorPort* port) {
  QV_BEGIN("qv_CalcLumNFogs", false);
  QV_REQUIRE_PTRS(false, port);
  QV_REQUIRE_PTRS(false, port->colorPalette);
  const bool sixteen = port->depth == 16;
  int32_t match = 0;
  if (!sixteen) {
    match = port->spareValue == -1 ? port->colorReductionMode : port->spareValue;
    QV_REQUIRE(match >= 0 && match <= 2, qv_illegalColorReductionMode, false);
    // Mode 2 searches the palette itself, so it alone needs no reduction table.
    if (match != 2) QV_REQUIRE_PTRS(false, port->colorReductionTab);
  }
  const size_t bytes = rowCount(port) * 256 * (sixteen ? 2 : 1);
  // An existing table is refilled in place, so it must already have the size that the port's
  // present steps and depth need.
  if (port->lumNFogTabs == nullptr) {
    QV_CALL(qv_NewBufferField(port->lumNFogTabs, bytes, "DaColorPort->lumNFogTabs"), false);
  }
  // A depth of 4 gives 16 colours; a depth above 8 takes a palette of 256.
  const int32_t entries = port->depth > 0 && port->depth <= 8 ? int32_t{1} << port->depth : 256;
  // A palette of fewer than 256 colours leaves the rest of a row black.
  static qvu_PaletteEntry colours[256];
  for (int32_t k = 0; k < 256; ++k) {
    // The index is limited because the reference is formed even for the entries that end up black.
    const qv_PaletteEntry& e = port->colorPalette[std::min(k, entries - 1)];
    colours[k] = k < entries ? qvu_PaletteEntry{e.red, e.green, e.blue, e.spare} : qvu_PaletteEntry{0, 0, 0, 0};
  }
  uint8_t* table = port->lumNFogTabs;
  buildRows(port, colours, 256, [&](size_t at, uint32_t r, uint32_t g, uint32_t b) {
    const auto red = static_cast<uint16_t>(r);
    const auto green = static_cast<uint16_t>(g);
    const auto blue = static_cast<uint16_t>(b);
    if (sixteen) {
      const uint16_t pixel = qv_Soft_PackColor16(port, red, green, blue);
      // The table is a byte array, so a 16-bit pixel is copied to byte offset 2 x at.
      std::memcpy(table + 2 * at, &pixel, sizeof pixel);
    } else if (match == 0) {
      table[at] = port->colorReductionTab[qv_Soft_ReduceColor12(red, green, blue)];
    } else if (match == 1) {
      table[at] = port->colorReductionTab[qv_Soft_ReduceColor15(red, green, blue)];
    } else {
      // The search is limited to the palette's real colours, so the black filler entries cannot be
      // chosen.
      table[at] = static_cast<uint8_t>(qv_Soft_NearestIndexIn(port->colorPalette, entries, red, green, blue));
    }
  });
  return true;
}

void ResetLumNFogCache(qv_ColorPort* port) {
  QV_TRACE("ResetLumNFogCache");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, port);
  if (qv_AppPrefs.rendererKind != qv_kRendererSoftware || port->depth != 16 || port->realTimeLumNFog == 0) return;
  QV_REQUIRE(port->lumSteps >= 0 && qv_IsPowerOfTwo(port->lumSteps), qv_illegalLuminositySteps, );
  QV_REQUIRE(port->fogSteps >= 0 && qv_IsPowerOfTwo(port->fogSteps), qv_illegalFogSteps, );
  if (port->lumNFogCacheTexID != nullptr) {
    const int32_t rows = (port->lumSteps + 1) * (port->fogSteps + 1);
    // Texture ids start at 0, so -1 matches no texture and marks the row as unfilled.
    std::fill(port->lumNFogCacheTexID, port->lumNFogCacheTexID + rows, -1);
  }
  // Reached without a cache array as well, so the dirty byte is cleared even when there was
  // nothing to empty.
  port->lumNFogCacheDirty = 0;
}
