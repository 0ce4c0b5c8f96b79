// Texel reads and bitmap copies of the software renderer's textures (soft_texture.h).
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_texture.h"
#include "engine/soft/span_loop_common.h"

namespace {

// Reads single texels back as 8-bit RGBA and copies bitmaps into a texture's stored level. Both
// work on the level selected by the slot's size class, and the meaning of its bytes depends on the
// slot's depth and mode, so the reading side has to undo what the texture definition did when it
// stored them. Copies convert 32-bit pixels to the current port's 16-bit form, so they need a port
// to be set.
void put(uint8_t colour[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  colour[0] = static_cast<uint8_t>(r);
  colour[1] = static_cast<uint8_t>(g);
  colour[2] = static_cast<uint8_t>(b);
  colour[3] = static_cast<uint8_t>(a);
}

// A 0xRRGGBBAA colour as a pixel of the current port.
uint16_t pixelOf32(uint32_t c) {
  const qv_ColorPort* port = DaColorPort;
  uint32_t pixel = 0;
  // Each mask picks a channel's top bits where they lie in the 32-bit colour, and the shift moves
  // them down: a mask of 0xF8000000 with shift 16 turns full red into 0xF800.
  for (int k = 0; k < 3; ++k) pixel |= (c & port->topMasks[k]) >> port->topShifts[k];
  return static_cast<uint16_t>(pixel);
}

}  // namespace

bool qv_Soft_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]) {
  QV_TRACE_INT("qv_Soft_GetTexel", id);
  QV_REQUIRE_PTRS(false, colour);
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  const qv_TextureSlot& slot = gTextureTab[id];
  QV_REQUIRE_INT(slot.inUse != 0, qv_TextureNotActive, id, false);
  // Ordinary textures repeat, so coordinates wrap by mask, which works only for power-of-two
  // sides: at width 64, x = -1 reads column 63 and x = 70 column 6. Sprites do not repeat; outside
  // them the call succeeds and leaves the colour untouched.
  if (slot.sprite == 0) {
    x &= (1 << slot.log2Width) - 1;
    y &= (1 << slot.log2Height) - 1;
  } else if (x < 0 || y < 0 || x >= slot.width || y >= slot.height) {
    return true;
  }
  // A size class beyond the table gives null, which the next check reports, instead of an index
  // past the array.
  const void* level = slot.sizeClass < qv_kTextureSizeClasses ? slot.bitmap[slot.sizeClass] : nullptr;
  QV_REQUIRE_PTRS(false, level);
  const size_t at = static_cast<size_t>(y) * slot.width + x;
  if (slot.depth != 8) {
    QV_REQUIRE_INT(slot.mode == qv_TexModeNormal, qv_UnsupportedGetTexelTexMode, slot.mode, false);
    const uint16_t texel = slot.depth == 32 ? static_cast<const ARGBTexel*>(level)[at].colour
                                            : static_cast<const uint16_t*>(level)[at];
    QV_CALL(qv_Soft_PixelToRGBA(texel, colour), false);
    // A transparent index of -1 means there is no key value, so every texel is opaque.
    colour[3] = slot.transparentIndex != -1 && texel == static_cast<uint16_t>(slot.transparentIndex) ? 0 : 255;
    return true;
  }
  const auto* bytes = static_cast<const uint8_t*>(level);
  switch (slot.mode) {
    case qv_TexModeNormal:
    case qv_TexModeAdd: {
      QV_REQUIRE_PTRS(false, slot.orgPlt);
      const qvu_PaletteEntry& c = slot.orgPlt[bytes[at]];
      put(colour, c.red >> 8, c.green >> 8, c.blue >> 8, c.alpha >> 8);
      return true;
    }
    case qv_TexModeSolidAlpha: {
      QV_REQUIRE_PTRS(false, slot.orgPlt);
      // A merged pair has 16 bits per texel: palette index in the low byte, weight 0..16 in the
      // high byte. Weight 16 reads back as alpha 255 and weight 8 as 127.
      const uint16_t texel = static_cast<const uint16_t*>(level)[at];
      const qvu_PaletteEntry& c = slot.orgPlt[texel & 0xFF];
      put(colour, c.red >> 8, c.green >> 8, c.blue >> 8, ((texel >> 8) * 255) >> 4);
      return true;
    }
    case qv_TexModeScale: {
      // Levels run from 0 to 63 here; 63 reads back as 255 and 32 as 129.
      const int32_t v = bytes[at] * 255 / 63;
      put(colour, v, v, v, static_cast<uint32_t>(std::abs(v - 127) * 2 - 1));
      return true;
    }
    case qv_TexModeDarken: {
      // Levels run from 0 to 32: level 16 gives grey 127 and alpha 128, level 32 gives white with
      // alpha 0.
      const int32_t v = bytes[at] * 255 / 32;
      put(colour, v, v, v, 255 - v);
      return true;
    }
    // The bytes hold packed slopes, not a colour, so a fixed opaque black is returned.
    case qv_TexModeBump: put(colour, 0, 0, 0, 255); return true;
    case qv_TexModeZMap: {
      const float texel = static_cast<const float*>(level)[at];
      // Undoes the stored 1 / (65535 - grey): a texel of 1/32767 gives grey 32768, shown as 128.
      // The range test below keeps values that do not fit out of the integer conversion.
      const float grey = 65535.0f - 1.0f / texel;
      const int32_t v = grey >= 0.0f && grey < 65536.0f ? static_cast<int32_t>(grey) >> 8 : 0;
      put(colour, v, v, v, 255);
      return true;
    }
    case qv_TexModeSolidHalf: return qv_ErrorInt(qv_TextureAlphaMapWasntDefined, id);
    case qv_TexModeAlphaHalf: return qv_ErrorInt(qv_TextureSolidMapWasntDefined, id);
    default: return qv_ErrorInt(qv_UnsupportedGetTexelTexMode, slot.mode);
  }
}

// Equal sizes, compared after the target size is cut to the texture, are copied one to one: 16-bit
// rows straight, anything else read as 4 bytes a pixel and converted. Different sizes are
// resampled by picking the nearest lower source pixel, for 16-bit data into 16-bit textures only.
bool qv_Soft_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                                int16_t depth, int32_t, int32_t, int32_t textureWidth, int32_t textureHeight) {
  QV_TRACE_INT("qv_Soft_BitmapToTexture_LL", id);
  QV_REQUIRE_PTRS(false, bitmap);
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  const qv_TextureSlot& slot = gTextureTab[id];
  auto* level = static_cast<uint8_t*>(slot.sizeClass < qv_kTextureSizeClasses ? slot.bitmap[slot.sizeClass] : nullptr);
  QV_REQUIRE_PTRS(false, level);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  // Never past the texture's own texels.
  if (textureWidth > slot.width) textureWidth = slot.width;
  if (textureHeight > slot.height) textureHeight = slot.height;
  const auto* source = static_cast<const uint8_t*>(bitmap);
  const size_t destRow = static_cast<size_t>(slot.width) * (slot.depth / 8);
  if (width == textureWidth && height == textureHeight) {
    if (depth == 16) {
      QV_REQUIRE_INT(slot.depth == 16, qv_UnsupportedBitmapToTextureDepth, slot.depth, false);
      for (int32_t y = 0; y < height; ++y) {
        std::memcpy(level + y * destRow, source + static_cast<size_t>(y) * rowBytes, static_cast<size_t>(width) * 2);
      }
      return true;
    }
    QV_REQUIRE_INT(slot.depth == 16 || slot.depth == 32, qv_UnsupportedBitmapToTextureDepth, slot.depth, false);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint32_t c;
        // Copied bytewise because a source row need not be aligned for a 32-bit read.
        std::memcpy(&c, source + static_cast<size_t>(y) * rowBytes + 4 * x, 4);
        const uint16_t pixel = pixelOf32(c);
        if (slot.depth == 16) {
          std::memcpy(level + y * destRow + 2 * x, &pixel, 2);
        } else {
          // The top five alpha bits are stretched to 0..32: 31 gives 31 * 32 / 31 = 32, and 16
          // gives 16.
          const ARGBTexel texel{pixel, static_cast<uint8_t>((((c & 248) >> 3) << 5) / 31), 0};
          std::memcpy(level + y * destRow + 4 * x, &texel, 4);
        }
      }
    }
    return true;
  }
  QV_REQUIRE_INT(depth == 16, qv_UnsupportedBitmapToTextureDepth, depth, false);
  QV_REQUIRE_INT(slot.depth == 16, qv_UnsupportedBitmapToTextureDepth, slot.depth, false);
  // Keeps the two divisions below from dividing by zero.
  QV_REQUIRE_INT(textureWidth >= 1 && textureHeight >= 1, qv_illegalTextureWidth, id, false);
  // Source pixels per texel in 16.16: 128 pixels into 64 texels give 131072, so texel 5 reads
  // pixel 10.
  const uint32_t stepX = (static_cast<uint32_t>(width) << 16) / static_cast<uint32_t>(textureWidth);
  const uint32_t stepY = (static_cast<uint32_t>(height) << 16) / static_cast<uint32_t>(textureHeight);
  for (int32_t j = 0; j < textureHeight; ++j) {
    const uint8_t* row = source + static_cast<size_t>((static_cast<uint32_t>(j) * stepY) >> 16) * rowBytes;
    for (int32_t i = 0; i < textureWidth; ++i) {
      std::memcpy(level + j * destRow + 2 * i, row + 2 * ((static_cast<uint32_t>(i) * stepX) >> 16), 2);
    }
  }
  return true;
}
