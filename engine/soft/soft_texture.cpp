// The software renderer's texture definition, pair merge, release and palette refresh.
#include "engine/soft/soft_texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/soft/soft_float.h"
#include "engine/soft/soft_palettes.h"

namespace {

// Turns a caller's bitmap and palette into the form a texture slot stores, and later merges,
// refreshes or releases it. A definition checks its input, frees what the slot held, writes the
// slot's description, builds the bitmap level for its depth and mode, and only then derives the
// palettes, light and fog tables and mipmaps, which read the slot. Colour and alpha halves of a
// pair arrive in two calls and share one 16-bit level. Defining and releasing mark the port's
// light and fog cache dirty.
constexpr const char* kBitmapLabel = "gTextureTab[TexID].bitmap[OrgTexIndex]";
constexpr const char* kOrgPltLabel = "gTextureTab[TexID].orgPlt";
constexpr const char* kAlphaPltLabel = "gTextureTab[TexID].alphaPlt";

bool isPair(int16_t mode) { return mode == qv_TexModeSolidHalf || mode == qv_TexModeAlphaHalf; }
// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

void markCacheDirty() {
  // With no port set there is no cache to mark.
  if (DaColorPort != nullptr) DaColorPort->lumNFogCacheDirty = 1;
}

// Frees everything a definition built; the slot's description stays.
void freeSlotBuffers(qv_TextureSlot& slot) {
  qv_ReleaseTextureBackEndBuffers(slot);
  // Level 256 means unscaled, and -1 below says that no row has been expanded, so the next
  // definition does not inherit keys of palettes that are gone.
  slot.renderShortA = slot.renderShortB = 256;
  slot.renderLong = -1;
  slot.mipmapped = 0;
}

// The grey of a palette colour, 16-bit channels: (r + g + b) / 3.
uint32_t grey16(const qvu_PaletteEntry& c) { return (uint32_t{c.red} + c.green + c.blue) / 3; }

// 8-bit texels with indexes at or above the colour count stored as 0, rows packed.
void copyIndexes(const qv_TextureInfo& info, uint8_t* out) {
  const auto* source = static_cast<const uint8_t*>(info.bitmap);
  const uint32_t count = static_cast<uint32_t>(info.colorCount);
  for (int32_t y = 0; y < info.height; ++y) {
    const uint8_t* row = source + static_cast<size_t>(y) * info.rowBytes;
    // Rows are written without padding, whatever the source's row length, because later steps
    // address texels as y * width + x.
    uint8_t* dest = out + static_cast<size_t>(y) * info.width;
    for (int32_t x = 0; x < info.width; ++x) dest[x] = row[x] < count ? row[x] : 0;
  }
}

// Modes 5, 7 and 9: every texel replaced by the level of its palette colour's grey.
void toLevels(const qv_TextureInfo& info, uint8_t* texels) {
  uint8_t levels[256] = {};
  // Only the first colorCount levels are filled; that is enough because the texels were already
  // limited to those indexes.
  for (int32_t i = 0; i < std::min<int32_t>(info.colorCount, 256); ++i) {
    const uint32_t grey = std::min<uint32_t>(grey16(info.palette[i]) >> 8, 255);
    switch (info.mode) {
      // Grey 255 becomes 63 here and 32 in the darken case; grey 128 becomes 31 and 16.
      case qv_TexModeScale: levels[i] = static_cast<uint8_t>(grey * 63 / 255); break;
      case qv_TexModeDarken: levels[i] = static_cast<uint8_t>(grey * 32 / 255); break;
      default: levels[i] = static_cast<uint8_t>(grey); break;
    }
  }
  const size_t n = static_cast<size_t>(info.width) * info.height;
  for (size_t i = 0; i < n; ++i) texels[i] = levels[texels[i]];
}

// Bump slopes from the level bitmap: ((a + 8) << 4) | (b + 8) with a, b the surface vector's first two
// components x 240, truncated, within -8..7.
bool toSlopes(int16_t id, const qv_TextureInfo& info, uint8_t* texels) {
  const size_t n = static_cast<size_t>(info.width) * info.height;
  float* normals = nullptr;
  // Three floats a texel, of which only the first two are used below.
  QV_CALL(qv_NewBuffer(normals, n * 3 * sizeof(float), "NormalPtr"), false);
  const bool converted = qv_ConvertGrayToVectorMap(texels, info.width, info.height, info.width, normals, 1.0f, 1.0f);
  if (converted) {
    // A component of 0.02 gives 4.8, truncated to 4 and stored as 12. A flat texel has both slopes
    // 0 and is stored as 0x88.
    const auto slope = [](float v) { return std::clamp(qv_SoftTrunc(v * 240.0f), -8, 7); };
    for (size_t i = 0; i < n; ++i) {
      const int32_t a = slope(normals[3 * i]);
      const int32_t b = slope(normals[3 * i + 1]);
      texels[i] = static_cast<uint8_t>(((a + 8) << 4) | (b + 8));
    }
  }
  // Released whether or not the conversion worked, so both outcomes leave through the same path.
  qv_ReleaseBuffer(normals, "NormalPtr");
  (void)id;
  return converted && gErrorCode == 0;
}

// The 8-bit texture's own level (not the first map of a pair).
void* copy8(int16_t id, const qv_TextureInfo& info) {
  const size_t n = static_cast<size_t>(info.width) * info.height;
  if (info.mode == qv_TexModeZMap) {
    QV_TRACE("CopyTextureBitmapZTexels");
    float* out = nullptr;
    QV_CALL(qv_NewBuffer(out, n * sizeof(float), kBitmapLabel), nullptr);
    const auto* source = static_cast<const uint8_t*>(info.bitmap);
    for (int32_t y = 0; y < info.height; ++y) {
      for (int32_t x = 0; x < info.width; ++x) {
        const uint8_t index = source[static_cast<size_t>(y) * info.rowBytes + x];
        // An index beyond the palette takes colour 0, the same rule the plain 8-bit copy follows.
        const qvu_PaletteEntry c = index < info.colorCount ? info.palette[index] : info.palette[0];
        // 0x2FFFD is 3 * 65535, so 3 / rest equals 1 / (65535 - mean channel) without rounding the
        // mean first: a mean of 32768 stores 1/32767.
        const int32_t rest = 0x2FFFD - (int32_t{c.red} + c.green + c.blue);
        out[static_cast<size_t>(y) * info.width + x] = 3.0f / static_cast<float>(rest);
      }
    }
    return out;
  }
  QV_TRACE("CopyTextureBitmap8");
  uint8_t* out = nullptr;
  QV_CALL(qv_NewBuffer(out, n, kBitmapLabel), nullptr);
  copyIndexes(info, out);
  // Bump maps pass through both steps in this order, since the slopes are computed from grey
  // levels, not from palette indexes.
  if (info.mode == qv_TexModeScale || info.mode == qv_TexModeDarken || info.mode == qv_TexModeBump) {
    toLevels(info, out);
  }
  if (info.mode == qv_TexModeBump && !toSlopes(id, info, out)) {
    // The buffer is not in the slot yet, so it must be freed here or it would be lost.
    qv_ReleaseBuffer(out, kBitmapLabel);
    return nullptr;
  }
  return out;
}

// A 16- or 32-bit texture's own level.
void* copyWide(int16_t id, const qv_TextureInfo& info, const qv_TextureSlot& slot) {
  const size_t bytesPerTexel = static_cast<size_t>(info.depth / 8);
  const size_t rowBytes = static_cast<size_t>(info.width) * bytesPerTexel;
  uint8_t* out = nullptr;
  if (info.depth == 16 && info.sprite != 0) {
    QV_TRACE("CopySpriteBitmap16");
    // Read from the slot, not from info, so the caller must have stored the transparent value
    // before calling.
    const uint16_t key = static_cast<uint16_t>(slot.transparentIndex);
    const auto keyPixel =
        static_cast<uint16_t>(qv_Soft_RGBToPixel(info.keyColor[0], info.keyColor[1], info.keyColor[2]));
    // The colour conversion can fail; leaving before the allocation means there is nothing to
    // free.
    QV_RETURN_IF_ERROR(nullptr);
    QV_CALL(qv_NewBuffer(out, rowBytes * info.height, kBitmapLabel), nullptr);
    for (int32_t y = 0; y < info.height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(info.bitmap) + static_cast<size_t>(y) * info.rowBytes;
      for (int32_t x = 0; x < info.width; ++x) {
        uint16_t pixel;
        std::memcpy(&pixel, row + 2 * x, 2);
        // Texels with the transparent value are rewritten to the port's pixel for the key colour;
        // -1 switches this off.
        if (slot.transparentIndex != -1 && pixel == key) pixel = keyPixel;
        std::memcpy(out + y * rowBytes + 2 * x, &pixel, 2);
      }
    }
    return out;
  }
  if (info.depth != 16 && info.depth != 32) {
    qv_ErrorInt(qv_illegalTextureDepth, info.depth);
    return nullptr;
  }
  QV_TRACE(info.depth == 16 ? "CopyTextureBitmap16" : "CopyTextureBitmap32");
  QV_CALL(qv_NewBuffer(out, rowBytes * info.height, kBitmapLabel), nullptr);
  for (int32_t y = 0; y < info.height; ++y) {
    // Copied row by row because the source stride may be larger than the packed row.
    std::memcpy(out + y * rowBytes, static_cast<const uint8_t*>(info.bitmap) + static_cast<size_t>(y) * info.rowBytes,
                rowBytes);
  }
  (void)id;
  return out;
}

// Modes the 8-bit rule refuses at other depths, with their codes.
int32_t needs8BitCode(int16_t mode) {
  // A result of 0 means the mode puts no 8-bit demand on the texture.
  switch (mode) {
    case qv_TexModeScale: return qv_ScaleNeeds8bitTexture;
    case qv_TexModeDarken: return qv_DarkenNeeds8bitTexture;
    case qv_TexModeAdd: return qv_AddNeeds8bitTexture;
    case qv_TexModeBump: return qv_BumpMapNeeds8bitGrayTexture;
    case qv_TexModeZMap: return qv_ZTexelMapNeeds8bitGrayTexture;
    default: return 0;
  }
}

bool checkSlot(int16_t id) {
  QV_REQUIRE_INT(gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_TextureNotActive, id, false);
  return true;
}

}  // namespace

// Writes one half of each 16-bit texel and keeps the other, so the two maps of a pair may come in
// either order. The slot's level must already be allocated at textureWidth x textureHeight. Colour
// maps also replace the slot's palette and its light and fog tables; alpha maps touch neither.
// Source indexes at or above the colour count are written as 0.
void FillSolidOrAlphaMap(int16_t id, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                         int32_t sourceRowBytes, const qvu_PaletteEntry* palette, int32_t colorCount, int16_t mode,
                         int32_t textureWidth, int32_t textureHeight) {
  QV_TRACE_INT("FillSolidOrAlphaMap", id);
  QV_REQUIRE_PTRS(, source, palette);
  qv_TextureSlot& slot = gTextureTab[id];
  auto* texels = static_cast<uint16_t*>(slot.bitmap[slot.sizeClass]);
  QV_REQUIRE_PTRS(, texels);
  const int32_t colours = std::clamp(colorCount, 0, 256);
  uint16_t values[256] = {};
  if (mode == qv_TexModeAlphaHalf) {
    for (int32_t i = 0; i < colours; ++i) {
      // Grey becomes a weight 0..16 in the high byte. The 2048 is half of a 4096 step, so the
      // division rounds to nearest: grey 0 gives 0, 2048 gives 1, 32768 gives 8, and the cap holds
      // 65535 at 16.
      values[i] = static_cast<uint16_t>(std::min<uint32_t>((16 * (grey16(palette[i]) + 2048)) / 65535, 16) << 8);
    }
  } else {
    QV_REQUIRE_PTRS(, slot.orgPlt);
    std::copy(palette, palette + colours, slot.orgPlt);
    QV_CALL(qv_Soft_CalcTextureLumNFogs(id, palette), );
    // The expanded row was built for the old colours, so its key is dropped.
    slot.renderLong = -1;
    for (int32_t i = 0; i < colours; ++i) values[i] = static_cast<uint16_t>(i);
  }
  // An alpha map keeps the low byte with the colour index, a colour map the high byte with the
  // weight.
  const uint16_t keep = mode == qv_TexModeAlphaHalf ? 0x00FF : 0xFF00;
  // 16.16 steps resample the source to the level's size: a 128-wide map over a 64-wide level steps
  // by 131072 and takes every second texel.
  const uint32_t stepX = (static_cast<uint32_t>(sourceWidth) << 16) / static_cast<uint32_t>(textureWidth);
  const uint32_t stepY = (static_cast<uint32_t>(sourceHeight) << 16) / static_cast<uint32_t>(textureHeight);
  uint32_t accY = 0;
  for (int32_t y = 0; y < textureHeight; ++y, accY += stepY) {
    const uint8_t* row = source + static_cast<size_t>(accY >> 16) * sourceRowBytes;
    uint16_t* dest = texels + static_cast<size_t>(y) * textureWidth;
    uint32_t accX = 0;
    for (int32_t x = 0; x < textureWidth; ++x, accX += stepX) {
      // With 0x0800 already there, colour index 5 gives 0x0805: weight 8, colour 5.
      dest[x] = static_cast<uint16_t>((dest[x] & keep) | values[row[accX >> 16]]);
    }
  }
}

// Fills an active slot from info, which is only read here; bitmap and palette are copied, so the
// slot holds no pointer to them. There are two ways through: a half map for a slot that already
// has a level is merged into it and returns early, while anything else replaces the slot's
// contents.
bool qv_Soft_DefineTexture_LL(int16_t id, qv_TextureInfo* info) {
  QV_TRACE_INT("qv_Soft_DefineTexture_LL", id);
  QV_REQUIRE_PTRS(false, info);
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  if (!checkSlot(id)) return false;
  QV_REQUIRE_INT(info->bitmap != nullptr, qv_MissingTextureBitmap, id, false);
  QV_REQUIRE_INT(info->width >= 1 && info->width <= qv_kTextureMaxSide, qv_illegalTextureWidth, id, false);
  QV_REQUIRE_INT(info->height >= 1 && info->height <= qv_kTextureMaxSide, qv_illegalTextureHeight, id, false);
  if (info->sprite == 0) {
    // Texel reads wrap by masking with side - 1, which needs power-of-two sides; sprites are
    // bounds-checked instead and may have any size up to the limit.
    QV_REQUIRE_INT(isPowerOfTwo(info->width), qv_illegalTextureWidth, id, false);
    QV_REQUIRE_INT(isPowerOfTwo(info->height), qv_illegalTextureHeight, id, false);
  }
  if (info->depth == 8) {
    QV_REQUIRE_PTRS(false, info->palette);
    QV_REQUIRE_INT(info->colorCount >= 1 && info->colorCount <= 256, qv_illegalTextureNumColors, info->colorCount,
                   false);
  }
  qv_TextureSlot& slot = gTextureTab[id];
  const int16_t mode = info->mode;
  const bool pair = isPair(mode);
  if (pair) QV_REQUIRE_INT(info->depth == 8, qv_SolidAlphaTextureNeeds8BitColor, id, false);
  // The mode test below relies on the codes of the two halves turning into each other under XOR
  // with 3. A full pair accepts either half again.
  if (pair && slot.sizeClass < qv_kTextureSizeClasses && slot.bitmap[slot.sizeClass] != nullptr) {
    // The second map of a pair (or a map again over a merged pair).
    QV_REQUIRE_INT(slot.mode == (mode ^ 3) || slot.mode == qv_TexModeSolidAlpha,
                   qv_illegalSolidAlphaTexture, id, false);
    // The count belongs to the colour map's palette, so an alpha map must not overwrite it.
    if (mode != qv_TexModeAlphaHalf) slot.colorCount = static_cast<int16_t>(info->colorCount);
    QV_CALL(FillSolidOrAlphaMap(id, static_cast<const uint8_t*>(info->bitmap), info->width, info->height,
                                info->rowBytes, info->palette, info->colorCount, mode, slot.width, slot.height),
            false);
    // OR-ing the two half codes yields the merged mode, and repeating a half on a merged slot
    // changes nothing.
    slot.mode = static_cast<int16_t>(slot.mode | mode);
    markCacheDirty();
    return true;
  }
  // A definition over a defined slot starts afresh.
  freeSlotBuffers(slot);
  const int32_t wrongDepth = info->depth != 8 ? needs8BitCode(mode) : 0;
  if (wrongDepth != 0) return qv_ErrorInt(wrongDepth, id);
  if (info->depth != 8 && info->depth != 16 && info->depth != 32) {
    return qv_ErrorInt(qv_illegalTextureDepth, info->depth);
  }
  if (mode != qv_TexModeAlphaHalf) slot.colorCount = static_cast<int16_t>(info->colorCount);
  slot.width = static_cast<int16_t>(info->width);
  slot.height = static_cast<int16_t>(info->height);
  slot.depth = static_cast<uint8_t>(info->depth);
  slot.sprite = info->sprite;
  slot.mode = mode;
  if (info->sprite == 0) {
    // The call gets only the id, so width and height must already be in the slot. The class picks
    // which bitmap entry holds the level.
    QV_CALL(qv_CalcTextureSizeClass(id), false);
    slot.transparentIndex = -1;
  } else {
    slot.sizeClass = 0;
    slot.transparentIndex = static_cast<int16_t>(info->transparentValue);
  }
  const size_t texels = static_cast<size_t>(info->width) * info->height;
  void* level = nullptr;
  if (info->depth == 8) {
    // A pair gets room for 256 colours because its colour map may arrive later, or again, with a
    // different count.
    const int32_t paletteColours = pair ? 256 : info->colorCount;
    QV_CALL(qv_NewBufferField(slot.orgPlt, static_cast<size_t>(paletteColours) * sizeof(qvu_PaletteEntry),
                              kOrgPltLabel),
            false);
    if (pair) {
      uint16_t* merged = nullptr;
      QV_CALL(qv_NewBuffer(merged, texels * 2, "BitmapCopyPtr"), false);
      // Attached before the fill, which finds its target through the slot. The local level stays
      // null for pairs, so the later store does not replace this buffer.
      slot.bitmap[slot.sizeClass] = merged;
      QV_CALL(FillSolidOrAlphaMap(id, static_cast<const uint8_t*>(info->bitmap), info->width, info->height,
                                  info->rowBytes, info->palette, info->colorCount, mode, info->width, info->height),
              false);
    } else {
      std::copy(info->palette, info->palette + info->colorCount, slot.orgPlt);
      level = copy8(id, *info);
      QV_RETURN_IF_ERROR(false);
      if (mode == qv_TexModeAdd) {
        // The add palette's builder refuses to run without this storage. It is built at level 256,
        // which leaves the colours unscaled.
        QV_CALL(qv_NewBufferField(slot.alphaPlt, static_cast<size_t>(info->colorCount) * 4, kAlphaPltLabel), false);
        slot.renderShortA = 256;
        QV_CALL(UpdateAddPalette(id, 256), false);
        slot.renderShortB = 256;
      }
    }
  } else {
    level = copyWide(id, *info, slot);
    QV_RETURN_IF_ERROR(false);
  }
  if (level != nullptr) slot.bitmap[slot.sizeClass] = level;
  QV_CALL(qv_FlagIfAlphaTexture(id, info->palette, 1, mode), false);
  // Tested only after the call above, which decides whether the texture counts as one with alpha.
  // The rebuild is forced so that it cannot be skipped over a matching level.
  if (slot.alpha != 0) {
    slot.renderShortA = 256;
    QV_CALL(UpdateAlphaPalette(id, 1), false);
  }
  // Pairs are left out because their colour map already computed these tables while it was being
  // filled in.
  if (info->depth == 8 && !pair) {
    QV_CALL(qv_Soft_CalcTextureLumNFogs(id, info->palette), false);
  }
  // Comes last since the builder is given only the id and so depends on the finished slot. Sprites
  // get no mipmaps even when asked.
  if (info->mipmap != 0 && info->sprite == 0) QV_CALL(qv_Soft_BuildMipMaps(id), false);
  markCacheDirty();
  return true;
}

void qv_Soft_ReleaseTexture_LL(int16_t id) {
  QV_TRACE_TEXT("qv_Soft_ReleaseTexture_LL",
                gTextureTab != nullptr && id >= 0 && id < qv_GetTextureCount() ? gTextureTab[id].name : "");
  if (!checkSlot(id)) return;
  // The slot is marked unused last; with inUse cleared, a second release is reported as an
  // inactive texture instead of freeing again.
  freeSlotBuffers(gTextureTab[id]);
  markCacheDirty();
  gTextureTab[id].inUse = 0;
}

// Only the flag with value 2 has an effect; without it the call returns after the slot check. The
// colours are taken from the slot's own palette, so new ones must be in place before the call.
void qv_Soft_RefreshTexturePalette(int16_t id, int32_t flags) {
  QV_TRACE_INT("qv_Soft_RefreshTexturePalette", id);
  if (!checkSlot(id)) return;
  if ((flags & 2) == 0) return;
  qv_TextureSlot& slot = gTextureTab[id];
  QV_CALL(qv_FlagIfAlphaTexture(id, slot.orgPlt, 0, slot.mode), );
  // Forced for alpha textures, because changed colours do not change the light level that the
  // up-to-date test looks at.
  QV_CALL(UpdateAlphaPalette(id, slot.alpha != 0 ? 1 : 0), );
  slot.renderLong = -1;
}
