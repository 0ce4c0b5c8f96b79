/*
 * Finds the venue archives on disk and keeps two tables of them: gLevelNames, sorted by name, and
 * gVenueTable, indexed by venue id. resetLevelCatalogue empties both, scanLevelFolder fills the
 * names from the folder listing, and buildLevelTable then mounts each listed archive, drops the
 * refused ones from the names and enters the accepted ones under their ids. The scan must come
 * first, because an archive can be mounted only when its name is already listed. The checks share
 * gLevelFolderPath and the engine's error code and error procedure, which they change for a while.
 */
#include "game/world/level_catalogue.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/game_hooks.h"
#include "engine/base/strings.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/venue_info.h"

char gLevelNames[kMaxExtLevels][kLevelNameSize];
VenueEntry gVenueTable[kMaxExtLevels];

namespace {

constexpr const char* kLevelsFolder = "LEVELS";

// strncpy adds no terminator when the name fills the space, so the last byte is set separately. A
// longer name is cut.
void setName(char* entry, const char* name) {
  std::strncpy(entry, name, kLevelNameSize - 1);
  entry[kLevelNameSize - 1] = '\0';
}

bool isEmptyEntry(const char* entry) { return std::strcmp(entry, kEmptyLevelName) == 0; }

// Does nothing, so an engine error raised while it is installed only leaves its code in gErrorCode
// for the caller to examine.
void quietErrorProc(qv_ErrorRecord*) {}

// The check of one archive at start-up: an archive that cannot be mounted or read (cut short, not an
// archive, no "misc" folder, an unreadable record) is refused instead of reaching the game's error
// procedure, which would end the program; its engine error is cleared.
bool validateQuietly(const char* levelName, int32_t* venueId) {
  bool accepted = false;
  {
    // The inner block ends the hold before the error code is examined, so the normal error
    // procedure is back in place for everything that follows.
    const HeldEngineErrors held;
    accepted = validateLevelArchive(levelName, 0, venueId, false);
  }
  if (gErrorCode != 0) {
    levelLog("venue archive \"%s\" left out: it cannot be mounted or read (engine error %d)", levelName,
             static_cast<int>(gErrorCode));
    qv_ClearError();
    return false;
  }
  return accepted;
}

// A venue archive's file name: it has a point, its text after the last point is "mrg" (any case),
// and it is not the common data archive.
bool isVenueArchiveName(const char* name) {
  if (name[0] == '\0') return false;
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return false;
  if (strcasecmp(dot + 1, "mrg") != 0) return false;
  return strcasecmp(name, "Data.mrg") != 0;
}

}  // namespace

int32_t findLevelName(const char* name) {
  if (!isSafeVenueName(name)) return -1;
  for (int32_t i = 0; i < kMaxExtLevels; ++i) {
    // Unused slots all hold the same placeholder text; skipping them keeps a search for that text
    // from finding a level.
    if (isEmptyEntry(gLevelNames[i])) continue;
    if (strcasecmp(name, gLevelNames[i]) == 0) return i;
  }
  return -1;
}

void resetLevelCatalogue() {
  for (auto& name : gLevelNames) setName(name, kEmptyLevelName);
  for (auto& entry : gVenueTable) {
    entry.available = 0;
    entry.enabled = 0;
    setName(entry.name, kEmptyLevelName);
  }
}

void scanLevelFolder() {
  // An error still pending from an earlier step is reported here, before it could be mistaken for
  // a failure of the folder selection.
  if (gErrorCode != 0) FatalClientError("qv_NewExtFolder error");
  const int32_t count = qvu_SetCurrentExtFolder(kLevelsFolder);
  if (gErrorCode != 0) FatalClientError("qv_SetCurrentExtFolder error");
  for (auto& name : gLevelNames) setName(name, kEmptyLevelName);
  int32_t found = 0;
  for (int32_t position = 0; position < count; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(position, name);
    if (gErrorCode != 0) FatalClientError("qvu_GetExtFileName error");
    if (!isVenueArchiveName(name)) continue;
    // Only venue archives count toward the table's size.
    if (found >= kMaxExtLevels) {
      char text[128];
      std::snprintf(text, sizeof text, "MaxExtLevels overflow:  worldCounter (%d) >= MaxExtLevels (%d)\n", found,
                    kMaxExtLevels);
      FatalClientError(text);
    }
    // The strip calls change the name in place, so the full file name is kept for the log
    // messages.
    const std::string fileName = name;
    qv_StripPrefix(name);
    if (gErrorCode != 0) FatalClientError("qv_StripPrefix error");
    qv_StripExtension(name);
    if (gErrorCode != 0) FatalClientError("qv_StripExtension error");
    if (std::strlen(name) > kLevelNameMax) {
      levelLog("venue archive \"%s\" left out: its name is longer than %d characters", fileName.c_str(),
               static_cast<int>(kLevelNameMax));
      continue;
    }
    if (!isSafeVenueName(name)) {
      levelLog("venue archive \"%s\" left out: its name cannot name a level", fileName.c_str());
      continue;
    }
    setName(gLevelNames[found], std::strcmp(name, "egypt") == 0 ? "Egypt" : name);
    ++found;
  }
  // The sort is by byte value, so capitals come before small letters: "Zebra" precedes "apple". It
  // works on string copies because the table's fixed character arrays cannot be assigned to one
  // another.
  std::vector<std::string> names(gLevelNames, gLevelNames + found);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  for (int32_t i = 0; i < found; ++i) setName(gLevelNames[i], names[static_cast<size_t>(i)].c_str());
}

// The archive mounted is the one gLevelFolderPath names, so that path must already end in
// levelName. The second parameter is ignored. A refusal after the mount leaves the archive mounted
// until the next open or close, and venueId is written only when every check has passed.
bool validateLevelArchive(const char* levelName, uint8_t, int32_t* venueId, bool sumCheck) {
  if (!OpenLevelArchive()) return false;
  qvu_SetCurrentExtFolder(gFolderMisc);
  if (gErrorCode != 0) return false;
  VenueInfo info;
  if (!loadCurrentVenueInfo(&info)) return false;
  if (sumCheck && sumArchiveBytes(levelName) != info.byteSum) return false;
  // The record must carry the archive's own file name, so a renamed archive is refused: "Egypt"
  // needs "Egypt.mrg", letter case ignored.
  const std::string expected = std::string(levelName) + ".mrg";
  if (strcasecmp(info.name, expected.c_str()) != 0) return false;
  if (venueVersionOf(info) < kVenueMinVersion) return false;
  const int32_t id = venueIdOf(info);
  // The id becomes an index into gVenueTable, so anything outside the table has to be refused
  // here.
  if (id < 0 || id >= kMaxExtLevels) {
    levelLog("venue archive \"%s\" left out: venue id \"%s\" is not 0 to %d", levelName, info.venueIdField,
             kMaxExtLevels - 1);
    return false;
  }
  if (venueId != nullptr) *venueId = id;
  return true;
}

// Swaps the error procedure for the object's lifetime. The previous one is saved and put back, so
// holds may be nested.
HeldEngineErrors::HeldEngineErrors() : saved_(gErrorProc) { gErrorProc = quietErrorProc; }

HeldEngineErrors::~HeldEngineErrors() { gErrorProc = saved_; }

bool validateListedLevelArchive(const char* levelName, int32_t* venueId, bool sumCheck) {
  bool accepted = false;
  {
    const HeldEngineErrors held;
    accepted = validateLevelArchive(levelName, 0, venueId, sumCheck);
  }
  // Without an engine error the answer is that of the checks, and a plain refusal is not logged
  // here. With one, the error is cleared so that it does not reach later calls.
  if (gErrorCode == 0) return accepted;
  levelLog("venue archive \"%s\" refused: it cannot be opened or read now (engine error %d)", levelName,
           static_cast<int>(gErrorCode));
  qv_ClearError();
  return false;
}

void buildLevelTable() {
  for (auto& entry : gVenueTable) {
    entry.available = 0;
    entry.enabled = 0;
    setName(entry.name, kEmptyLevelName);
  }
  char saved[kLevelFolderPathSize];
  // The loop points gLevelFolderPath at each archive in turn, since OpenLevelArchive takes its
  // name from there; the caller's path is restored at the end.
  std::memcpy(saved, gLevelFolderPath, sizeof saved);
  int32_t i = 0;
  while (i < kMaxExtLevels && !isEmptyEntry(gLevelNames[i])) {
    std::snprintf(gLevelFolderPath, kLevelFolderPathSize, "\\LEVELS\\%s", gLevelNames[i]);
    int32_t id = -1;
    if (validateQuietly(gLevelNames[i], &id)) {
      // The entry is chosen by id, not by position in the name list. When two archives carry the
      // same id, the later name takes the entry while both stay in gLevelNames.
      VenueEntry& entry = gVenueTable[id];
      entry.available = 1;
      entry.enabled = 0;
      setName(entry.name, gLevelNames[i]);
      ++i;
      continue;
    }
    levelLog("venue archive \"%s\" left out: its venue info record is missing or refused", gLevelNames[i]);
    // Closes the gap without advancing i, because the next name now sits in this slot: with A, B,
    // C and B refused, C moves to slot 1 and is checked next. The freed last slot gets the
    // placeholder that ends the list.
    for (int32_t k = i; k + 1 < kMaxExtLevels; ++k) std::memcpy(gLevelNames[k], gLevelNames[k + 1], kLevelNameSize);
    setName(gLevelNames[kMaxExtLevels - 1], kEmptyLevelName);
  }
  std::memcpy(gLevelFolderPath, saved, sizeof saved);
}

const char* const kFixedVenueNames[kFixedVenueNameCount] = {
    "Bear Junction",   "Black Rock Pass", "Boneyard Raceway", "Diamond Slope",    "Homestead Hill",
    "Hornberg",        "Infinity Park",   "Jukkasjarvi",      "Lake Rush",        "Lumber Run",
    "Prospector Mile", "Rodeo Ride",      "Shattered Bridge", "Shootout Arena",   "Snakebite Loop",
    "Valdor Falls",    "Whitewidow Trail", "Viper Ridge",     "Egypt",
};

// Opens no archive and leaves gLevelNames alone. The position in kFixedVenueNames serves as the
// venue id, so "Egypt" gets 18; entries past the fixed names become available but keep the name
// they had.
void markAllVenuesAvailable() {
  for (int i = 0; i < kMaxExtLevels; ++i) {
    gVenueTable[i].available = 1;
    gVenueTable[i].enabled = 0;
    if (i < kFixedVenueNameCount) std::snprintf(gVenueTable[i].name, sizeof gVenueTable[i].name, "%s", kFixedVenueNames[i]);
  }
}
