/*
 * Writes a venue's record as a file, sums the bytes of a venue archive, and reads the record of
 * the current external folder back for comparison. Both checkCurrentLevelInfo and readVenueVersion
 * go through loadCurrentVenueInfo, so the level's folder has to be made current before they are
 * called. Nothing is kept here between calls; the checks compare against gLevelArchivePath and
 * gSessionRaceParams.
 */
#include "game/world/venue_info.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/racer/race_params.h"
#include "game/world/level_archive.h"
#include "game/world/venue_name.h"
#include "platform/paths.h"

bool writeLevelBallsFile(const std::string& folder, const VenueInfo& info) {
  const auto record = encodeVenueInfo(info, {'#', '#', '#', '#'});
  std::string path = folder.empty() ? std::string("misc") : folder + "\\misc";
  if (!platform::createFolder(path)) return false;
  path += "\\54.LevelBalls.dat";
  return platform::writeWholeFile(path, record.data(), record.size());
}

// ---- Checks ---------------------------------------------------------------------------------------

uint32_t sumArchiveBytes(const char* levelName) {
  // 0 stands for a refused name and for an archive that cannot be opened, and is also the sum of
  // an empty one.
  if (!isSafeVenueName(levelName)) return 0;
  const std::string path = platform::resolvePath(std::string("Levels\\") + levelName + ".mrg");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  uint32_t sum = 0;
  uint8_t buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) sum += sumBytes(buffer, got);
  std::fclose(file);
  return sum;
}

bool loadCurrentVenueInfo(VenueInfo* info) {
  const int32_t folder = qvu_GetCurrentExtFolderID();
  if (folder < 0 || folder >= qvu_kMaxExtFolders || !gExtFolderTab[folder].inUse) return false;
  const int32_t count = gExtFolderTab[folder].fileCount;
  for (int32_t i = 0; i < count; ++i) {
    if (qvu_GetExtFileID(i) != kVenueInfoFileNumber) continue;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    const bool loaded = qvu_LoadExtFileData(i, &bytes, &length);
    // The buffer is this function's to free, on both ways out; freeing a null pointer does
    // nothing.
    if (!loaded || gErrorCode != 0) {
      std::free(bytes);
      return false;
    }
    decodeVenueInfo(bytes, length, info);
    std::free(bytes);
    return true;
  }
  return false;
}

bool checkCurrentLevelInfo(bool checkVersion) {
  VenueInfo info;
  if (!loadCurrentVenueInfo(&info)) return false;
  const std::string archive = std::string("Levels\\") + info.name;
  if (strcasecmp(archive.c_str(), gLevelArchivePath) != 0) return false;
  if (checkVersion && venueVersionOf(info) != gSessionRaceParams.venueId) return false;
  return true;
}

int16_t readVenueVersion(int16_t* secondNumber) {
  VenueInfo info;
  if (!loadCurrentVenueInfo(&info)) return 0;
  // The second number starts at the fifth character; with a shorter field *secondNumber keeps the
  // caller's value.
  if (secondNumber != nullptr && std::strlen(info.venueIdField) >= 5) {
    *secondNumber = static_cast<int16_t>(venueNumberAt(info.venueIdField + 4, -1));
  }
  return static_cast<int16_t>(venueVersionOf(info));
}
