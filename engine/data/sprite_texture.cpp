// Sprite textures with their key and span masks, the bump nipple, grey-to-vector maps and z-map
// pairs.
#include "engine/data/sprite_texture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/data/texture_table.h"
#include "engine/data/texture_dispatch.h"

int32_t gBumpNippleTexture = -1;

namespace {

constexpr int16_t kSoftwareRenderer = 1;

bool software() { return qv_GetAppPrefsRef().rendererKind == kSoftwareRenderer; }

bool validId(int32_t id) { return gTextureTab && id >= 0 && id < qv_GetTextureCount(); }

bool checkSlot(int32_t id) {
  if (!validId(id)) return qv_ErrorInt(qv_TextureOverflow, id);
  if (!gTextureTab[id].inUse) return qv_ErrorInt(qv_TextureNotActive, id);
  return true;
}

// Gives the raw pixel value: a colour at 16 or 32 bits, a palette index at 8. Nothing is checked
// here, so x and y must lie inside the bitmap.
uint32_t pixelAt(const void* bitmap, int32_t rowBytes, int16_t depth, int32_t x, int32_t y) {
  const uint8_t* row = static_cast<const uint8_t*>(bitmap) + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
  switch (depth) {
    case 32: {
      uint32_t value;
      std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
      return value;
    }
    case 16: {
      uint16_t value;
      std::memcpy(&value, row + static_cast<size_t>(x) * 2, 2);
      return value;
    }
    default:
      return row[x];
  }
}

// Where the opaque runs of one row start and end (x counted from -(width / 2)).
void rowSpans(const void* bitmap, int32_t width, int32_t rowBytes, int16_t depth, int32_t y, uint32_t key,
              std::vector<int16_t>& out) {
  out.clear();
  const int32_t half = width / 2;
  bool previousOpaque = false;
  // A position is stored at each change between key and opaque. In a row of 8 pixels with columns
  // 2 to 4 and 6 to 7 opaque, half is 4 and the list becomes -2, 1, 2, 4, each end being one past
  // its run.
  for (int32_t x = -half; x < half; ++x) {
    bool opaque = pixelAt(bitmap, rowBytes, depth, x + half, y) != key;
    if (opaque != previousOpaque) out.push_back(static_cast<int16_t>(x));
    previousOpaque = opaque;
  }
  // A run that reaches the right edge meets no further change, so its end is added here and the
  // starts and ends stay paired.
  if (previousOpaque) out.push_back(static_cast<int16_t>(half));
}

// One block: the row pointers, then each non-empty row's list with its end marker.
int16_t** packSpanMask(const std::vector<std::vector<int16_t>>& rows) {
  // Counts first, because pointers and lists share one block. Three rows, one empty and two with a
  // single run, need 2 * (2 + 1) = 6 list entries behind the 3 pointers.
  size_t entries = 0;
  for (const auto& row : rows) {
    if (!row.empty()) entries += row.size() + 1;
  }
  size_t bytes = rows.size() * sizeof(int16_t*) + entries * sizeof(int16_t);
  // Asks for at least one byte, since malloc(0) may return null and installSpanMask would report
  // that as lack of memory.
  auto* block = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  if (!block) return nullptr;
  auto** pointers = reinterpret_cast<int16_t**>(block);
  auto* lists = reinterpret_cast<int16_t*>(block + rows.size() * sizeof(int16_t*));
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].empty()) {
      pointers[y] = nullptr;
      continue;
    }
    pointers[y] = lists;
    for (int16_t x : rows[y]) *lists++ = x;
    *lists++ = qv_kSpanEnd;
  }
  return pointers;
}

// The slot becomes the owner of the mask. An earlier mask is overwritten, not freed, so both
// callers run qv_FreeSpriteSpanMask first.
bool installSpanMask(int16_t id, int16_t** mask) {
  if (!mask) return qv_ErrorStr(qv_OutOfMemory, "sprite span mask");
  qv_TextureSlot& slot = gTextureTab[id];
  slot.spanMask = mask;
  slot.spanMaskPresent = 1;
  return true;
}

// The sprite's key: the pixel at the key position becomes the transparent value; an 8-bit sprite in
// mode 0 or 6 gives the key's palette entry the key colour and alpha 0; under the software renderer
// the span mask is built.
bool DefineSpriteTransparency(int16_t id, qv_TextureInfo* info) {
  if (!info->bitmap) return qv_ErrorInt(qv_MissingTextureBitmap, id);
  if (info->depth == 8 && !info->palette) return qv_ErrorInt(qv_MissingTexturePalette, id);
  const uint32_t key = pixelAt(info->bitmap, info->rowBytes, info->depth, info->keyX, info->keyY);
  // Only an entry the palette holds (a quantised palette has exactly its colour count).
  if (info->depth == 8 && (info->mode == qv_TexModeNormal || info->mode == qv_TexModeAdd) &&
      key < static_cast<uint32_t>(info->colorCount > 0 ? info->colorCount : 0)) {
    // The key of an 8-bit sprite is itself the palette index. Key 200 in a palette of 128 colours
    // changes nothing, and a negative count is taken as 0 before the unsigned comparison.
    qvu_PaletteEntry& entry = info->palette[key];
    entry.red = info->keyColor[0];
    entry.green = info->keyColor[1];
    entry.blue = info->keyColor[2];
    entry.alpha = 0;
  }
  if (software()) {
    qv_FreeSpriteSpanMask(id);
    // In qv_TexModeAlphaHalf the spans are cut at pixel value 0, while transparentValue still
    // receives the key pixel.
    const uint32_t maskKey = info->mode == qv_TexModeAlphaHalf ? 0 : key;
    if (!installSpanMask(id, qv_BuildSpriteSpanMask(info->bitmap, info->width, info->height, info->rowBytes,
                                                    info->depth, maskKey))) {
      return false;
    }
  }
  info->transparentValue = static_cast<int32_t>(key);
  return true;
}

}  // namespace

int16_t** qv_BuildSpriteSpanMask(const void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                                 uint32_t key) {
  if (!bitmap || width < 1 || height < 1) return nullptr;
  std::vector<std::vector<int16_t>> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) rowSpans(bitmap, width, rowBytes, depth, y, key, rows[static_cast<size_t>(y)]);
  return packSpanMask(rows);
}

// Works for an unused slot too, as qv_InitTextureSlot and qv_ExitTextureTab need. Clearing the
// pointer makes a second call harmless.
void qv_FreeSpriteSpanMask(int16_t id) {
  if (!validId(id)) return;
  qv_TextureSlot& slot = gTextureTab[id];
  std::free(slot.spanMask);
  slot.spanMask = nullptr;
  slot.spanMaskPresent = 0;
}

bool qv_DefineSpriteTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                            qvu_PaletteEntry* palette, int16_t colorCount, int16_t keyX, int16_t keyY,
                            const uint8_t* keyColor, const char* name, int16_t mode) {
  QV_BEGIN("qv_DefineSpriteTexture", false);
  QV_REQUIRE_PTRS(false, bitmap, keyColor);
  if (!validId(id)) return qv_Error(qv_TextureOverflow);
  if (!gTextureTab[id].inUse) return qv_Error(qv_TextureNotActive);
  if (width < 1 || width > qv_kTextureMaxSide) return qv_ErrorInt(qv_illegalSpriteTextureWidth, width);
  if (height < 1 || height > qv_kTextureMaxSide) return qv_ErrorInt(qv_illegalSpriteTextureHeight, height);
  // One coordinate with bit 15 set switches the key off. With both bits clear neither value is
  // negative, so checking the upper limits is enough.
  const bool hasKey = (keyX & 0x8000) == 0 && (keyY & 0x8000) == 0;
  // The key pixel must lie in the bitmap.
  if (hasKey && keyX >= width) return qv_ErrorInt(qv_illegalSpriteTextureWidth, keyX);
  if (hasKey && keyY >= height) return qv_ErrorInt(qv_illegalSpriteTextureHeight, keyY);

  qv_TextureSlot& slot = gTextureTab[id];
  qv_TextureInfo info{};
  info.bitmap = bitmap;
  info.width = width;
  info.height = height;
  info.rowBytes = rowBytes;
  info.depth = depth;
  info.palette = palette;
  info.colorCount = colorCount;
  info.mode = mode;
  info.mipmap = qv_GetAppPrefsRef().mipMapTextures;
  info.sprite = 1;
  // Copies four bytes although the palette entry uses three, so the caller's array must hold four.
  std::memcpy(info.keyColor, keyColor, 4);
  info.keyX = keyX;
  info.keyY = keyY;
  // The slot's sprite flag and transparentIndex are set before the back end runs, because
  // qv_FlagIfAlphaTexture reads both to find the palette entry to skip.
  slot.sprite = 1;
  QV_CALL(CopyTexName(id, name), false);
  info.name = slot.name;
  if (!hasKey) {
    info.keyX = 0;
    info.keyY = 0;
    info.transparentValue = -1;
  } else {
    QV_CALL(DefineSpriteTransparency(id, &info), false);
  }
  slot.transparentIndex = static_cast<int16_t>(info.transparentValue);
  slot.mipmapped = info.mipmap;
  QV_CALL(qv_DefineTexture_LL(id, &info), false);
  // The dummy mask takes its size from the slot, so it must wait until the texture is defined. A
  // keyed sprite got its mask from the bitmap in DefineSpriteTransparency.
  if (!hasKey) QV_CALL(qv_CreateDummySpriteMask(id), false);
  return true;
}

bool qv_MakeSpriteTexture(int16_t id) {
  QV_BEGIN("qv_MakeSpriteTexture", false);
  if (!checkSlot(id)) return false;
  qv_TextureSlot& slot = gTextureTab[id];
  // Leaving early keeps the key and span mask of an existing sprite; going on would drop the key
  // and widen the mask to full rows.
  if (slot.sprite) return true;
  slot.sprite = 1;
  slot.transparentIndex = -1;
  QV_CALL(qv_CreateDummySpriteMask(id), false);
  return true;
}

bool qv_CreateDummySpriteMask(int16_t id) {
  QV_BEGIN("qv_CreateDummySpriteMask", false);
  if (!checkSlot(id)) return false;
  if (!software()) return true;
  qv_FreeSpriteSpanMask(id);
  const qv_TextureSlot& slot = gTextureTab[id];
  const int16_t half = static_cast<int16_t>(slot.width / 2);
  std::vector<std::vector<int16_t>> rows(slot.height > 0 ? static_cast<size_t>(slot.height) : 0,
                                         std::vector<int16_t>{static_cast<int16_t>(-half), half});
  return installSpanMask(id, packSpanMask(rows));
}

// Judges the fields of the slot, so the texture must be defined before this call. On failure the
// previous nipple stays in force.
bool qv_SetBumpNipple(int16_t id) {
  QV_BEGIN("qv_SetBumpNipple", false);
  if (!checkSlot(id)) return false;
  const qv_TextureSlot& slot = gTextureTab[id];
  if (slot.width != 32) return qv_ErrorInt(qv_BumpNippleMustBe32x32xGray, slot.width);
  if (slot.height != 32) return qv_ErrorInt(qv_BumpNippleMustBe32x32xGray, slot.height);
  if (slot.depth != 8) return qv_ErrorInt(qv_BumpNippleMustBe32x32xGray, slot.depth);
  if (slot.mode != qv_TexModeScale) return qv_ErrorInt(qv_BumpNippleMustBeScaleTexMode, slot.mode);
  gBumpNippleTexture = id;
  return true;
}

// Splits the surface around a pixel into six triangles over its neighbours and averages their
// directions. The output needs width * height * 3 floats without row padding; an empty size writes
// nothing and succeeds.
bool qv_ConvertGrayToVectorMap(const uint8_t* grey, int32_t width, int32_t height, int32_t rowBytes, float* out,
                               float spacing, float heightScale) {
  QV_TRACE("qv_ConvertGrayToVectorMap");
  QV_REQUIRE_PTRS(false, grey, out);
  if (width < 1 || height < 1) return true;
  auto at = [&](int32_t x, int32_t y) -> float {
    // A remainder keeps the sign of its dividend, so the width is added and the remainder taken
    // again: at width 64, -1 becomes 63 and 64 becomes 0.
    x = (x % width + width) % width;
    y = (y % height + height) % height;
    return grey[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x)];
  };
  const float e = spacing;
  const float s = heightScale;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const float centre = at(x, y), left = at(x - 1, y), right = at(x + 1, y);
      const float above = at(x, y - 1), below = at(x, y + 1);
      const float aboveLeft = at(x - 1, y - 1), belowRight = at(x + 1, y + 1);
      // (a, c, b) with c the corner; triangles 1, 3, 5 use (e, -e), 2, 4, 6 use (-e, e).
      const float triangles[6][3] = {{left, centre, below},       {centre, left, aboveLeft},
                                     {aboveLeft, above, centre},  {right, centre, above},
                                     {centre, right, belowRight}, {belowRight, below, centre}};
      float sx = 0, sy = 0, sz = 0;
      for (int t = 0; t < 6; ++t) {
        // Neighbour a lies left of corner c in the even triangles and right of it in the odd ones,
        // with b switching sides too, so the sign must alternate for the normals to agree.
        const float g = (t % 2 == 0) ? e : -e;
        const float h = -g;
        const float a = triangles[t][0], c = triangles[t][1], b = triangles[t][2];
        // With spacing and heightScale 1, left 0 and centre 255 give vx = -1 against vz = 1, a
        // normal tilted 45 degrees away from the brighter side. Equal greys give (0, 0, 1).
        float vx = g * s * (a - c) / 255.0f;
        float vy = h * s * (b - c) / 255.0f;
        float vz = -(g * h);
        // Normalised before it is added, so a steep triangle weighs no more than a flat one.
        qv_Normalize3f(&vx, &vy, &vz);
        sx += vx;
        sy += vy;
        sz += vz;
      }
      qv_Normalize3f(&sx, &sy, &sz);
      float* v = out + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      v[0] = sx;
      v[1] = sy;
      v[2] = sz;
    }
  }
  return true;
}

bool qv_SetTextureZMapTexture(int16_t id, int16_t zId) {
  QV_BEGIN("qv_SetTextureZMapTexture", false);
  if (!checkSlot(id) || !checkSlot(zId)) return false;
  if (gTextureTab[zId].mode != qv_TexModeZMap) return qv_ErrorInt(qv_ZTextureModeNotZMap, gTextureTab[id].mode);
  // The pairing is one-way: the z-map's slot is left unchanged, and qv_InitTextureSlot sets the
  // field of a reset texture back to -1.
  gTextureTab[id].zMapTexture = zId;
  return true;
}
