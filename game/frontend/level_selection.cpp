#include "game/frontend/level_selection.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "engine/data/sprite_texture.h"
#include "engine/data/texture_modes.h"
#include "engine/data/texture_table.h"
#include "engine/draw2d/overlay_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/picture_controls.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_kind.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/picture_loader_common.h"
#include "game/world/pre_level_info.h"
#include "game/world/texture_loader.h"
#include "game/world/venue_info.h"

uint8_t gLevelSelectState = 0;
Image* gLevelPreviewImages[2] = {};

namespace {

// The level name of a name or of a path ending in it.
const char* levelNameOf(const char* name) {
  const char* separator = std::strrchr(name, '\\');
  return separator != nullptr ? separator + 1 : name;
}

// Whether the current folder holds a file with that number (raises no engine error).
bool folderHasFileNumber(int32_t folderFiles, int32_t number) {
  for (int32_t i = 0; i < folderFiles; ++i) {
    if (qvu_GetExtFileID(i) == number) return true;
  }
  return false;
}

// The texture the preview picture goes into: overlay 55's own texture, released for the new picture,
// or a new one when the entry has none (the entry is then made, hidden). `entry` receives the entry's
// fields to write back once the texture is defined.
int16_t previewTexture(qv_Overlay& entry) {
  qv_OverlayPort* port = gCurOverlayPort;
  bool inUse = false;
  if (port->overlays != nullptr && kPreviewPicture <= port->highestIndex) {
    qv_GetOverlayInfo(kPreviewPicture, &entry);
    inUse = (entry.flags & qv_kOverlayInUse) != 0;
  }
  if (inUse && entry.texture >= 0 && qv_IsTextureActive(entry.texture)) {
    qv_ReleaseTexture(entry.texture);
    qv_NewTexture(entry.texture);
    if (gErrorCode != 0) FatalClientError("qv_NewTexture error 7");
    return entry.texture;
  }
  const int16_t id = GetNewTextureFromLast();
  if (id < 0) FatalClientError("qv_NewTexture error 7");
  if (!inUse) {
    qv_NewOverlay(kPreviewPicture);
    fatalOnEngineError("qv_NewOverlay error");
    qv_GetOverlayInfo(kPreviewPicture, &entry);
    entry.flags = static_cast<uint8_t>(entry.flags & ~qv_kOverlayVisible);
    entry.depth = -100.0f;
    entry.x = entry.y = 0.0f;
    entry.pivotX = entry.pivotY = 0.0f;
  }
  return id;
}

// File 55 of the current folder into the preview texture, as a sprite.
void loadPreviewPicture() {
  if (gCurOverlayPort == nullptr) return;
  const int32_t index = qvu_GetExtFileIndexFromID(kPreviewPicture);
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (index >= 0) qvu_LoadExtFileData(index, &data, &length);
  if (index < 0 || gErrorCode != 0) {
    std::free(data);
    FatalClientError("qv_LoadExtFileData for picture error");
  }
  LoaderPicture picture;
  decodeLoaderPicture(data, length, &picture);
  if (!reduceLoaderPicture(&picture)) FatalClientError("qv_DepackPict error");
  qv_Overlay entry;
  const int16_t id = previewTexture(entry);
  const qvu_DecodedPicture& p = picture.decoded;
  int16_t mode = qv_TexModeNormal;
  qvu_PreprocessPalette(&mode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
  fatalOnEngineError("qvu_PreprocessPalette error");
  defineLoaderSprite(id, picture, mode);
  // The entry shows the new picture at its own size.
  entry.texture = id;
  entry.width = static_cast<float>(p.width);
  entry.height = static_cast<float>(p.height);
  qv_SetOverlayInfo(kPreviewPicture, &entry);
  fatalOnEngineError("qv_SetOverlayInfo error");
}

// Steps 2 to 5: the archive, its files, the venue record and the pre-level info. 0 when the venue
// can be selected, else the failure's state.
uint8_t openVenue(uint8_t check, uint8_t mode) {
  if (!OpenLevelArchive()) return kLevelSelectFailed;
  const int32_t files = qvu_SetCurrentExtFolder(gFolderMisc);
  if (gErrorCode != 0) return kLevelSelectFailed;
  if (!folderHasFileNumber(files, kPreviewPicture) ||
      !folderHasFileNumber(files, static_cast<int32_t>(LevelArchiveFileId::kLevelInfo))) {
    return kLevelSelectFailed;
  }
  if (!checkCurrentLevelInfo(check != 0)) return kLevelSelectFailed;
  int16_t secondNumber = -1;
  const int16_t version = readVenueVersion(&secondNumber);
  if (check != 0 && version != gSessionRaceParams.venueId) return kLevelSelectFailed;
  gSessionRaceParams.venueId = version;
  if (mode == 1) {
    VenueInfo info;
    const int32_t id = loadCurrentVenueInfo(&info) ? venueIdOf(info) : -1;
    const bool enabled = id >= 0 && id < kMaxExtLevels && gVenueTable[id].enabled != 0;
    if (!enabled && IsInternetGame()) return kLevelNotOnline;
  } else if (mode != 0) {
    return kLevelSelectFailed;
  }
  readPreLevelInfo();
  return 0;
}

}  // namespace

void setLevelSelectResult(int32_t picture, uint8_t state) {
  for (Image* image : gLevelPreviewImages) {
    if (image != nullptr) image->number = picture;
  }
  gLevelSelectState = state;
  if (gOwnSessionSlot < 0 || gOwnSessionSlot >= kSessionSlots) gOwnSessionSlot = 0;
  gSessionPlayers[gOwnSessionSlot].status = state;
}

bool selectLevel(uint8_t check, uint8_t mode, const char* name) {
  gLobbyRefresh = 1;
  gPreLevelFlag = 0;
  const char* level = name != nullptr ? levelNameOf(name) : "";
  if (*level == '\0' || findLevelName(level) < 0) {
    setLevelSelectResult(kPreviewUnavailable, kLevelSelectFailed);
    return false;
  }
  setLevelFolderPath(level);
  uint8_t failure = 0;
  {
    // An archive removed or damaged since the start is a venue that cannot be selected.
    const HeldEngineErrors held;
    failure = openVenue(check, mode);
  }
  if (failure == 0 && gErrorCode != 0) failure = kLevelSelectFailed;
  if (failure != 0) {
    qv_ClearError();
    setLevelSelectResult(failure == kLevelNotOnline ? kPreviewNotOnline : kPreviewUnavailable, failure);
    return false;
  }
  setLevelSelectResult(kPreviewPicture, kLevelSelected);
  loadPreviewPicture();
  return true;
}

void lapsOptionIndex(ConfigOption* option, int32_t laps) {
  if (option == nullptr) return;
  int16_t index = 6;
  switch (laps) {
    case 3: index = 0; break;
    case 5: index = 1; break;
    case 10: index = 2; break;
    case 15: index = 3; break;
    default: break;
  }
  option->Select(index);
}

void resetLevelSelection() {
  gLevelSelectState = 0;
  gLevelPreviewImages[0] = gLevelPreviewImages[1] = nullptr;
}
