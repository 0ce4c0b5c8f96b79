// The asset-list loaders: folders of pictures into textures, materials text into materials and
// environment maps.
#include "engine/data/asset_lists.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/jpeg.h"
#include "engine/data/material_table.h"
#include "engine/data/materials_text.h"
#include "engine/data/picture_decode.h"
#include "engine/data/sprite_texture.h"
#include "engine/base/strings.h"
#include "engine/data/texture_table.h"
#include "engine/data/texture_modes.h"

namespace {

constexpr int kFileNameBuffer = 128;

// One picture file being turned into a texture; frees what it holds when it goes.
struct LoadedPicture {
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  uint8_t* bitmap = nullptr;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t rowBytes = 0;
  uint16_t depth = 0;
  qvu_PaletteEntry* palette = nullptr;
  int16_t colorCount = 0;

  // Each loader declares its picture inside the loop, so leaving a turn by any path, an early
  // return included, frees the buffers here. The members are plain owning pointers: a copy of this
  // struct would free them twice, which is why helpers take it by reference.
  ~LoadedPicture() {
    std::free(bitmap);
    std::free(palette);
    std::free(bytes);
  }

  // Loads file `index` of the current folder and decodes it; reduces a picture that is not 8-bit to
  // 8 bits when `reduce` is set.
  bool load(int32_t index, bool reduce, uint8_t dither) {
    // A step has failed when it returns false or when it leaves gErrorCode set, so both are
    // tested. Buffers stored before a failure stay in the members until the destructor runs.
    if (!qvu_LoadExtFileData(index, &bytes, &length) || gErrorCode != 0) return false;
    if (!qvu_DepackPict(qvu_kPictTypeGuess, bytes, static_cast<uint32_t>(length), &bitmap, &width, &height, &rowBytes,
                        &depth, &palette, &colorCount) ||
        gErrorCode != 0) {
      return false;
    }
    if (depth != 8 && reduce) {
      // The bitmap, row bytes, depth, palette and colour count go by address because the reduction
      // changes them; width and height go by value and stay the same.
      if (!qvu_QuantizePict(&bitmap, width, height, &rowBytes, &depth, &palette, &colorCount, dither) ||
          gErrorCode != 0) {
        return false;
      }
    }
    return true;
  }

  // Gives a palette index for qvu_PreprocessPalette. At other depths the first byte is only part
  // of a colour, so 0 is returned, as it is without a bitmap.
  uint8_t firstPixel() const { return bitmap && depth == 8 ? bitmap[0] : 0; }
};

bool isMaterialsFile(const char* name) {
  return qv_StringsEqual(name, "materials", false) || qv_StringsEqual(name, "materials.txt", false);
}

// The file's name without its numeric prefix and mode suffix (in place), and the mode.
bool takeNameAndMode(char* name, int32_t* mode) {
  // Both calls work on the caller's buffer, which afterwards holds the key for the texture lookup:
  // "12.Tree.s.bmp" ends as "Tree".
  QV_CALL(qv_StripPrefix(name), false);
  QV_CALL(*mode = qvu_GetTextureMode(name), false);
  return true;
}

// The slot of a new texture: the file's identifier, else the lowest free slot.
int16_t claimSlot(int32_t index) {
  const int32_t identifier = qvu_GetExtFileID(index);
  if (gErrorCode != 0) return -1;
  // A negative identifier means the file name carries no number.
  if (identifier < 0) return qv_GetNewTexture();
  // The range is tested on the 32-bit value, before the cast: with 1000 slots, identifier 65537 is
  // refused here, while the cast alone would turn it into slot 1.
  if (identifier >= qv_GetTextureCount()) {
    qv_ErrorInt(qv_TextureOverflow, identifier);
    return -1;
  }
  const int16_t id = static_cast<int16_t>(identifier);
  if (!qv_NewTexture(id)) return -1;
  return id;
}

bool isHalf(int32_t mode) { return mode == qv_TexModeSolidHalf || mode == qv_TexModeAlphaHalf; }

// The slot for the picture: the existing texture receives a solid or alpha half; else a new slot,
// with the palette prepared for the mode.
int16_t chooseSlot(int32_t index, int16_t existing, int16_t* mode, LoadedPicture& picture) {
  // The second half of a texture goes into the slot of the first. Its own numeric prefix is not
  // looked at, no slot is claimed, and its palette and mode stay as loaded.
  if (existing >= 0) return existing;
  const int16_t id = claimSlot(index);
  if (id < 0 || gErrorCode != 0) return -1;
  // The mode goes by address, so the caller must define the texture with the value left after this
  // call and not with the one read from the name.
  qvu_PreprocessPalette(mode, static_cast<int16_t>(picture.depth), picture.palette, picture.colorCount,
                        picture.firstPixel());
  if (gErrorCode != 0) return -1;
  return id;
}

}  // namespace

bool qvu_DefineTextures(const char* folder) {
  QV_TRACE("qvu_DefineTextures");
  QV_REQUIRE_PTRS(false, folder);
  // Makes the folder current as well as counting its files; the indices used below refer to that
  // current folder. With a count of 0 the loop is skipped and the call succeeds.
  const int32_t files = qvu_SetCurrentExtFolder(folder);
  if (gErrorCode != 0) return false;
  for (int32_t index = 0; index < files; ++index) {
    char name[kFileNameBuffer];
    if (!qvu_GetExtFileName(index, name) || gErrorCode != 0) return false;
    if (isMaterialsFile(name)) continue;
    int32_t mode = 0;
    if (!takeNameAndMode(name, &mode)) return false;
    const int16_t existing = qv_GetTextureIDFromName(name);
    if (gErrorCode != 0) return false;
    // Tested before the picture is loaded, so a duplicate that is passed over costs no decoding.
    if (existing >= 0 && !isHalf(mode)) {
      if (qv_ErrorRecoverableStr(qv_DuplicateTextureName, name)) continue;
      return false;
    }

    // Pictures with a mode are always reduced to 8 bits; plain ones unless true colour is kept.
    const uint8_t savedReduce = qvu_DepackPrefs.reduceTo8Bits;
    // A mode other than 0 gives 1; mode 0 gives 0 with trueColor set and 1 without it. The shared
    // preference holds this value only while the picture loads.
    qvu_DepackPrefs.reduceTo8Bits = mode != 0 ? 1 : (qvu_DepackPrefs.trueColor ? 0 : 1);
    LoadedPicture picture;
    const bool loaded = picture.load(index, qvu_DepackPrefs.reduceTo8Bits != 0, qvu_DepackPrefs.dither);
    // Put back before the result is tested, so that a failed load does not leave the preference
    // changed for later pictures.
    qvu_DepackPrefs.reduceTo8Bits = savedReduce;
    if (!loaded) return false;

    int16_t textureMode = static_cast<int16_t>(mode);
    const int16_t id = chooseSlot(index, isHalf(mode) ? existing : -1, &textureMode, picture);
    if (id < 0) return false;
    if (!qv_DefineTexture(id, picture.bitmap, picture.width, picture.height, picture.rowBytes,
                          static_cast<int16_t>(picture.depth), picture.palette, picture.colorCount, name, textureMode) ||
        gErrorCode != 0) {
      return false;
    }
  }
  return true;
}

bool qvu_DefineSpriteTextures(const char* folder) {
  QV_TRACE("qvu_DefineSpriteTextures");
  QV_REQUIRE_PTRS(false, folder);
  const int32_t files = qvu_SetCurrentExtFolder(folder);
  if (gErrorCode != 0) return false;
  for (int32_t index = 0; index < files; ++index) {
    LoadedPicture picture;
    char name[kFileNameBuffer];
    int32_t mode = 0;
    if (!qvu_GetExtFileName(index, name) || gErrorCode != 0) return false;
    if (!takeNameAndMode(name, &mode)) return false;
    // Uses the shared reduction preference as it stands, whatever the mode, unlike
    // qvu_DefineTextures, which overrides it for each file.
    if (!picture.load(index, qvu_DepackPrefs.reduceTo8Bits != 0, qvu_DepackPrefs.dither)) return false;
    const int16_t existing = qv_GetTextureIDFromName(name);
    if (gErrorCode != 0) return false;
    // A duplicate ends the whole load here instead of being passed over; the picture already
    // decoded is freed on return.
    if (existing >= 0 && !isHalf(mode)) return qv_ErrorStr(qv_DuplicateTextureName, name);

    int16_t textureMode = static_cast<int16_t>(mode);
    const int16_t id = chooseSlot(index, existing, &textureMode, picture);
    if (id < 0) return false;
    const uint8_t black[4] = {0, 0, 0, 0};
    if (!qv_DefineSpriteTexture(id, picture.bitmap, picture.width, picture.height, picture.rowBytes,
                                static_cast<int16_t>(picture.depth), picture.palette, picture.colorCount, 0, 0, black,
                                name, textureMode) ||
        gErrorCode != 0) {
      return false;
    }
  }
  return true;
}

bool qvu_DefineTranslatedMaterials(const qv_MaterialRecord* records, uint8_t spritesUntextured) {
  QV_TRACE("qvu_DefineTranslatedMaterials");
  QV_REQUIRE_PTRS(false, records);
  // The record with id -1 ends the array and is not defined itself; a list holding only that
  // record succeeds with nothing done.
  for (const qv_MaterialRecord* r = records; r->id != -1; ++r) {
    // The id has to be claimed first, because defining a material that is not active is an error.
    if (!qv_NewMaterial(r->id) || gErrorCode != 0) return false;
    if (r->form == qv_MaterialRecordFormMAT || (r->sprite && spritesUntextured)) {
      QV_CALL(qv_DefineColorMaterial(r->id, r->emission, r->ambient, r->diffuse, r->specular, r->name), false);
      continue;
    }
    // Stays -1 when the record names no texture, or when the name is not found and the error
    // procedure lets that pass; the material is defined in both cases.
    int16_t texture = -1;
    if (r->texName[0][0]) {
      texture = qv_GetTextureIDFromName(r->texName[0]);
      if (gErrorCode != 0) return false;
      if (texture < 0 && !qv_ErrorRecoverableStr(qvu_CantFindTextMaterialTexture, r->texName[0])) return false;
    }
    QV_CALL(qv_DefineMaterial(r->id, texture, r->emission, r->ambient, r->diffuse, r->specular, r->name), false);
  }
  return true;
}

bool qvu_DefineTranslatedEnvMaps(const qv_MaterialRecord* records) {
  QV_TRACE("qvu_DefineTranslatedEnvMaps");
  QV_REQUIRE_PTRS(false, records);
  for (const qv_MaterialRecord* r = records; r->id != -1; ++r) {
    qv_MaterialInfo info{};
    // The whole record is read, three environment map fields are changed, and it is written back,
    // so the material's other settings survive.
    if (!qv_GetMaterialInfo(r->id, &info) || gErrorCode != 0) {
      // Makes sure a refusal that set no error still reaches the caller with a code.
      if (gErrorCode == 0) qv_ErrorInt(qv_MaterialNotActive, r->id);
      return false;
    }
    const int16_t mode = r->texMode[1];
    bool hasMap = false;
    int16_t texture = -1;
    if (mode != qv_EnvMapNone) {
      if (r->texName[1][0]) {
        texture = qv_GetTextureIDFromName(r->texName[1]);
        if (gErrorCode != 0) return false;
        // A name that is not found but allowed to pass leaves hasMap false, so the material ends
        // with no map even though its record asked for a mode.
        if (texture >= 0) {
          hasMap = true;
        } else if (!qv_ErrorRecoverableStr(qvu_CantFindTextMaterialTexture, r->texName[1])) {
          return false;
        }
      } else {
        texture = -2;
        hasMap = true;
      }
    }
    // Mode, texture and flag are set together from hasMap so that they cannot disagree. Without a
    // map they become qv_EnvMapNone, -1 and a cleared flag bit, which also removes a map set
    // earlier.
    info.envMapMode = hasMap ? mode : static_cast<int16_t>(qv_EnvMapNone);
    info.envMapTexture = hasMap ? texture : -1;
    info.flags = static_cast<uint8_t>(hasMap ? (info.flags | qv_kMatInfoHasEnvMap) : (info.flags & ~qv_kMatInfoHasEnvMap));
    QV_CALL(qv_SetMaterialInfo(r->id, &info), false);
  }
  return true;
}

bool qvu_DefineMaterialsAndEnvMaps(const char* folder, uint8_t spritesUntextured) {
  QV_TRACE("qvu_DefineMaterialsAndEnvMaps");
  QV_REQUIRE_PTRS(false, folder);
  QV_CALL(qvu_SetCurrentExtFolder(folder), false);
  // Searches the folder made current just above, so that call must come first.
  const int32_t index = qvu_FindExtFileIndex("materials", true);
  if (gErrorCode != 0) return false;
  if (index < 0) return qv_ErrorStr(qvu_CantFindMaterialsTextFile, "materials");

  uint8_t* text = nullptr;
  int32_t length = 0;
  if (!qvu_LoadExtFileData(index, &text, &length) || gErrorCode != 0) {
    // The load may have stored a buffer before the error showed; free accepts null if it did not.
    std::free(text);
    return false;
  }
  qv_MaterialRecord* records = nullptr;
  qvu_ParseMaterialsText(reinterpret_cast<const char*>(text), length, &records);
  // Each step runs only if those before it succeeded, while both buffers are freed below in either
  // case. Environment maps come last because they look up textures by name that qvu_DefineTextures
  // has only just created.
  bool ok = gErrorCode == 0 && records;
  ok = ok && qvu_DefineTranslatedMaterials(records, spritesUntextured) && gErrorCode == 0;
  ok = ok && qvu_DefineTextures(folder) && gErrorCode == 0;
  ok = ok && qvu_DefineTranslatedEnvMaps(records) && gErrorCode == 0;
  std::free(records);
  std::free(text);
  return ok;
}
