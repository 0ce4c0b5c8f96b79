// The HUD's program-wide resources: see hud_resources.h.
#include "game/race/hud/hud_resources.h"

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/base/strings.h"
#include "engine/data/ext_files.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_modes.h"
#include "game/race/race_hooks.h"
#include "engine/base/game_hooks.h"
#include "game/world/picture_loader_common.h"

// Loads two font sheets into program-wide records that own their pixel and palette buffers.
// loadHudResources first releases the earlier state, then runs loadSheet for A and B, which reads,
// names, decodes, reduces and prepares a picture before handing its buffers over. The prepared
// flag is set last, so a sheet that stopped halfway stays empty.
HudFontSheet gHudFontSheetA;
HudFontSheet gHudFontSheetB;

namespace {

constexpr int32_t kSheetFile = 2;

void freeSheet(HudFontSheet* sheet) {
  // Freeing null does nothing and the record is reset afterwards, so releasing twice or before any
  // load is harmless.
  std::free(sheet->pixels);
  std::free(sheet->palette);
  *sheet = HudFontSheet{};
}

// One sheet from the current folder: by its number (sheet A) or its position (sheet B). False when the
// reduction to 8 bits failed (the sheet stays unprepared).
bool loadSheet(HudFontSheet* sheet, bool byNumber) {
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (byNumber) {
    qvu_LoadExtFileDataFromID(kSheetFile, &data, &length);
  } else {
    qvu_LoadExtFileData(kSheetFile, &data, &length);
  }
  fatalOnLoadError(data);
  // The name lookup wants a position, so sheet A's file number is translated first; for sheet B
  // the constant already is the position.
  const int32_t position = byNumber ? qvu_GetExtFileIndexFromID(kSheetFile) : kSheetFile;
  char name[qvu_kExtFileNameMax + 1] = {};
  if (gErrorCode != 0 || !qvu_GetExtFileName(position, name) || gErrorCode != 0) {
    std::free(data);
    FatalClientError("qvu_GetExtFileName error");
  }
  qv_StripPrefix(name);
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("qvu_StripPrefix error");
  }
  int16_t mode = static_cast<int16_t>(qvu_GetTextureMode(name));
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("qvu_GetTextureMode error");
  }
  LoaderPicture picture;
  decodeLoaderPicture(data, length, &picture);
  // The setting that keeps true-colour pictures keeps a mode-0 sheet as it is.
  const bool keepTrueColour = mode == 0 && gPictureReduceToPalette == 0;
  if (!keepTrueColour) {
    // The reduction is forced through a global setting, which is put back before the result is
    // tested so that a failure does not leave it changed for other pictures.
    const uint8_t setting = gPictureReduceToPalette;
    gPictureReduceToPalette = 1;
    const bool reduced = reduceLoaderPicture(&picture);
    gPictureReduceToPalette = setting;
    if (!reduced) return false;
  }
  qvu_DecodedPicture& p = picture.decoded;
  qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
  fatalOnEngineError("qvu_PreprocessPalette error");
  sheet->pixels = p.bitmap;
  sheet->width = p.width;
  sheet->height = p.height;
  sheet->rowBytes = p.rowBytes;
  sheet->depth = static_cast<int16_t>(p.depth);
  sheet->palette = p.palette;
  sheet->paletteSize = p.colourCount;
  // Stored after the palette step, which receives the mode by address and may change it.
  sheet->textureMode = mode;
  sheet->prepared = true;
  // The sheet owns both buffers from here on, so the picture gives up its pointers.
  p.bitmap = nullptr;
  p.palette = nullptr;
  return true;
}

}  // namespace

void loadHudResources() {
  releaseHudResources();
  if (gRaceHooks.createTextScroller != nullptr) gRaceHooks.createTextScroller();
  // When sheet A fails, B is not tried and both remain unprepared.
  if (!loadSheet(&gHudFontSheetA, true)) return;
  loadSheet(&gHudFontSheetB, false);
}

void releaseHudResources() {
  if (gRaceHooks.deleteTextScroller != nullptr) gRaceHooks.deleteTextScroller();
  freeSheet(&gHudFontSheetA);
  freeSheet(&gHudFontSheetB);
}
