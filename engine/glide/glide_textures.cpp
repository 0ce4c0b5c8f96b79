// The Glide back end's textures: the Glide form of a texture (size raised, cut or resampled to what
// the board takes, level and aspect codes, texel format, palette table, mip levels) kept in system
// memory until texture memory needs it; the partial redefinitions of solid and alpha halves; the
// slicing of large overlays; the bitmap copy, the texel read, the wrap flag and the palette refresh.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/hardware_draw_path.h"

using platform::GlideTexInfo;
using platform::kGlideAspect1x1;
using platform::kGlideAspect1x8;
using platform::kGlideLod1;
using platform::kGlideTexAI88;
using platform::kGlideTexAP88;
using platform::kGlideTexARGB1555;
using platform::kGlideTexP8;

namespace {

// Zero and negative sizes are refused before the bit test, which would otherwise let 0 through.
// For 64, 64 & 63 is 0, so it passes; for 96, 96 & 95 is 64, so it fails.
bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Doubles from 1 until n is reached, so an exact power stays as it is: 100 gives 128, 64 gives 64,
// and 0 gives 1.
int32_t nextPowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

bool isHalf(int16_t mode) { return mode == qv_TexModeSolidHalf || mode == qv_TexModeAlphaHalf; }

// These two formats hold an index in their low byte, so they need a palette table. They are also
// the formats that may get mip levels in makeGlideForm.
bool paletted(int32_t format) { return format == kGlideTexP8 || format == kGlideTexAP88; }

int32_t texelBytes(int32_t format) { return format == kGlideTexP8 ? 1 : 2; }

uint8_t high(uint16_t value) { return static_cast<uint8_t>(value >> 8); }

// A texture number inside both tables whose slot is in use (800, 801), with the back end set up (1505).
qv_3Dfx_TexSlot* usedSlot(int16_t id) {
  // The set-up test comes first because the slot table is allocated by qv_3Dfx_InitIM. Each failed
  // test reports its own error and yields null, so callers need only test for null and return.
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, nullptr);
  QV_REQUIRE_INT(id >= 0 && id < gFx.texCount && id < qv_GetTextureCount(), qv_TextureOverflow, id, nullptr);
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_TextureNotActive, id, nullptr);
  return &gFx.texSlots[id];
}

// Bytes of all levels from the stored size down to 1 x 1 (the smaller side held at 1), or of the
// largest level only.
uint32_t levelBytes(int32_t width, int32_t height, int32_t bytes, bool allLevels) {
  // A 4 x 2 texture of one byte per texel needs 8 + 2 + 1 = 11 bytes: the levels 4 x 2, 2 x 1 and
  // 1 x 1. The levels lie one after another in a single block, the largest at the start.
  uint32_t total = 0;
  for (;;) {
    total += static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * static_cast<uint32_t>(bytes);
    if (!allLevels || (width == 1 && height == 1)) return total;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

// The source texel under stored texel (x, y): one to one (the added texels outside the bitmap) or
// resampled by 16.16 steps. False outside the bitmap.
struct SourceMap {
  int32_t width, height;        // of the bitmap
  uint32_t stepX, stepY;        // 16.16; 65536 one to one
  bool at(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const {
    // With a bitmap 512 wide stored at 256, stepX is 131072, so stored x = 255 reads source x =
    // 510. One to one, x = 255 reads 255, which lies outside a bitmap 200 wide and makes the
    // result false.
    sx = static_cast<int32_t>((static_cast<uint64_t>(x) * stepX) >> 16);
    sy = static_cast<int32_t>((static_cast<uint64_t>(y) * stepY) >> 16);
    return sx < width && sy < height;
  }
};

// The stored size of a Glide form: the larger side from its largest level, the other from the aspect.
void storedSize(const qv_3Dfx_TexSlot& fx, int32_t& width, int32_t& height) {
  // This reverses qv_3Dfx_SetLodAndAspect. Level code 0 is a larger side of 256, code 1 is 128,
  // and so on. Each aspect step away from square halves the other side: below the square code the
  // height shrinks, above it the width.
  const int32_t larger = 256 >> fx.info.largeLod;
  width = height = larger;
  if (fx.info.aspect < kGlideAspect1x1) height = larger >> (kGlideAspect1x1 - fx.info.aspect);
  if (fx.info.aspect > kGlideAspect1x1) width = larger >> (fx.info.aspect - kGlideAspect1x1);
  // The shifts could reach 0 for a very small larger side, and redefineHalf divides by both
  // results.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
}

uint16_t read16(const uint8_t* row, int32_t x) {
  uint16_t value;
  std::memcpy(&value, row + 2 * x, 2);
  return value;
}

// A 1-5-5-5 texel as colour bytes, each channel widened with its high bits repeated below.
void unpack555(uint16_t texel, uint8_t colour[4]) {
  // Repeating the top bits makes the ends of the range exact: 31 becomes 248 | 7 = 255 and 0 stays
  // 0, while 16 becomes 132. The fourth byte is not written here, so the caller has to set the
  // alpha.
  const auto widen = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
  colour[0] = widen((texel >> 10) & 0x1F);
  colour[1] = widen((texel >> 5) & 0x1F);
  colour[2] = widen(texel & 0x1F);
}

// Keeps the top five bits of each channel. Red 255, green 128, blue 0 and opaque give 0x8000 |
// 0x7C00 | 0x0200 = 0xFE00.
uint16_t argb1555(uint8_t r, uint8_t g, uint8_t b, bool opaque) {
  return static_cast<uint16_t>((opaque ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// The board's palette table of a texture palette (alpha 255, the high byte of each channel).
void fillPaletteTable(uint32_t* table, const qvu_PaletteEntry* palette, int32_t count) {
  for (int32_t i = 0; i < 256; ++i) {
    // The table has 256 entries whatever the palette's length, so indices past the count, or a
    // null palette, become opaque black instead of reading beyond the palette.
    if (palette == nullptr || i >= count) {
      table[i] = 0xFF000000u;
      continue;
    }
    // Palette channels are 16 bits wide and the table's are 8. Red 0x8000, green 0x4000 and blue
    // 0xFFFF become 0xFF8040FF.
    table[i] = 0xFF000000u | (static_cast<uint32_t>(high(palette[i].red)) << 16) |
               (static_cast<uint32_t>(high(palette[i].green)) << 8) | high(palette[i].blue);
  }
}

// A count outside 1 to 256 is taken as a full palette of 256, so a caller passing such a count
// must supply that many entries.
int32_t paletteCount(const qv_TextureInfo* info) {
  if (info->colorCount < 1 || info->colorCount > 256) return 256;
  return info->colorCount;
}

// Converts the bitmap into texels of `format` at the stored size.
void convertTexels(const qv_TextureInfo* info, const SourceMap& map, int32_t width, int32_t height, int32_t format,
                   bool overlay, void* out) {
  const auto* bitmap = static_cast<const uint8_t*>(info->bitmap);
  qvu_PaletteEntry scaled[256];
  // The scale palette is filled for this one format, and the matching case below is the one place
  // that reads it.
  if (format == kGlideTexAI88) qv_ConvertToScalePalette(info->palette, 256, info->mode, scaled);
  // A negative transparentValue means that there is no key. The key applies to 16-bit overlays in
  // normal mode; in 32-bit bitmaps the alpha byte decides opacity instead.
  const bool keyed = overlay && info->depth == 16 && info->mode == qv_TexModeNormal && info->transparentValue >= 0;
  // The key colour is built with its opaque bit clear, so a keyed pixel keeps a chosen colour but
  // is stored as transparent.
  const uint16_t keyColour = argb1555(info->keyColor[0], info->keyColor[1], info->keyColor[2], false);
  auto* out8 = static_cast<uint8_t*>(out);
  auto* out16 = static_cast<uint16_t*>(out);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      int32_t sx, sy;
      if (!map.at(x, y, sx, sy)) {
        // Padding beside or below the bitmap becomes index 0 here. In the 16-bit formats a zero
        // texel also has zero alpha, or a clear opaque bit.
        if (format == kGlideTexP8) {
          out8[at] = 0;
        } else {
          out16[at] = 0;
        }
        continue;
      }
      // Rows are stepped by rowBytes and not by the width, which lets qv_3Dfx_SliceTexture pass a
      // rectangle from inside a larger bitmap.
      const uint8_t* row = bitmap + static_cast<ptrdiff_t>(sy) * info->rowBytes;
      switch (format) {
        case kGlideTexP8: out8[at] = row[sx]; break;
        // The index goes in the low byte and the high byte of the entry's alpha in the high byte,
        // the layout that redefineHalf and qv_3Dfx_GetTexel take apart again.
        case kGlideTexAP88: out16[at] = static_cast<uint16_t>(row[sx] | (high(info->palette[row[sx]].alpha) << 8)); break;
        case kGlideTexAI88:
          out16[at] = static_cast<uint16_t>(high(scaled[row[sx]].red) | (high(scaled[row[sx]].alpha) << 8));
          break;
        default:
          if (info->depth == 16) {
            const uint16_t pixel = read16(row, sx);
            // The key is compared with the pixel as it came, before bit 15 is set. A pixel that
            // doesn't match is forced opaque, whatever its own top bit was.
            out16[at] = keyed && pixel == static_cast<uint32_t>(info->transparentValue)
                            ? keyColour
                            : static_cast<uint16_t>(pixel | 0x8000);
          } else {
            const uint8_t* p = row + 4 * sx;
            // Bytes are read as red, green, blue and alpha. One bit of alpha survives, so 127
            // becomes transparent and 128 opaque.
            out16[at] = argb1555(p[0], p[1], p[2], (p[3] & 0x80) != 0);
          }
          break;
      }
    }
  }
}

// The texture table's record of a definition (as every back end leaves it); `transparency` tells
// whether the texture uses transparency by the alpha rule (before sprites are marked alpha).
bool fillTableSlot(int16_t id, const qv_TextureInfo* info, bool* transparency = nullptr) {
  qv_TextureSlot& slot = gTextureTab[id];
  slot.depth = static_cast<uint8_t>(info->depth);
  slot.colorCount = static_cast<int16_t>(info->colorCount);
  slot.width = static_cast<int16_t>(info->width);
  slot.height = static_cast<int16_t>(info->height);
  slot.mode = info->mode;
  // These two calls are given the texture number, so the slot's depth, size and mode are written
  // before them.
  QV_CALL(qv_CalcTextureSizeClass(id), false);
  QV_CALL(qv_FlagIfAlphaTexture(id, info->palette, 1, info->mode), false);
  // The value is taken before the sprite bit is merged in. An 8-bit overlay without transparency
  // can therefore keep the one-byte format in makeGlideForm, although its table slot is marked
  // alpha.
  if (transparency != nullptr) *transparency = slot.alpha != 0;
  slot.alpha = static_cast<uint8_t>(slot.alpha | (info->sprite != 0 ? 1 : 0));
  return true;
}

// The Glide form of texture `id` at the stored size: levels, format, texels, palette, mip levels and
// size class (1256 beyond the largest). The texture leaves texture memory.
bool makeGlideForm(int16_t id, const qv_TextureInfo* info, const SourceMap& map, int32_t width, int32_t height,
                   bool overlay, bool alpha) {
  qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  int32_t largeLod = 0, aspect = 0;
  float sScale = 1.0f, tScale = 1.0f;
  // The size and format checks run before the old form is dropped, so a definition refused by them
  // leaves the earlier texels and palette in the slot.
  if (!qv_3Dfx_SetLodAndAspect(width, height, &largeLod, &aspect, &sScale, &tScale)) return false;
  if (overlay) {
    // Both overlay scales end up as 256 divided by the larger stored side. For 64 x 32 the factors
    // start as 1 and 0.5 and become 1 * 4 = 4 and 0.5 * 8 = 4, so a pixel step is the same on both
    // axes.
    sScale *= 256.0f / static_cast<float>(width);
    tScale *= 256.0f / static_cast<float>(height);
  }
  int32_t format;
  if (info->mode == qv_TexModeScale || info->mode == qv_TexModeDarken) {
    QV_REQUIRE_INT(info->depth == 8, info->mode == qv_TexModeScale ? qv_ScaleNeeds8bitTexture : qv_DarkenNeeds8bitTexture,
                   id, false);
    format = kGlideTexAI88;
  } else if (info->depth == 8) {
    format = alpha ? kGlideTexAP88 : kGlideTexP8;
  } else if (info->depth == 16 || info->depth == 32) {
    format = kGlideTexARGB1555;
  } else {
    return qv_ErrorInt(qv_illegalTextureDepth, info->depth);
  }
  if (info->depth == 8) QV_REQUIRE_PTRS(false, info->palette);
  // The direct-colour and intensity formats get a single level. qv_3Dfx_BitmapToTexture_LL depends
  // on this, since it rewrites the largest level and rebuilds no others.
  const bool mipmaps = paletted(format) && info->mipmap != 0;
  const int32_t smallLod = mipmaps ? kGlideLod1 : largeLod;
  // Glide's own figure for texture memory picks the size class, the first one large enough. The
  // system memory block allocated below is sized separately by levelBytes.
  const uint32_t required = platform::glide().grTexCalcMemRequired(smallLod, largeLod, aspect, format);
  int16_t sizeClass = 0;
  while (sizeClass < kFxSizeClasses && kFxSizeClassBytes[sizeClass] < required) ++sizeClass;
  QV_REQUIRE_INT(sizeClass < kFxSizeClasses, qv_illegalTextureSizeClass, static_cast<int32_t>(required), false);

  // The old form goes before the new block is allocated, so from here on a failed allocation
  // leaves the texture without texels.
  qv_3Dfx_DropResident(id);
  qv_3Dfx_ResetTexSlot(fx);
  const uint32_t bytes = levelBytes(width, height, texelBytes(format), mipmaps);
  void* data = std::calloc(bytes, 1);
  QV_REQUIRE_STR(data != nullptr, qv_OutOfMemory, "qv_3Dfx_DefineTexture_LL", false);
  // This fills the largest level, at the start of the block. The mip calls below then derive the
  // smaller levels from it, so they have to come afterwards.
  convertTexels(info, map, width, height, format, overlay, data);
  uint32_t* palette = nullptr;
  if (paletted(format)) {
    palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
    if (palette == nullptr) {
      // The slot does not hold the texels yet, so this exit has to free them itself.
      std::free(data);
      return qv_ErrorStr(qv_OutOfMemory, "qv_3Dfx_DefineTexture_LL");
    }
    fillPaletteTable(palette, info->palette, paletteCount(info));
    if (mipmaps && format == kGlideTexP8) {
      MakeMipMaps8(static_cast<uint8_t*>(data), width, height, info->palette, paletteCount(info));
    }
    if (mipmaps && format == kGlideTexAP88) {
      MakeMipMaps16(static_cast<uint16_t*>(data), width, height, info->palette, paletteCount(info));
    }
  }
  // From here the slot holds the texel block and the palette table. Both must stay allocated as
  // long as the slot refers to them.
  fx.info = GlideTexInfo{smallLod, largeLod, aspect, format, data};
  fx.dataBytes = bytes;
  fx.alpha8 = format == kGlideTexAP88 ? 1 : 0;
  fx.wrap = overlay ? 0 : 1;
  fx.sScale = sScale;
  fx.tScale = tScale;
  fx.palette = palette;
  fx.sizeClass = sizeClass;
  gFx.layoutValid = false;
  return true;
}

// Keeps a copy of an overlay's source until it is sliced.
bool keepForSlicing(int16_t id, const qv_TextureInfo* info) {
  qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  qv_3Dfx_DropResident(id);
  qv_3Dfx_ResetTexSlot(fx);
  // The whole source is copied, row padding included, because slicing happens later and must not
  // depend on the caller's bitmap still being there.
  const size_t bytes = static_cast<size_t>(info->rowBytes) * static_cast<size_t>(info->height);
  fx.sliceSource = std::malloc(bytes);
  QV_REQUIRE_STR(fx.sliceSource != nullptr, qv_OutOfMemory, "qv_3Dfx_DefineTexture_LL", false);
  std::memcpy(fx.sliceSource, info->bitmap, bytes);
  if (info->palette != nullptr) {
    fx.slicePalette = std::malloc(sizeof(qvu_PaletteEntry) * 256);
    QV_REQUIRE_STR(fx.slicePalette != nullptr, qv_OutOfMemory, "qv_3Dfx_DefineTexture_LL", false);
    // A full 256 entries are copied regardless of colorCount, and the slices are later defined
    // with a count of 256 to match.
    std::memcpy(fx.slicePalette, info->palette, sizeof(qvu_PaletteEntry) * 256);
  }
  fx.sliceRowBytes = info->rowBytes;
  fx.sliceDepth = info->depth;
  fx.sliceWidth = info->width;
  fx.sliceHeight = info->height;
  fx.sliceMode = info->mode;
  fx.sliceKey = info->transparentValue;
  std::memcpy(fx.sliceKeyColor, info->keyColor, 4);
  fx.wrap = 0;
  // The slot now has a source but no Glide texels. This flag is what qv_3Dfx_SliceTexture looks
  // for before it builds the pieces.
  fx.toSlice = 1;
  gFx.layoutValid = false;
  return true;
}

// Modes 1 and 2 on a texture that has index-plus-alpha texels: the solid half replaces the indices
// (and the palette), the alpha half the alpha bytes by the grey level of its palette colours.
bool redefineHalf(int16_t id, const qv_TextureInfo* info) {
  qv_3Dfx_TexSlot& fx = gFx.texSlots[id];
  const qv_TextureSlot& slot = gTextureTab[id];
  // Both halves share one texel each, so the new half must have exactly the size recorded by the
  // earlier definition.
  QV_REQUIRE_INT(info->width == slot.width, qv_IncoherentAlphaAndSolidTexWidth, id, false);
  QV_REQUIRE_INT(info->height == slot.height, qv_IncoherentAlphaAndSolidTexHeight, id, false);
  QV_REQUIRE_INT(fx.sliced == 0 && fx.toSlice == 0, qv_OverlayAlreadySliced, id, false);
  QV_REQUIRE_INT(info->depth == 8, qv_SolidAlphaTextureNeeds8BitColor, id, false);
  QV_REQUIRE_PTRS(false, info->palette);
  int32_t storedW, storedH;
  storedSize(fx, storedW, storedH);
  // The steps come from the stored size, which may be smaller than the bitmap. A half 1024 wide
  // stored at 256 gets a step of 4 * 65536, so stored x = 3 reads source x = 12.
  SourceMap map{info->width, info->height, static_cast<uint32_t>((static_cast<int64_t>(info->width) << 16) / storedW),
                static_cast<uint32_t>((static_cast<int64_t>(info->height) << 16) / storedH)};
  // An overlay is stored padded rather than resampled, so it must be read one to one or the two
  // halves would not line up.
  if (info->sprite != 0) map.stepX = map.stepY = 65536;
  auto* texels = static_cast<uint16_t*>(fx.info.data);
  const auto* bitmap = static_cast<const uint8_t*>(info->bitmap);
  for (int32_t y = 0; y < storedH; ++y) {
    for (int32_t x = 0; x < storedW; ++x) {
      int32_t sx, sy;
      // Padding texels keep what the earlier definition put there.
      if (!map.at(x, y, sx, sy)) continue;
      const uint8_t index = bitmap[static_cast<ptrdiff_t>(sy) * info->rowBytes + sx];
      uint16_t& texel = texels[static_cast<size_t>(y) * storedW + x];
      if (info->mode == qv_TexModeSolidHalf) {
        texel = static_cast<uint16_t>((texel & 0xFF00) | index);
      } else {
        const qvu_PaletteEntry& p = info->palette[index];
        // Three 16-bit channels add up to at most 196605, and dividing by 768 brings that to 255,
        // so the grey fits the alpha byte.
        const uint32_t grey = (static_cast<uint32_t>(p.red) + p.green + p.blue) / 768;
        texel = static_cast<uint16_t>((texel & 0x00FF) | (grey << 8));
      }
    }
  }
  if (info->mode == qv_TexModeSolidHalf && fx.palette != nullptr) {
    // The table is replaced by the solid half alone. The alpha half's palette serves to work out
    // grey levels and must not change the colours.
    fillPaletteTable(fx.palette, info->palette, paletteCount(info));
  }
  if (fx.info.smallLod != fx.info.largeLod && fx.palette != nullptr) {
    // The levels again, from the colours the texture has now.
    qvu_PaletteEntry colours[256];
    // The caller's palette may belong to the alpha half, so the colours are taken back from the
    // stored table, with each 8-bit channel moved to the high byte of a 16-bit one.
    for (int32_t i = 0; i < 256; ++i) {
      const uint32_t argb = fx.palette[i];
      colours[i] = qvu_PaletteEntry{static_cast<uint16_t>(((argb >> 16) & 0xFF) << 8),
                                    static_cast<uint16_t>(((argb >> 8) & 0xFF) << 8),
                                    static_cast<uint16_t>((argb & 0xFF) << 8), 0xFFFF};
    }
    // The loops above changed the largest level only, so without this the smaller levels would
    // still show the old half.
    MakeMipMaps16(texels, storedW, storedH, colours, 256);
  }
  // The mode is merged rather than replaced, so once both halves have been given the slot carries
  // the bits of both.
  gTextureTab[id].mode = static_cast<int16_t>(gTextureTab[id].mode | info->mode);
  qv_3Dfx_DropResident(id);
  gFx.layoutValid = false;
  return true;
}

}  // namespace

bool qv_3Dfx_SetLodAndAspect(int32_t width, int32_t height, int32_t* largeLod, int32_t* aspect, float* sScale,
                             float* tScale) {
  QV_REQUIRE_PTRS(false, largeLod, aspect, sScale, tScale);
  const int32_t larger = width > height ? width : height;
  int32_t lod = -1;
  // Level L stands for a larger side of 256 >> L. Sizes such as 100 or 512 match no level and are
  // refused.
  for (int32_t level = 0; level <= kGlideLod1; ++level) {
    if ((256 >> level) == larger) lod = level;
  }
  // This also shuts out a height below 1 before it is used as a divisor.
  QV_REQUIRE_INT(lod >= 0 && width >= 1 && height >= 1, qv_illegal3DfxTextureSize, larger, false);
  int32_t code = -1;
  // The ratio is held in eighths: 256 x 32 gives 64 and code 0, a square gives 8 and code 3, and
  // 32 x 256 gives 1 and code 6. The remainder test refuses near misses such as 256 x 63, where
  // 2048 / 63 rounds down to 32.
  const int32_t ratio8 = width * 8 / height;
  for (int32_t c = 0; c <= kGlideAspect1x8; ++c) {
    if ((64 >> c) == ratio8 && width * 8 % height == 0) code = c;
  }
  QV_REQUIRE_INT(code >= 0, qv_illegal3DfxTextureAspect, ratio8, false);
  *largeLod = lod;
  *aspect = code;
  // The larger side keeps a scale of 1 and the smaller gets its share of it, so 256 x 64 gives 1
  // for s and 0.25 for t.
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  if (width > height) {
    *sScale = 1.0f;
    *tScale = 1.0f / ratio;
  } else if (width < height) {
    *sScale = ratio;
    *tScale = 1.0f;
  } else {
    *sScale = 1.0f;
    *tScale = 1.0f;
  }
  return true;
}

bool qv_3Dfx_DefineTexture_LL(int16_t id, qv_TextureInfo* info) {
  QV_TRACE_INT("qv_3Dfx_DefineTexture_LL", id);
  QV_REQUIRE_PTRS(false, info);
  QV_REQUIRE_INT(info->bitmap != nullptr, qv_MissingTextureBitmap, id, false);
  qv_3Dfx_TexSlot* fx = usedSlot(id);
  if (fx == nullptr) return false;
  const bool overlay = info->sprite != 0;
  if (overlay) {
    QV_REQUIRE_INT(info->width <= 1024, qv_illegalOverlayWidth, info->width, false);
    QV_REQUIRE_INT(info->height <= 1024, qv_illegalOverlayHeight, info->height, false);
  }
  QV_REQUIRE_INT(info->width >= 1 && info->width <= 1024, qv_illegalTextureWidth, id, false);
  QV_REQUIRE_INT(info->height >= 1 && info->height <= 1024, qv_illegalTextureHeight, id, false);
  // A half for a slot without index-plus-alpha texels falls through and is defined as a whole
  // texture. Overlays kept for slicing or already sliced go to redefineHalf as well, which refuses
  // them instead of replacing them.
  if (isHalf(info->mode) && ((fx->info.data != nullptr && fx->alpha8 != 0) || fx->sliced != 0 || fx->toSlice != 0)) {
    return redefineHalf(id, info);
  }
  if (overlay && (info->width > kFxMaxSide || info->height > kFxMaxSide)) {
    if (!fillTableSlot(id, info)) return false;
    return keepForSlicing(id, info);
  }
  int32_t width = info->width;
  int32_t height = info->height;
  SourceMap map{info->width, info->height, 65536, 65536};
  if (overlay) {
    // An overlay grows to the next powers of two and stays one to one: 200 x 100 is stored in 256
    // x 128 with the rest as padding.
    width = nextPowerOfTwo(width);
    height = nextPowerOfTwo(height);
  } else {
    QV_REQUIRE_INT(isPowerOfTwo(width), qv_illegalTextureWidth, id, false);
    QV_REQUIRE_INT(isPowerOfTwo(height), qv_illegalTextureHeight, id, false);
    // Each side is capped by itself, so the proportions may change. With a limit of 256, a 1024 x
    // 512 texture is stored as 256 x 256, reading every fourth column and every second row.
    if (width > kFxMaxSide) width = kFxMaxSide;
    if (height > kFxMaxSide) height = kFxMaxSide;
    map.stepX = static_cast<uint32_t>((static_cast<int64_t>(info->width) << 16) / width);
    map.stepY = static_cast<uint32_t>((static_cast<int64_t>(info->height) << 16) / height);
  }
  bool alpha = false;
  if (!fillTableSlot(id, info, &alpha)) return false;
  return makeGlideForm(id, info, map, width, height, overlay, alpha);
}

bool qv_3Dfx_DefineSlicedTexture_LL(int16_t id, qv_TextureInfo* info) {
  QV_TRACE_INT("qv_3Dfx_DefineSlicedTexture_LL", id);
  QV_REQUIRE_PTRS(false, info);
  QV_REQUIRE_INT(info->bitmap != nullptr, qv_MissingTextureBitmap, id, false);
  if (usedSlot(id) == nullptr) return false;
  // Besides rounding up, the shorter side is doubled until the sides differ by 8 to 1 at most, the
  // limit of the aspect codes. A slice of 256 x 10 goes to 256 x 16 and then to 256 x 32.
  int32_t width = nextPowerOfTwo(info->width);
  int32_t height = nextPowerOfTwo(info->height);
  while (width > 8 * height) height *= 2;
  while (height > 8 * width) width *= 2;
  bool alpha = false;
  if (!fillTableSlot(id, info, &alpha)) return false;
  return makeGlideForm(id, info, SourceMap{info->width, info->height, 65536, 65536}, width, height, true, alpha);
}

void qv_3Dfx_SliceTexture(int16_t id) {
  QV_TRACE_INT("qv_3Dfx_SliceTexture", id);
  qv_3Dfx_TexSlot* fx = usedSlot(id);
  if (fx == nullptr || fx->toSlice == 0 || fx->sliced != 0) return;
  // Rounds up so that a partial last piece counts. With pieces of 256, a width of 600 gives 855 /
  // 256 = 3 columns, 256, 256 and 88 wide.
  const int32_t across = (fx->sliceWidth + kFxMaxSide - 1) / kFxMaxSide;
  const int32_t down = (fx->sliceHeight + kFxMaxSide - 1) / kFxMaxSide;
  QV_REQUIRE_INT(across <= kFxMaxSlices, qv_illegalOverlayWidth, fx->sliceWidth, );
  QV_REQUIRE_INT(down <= kFxMaxSlices, qv_illegalOverlayHeight, fx->sliceHeight, );
  const int32_t bytesPerPixel = fx->sliceDepth / 8;
  for (int32_t row = 0; row < down; ++row) {
    for (int32_t column = 0; column < across; ++column) {
      const int16_t slice = qv_GetNewTextureLast();
      if (gErrorCode != 0) return;
      // The slot is looked up again after a new texture number was taken, and the number is stored
      // at once so that releasing the overlay finds this slice.
      fx = &gFx.texSlots[id];
      fx->slices[row][column] = slice;
      qv_TextureInfo info{};
      qv_InitTextureInfo(&info);
      // Points into the kept copy at the piece's top left corner. For 8-bit pixels, 600 bytes per
      // row and pieces of 256, row 1 and column 2 start at 256 * 600 + 512 = 154112.
      info.bitmap = static_cast<uint8_t*>(fx->sliceSource) + static_cast<ptrdiff_t>(row) * kFxMaxSide * fx->sliceRowBytes +
                    static_cast<ptrdiff_t>(column) * kFxMaxSide * bytesPerPixel;
      const int32_t left = fx->sliceWidth - column * kFxMaxSide;
      const int32_t top = fx->sliceHeight - row * kFxMaxSide;
      info.width = left < kFxMaxSide ? left : kFxMaxSide;
      info.height = top < kFxMaxSide ? top : kFxMaxSide;
      info.rowBytes = fx->sliceRowBytes;
      info.depth = fx->sliceDepth;
      info.palette = static_cast<qvu_PaletteEntry*>(fx->slicePalette);
      info.colorCount = fx->sliceDepth == 8 ? 256 : 65536;
      info.mode = fx->sliceMode;
      info.mipmap = 0;
      info.sprite = 1;
      info.transparentValue = fx->sliceKey;
      std::memcpy(info.keyColor, fx->sliceKeyColor, 4);
      // The definition does not fill these two fields, so the slice gets them here, the
      // transparent index being taken from the overlay.
      gTextureTab[slice].sprite = 1;
      gTextureTab[slice].transparentIndex = gTextureTab[id].transparentIndex;
      if (!qv_3Dfx_DefineSlicedTexture_LL(slice, &info)) return;
    }
  }
  fx->slicesAcross = static_cast<int16_t>(across);
  fx->slicesDown = static_cast<int16_t>(down);
  // Every slice's definition reads from this copy, so it can be freed only once the loops are
  // done.
  std::free(fx->sliceSource);
  std::free(fx->slicePalette);
  fx->sliceSource = nullptr;
  fx->slicePalette = nullptr;
  fx->sliced = 1;
  gFx.layoutValid = false;
}

void qv_3Dfx_ReleaseTexture_LL(int16_t id) {
  QV_TRACE_INT("qv_3Dfx_ReleaseTexture_LL", id);
  qv_3Dfx_TexSlot* fx = usedSlot(id);
  if (fx == nullptr) return;
  int16_t slices[kFxMaxSlices][kFxMaxSlices];
  // Resetting the slot loses the slice numbers, so they are copied beforehand and the slices are
  // released at the end, when the overlay itself is no longer marked in use.
  std::memcpy(slices, fx->slices, sizeof slices);
  qv_3Dfx_DropResident(id);
  qv_3Dfx_ResetTexSlot(*fx);
  gTextureTab[id].inUse = 0;
  gFx.layoutValid = false;
  for (auto& row : slices) {
    for (int16_t slice : row) {
      if (slice >= 0 && slice < gFx.texCount && gTextureTab[slice].inUse != 0) QV_CALL(qv_ReleaseTexture(slice), );
    }
  }
}

bool qv_3Dfx_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                                int16_t depth, int32_t copyWidth, int32_t copyHeight) {
  QV_TRACE_INT("qv_3Dfx_BitmapToTexture_LL", id);
  QV_REQUIRE_PTRS(false, bitmap);
  qv_3Dfx_TexSlot* fx = usedSlot(id);
  if (fx == nullptr) return false;
  QV_REQUIRE_INT(depth == 16, qv_UnsupportedBitmapToTextureDepth, depth, false);
  // A texture without texels, or in another format, is left as it is and still counts as success.
  if (fx->info.data == nullptr || fx->info.format != kGlideTexARGB1555) return true;
  int32_t storedW, storedH;
  storedSize(*fx, storedW, storedH);
  if (copyWidth > storedW) copyWidth = storedW;
  if (copyHeight > storedH) copyHeight = storedH;
  if (copyWidth < 1 || copyHeight < 1 || width < 1 || height < 1) return true;
  // The whole source is stretched or shrunk to the copied area. A source 128 wide copied to 256
  // gets a step of 32768, so each source pixel fills two texels.
  const uint32_t stepX = static_cast<uint32_t>((static_cast<int64_t>(width) << 16) / copyWidth);
  const uint32_t stepY = static_cast<uint32_t>((static_cast<int64_t>(height) << 16) / copyHeight);
  auto* texels = static_cast<uint16_t*>(fx->info.data);
  const auto* source = static_cast<const uint8_t*>(bitmap);
  for (int32_t y = 0; y < copyHeight; ++y) {
    const int32_t sy = static_cast<int32_t>((static_cast<uint64_t>(y) * stepY) >> 16);
    const uint8_t* row = source + static_cast<ptrdiff_t>(sy) * rowBytes;
    for (int32_t x = 0; x < copyWidth; ++x) {
      const int32_t sx = static_cast<int32_t>((static_cast<uint64_t>(x) * stepX) >> 16);
      texels[static_cast<size_t>(y) * storedW + x] = static_cast<uint16_t>(read16(row, sx) | 0x8000);
    }
  }
  // A copy already in texture memory would still show the old texels.
  qv_3Dfx_DropResident(id);
  return true;
}

bool qv_3Dfx_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]) {
  QV_TRACE_INT("qv_3Dfx_GetTexel", id);
  QV_REQUIRE_PTRS(false, colour);
  qv_3Dfx_TexSlot* fx = usedSlot(id);
  if (fx == nullptr) return false;
  const qv_TextureSlot& slot = gTextureTab[id];
  // Overlays do not repeat, so a point outside them has no texel. Coordinates on other textures
  // wrap at the mask further down.
  if (slot.sprite != 0 && (x < 0 || y < 0 || x >= slot.width || y >= slot.height)) return false;
  if (fx->sliced != 0) {
    // The quotient picks the piece and the remainder the place in it: with pieces of 256, x = 600
    // is column 2, x = 88. The call goes one level deep, as slices are not sliced themselves.
    const int16_t slice = fx->slices[y / kFxMaxSide][x / kFxMaxSide];
    if (slice < 0) return false;
    return qv_3Dfx_GetTexel(slice, x % kFxMaxSide, y % kFxMaxSide, colour);
  }
  if (fx->info.data == nullptr) return false;
  int32_t storedW, storedH;
  storedSize(*fx, storedW, storedH);
  // Stored sides are powers of two, so the mask wraps the coordinate: with a width of 64, x = 70
  // reads 6 and x = -1 reads 63. These are stored texels, not pixels of the original bitmap.
  x &= storedW - 1;
  y &= storedH - 1;
  const size_t at = static_cast<size_t>(y) * storedW + x;
  const auto paletteColour = [&](uint8_t index) {
    const uint32_t argb = fx->palette != nullptr ? fx->palette[index] : 0xFF000000u;
    colour[0] = static_cast<uint8_t>(argb >> 16);
    colour[1] = static_cast<uint8_t>(argb >> 8);
    colour[2] = static_cast<uint8_t>(argb);
    colour[3] = static_cast<uint8_t>(argb >> 24);
  };
  if (slot.depth == 8 && paletted(fx->info.format)) {
    const bool alpha = fx->info.format == kGlideTexAP88;
    const uint16_t texel = alpha ? static_cast<uint16_t*>(fx->info.data)[at] : static_cast<uint8_t*>(fx->info.data)[at];
    if (slot.mode == qv_TexModeNormal || slot.mode == qv_TexModeAdd) {
      // Alpha comes from the table here, which is filled with 255, even if the texel has an alpha
      // byte of its own. The solid-and-alpha mode below puts that byte in its place.
      paletteColour(static_cast<uint8_t>(texel & 0xFF));
      return true;
    }
    if (slot.mode == qv_TexModeSolidAlpha) {
      paletteColour(static_cast<uint8_t>(texel & 0xFF));
      colour[3] = static_cast<uint8_t>(texel >> 8);
      return true;
    }
  } else if (slot.depth == 16 && slot.mode == qv_TexModeNormal) {
    const uint16_t texel = static_cast<uint16_t*>(fx->info.data)[at];
    unpack555(texel, colour);
    colour[3] = (texel & 0x8000) != 0 ? 255 : 0;
    return true;
  }
  return qv_ErrorInt(qv_UnsupportedGetTexelTexMode, slot.mode);
}

void qv_3Dfx_SetTextureWrap(int16_t id, int32_t wrap) {
  QV_TRACE_INT("qv_3Dfx_SetTextureWrap", id);
  // Before the board is opened this returns quietly, whereas a bad texture number afterwards is
  // reported as an error.
  if (!gFx.vramOpen) return;
  qv_3Dfx_TexSlot* fx = usedSlot(id);
  if (fx != nullptr) fx->wrap = wrap != 0 ? 1 : 0;
}

void qv_3Dfx_RefreshTexturePalette(int16_t id, int32_t) {
  QV_TRACE_INT("qv_3Dfx_RefreshTexturePalette", id);
  if (usedSlot(id) == nullptr) return;
  qv_3Dfx_DropResident(id);
}
