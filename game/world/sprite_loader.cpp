/*
 * Walks the common sprite folder, decodes each picture and defines it as a texture, under the id
 * its name already has or else under a new one. gHighestCommonTextureId must be final before the
 * call, because numbered files are placed above it.
 */
#include "game/world/sprite_loader.h"

#include <cstdint>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_table.h"
#include "engine/data/texture_modes.h"
#include "game/world/data_archives.h"
#include "game/world/picture_loader_common.h"
#include "game/world/texture_loader.h"

void LoadCommonSprites(bool flag) {
  const int32_t count = qvu_SetCurrentExtFolder(gFolderCommonSprites);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  for (int32_t position = 0; position < count; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    const int32_t number = readLoaderEntry(position, name);
    uint8_t* data = nullptr;
    int32_t length = 0;
    // An entry with a number is loaded by that number, one without by its position in the folder.
    if (number >= 0) {
      qvu_LoadExtFileDataFromID(number, &data, &length);
    } else {
      qvu_LoadExtFileData(position, &data, &length);
    }
    fatalOnLoadError(data);
    LoaderPicture picture;
    decodeLoaderPicture(data, length, &picture);
    if (gPictureReduceToPalette && !reduceLoaderPicture(&picture)) return;
    int16_t mode = takeTextureNameAndMode(name);
    int16_t id = qv_GetTextureIDFromName(name);
    fatalOnEngineError("qv_GetTextureIDFromName error");
    const qvu_DecodedPicture& p = picture.decoded;
    if (id >= 0) {
      if (mode != qv_TexModeSolidHalf && mode != qv_TexModeAlphaHalf) FatalClientError("Duplicate sprite name error");
    } else {
      if (number >= 0) {
        // Added in 64 bits so that a large file number cannot overflow before the INT16_MAX test.
        // File 5 above a highest id of 300 becomes texture 305.
        const int64_t wanted = static_cast<int64_t>(number) + gHighestCommonTextureId;
        if (wanted > INT16_MAX || !qv_NewTexture(static_cast<int16_t>(wanted)) || gErrorCode != 0) {
          FatalClientError("qv_NewTexture error 2");
        }
        id = static_cast<int16_t>(wanted);
      } else {
        id = qv_GetNewTexture();
        if (id < 0 || gErrorCode != 0) FatalClientError("qv_GetNewSprite error");
      }
      // Runs for new ids only and takes mode by address, so defineLoaderSprite gets the mode as
      // this call leaves it.
      qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
      fatalOnEngineError("qvu_PreprocessPalette error");
    }
    defineLoaderSprite(id, picture, mode);
    // A load with flag true leaves the recorded highest id as it was.
    if (!flag && id > gHighestSpriteId) gHighestSpriteId = id;
  }
}
