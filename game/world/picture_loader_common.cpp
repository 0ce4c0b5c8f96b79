/*
 * The single steps of loading a picture, called by a folder loop in this order: read the entry,
 * check the load, decode, reduce to 8 bits, take name and mode, define the sprite. The
 * LoaderPicture carries the result from step to step. Engine errors go to the fatal error path,
 * except in the reduction, which reports failure through its return value.
 */
#include "game/world/picture_loader_common.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/data/jpeg.h"
#include "engine/data/picture_decode.h"
#include "engine/base/strings.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_modes.h"

uint8_t gPictureReduceToPalette = 1;
uint8_t gPictureQuantizerParam = 1;

// The position counts entries within the current folder, while the result is the file's own
// number, which the loader uses for loading and for the slot.
int32_t readLoaderEntry(int32_t position, char* name) {
  qvu_GetExtFileName(position, name);
  fatalOnEngineError("qvu_GetExtFileName error");
  const int32_t number = qvu_GetExtFileID(position);
  fatalOnEngineError("qvu_IsExtFileIndexed error");
  return number;
}

// Without an error the data is left alone and still belongs to the caller.
void fatalOnLoadError(uint8_t* data) {
  if (gErrorCode == 0) return;
  std::free(data);
  FatalClientError("qv_LoadExtFileData for texture error");
}

void decodeLoaderPicture(uint8_t* data, int32_t length, LoaderPicture* picture) {
  qvu_DecodedPicture& d = picture->decoded;
  // The length is tested first, so an empty file never reaches the decoder and the cast never sees
  // a negative value.
  const bool ok = length > 0 && qvu_DepackPict(qvu_kPictTypeGuess, data, static_cast<uint32_t>(length), &d.bitmap,
                                               &d.width, &d.height, &d.rowBytes, &d.depth, &d.palette,
                                               &d.colourCount);
  // Freed whether or not decoding worked, so the caller must not use the data afterwards.
  std::free(data);
  if (!ok || gErrorCode != 0) FatalClientError("qv_DepackPict error");
}

bool reduceLoaderPicture(LoaderPicture* picture) {
  qvu_DecodedPicture& d = picture->decoded;
  if (d.depth == 8) return true;
  // Row bytes, depth, palette and colour count are passed by address along with the bitmap, so
  // later steps must read them from the picture again.
  return qvu_QuantizePict(&d.bitmap, d.width, d.height, &d.rowBytes, &d.depth, &d.palette, &d.colourCount,
                          gPictureQuantizerParam) &&
         gErrorCode == 0;
}

int16_t takeTextureNameAndMode(char* name) {
  qv_StripPrefix(name);
  fatalOnEngineError("qv_StripPrefix error");
  const int32_t mode = qvu_GetTextureMode(name);
  fatalOnEngineError("qvu_GetTextureMode error");
  return static_cast<int16_t>(mode);
}

void defineLoaderSprite(int16_t id, LoaderPicture& picture, int16_t mode) {
  qvu_DecodedPicture& p = picture.decoded;
  const uint8_t black[4] = {0, 0, 0, 0};
  qv_DefineSpriteTexture(id, p.bitmap, p.width, p.height, p.rowBytes, static_cast<int16_t>(p.depth), p.palette,
                         p.colourCount, 0, 0, black, "", mode);
  fatalOnEngineError("qv_DefineSprite Error");
}
