/*
 * Mounts one venue's merged archive at a time and keeps the paths and folder names that go with
 * it. The venue is chosen through gLevelFolderPath, whose last part must be in the level table, so
 * the table has to be filled before OpenLevelArchive can succeed. gLevelArchiveStream and
 * gLevelArchivePath together identify the mounted archive, and releasing it relies on both. The
 * file number lookups work on whichever external folder is current.
 */
#include "game/world/level_archive.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/settings/game_settings.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"

char gFolderAidata[kFolderNameSize] = {};
char gFolderMisc[kFolderNameSize] = {};
char gFolderShapes[kFolderNameSize] = {};
char gFolderTerrain[kFolderNameSize] = {};
char gFolderTextures[kFolderNameSize] = {};
char gFolderAidataLaps[kFolderNameSize] = {};
char gLevelArchivePath[kLevelArchivePathSize] = {};
char gBestRacesFolder[kBestRacesFolderSize] = {};
int32_t gLevelArchiveStream = -1;

namespace {

void setText(char* buffer, size_t size, const std::string& text) {
  std::snprintf(buffer, size, "%s", text.c_str());
}

}  // namespace

// Returns a pointer into gLevelFolderPath, not a copy, so the text changes with that buffer.
// "\LEVELS\Egypt" gives "Egypt"; a path without a backslash is returned whole.
const char* levelNameOfFolderPath() {
  const char* separator = std::strrchr(gLevelFolderPath, '\\');
  return separator != nullptr ? separator + 1 : gLevelFolderPath;
}

void CloseLevelArchive() {
  // The global is cleared before the checks, so every early return below also leaves no archive
  // recorded as mounted.
  const int32_t stream = gLevelArchiveStream;
  gLevelArchiveStream = -1;
  if (stream < 0 || stream >= qvu_kMaxExtFileStreams) return;
  // Only the stream this file mounted: the external files may have been stopped and started again
  // since (a restart of the program's start-up), and the slot may now hold another source.
  const qvu_ExtFileStream& s = gExtFileStreamTab[stream];
  if (!s.inUse || s.kind != qvu_kExtStreamMergedDisk || strcasecmp(s.name, gLevelArchivePath) != 0) return;
  qvu_ReleaseExtFileStream(stream);
}

bool OpenLevelArchive() {
  // This has to come before gLevelArchivePath is rewritten, because the release compares the
  // stream's name with the old path. It also means that a refused name leaves no venue archive
  // mounted.
  CloseLevelArchive();
  const char* name = levelNameOfFolderPath();
  if (findLevelName(name) < 0) return false;
  setText(gLevelArchivePath, sizeof gLevelArchivePath, std::string("Levels\\") + name + ".mrg");
  setText(gFolderAidata, sizeof gFolderAidata, "aidata");
  setText(gFolderMisc, sizeof gFolderMisc, "misc");
  setText(gFolderShapes, sizeof gFolderShapes, "shapes");
  setText(gFolderTerrain, sizeof gFolderTerrain, "terrain");
  setText(gFolderTextures, sizeof gFolderTextures, "textures");
  setText(gFolderAidataLaps, sizeof gFolderAidataLaps, "aidata\\Laps");
  // The training venue names a folder only once it is a listed level.
  const char* training = gGameSettings.training_venue;
  if (findLevelName(training) >= 0) {
    setText(gBestRacesFolder, sizeof gBestRacesFolder, std::string("Best Races\\") + training);
    if (!platform::folderExists(gBestRacesFolder)) platform::createFolder(gBestRacesFolder);
  } else {
    gBestRacesFolder[0] = '\0';
  }
  int32_t claimed = 0;  // the slot the add takes: the lowest free one
  while (claimed < qvu_kMaxExtFileStreams && gExtFileStreamTab[claimed].inUse) ++claimed;
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedDisk, gLevelArchivePath);
  if (gErrorCode != 0) {
    // A failed add keeps its slot in use until released: release it, keeping the error.
    if (claimed < qvu_kMaxExtFileStreams && gExtFileStreamTab[claimed].inUse) {
      // qv_ClearError would lose the code, and callers such as validateListedLevelArchive read
      // gErrorCode afterwards to tell a failed mount from a plain refusal.
      const int16_t code = gErrorCode;
      qv_ClearError();
      qvu_ReleaseExtFileStream(claimed);
      gErrorCode = code;
    }
    return false;
  }
  // Reached only after a good mount. After a failed one the stream stays -1 and gFolderMode keeps
  // its value, though the path and folder names are already those of the new venue.
  gLevelArchiveStream = stream;
  gFolderMode = 1;
  return true;
}

void SelectDefaultLevelName(char* name) {
  if (name == nullptr) return;
  for (const auto& entry : gLevelNames) {
    if (strcasecmp(name, entry) == 0) return;
  }
  // Copies the full entry size whatever the length of the name, so the caller's buffer must hold
  // kLevelNameSize bytes.
  std::memcpy(name, gLevelNames[0], kLevelNameSize);
}

int32_t GetExtFileIndexNumber(const char* fileName) {
  const int32_t index = qvu_FindExtFileIndex(fileName, false);
  if (index < 0) return -1;
  return qvu_GetExtFileID(index);
}

// The folder stays selected afterwards. Starting from 0 means negative numbers never count: files
// numbered -1, 4 and 7 give 7.
int32_t GetHighestExtFileIndex(const char* folderName) {
  const int32_t count = qvu_SetCurrentExtFolder(folderName);
  int32_t highest = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t number = qvu_GetExtFileID(i);
    if (number > highest) highest = number;
  }
  return highest;
}

void resetLevelArchiveState() {
  // The release needs gLevelArchivePath to recognise its stream, so the path is emptied only
  // afterwards.
  CloseLevelArchive();
  for (char* v : {gFolderAidata, gFolderMisc, gFolderShapes, gFolderTerrain, gFolderTextures, gFolderAidataLaps}) {
    v[0] = '\0';
  }
  gLevelArchivePath[0] = '\0';
  gBestRacesFolder[0] = '\0';
}

bool ReopenCurrentFolders() {
  if (gFolderMode == 1) return OpenLevelArchive();
  return RegisterCommonDataFolders(false);
}
