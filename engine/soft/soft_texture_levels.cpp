// Mip-map levels of the software renderer's textures and the nearest-colour search they use.
#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_texture.h"

namespace {

// Fills a texture's smaller levels by repeated halving, from its own level down to the last size
// class. qv_Soft_BuildMipMaps checks the slot, places the levels in one block and sends 16-bit
// textures to qv_Soft_MipMap16, which averages masked channels and needs those level pointers set
// first. 8-bit textures go through halve8 instead: indexes become colours, the colours are
// averaged, and the average is turned back into an index. A level is read from the one just
// written, so the work has to run from large to small.
constexpr int32_t kLastLevel = qv_kTextureSizeClasses - 1;

bool portReady() {
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  return true;
}

// The 2 x 2 average of four colours, each channel (c1 + c2 + c3 + c4 + 5) >> 2, at most 0xFFFF.
struct Average {
  uint32_t r = 5, g = 5, b = 5;
  // c points at a palette entry's red field and is read on as green and blue, so the three 16-bit
  // fields must stay adjacent and in that order.
  void add(const uint16_t* c) {
    r += c[0];
    g += c[1];
    b += c[2];
  }
  // The clamp matters for white: four channels of 65535 plus 5 give 262145, and 262145 >> 2 is
  // 65536, which the cast alone would wrap to 0.
  uint16_t channel(uint32_t sum) const { return static_cast<uint16_t>(std::min<uint32_t>(sum >> 2, 0xFFFF)); }
};

// Halves an 8-bit level into the next through a colour list and an index search.
template <class Colours, class Nearest>
void halve8(const uint8_t* source, int32_t width, int32_t height, uint8_t* out, Colours colour, Nearest nearest) {
  // An odd side drops its last column or row (width 5 gives w = 2, reading columns 0..3), and a
  // side of 1 writes nothing.
  const int32_t w = width >> 1;
  const int32_t h = height >> 1;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Rows are packed, so width is also the stride: at width 8, x = 1, y = 1 the block is texels
      // 18, 19, 26 and 27.
      const uint8_t* a = source + static_cast<size_t>(2 * y) * width + 2 * x;
      Average avg;
      avg.add(colour(a[0]));
      avg.add(colour(a[1]));
      avg.add(colour(a[width]));
      avg.add(colour(a[width + 1]));
      out[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>(nearest(avg.channel(avg.r), avg.channel(avg.g), avg.channel(avg.b)));
    }
  }
}

}  // namespace

int32_t qv_Soft_NearestTextureColor(const qvu_PaletteEntry* colours, int32_t count, uint16_t red, uint16_t green,
                                    uint16_t blue) {
  QV_REQUIRE_PTRS(0, colours);
  if (count <= 0) return 0;
  // The cast below relies on both entry types having the same layout; this catches a difference in
  // size at compile time, not a reordering of fields.
  static_assert(sizeof(qvu_PaletteEntry) == sizeof(qv_PaletteEntry));
  return qv_Soft_NearestIndexIn(reinterpret_cast<const qv_PaletteEntry*>(colours), count, red, green, blue);
}

void qv_Soft_MipMap16(int16_t id) {
  QV_TRACE_INT("qv_Soft_MipMap16", id);
  if (!portReady()) return;
  qv_TextureSlot& slot = gTextureTab[id];
  // The masks come from the current port, so the texels must already be in its pixel format.
  const uint32_t masks[3] = {DaColorPort->redMask, DaColorPort->greenMask, DaColorPort->blueMask};
  int32_t width = slot.width;
  int32_t height = slot.height;
  for (int32_t level = slot.sizeClass; level < kLastLevel; ++level, width >>= 1, height >>= 1) {
    const auto* source = static_cast<const uint16_t*>(slot.bitmap[level]);
    auto* out = static_cast<uint16_t*>(slot.bitmap[level + 1]);
    QV_REQUIRE_INT(source != nullptr && out != nullptr, qv_MissingMipMapPtr, id, );
    const int32_t w = width >> 1;
    for (int32_t y = 0; y < (height >> 1); ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint16_t* a = source + static_cast<size_t>(2 * y) * width + 2 * x;
        uint32_t texel = 0;
        for (uint32_t mask : masks) {
          // Channels are averaged in place. With a mask of 0x07E0 and green values 1, 2, 2, 2 the
          // sum is 0xE0, shifted 0x38, masked 0x20, that is 1; the last mask keeps the fraction
          // out of the channel below.
          texel |= (((a[0] & mask) + (a[1] & mask) + (a[width] & mask) + (a[width + 1] & mask)) >> 2) & mask;
        }
        out[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(texel);
      }
    }
  }
}

void qv_Soft_BuildMipMaps(int16_t id) {
  QV_TRACE_INT("qv_Soft_BuildMipMaps", id);
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, );
  qv_TextureSlot& slot = gTextureTab[id];
  QV_REQUIRE_INT(slot.inUse != 0, qv_TextureNotActive, id, );
  if (!portReady()) return;
  QV_REQUIRE(DaColorPort->colorReductionMode == 0 || DaColorPort->colorReductionMode == 1,
             qv_ColorReductionModeNotSupported, );
  // Pairs have none; 32-bit texels are no 16-bit pixels, and no level but a texture's own is drawn.
  if (slot.mode == qv_TexModeSolidHalf || slot.mode == qv_TexModeAlphaHalf || slot.mode == qv_TexModeSolidAlpha ||
      slot.depth == 32 || slot.sizeClass >= kLastLevel) {
    return;
  }
  const size_t bytesPerTexel = slot.depth == 8 ? 1 : 2;
  // An existing block is reused with its level pointers, so a rebuild only rewrites the texels.
  if (slot.texMipMapsPtr == nullptr) {
    size_t total = 0;
    for (int32_t k = 1; slot.sizeClass + k <= kLastLevel; ++k) {
      total += static_cast<size_t>(slot.width >> k) * static_cast<size_t>(slot.height >> k) * bytesPerTexel;
    }
    uint8_t* block = nullptr;
    // A long, thin texture can have a side shifted to 0 and add no bytes; the minimum of 1 keeps
    // the request from being empty.
    QV_CALL(qv_NewBuffer(block, std::max<size_t>(total, 1), "TexMipMapPtr"), );
    slot.texMipMapsPtr = block;
    for (int32_t k = 1; slot.sizeClass + k <= kLastLevel; ++k) {
      // These pointers lie inside the block and must not be freed singly. The step has to match
      // the size formula above, or the last level would run past the end.
      slot.bitmap[slot.sizeClass + k] = block;
      block += static_cast<size_t>(slot.width >> k) * static_cast<size_t>(slot.height >> k) * bytesPerTexel;
    }
  }
  if (slot.depth != 8) {
    QV_CALL(qv_Soft_MipMap16(id), );
    slot.mipmapped = 1;
    return;
  }
  const qv_ColorPort* port = DaColorPort;
  int32_t width = slot.width;
  int32_t height = slot.height;
  for (int32_t level = slot.sizeClass; level < kLastLevel; ++level, width >>= 1, height >>= 1) {
    const auto* source = static_cast<const uint8_t*>(slot.bitmap[level]);
    auto* out = static_cast<uint8_t*>(slot.bitmap[level + 1]);
    QV_REQUIRE_INT(source != nullptr && out != nullptr, qv_MissingMipMapPtr, id, );
    // On a 16-bit port the indexes refer to the texture's own colours; otherwise they refer to the
    // port's palette, and its reduction table replaces the search.
    if (port->depth == 16) {
      const qvu_PaletteEntry* colours = slot.orgPlt;
      const int32_t count = slot.colorCount;
      halve8(
          source, width, height, out, [colours](uint8_t i) { return &colours[i].red; },
          [colours, count](uint16_t r, uint16_t g, uint16_t b) {
            return qv_Soft_NearestIndexIn(reinterpret_cast<const qv_PaletteEntry*>(colours), count, r, g, b);
          });
    } else {
      QV_REQUIRE_PTRS(, port->colorPalette, port->colorReductionTab, port->colorReductionProc);
      const qv_PaletteEntry* palette = port->colorPalette;
      halve8(
          source, width, height, out, [palette](uint8_t i) { return &palette[i].red; },
          [port](uint16_t r, uint16_t g, uint16_t b) {
            return port->colorReductionTab[port->colorReductionProc(r, g, b)];
          });
    }
  }
  // Set last, so a return on a missing level or table does not mark the slot.
  slot.mipmapped = 1;
}
