// The texture table: slots, names, definition through the back end, lookup, description, listing
// and the alpha rule.
#include "engine/data/texture_table.h"

#include <cstdlib>
#include <cstring>

#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/data/sprite_texture.h"
#include "engine/base/strings.h"
#include "engine/base/bit_utils.h"
#include "engine/data/texture_dispatch.h"

// The array is neither allocated nor freed here: qv_InitTextureTab expects it to be in place, and
// qv_ExitTextureTab releases what the slots own and drops the pointer.
qv_TextureSlot* gTextureTab = nullptr;

namespace {

// Loops such as the one in findByName go by this count without testing the pointer, so it may be
// above 0 only while the table exists.
int32_t gTextureCount = 0;

constexpr int16_t kSoftwareRenderer = 1;

bool validId(int32_t id) { return gTextureTab && id >= 0 && id < gTextureCount; }

// 800 for an id outside the table, 801 for an unused slot.
bool checkSlot(int32_t id) {
  if (!validId(id)) return qv_ErrorInt(qv_TextureOverflow, id);
  if (!gTextureTab[id].inUse) return qv_ErrorInt(qv_TextureNotActive, id);
  return true;
}

// qv_TexModeSolidAlpha is refused as a requested mode, although a slot may hold it:
// qv_GetTextureInfo and qv_TextureModeText both handle it.
bool acceptedMode(int16_t mode) {
  switch (mode) {
    case qv_TexModeNormal:
    case qv_TexModeSolidHalf:
    case qv_TexModeAlphaHalf:
    case qv_TexModeScale:
    case qv_TexModeAdd:
    case qv_TexModeDarken:
    case qv_TexModeBump:
    case qv_TexModeZMap:
      return true;
    default:
      return false;
  }
}

// Folds ASCII letters only, so name comparison does not depend on the locale.
char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameNameNoCase(const char* a, const char* b, int length) {
  for (int i = 0; i < length; ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

// Copies at most `max` characters of a name and removes its extension; the stripped length, or -1
// after a failure (709 when it is longer than 31).
int stripName(const char* name, char* buffer, int max) {
  // The cut at max comes before the extension is removed, and the buffer needs max + 1 bytes.
  // "rock.bmp" leaves "rock" and returns 4; the limit of 31 applies to that stripped length.
  int length = 0;
  while (length < max && name[length]) {
    buffer[length] = name[length];
    ++length;
  }
  buffer[length] = 0;
  int16_t stripped = qv_StripExtension(buffer);
  if (gErrorCode != 0) return -1;
  if (stripped > qv_kTextureNameMax) {
    qv_ErrorInt(qv_TextureOrMaterialNameOverflow, stripped);
    return -1;
  }
  return stripped;
}

// Ids are searched upwards, so the lowest one wins when names repeat. Comparing lengths first
// rejects "rock" against "rock2" and keeps the character comparison inside both strings.
int16_t findByName(const char* stripped, int length) {
  for (int32_t id = 0; id < gTextureCount; ++id) {
    const qv_TextureSlot& slot = gTextureTab[id];
    if (slot.inUse && slot.nameLength == length && sameNameNoCase(slot.name, stripped, length)) {
      return static_cast<int16_t>(id);
    }
  }
  return -1;
}

}  // namespace

int32_t qv_GetTextureCount() { return gTextureTab ? gTextureCount : 0; }

// A texture's own level may be the start of the mip block or a buffer of its own; the comparison
// prevents freeing the block twice. It must come before texMipMapsPtr is released. The other
// levels are just cleared, not freed.
void qv_ReleaseTextureBackEndBuffers(qv_TextureSlot& slot) {
  if (slot.sizeClass < qv_kTextureSizeClasses && slot.bitmap[slot.sizeClass] != slot.texMipMapsPtr) {
    qv_ReleaseBufferField(slot.bitmap[slot.sizeClass], "gTextureTab[TexID].bitmap[OrgTexIndex]");
  }
  for (void*& level : slot.bitmap) level = nullptr;
  qv_ReleaseBufferField(slot.texMipMapsPtr, "gTextureTab[TexID].texMipMapsPtr");
  qv_ReleaseBufferField(slot.orgPlt, "gTextureTab[TexID].orgPlt");
  qv_ReleaseBufferField(slot.alphaPlt, "gTextureTab[TexID].alphaPlt");
  qv_ReleaseBufferField(slot.expRGBPlt, "gTextureTab[TexID].expRGBPlt");
  qv_ReleaseBufferField(slot.tintedPlt, "gTextureTab[TexID].tintedPlt");
  qv_ReleaseBufferField(slot.lumNFogTabs, "gTextureTab[TexID].lumNFogTabs");
}

void qv_InitTextureTab(int32_t count) {
  QV_TRACE("qv_InitTextureTab");
  // Set before the loop, because qv_InitTextureSlot checks ids against it. Ids are passed as 16
  // bits, so the count must not exceed 32768.
  gTextureCount = count > 0 ? count : 0;
  for (int32_t id = 0; id < gTextureCount; ++id) {
    // Zeroed first because qv_InitTextureSlot frees the pointers it finds, and fresh memory could
    // hold arbitrary ones.
    std::memset(&gTextureTab[id], 0, sizeof(qv_TextureSlot));
    qv_InitTextureSlot(static_cast<int16_t>(id));
  }
  gBumpNippleTexture = -1;
}

// Visits unused slots as well, and frees their buffers directly without calling the back end's
// release. A second call finds no table and does nothing harmful.
void qv_ExitTextureTab() {
  QV_TRACE("qv_ExitTextureTab");
  if (gTextureTab) {
    for (int32_t id = 0; id < gTextureCount; ++id) {
      qv_FreeSpriteSpanMask(static_cast<int16_t>(id));
      qv_ReleaseTextureBackEndBuffers(gTextureTab[id]);
    }
  }
  gTextureTab = nullptr;
  gTextureCount = 0;
  gBumpNippleTexture = -1;
}

void qv_InitTextureSlot(int16_t id) {
  QV_TRACE("qv_InitTextureSlot");
  if (!validId(id)) {
    qv_ErrorInt(qv_TextureOverflow, id);
    return;
  }
  qv_TextureSlot& slot = gTextureTab[id];
  // A span mask and what a back end built belong to the slot: never lose them to a reset.
  qv_FreeSpriteSpanMask(id);
  qv_ReleaseTextureBackEndBuffers(slot);
  slot = qv_TextureSlot{};
  slot.depth = 8;
  slot.renderShortA = 256;
  slot.renderShortB = 256;
  // A placeholder for listings: the length of 0 keeps a search for "empty" from finding the slot.
  std::strcpy(slot.name, "empty");
  slot.nameLength = 0;
  slot.renderLong = -1;
  slot.transparentIndex = -1;
  slot.tint[0] = slot.tint[1] = slot.tint[2] = 128;
  slot.tint[3] = 255;
  // 0 is a valid texture id, so -1 has to stand for "no z-map".
  slot.zMapTexture = -1;
}

// The reset clears inUse, so the flag is set after it. qv_InitTextureSlot returns nothing, which
// is why its failure is read from gErrorCode.
bool qv_ClaimTextureSlot(int16_t id) {
  QV_BEGIN("qv_ClaimTextureSlot", false);
  if (!validId(id)) return qv_ErrorInt(qv_TextureOverflow, id);
  if (gTextureTab[id].inUse) return qv_ErrorInt(qv_TextureAlreadyUsed, id);
  qv_InitTextureSlot(id);
  gTextureTab[id].inUse = 1;
  return gErrorCode == 0;
}

bool qv_NewTexture(int16_t id) {
  QV_BEGIN("qv_NewTexture", false);
  return qv_ClaimTextureSlot(id);
}

int16_t qv_GetNewTexture() {
  QV_BEGIN("qv_GetNewTexture", -1);
  for (int32_t id = 0; id < gTextureCount; ++id) {
    if (!gTextureTab[id].inUse) {
      QV_CALL(qv_ClaimTextureSlot(static_cast<int16_t>(id)), -1);
      return static_cast<int16_t>(id);
    }
  }
  qv_ErrorInt(qv_TextureOverflow, gTextureCount);
  return -1;
}

// Searches downwards: in an empty table of 512 slots this gives 511 where qv_GetNewTexture gives
// 0.
int16_t qv_GetNewTextureLast() {
  QV_BEGIN("qv_GetNewTextureLast", -1);
  for (int32_t id = gTextureCount - 1; id >= 0; --id) {
    if (!gTextureTab[id].inUse) {
      QV_CALL(qv_ClaimTextureSlot(static_cast<int16_t>(id)), -1);
      return static_cast<int16_t>(id);
    }
  }
  qv_ErrorInt(qv_TextureOverflow, gTextureCount);
  return -1;
}

// Does not clear inUse or free the pixel buffers itself; that side of the release goes to the back
// end through qv_ReleaseTexture_LL. The span mask goes first, while the slot still says it is a
// sprite.
bool qv_ReleaseTexture(int16_t id) {
  QV_BEGIN("qv_ReleaseTexture", false);
  if (!checkSlot(id)) return false;
  if (gTextureTab[id].sprite && qv_GetAppPrefsRef().rendererKind == kSoftwareRenderer) qv_FreeSpriteSpanMask(id);
  QV_CALL(qv_ReleaseTexture_LL(id), false);
  return true;
}

// Stops at the first failure, leaving the textures with higher ids in place.
bool qv_ReleaseAllTextures() {
  QV_BEGIN("qv_ReleaseAllTextures", false);
  for (int32_t id = 0; id < gTextureCount; ++id) {
    if (gTextureTab[id].inUse && !qv_ReleaseTexture(static_cast<int16_t>(id))) return false;
  }
  return true;
}

// Frees the mip block while the texture stays in use with its size, mode and palette. Without such
// a block nothing changes and the call succeeds.
bool qv_ReleaseTextureBitmap(int16_t id) {
  QV_BEGIN("qv_ReleaseTextureBitmap", false);
  if (!checkSlot(id)) return false;
  qv_TextureSlot& slot = gTextureTab[id];
  if (slot.texMipMapsPtr) {
    // The bitmap pointers that lead into the freed block go with it; a texture's own level kept
    // apart from the block (the software renderer's) stays until the texture is released.
    const bool ownLevelApart = slot.sizeClass < qv_kTextureSizeClasses &&
                               slot.bitmap[slot.sizeClass] != nullptr &&
                               slot.bitmap[slot.sizeClass] != slot.texMipMapsPtr;
    void* own = ownLevelApart ? slot.bitmap[slot.sizeClass] : nullptr;
    std::free(slot.texMipMapsPtr);
    slot.texMipMapsPtr = nullptr;
    for (void*& level : slot.bitmap) level = nullptr;
    if (ownLevelApart) slot.bitmap[slot.sizeClass] = own;
  }
  return true;
}

// Answers false for a bad id without raising an error, unlike checkSlot, so it can be used to
// probe ids.
bool qv_IsTextureActive(int16_t id) {
  QV_TRACE("qv_IsTextureActive");
  if (!qv_IsInitialized() || !validId(id)) return false;
  return gTextureTab[id].inUse != 0;
}

// Stores the name without its extension: "Tree.bmp" becomes "Tree" with length 4. A null name
// clears the stored one, while a failed strip leaves it as it was. The slot need not be in use.
bool CopyTexName(int16_t id, const char* name) {
  QV_TRACE("CopyTexName");
  if (!validId(id)) return qv_ErrorInt(qv_TextureOverflow, id);
  qv_TextureSlot& slot = gTextureTab[id];
  if (!name) {
    slot.name[0] = 0;
    slot.nameLength = 0;
    return true;
  }
  char buffer[96];
  int length = stripName(name, buffer, 95);
  if (length < 0) return false;
  std::memcpy(slot.name, buffer, static_cast<size_t>(length));
  slot.name[length] = 0;
  slot.nameLength = static_cast<uint8_t>(length);
  return true;
}

// Class 0 is a larger side of 1024, and each halving adds 1: 256 x 64 gives 10 - 8 = 2, with logs
// 8 and 6. A side of 4 gives 8, the last class accepted; 2 gives 9 and 2048 gives -1, both errors.
// Width and height must already be in the slot.
bool qv_CalcTextureSizeClass(int16_t id) {
  QV_BEGIN("qv_CalcTextureSizeClass", false);
  if (!checkSlot(id)) return false;
  qv_TextureSlot& slot = gTextureTab[id];
  if (slot.width < 1 || slot.height < 1) return qv_ErrorInt(qv_BadTexSizeAtDefineTexRef, id);
  int32_t larger = slot.width > slot.height ? slot.width : slot.height;
  int32_t sizeClass = 10 - qvu_Log2(static_cast<uint32_t>(larger));
  if (sizeClass > 8) return qv_ErrorInt(qv_TextureSizeTooSmall, larger);
  if (sizeClass < 0) return qv_ErrorInt(qv_illegalTextureWidth, larger);
  slot.sizeClass = static_cast<uint8_t>(sizeClass);
  slot.log2Width = qvu_Log2(static_cast<uint32_t>(slot.width));
  slot.log2Height = qvu_Log2(static_cast<uint32_t>(slot.height));
  return true;
}

// The slot must be claimed beforehand. Arguments are checked before the slot changes, then the
// description goes to the back end with info.name pointing at the slot's copy of the name.
bool qv_DefineTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                      qvu_PaletteEntry* palette, int16_t colorCount, const char* name, int16_t mode) {
  QV_BEGIN("qv_DefineTexture", false);
  QV_REQUIRE_PTRS(false, bitmap);
  if (!checkSlot(id)) return false;
  if (width < 1 || width > qv_kTextureMaxSide) return qv_ErrorInt(qv_illegalTextureWidth, width);
  if (height < 1 || height > qv_kTextureMaxSide) return qv_ErrorInt(qv_illegalTextureHeight, height);
  if (!acceptedMode(mode)) return qv_ErrorInt(qv_illegalTextureMode, mode);
  QV_CALL(CopyTexName(id, name), false);
  QV_CALL(qv_CheckAllPointers(false), false);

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
  info.name = slot.name;
  info.mipmap = qv_GetAppPrefsRef().mipMapTextures;
  info.sprite = 0;
  info.transparentValue = 0;
  // Clears what an earlier sprite definition left, so that the back end does not treat the new
  // texture as keyed.
  slot.sprite = 0;
  slot.transparentIndex = -1;
  slot.mipmapped = info.mipmap;
  QV_CALL(qv_DefineTexture_LL(id, &info), false);

  // Runs after the definition because qv_SetBumpNipple checks the slot's size, depth and mode. The
  // extension is gone and case is ignored, so "bumpnipple.bmp" qualifies; a texture of that name
  // with another format makes this call fail.
  if (slot.nameLength == 10 && sameNameNoCase(slot.name, "BumpNipple", 10)) {
    QV_CALL(qv_SetBumpNipple(id), false);
  }
  return true;
}

// Builds a zeroed bitmap and defines it like a loaded picture, so the slot must have been claimed
// already.
bool qv_NewEmptyTexture(int16_t id, int32_t width, int32_t height, int16_t depth, uint8_t sprite, const char* name) {
  QV_BEGIN("qv_NewEmptyTexture", false);
  if (width < 1 || width > qv_kTextureMaxSide) return qv_ErrorInt(qv_illegalTextureWidth, width);
  if (height < 1 || height > qv_kTextureMaxSide) return qv_ErrorInt(qv_illegalTextureHeight, height);
  if (depth != 8 && depth != 16 && depth != 32) return qv_ErrorInt(qv_illegalTextureDepth, depth);
  const int32_t rowBytes = width * depth / 8;
  void* bitmap = std::calloc(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 1);
  if (!bitmap) return qv_ErrorStr(qv_OutOfMemory, "qv_NewEmptyTexture");
  qvu_PaletteEntry* palette = nullptr;
  int16_t colorCount = 0;
  if (depth == 8) {
    palette = static_cast<qvu_PaletteEntry*>(std::calloc(qv_kPaletteEntries, sizeof(qvu_PaletteEntry)));
    if (!palette) {
      std::free(bitmap);
      return qv_ErrorStr(qv_OutOfMemory, "qv_NewEmptyTexture");
    }
    // calloc leaves alpha at 0, which would make the colours transparent and could trip the
    // zero-alpha check in qv_FlagIfAlphaTexture.
    for (int i = 0; i < qv_kPaletteEntries; ++i) palette[i].alpha = 0xFFFF;
    colorCount = qv_kPaletteEntries;
  }
  bool ok;
  if (sprite) {
    // No key is set, so this colour reaches no palette entry, but the definition refuses a null
    // pointer and copies four bytes.
    const uint8_t black[4] = {0, 0, 0, 0};
    ok = qv_DefineSpriteTexture(id, bitmap, width, height, rowBytes, depth, palette, colorCount,
                                qv_kNoSpriteKey, qv_kNoSpriteKey, black, name, qv_TexModeNormal);
  } else {
    ok = qv_DefineTexture(id, bitmap, width, height, rowBytes, depth, palette, colorCount, name, qv_TexModeNormal);
  }
  // Freed whether or not the definition worked, so a back end must have copied the pixels and
  // palette before it returns.
  std::free(bitmap);
  std::free(palette);
  return ok && gErrorCode == 0;
}

bool qv_BitmapToTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                        int32_t valueA, int32_t valueB, int32_t copyWidth, int32_t copyHeight) {
  QV_BEGIN("qv_BitmapToTexture", false);
  QV_REQUIRE_PTRS(false, bitmap);
  if (!checkSlot(id)) return false;
  const qv_TextureSlot& slot = gTextureTab[id];
  if (slot.depth != 16 && slot.depth != 32) return qv_ErrorInt(qv_UnsupportedBitmapToTextureDepth, slot.depth);
  if (depth != 16 && depth != 32) return qv_ErrorInt(qv_UnsupportedBitmapToTextureDepth, depth);
  // Limits the copied area to the texture: a copyWidth of 300 into a texture 256 wide becomes 256.
  if (copyWidth > slot.width) copyWidth = slot.width;
  if (copyHeight > slot.height) copyHeight = slot.height;
  QV_CALL(qv_BitmapToTexture_LL(id, bitmap, width, height, rowBytes, depth, valueA, valueB, copyWidth, copyHeight),
          false);
  return true;
}

// The slot takes over the pointer: qv_ReleaseTextureBackEndBuffers later frees it unless it equals
// texMipMapsPtr, so the caller must not free it as well.
bool qv_SetTextureBitmap(int16_t id, void* bitmap) {
  QV_BEGIN("qv_SetTextureBitmap", false);
  if (!checkSlot(id)) return false;
  qv_TextureSlot& slot = gTextureTab[id];
  if (slot.sizeClass < qv_kTextureSizeClasses) slot.bitmap[slot.sizeClass] = bitmap;
  return true;
}

bool qv_RefreshTexture(int16_t id, int32_t argument) {
  QV_BEGIN("qv_RefreshTexture", false);
  if (!checkSlot(id)) return false;
  QV_CALL(qv_RefreshTexturePalette(id, argument), false);
  return true;
}

bool qv_SetTextureUserByte(int16_t id, uint8_t value) {
  QV_BEGIN("qv_SetTextureUserByte", false);
  if (!checkSlot(id)) return false;
  gTextureTab[id].userByte = value;
  return true;
}

// -1 stands for both "not found" and a failure; gErrorCode tells them apart, as a missing name
// raises no error here. "ROCK.TGA" finds a texture stored as "rock".
int16_t qv_GetTextureIDFromName(const char* name) {
  QV_BEGIN("qv_GetTextureIDFromName", -1);
  QV_REQUIRE_PTRS(-1, name);
  char buffer[256];
  int length = stripName(name, buffer, 255);
  if (length < 0) return -1;
  return findByName(buffer, length);
}

// A missing name raises a recoverable error: if that call answers true, texture 1 serves as the
// default. 0 is returned otherwise, and since 0 is also a valid id, the caller has to look at the
// error state.
int16_t qv_GetTextureIDOrDefault(const char* name) {
  QV_BEGIN("qv_GetTextureIDOrDefault", 0);
  int16_t id = qv_GetTextureIDFromName(name);
  if (gErrorCode != 0) return 0;
  if (id >= 0) return id;
  return qv_ErrorRecoverableStr(qv_TextureNameNotFound, name) ? 1 : 0;
}

// The pointer leads into the slot, so its text changes when the slot is renamed or reset. An
// unused slot gives null without an error.
const char* qv_GetTextureName(int16_t id) {
  QV_BEGIN("qv_GetTextureName", nullptr);
  if (!validId(id)) {
    qv_ErrorInt(qv_TextureOverflow, id);
    return nullptr;
  }
  return gTextureTab[id].inUse ? gTextureTab[id].name : nullptr;
}

void qv_InitTextureInfo(qv_TextureInfo* info) {
  QV_TRACE("qv_InitTextureInfo");
  QV_REQUIRE_PTRS(, info);
  *info = qv_TextureInfo{};
  // -1 is not an accepted mode, so qv_SetTextureInfo refuses the description until the caller
  // chooses one.
  info->mode = -1;
  info->mipmap = qv_GetAppPrefsRef().mipMapTextures;
  info->transparentValue = -1;
}

bool qv_GetTextureInfo(int16_t id, qv_TextureInfo* info) {
  QV_BEGIN("qv_GetTextureInfo", false);
  QV_REQUIRE_PTRS(false, info);
  if (!validId(id)) return qv_ErrorInt(qv_TextureOverflow, id);
  const qv_TextureSlot& slot = gTextureTab[id];
  // Stored before the test: for an unused slot the caller gets inUse 0 and false, with no error
  // and the other fields untouched.
  info->inUse = slot.inUse;
  if (!slot.inUse) return false;
  // Bitmap, name and palette are the slot's own pointers, not copies, and lose their meaning once
  // the texture is released.
  info->bitmap = slot.sizeClass < qv_kTextureSizeClasses ? slot.bitmap[slot.sizeClass] : nullptr;
  info->width = slot.width;
  info->height = slot.height;
  info->depth = slot.depth;
  info->mode = slot.mode;
  info->name = slot.name;
  info->alpha = slot.alpha;
  info->mipmap = slot.mipmapped;
  info->sprite = slot.sprite;
  info->transparentValue = slot.sprite ? slot.transparentIndex : 0;
  if (slot.depth == 8) {
    info->palette = slot.orgPlt;
    info->colorCount = slot.colorCount;
    // A solid/alpha texture takes two bytes per pixel here, so a width of 256 gives 512.
    info->rowBytes = slot.mode == qv_TexModeSolidAlpha ? slot.width * 2 : slot.width;
  } else {
    info->palette = nullptr;
    info->colorCount = 65536;
    info->rowBytes = slot.width * slot.depth / 8;
  }
  return true;
}

bool qv_SetTextureInfo(int16_t id, const qv_TextureInfo* info) {
  QV_BEGIN("qv_SetTextureInfo", false);
  QV_REQUIRE_PTRS(false, info);
  if (!checkSlot(id)) return false;
  if (!acceptedMode(info->mode)) return qv_ErrorInt(qv_illegalTextureMode, info->mode);
  // The back end takes a pointer it may write through, so it gets a copy and the caller's
  // description stays as it was. The slot's name and sprite fields are not set here, unlike in
  // qv_DefineTexture.
  qv_TextureInfo copy = *info;
  QV_CALL(qv_DefineTexture_LL(id, &copy), false);
  return true;
}

// Compares size, depth and colour count and stops at the first difference. The error carries the
// texture id, not the differing value.
bool qv_CheckTextureInfo(int16_t id, const qv_TextureInfo* info) {
  QV_BEGIN("qv_CheckTextureInfo", false);
  QV_REQUIRE_PTRS(false, info);
  if (!checkSlot(id)) return false;
  const qv_TextureSlot& slot = gTextureTab[id];
  if (info->width != slot.width) return qv_ErrorInt(qv_TextureWidthDiscrepency, id);
  if (info->height != slot.height) return qv_ErrorInt(qv_TextureHeightDiscrepency, id);
  if (info->depth != slot.depth) return qv_ErrorInt(qv_TextureDepthDiscrepency, id);
  if (info->colorCount != slot.colorCount) return qv_ErrorInt(qv_TextureNumColorsDiscrepency, id);
  return true;
}

const char* qv_TextureModeText(int16_t mode, bool alpha) {
  switch (mode) {
    case qv_TexModeNormal: return alpha ? "normal with alpha plt" : "normal";
    case qv_TexModeSolidHalf: return "solid - missing alpha";
    case qv_TexModeAlphaHalf: return "alpha - missing solid";
    case qv_TexModeSolidAlpha: return "solid/alpha";
    case qv_TexModeScale: return "scale";
    case qv_TexModeAdd: return "add";
    case qv_TexModeDarken: return "darken";
    default: return "unknown TexMode";
  }
}

void qv_PrintTextureTab(qv_PrintfProc print) {
  QV_TRACE("qv_PrintTextureTab");
  if (!print) return;
  if (!qv_IsInitialized()) {
    print(" <QARV not initialized>\n");
    return;
  }
  if (!gTextureTab) {
    print(" <gTextureTab not initialized>\n");
    return;
  }
  print(" slot  name                                w     h    d   type\n");
  print(" ---------------------------------------------------------------------\n");
  int32_t textures = 0;
  int32_t mipmapped = 0;
  double bytes = 0;
  for (int32_t id = 0; id < gTextureCount; ++id) {
    const qv_TextureSlot& slot = gTextureTab[id];
    if (!slot.inUse) continue;
    print(" %-3i   %-32s  %4i x %4i x %2i   <%s>\n", static_cast<int>(id), slot.name, static_cast<int>(slot.width),
          static_cast<int>(slot.height), static_cast<int>(slot.depth), qv_TextureModeText(slot.mode, slot.alpha != 0));
    // An estimate from the slot's size and depth, not a measure of real allocations.
    double size = static_cast<double>(slot.width) * slot.height * slot.depth / 8;
    if (slot.mipmapped) {
      // A full mip chain adds 1/4 + 1/16 + ..., about a third: 1024 x 1024 x 32 is 4096 Kb, or
      // about 5461 Kb with its levels.
      size *= 1.3333334f;
      ++mipmapped;
    }
    bytes += size;
    ++textures;
  }
  print("\n Total: %i textures (%i mipmapped), %i Kb allocated\n", static_cast<int>(textures),
        static_cast<int>(mipmapped), static_cast<int>(bytes / 1024));
}

// Sets slot.alpha from the mode, then the depth, then the palette. The slot's depth, colour count,
// sprite flag and transparentIndex must therefore be filled in before the call.
bool qv_FlagIfAlphaTexture(int16_t id, const qvu_PaletteEntry* palette, uint8_t checkZeroAlpha, int16_t mode) {
  QV_BEGIN("qv_FlagIfAlphaTexture", false);
  if (!checkSlot(id)) return false;
  qv_TextureSlot& slot = gTextureTab[id];
  slot.alpha = 0;
  switch (mode) {
    case qv_TexModeSolidHalf:
    case qv_TexModeAlphaHalf:
    case qv_TexModeSolidAlpha:
    case qv_TexModeScale:
    case qv_TexModeAdd:
    case qv_TexModeDarken:
      slot.alpha = 1;
      return true;
    default:
      break;
  }
  if (slot.depth == 16) return true;
  // The pixels are not examined: a 32-bit texture counts as having alpha even when it is fully
  // opaque.
  if (slot.depth == 32) {
    slot.alpha = 1;
    return true;
  }
  if (slot.depth != 8) return true;
  if (slot.colorCount < 1) return qv_ErrorInt(qv_illegalTextureNumColors, id);
  QV_REQUIRE_PTRS(false, palette);
  const int count = slot.colorCount < qv_kPaletteEntries ? slot.colorCount : qv_kPaletteEntries;
  const bool software = qv_GetAppPrefsRef().rendererKind == kSoftwareRenderer;
  // The key entry of an 8-bit sprite may have alpha 0 from DefineSpriteTransparency; counting it
  // would flag an otherwise opaque sprite. Without a key the index is -1 and no entry is skipped.
  const int skip = software && slot.sprite ? slot.transparentIndex : -1;
  bool allZero = true;
  // Guards against a palette whose single entry is the skipped key: allZero would still be true
  // although nothing was looked at.
  bool tested = false;
  for (int i = 0; i < count; ++i) {
    if (i == skip) continue;
    uint16_t alpha = palette[i].alpha;
    tested = true;
    if (alpha != 0xFFFF) slot.alpha = 1;
    if (alpha != 0) allZero = false;
  }
  // Both the caller and the preferences must ask for this check. One entry with non-zero alpha is
  // enough to pass it.
  if (checkZeroAlpha && qv_GetAppPrefsRef().checkZeroAlpha && tested && allZero) {
    return qv_ErrorInt(qv_ZeroAlphaError, id);
  }
  return true;
}
