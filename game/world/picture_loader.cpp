/*
 * Turns folders of picture files into sprite textures and keeps their texture ids in a slot table
 * that the lookups read. Common and menu pictures share one folder loop, which reads an entry,
 * loads and decodes the file, chooses a texture id and defines the sprite. The common pictures
 * have to be loaded first, because their file count is the slot offset of the menu pictures. The
 * loaded flag decides whether a slot counts, both for the lookups and for the release.
 */
#include "game/world/picture_loader.h"

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/data/texture_modes.h"
#include "game/world/data_archives.h"
#include "game/world/picture_loader_common.h"
#include "game/world/texture_loader.h"

PictureSlot gPictureSlots[kPictureSlots] = {};
int32_t gCommonPictureCount = 0;

namespace {

// Loads the pictures of one folder into the slots number + slotOffset.
void loadPictureFolder(const char* folder, int32_t slotOffset, int32_t* fileCount) {
  const int32_t count = qvu_SetCurrentExtFolder(folder);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  if (fileCount != nullptr) *fileCount = count;
  for (int32_t position = 0; position < count; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    const int32_t number = readLoaderEntry(position, name);
    // Added in 64 bits so that a large file number cannot overflow. With 40 common pictures, menu
    // file 3 goes into slot 43.
    const int64_t slotNumber = static_cast<int64_t>(number) + slotOffset;
    if (number < 0 || slotNumber < 0 || slotNumber >= kPictureSlots) continue;
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileDataFromID(number, &data, &length);
    fatalOnLoadError(data);
    LoaderPicture picture;
    decodeLoaderPicture(data, length, &picture);
    // A failed reduction leaves the whole folder loop, not just this picture; slots filled so far
    // stay loaded.
    if (gPictureReduceToPalette && !reduceLoaderPicture(&picture)) return;
    // Has to run before the lookup below, which needs the name with its prefix stripped.
    int16_t mode = takeTextureNameAndMode(name);
    int16_t id = qv_GetTextureIDFromName(name);
    fatalOnEngineError("qv_GetTextureIDFromName error");
    const qvu_DecodedPicture& p = picture.decoded;
    // An existing texture is redefined under its own id, and no slot is written for it.
    if (id >= 0) {
      if (mode != qv_TexModeSolidHalf && mode != qv_TexModeAlphaHalf) FatalClientError("Duplicate sprite name error");
    } else {
      id = GetNewTextureFromLast();
      if (id < 0) FatalClientError("GetNewTextureFromLast error");
      PictureSlot& slot = gPictureSlots[slotNumber];
      slot.texture = id;
      slot.shownTexture = id;
      slot.loaded = 1;
      // The mode goes in by address, so the definition below uses whatever value this call leaves
      // in it.
      qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
      fatalOnEngineError("qvu_PreprocessPalette error");
    }
    defineLoaderSprite(id, picture, mode);
  }
}

// The last slot may be a file count larger than the table: with 200, the loop still stops at slot
// 155.
void releaseSlots(int32_t last) {
  for (int32_t s = 1; s <= last && s < kPictureSlots; ++s) {
    PictureSlot& slot = gPictureSlots[s];
    if (!slot.loaded) continue;
    const int16_t id = static_cast<int16_t>(slot.texture);
    if (qv_IsTextureActive(id)) {
      qv_ReleaseTextureBitmap(id);
      qv_ReleaseTexture(id);
    }
    // Cleared even when the texture was no longer active, so a second release passes over the
    // slot.
    slot.loaded = 0;
  }
}

}  // namespace

void LoadCommonPictures(bool secondPass) {
  if (!secondPass) {
    for (auto& slot : gPictureSlots) slot.loaded = 0;
  }
  loadPictureFolder(gFolderCommonPictures, 0, &gCommonPictureCount);
}

// The null keeps the common picture count unchanged, as UnloadCommonPictures still needs it.
void LoadMenuPictures() { loadPictureFolder(gFolderMenuPictures, gCommonPictureCount, nullptr); }

void UnloadCommonPictures() { releaseSlots(gCommonPictureCount); }
void UnloadAllCommonPictureSlots() { releaseSlots(kPictureSlots - 1); }

int32_t pictureTexture(int32_t slot) {
  if (slot < 0 || slot >= kPictureSlots || !gPictureSlots[slot].loaded) return -1;
  return gPictureSlots[slot].texture;
}

// The pointer leads into the slot table itself, so it shows the new id after a reload and must not
// be freed.
const int32_t* commonPicture(int32_t number) {
  if (number < 0 || number >= kPictureSlots || !gPictureSlots[number].loaded) return nullptr;
  return &gPictureSlots[number].texture;
}

void resetPictureLoaderState() {
  // Forgets the texture ids without releasing the textures, so any unloading has to come before
  // this.
  for (auto& slot : gPictureSlots) slot = PictureSlot{};
  gCommonPictureCount = 0;
}
