// Downloaded billboard pictures: "ReklamCompany<digit>.jpg" files in the level folder replace the
// billboard textures of the venue loaded last. Nothing about such a file may stop the race start: a
// file that cannot be read, is no picture or does not decode is skipped, and its decoding runs under
// an error procedure that only records the failure.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/data/texture_modes.h"
#include "engine/base/strings.h"
#include "game/world/advert_slot_textures.h"
#include "game/world/picture_loader_common.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"

namespace {

constexpr const char* kLevelsFolder = "Levels";
constexpr size_t kAdvertReadLimit = 64000;

// "ReklamCompany?.*": the prefix (letter case ignored, as the system's file search), one character,
// then a point.
bool matchesAdvertPattern(const std::string& name) {
  const size_t prefix = std::strlen(kAdvertBillboardPrefix);
  return name.size() >= prefix + 2 && strncasecmp(name.c_str(), kAdvertBillboardPrefix, prefix) == 0 &&
         name[prefix + 1] == '.';
}

bool hasJpgExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && strcasecmp(name.c_str() + dot, ".jpg") == 0;
}

// Decodes without letting a failure reach the game's error procedure (which would end the program).
void quietErrorProc(qv_ErrorRecord*) {}

bool decodeQuietly(const std::vector<uint8_t>& bytes, qvu_DecodedPicture* picture) {
  const qv_ErrorProc saved = gErrorProc;
  const int16_t savedCode = gErrorCode;
  gErrorProc = quietErrorProc;
  qv_ClearError();
  const bool ok = qvu_DepackPict(qvu_kPictTypeGuess, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                 &picture->bitmap, &picture->width, &picture->height, &picture->rowBytes,
                                 &picture->depth, &picture->palette, &picture->colourCount) &&
                  gErrorCode == 0;
  gErrorProc = saved;
  gErrorCode = savedCode;
  if (!ok) qvu_FreeDecodedPicture(picture);
  return ok;
}

}  // namespace

int32_t LoadAdvertPictures() {
  qvu_SetCurrentExtFolder(kLevelsFolder);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  std::vector<platform::FolderEntry> entries;
  platform::listFolder(kLevelsFolder, entries);
  bool candidate = false;
  int32_t replaced = 0;
  for (const auto& entry : entries) {
    if (!matchesAdvertPattern(entry.name)) continue;
    candidate = true;
    if (!hasJpgExtension(entry.name)) continue;
    const int32_t billboard = entry.name[std::strlen(kAdvertBillboardPrefix)] - '0';
    if (billboard < 0 || billboard >= kAdvertSlotTableSize) continue;
    const int16_t texture = advertSlotTexture(billboard);
    if (texture < 0) continue;
    std::vector<uint8_t> bytes;
    const std::string path = std::string(kLevelsFolder) + "\\" + entry.name;
    const int64_t size = platform::fileSize(path);
    if (size <= 0) continue;
    const size_t wanted = static_cast<size_t>(size) < kAdvertReadLimit ? static_cast<size_t>(size) : kAdvertReadLimit;
    if (!platform::readFileRange(path, 0, wanted, bytes)) continue;
    if (qvu_GuessPictureFileType(bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) continue;
    LoaderPicture picture;
    if (!decodeQuietly(bytes, &picture.decoded)) continue;
    if (picture.decoded.width > qv_kTextureMaxSide || picture.decoded.height > qv_kTextureMaxSide) continue;
    if (qv_IsTextureActive(texture)) {
      qv_ReleaseTextureBitmap(texture);
      qv_ReleaseTexture(texture);
    }
    if (!qv_NewTexture(texture) || gErrorCode != 0) FatalClientError("qv_NewTexture error 7");
    char name[32];
    std::snprintf(name, sizeof name, "%s%d.JPG", kAdvertBillboardPrefix, billboard);
    int16_t mode = qv_TexModeNormal;
    const qvu_DecodedPicture& p = picture.decoded;
    qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
    fatalOnEngineError("qvu_PreprocessPalette error");
    qv_StripPrefix(name);
    qv_DefineTexture(texture, p.bitmap, p.width, p.height, p.rowBytes, static_cast<int16_t>(p.depth), p.palette,
                     p.colourCount, name, mode);
    fatalOnEngineError("qv_DefineSprite Error");
    ++replaced;
  }
  return candidate ? replaced : -1;
}
