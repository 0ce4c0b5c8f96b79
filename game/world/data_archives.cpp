/*
 * Mounts the game's archives and folders in the engine's external-file layer, holds the folder
 * names used to select them, and loads the menu texts. OpenDataArchives has to come first, because
 * the other steps rely on the mounted sources. RegisterCommonDataFolders then fills the name
 * variables, which are empty until that call, and LoadMenuStrings selects its folder through one
 * of them. The level folder path is shared state, set here from the configured venue and again by
 * setLevelFolderPath.
 */
#include "game/world/data_archives.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/text_utils.h"
#include "game/world/venue_name.h"
#include "game/world/world_hooks.h"
#include "platform/paths.h"

char gFolderCommonMisc[kFolderNameSize] = {};
char gFolderMusicPack[kFolderNameSize] = {};
char gFolderCommonMaterials[kFolderNameSize] = {};
char gFolderMenuPictures[kFolderNameSize] = {};
char gFolderMenuSprites[kFolderNameSize] = {};
char gFolderCommonPictures[kFolderNameSize] = {};
char gFolderCommonShapes[kFolderNameSize] = {};
char gFolderCommonSounds[kFolderNameSize] = {};
char gFolderCommonSprites[kFolderNameSize] = {};
char gFolderCommonTextures[kFolderNameSize] = {};
char gLevelFolderPath[kLevelFolderPathSize] = {};
int32_t gFolderMode = 0;

namespace {

constexpr const char* kDataArchive = "data.mrg";
constexpr const char* kMusicPackArchive = "musicpack.mrg";
constexpr const char* kDirectoryList = "LEVELS,.\\Saved Games,.\\Championships,.\\Skins\\Single,.\\Skins\\Default";

// Copies at most 31 characters. strncpy writes no terminator when the name fills that space, so
// the last byte is set by hand.
void setName(char (&variable)[kFolderNameSize], const char* name) {
  std::strncpy(variable, name, kFolderNameSize - 1);
  variable[kFolderNameSize - 1] = '\0';
}

}  // namespace

void setLevelFolderPath(std::string_view levelName) {
  std::string path = "LEVELS\\";
  // A name from the configuration reaches the path only when it can name a level (the terrain cache
  // is written below this path).
  const std::string name(levelName.substr(0, levelName.find('\0')));
  // The name was cut at its first NUL above, so the check through c_str() sees exactly the
  // characters that are appended.
  if (isSafeVenueName(name.c_str())) path.append(name);
  std::strncpy(gLevelFolderPath, path.c_str(), kLevelFolderPathSize - 1);
  gLevelFolderPath[kLevelFolderPathSize - 1] = '\0';
}

void OpenDataArchives() {
  QV_CALL(qvu_InitExtFiles(), );
  QV_CALL(qvu_AddMergedFile(1, kDataArchive), );
  if (platform::fileExists(kMusicPackArchive)) {
    QV_CALL(qvu_AddMergedFile(1, kMusicPackArchive), );
  }
  setLevelFolderPath(gGameSettings.host_venue);
  // The folder is created before the directory list is mounted, because that list names it.
  platform::createFolder(".\\Skins\\Single");
  QV_CALL(qvu_AddMergedFile(0, kDirectoryList), );
}

bool RegisterCommonDataFolders(bool) {
  setName(gFolderCommonMisc, "commonmisc");
  // Without the archive the variable keeps its earlier value, which is empty at program start and
  // after resetDataArchiveState.
  if (platform::fileExists(kMusicPackArchive)) setName(gFolderMusicPack, "musicpack");
  setName(gFolderCommonMaterials, "commonmaterials");
  setName(gFolderMenuPictures, "menupictures");
  setName(gFolderMenuSprites, "menusprites");
  setName(gFolderCommonPictures, "commonpictures");
  setName(gFolderCommonShapes, "commonshapes");
  setName(gFolderCommonSounds, "commonsounds");
  setName(gFolderCommonSprites, "commonsprites");
  setName(gFolderCommonTextures, "commontextures");
  gFolderMode = 0;
  return true;
}

bool LoadMenuStrings() {
  qvu_SetCurrentExtFolder(gFolderCommonMisc);
  if (gErrorCode != 0) return true;
  if (gWorldHooks.loadHudResources != nullptr) gWorldHooks.loadHudResources();
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  if (qvu_LoadExtFileDataFromID(1, &bytes, &length) && bytes != nullptr && length >= 0) {
    // The extra zero byte terminates the text for fixDecimalPoint, which gets a bare pointer; the
    // table receives the text without it.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    std::memcpy(text.data(), bytes, static_cast<size_t>(length));
    fixDecimalPoint(text.data());
    loadMenuStringText(gMenuStringTable, std::string_view(text.data(), static_cast<size_t>(length)));
  }
  // Stands outside the branch so that a buffer is released even when the load reports failure;
  // free accepts null.
  std::free(bytes);
  if (gErrorCode != 0) FatalClientError("qv_ReleaseMem error (0) LoadMenuStrings");
  return true;
}

bool IsFogAllowed() { return true; }

void resetDataArchiveState() {
  for (char* variable : {gFolderCommonMisc, gFolderMusicPack, gFolderCommonMaterials, gFolderMenuPictures,
                         gFolderMenuSprites, gFolderCommonPictures, gFolderCommonShapes, gFolderCommonSounds,
                         gFolderCommonSprites, gFolderCommonTextures}) {
    variable[0] = '\0';
  }
  gLevelFolderPath[0] = '\0';
  gFolderMode = 0;
}
