// The level catalogue: the venue archives of the "LEVELS" directory that pass the venue check, as a
// sorted list of level names and as the venue table indexed by venue id.
//
// scanLevelFolder (start-up, after the engine started) lists the ".mrg" files of the folder;
// buildLevelTable (after the splash screen) keeps the archives whose venue info record names them and
// is of version 50 or later, and fills the venue table. A refused archive is gone from the list until
// the next start.
//
// Refused with a line in the level log, never stored: names longer than 16 characters, names that
// could not name a file inside the level folder (isSafeVenueName), venue ids outside 0 to 49. Only
// venue archives count toward the 50 entries: other files of the folder (downloaded billboard
// pictures, for instance) never stop the start.
#pragma once

#include <cstdint>

#include "engine/base/errors.h"
#include "game/world/venue_name.h"

inline constexpr int kMaxExtLevels = 50;
inline constexpr int kLevelNameSize = 17;  // 16 characters and the terminator
inline constexpr const char* kEmptyLevelName = "empty";

// The level names; unused entries read "empty". Sorted by byte after the scan; after
// buildLevelTable only the accepted archives remain, packed at the front. Entry 0 is the default level.
extern char gLevelNames[kMaxExtLevels][kLevelNameSize];

struct VenueEntry {
  uint8_t available;  // 1 when a valid archive has this venue id
  uint8_t enabled;    // cleared here; the online login reply writes it
  char name[kLevelNameSize];
};
// Indexed by venue id.
extern VenueEntry gVenueTable[kMaxExtLevels];

// Fills gLevelNames from the level folder. Fatal "qv_NewExtFolder error" when an engine error is
// pending on entry, "qv_SetCurrentExtFolder error" when "LEVELS" cannot be selected, and
// "MaxExtLevels overflow:  worldCounter (%d) >= MaxExtLevels (%d)\n" for a 51st venue archive.
void scanLevelFolder();

// Checks one venue archive. The caller has set gLevelFolderPath to the level. Opens the archive,
// selects its "misc" folder and loads the first file numbered 54; false when there is none, when an
// engine error is pending afterwards, when (with `sumCheck`) the archive's byte sum differs from the
// record's, when the record names another archive than "<levelName>.mrg" (letter case ignored), when
// its version is below 50, or when its venue id lies outside 0 to 49 (logged). On success stores the
// venue id in *venueId when given. `flag` is passed as 0 by every caller and not used.
bool validateLevelArchive(const char* levelName, uint8_t flag, int32_t* venueId, bool sumCheck);

// validateLevelArchive for a venue already listed, on a running program: an archive that was removed
// or damaged since the start (it cannot be opened, mounted or read) is refused with a line in the
// level log instead of reaching the game's error procedure, which would end the program; no engine
// error is left pending.
bool validateListedLevelArchive(const char* levelName, int32_t* venueId, bool sumCheck);

// While one lives, engine errors only set the engine's error code (which the caller reads and clears)
// instead of reaching the error procedure.
class HeldEngineErrors {
 public:
  HeldEngineErrors();
  ~HeldEngineErrors();
  HeldEngineErrors(const HeldEngineErrors&) = delete;
  HeldEngineErrors& operator=(const HeldEngineErrors&) = delete;

 private:
  qv_ErrorProc saved_;
};

// Builds the venue table from gLevelNames, dropping every archive that validateLevelArchive refuses
// (the later names move up), each with a line in the level log. The check runs under a quiet error
// procedure: an archive that cannot be mounted or read is refused like the others and its engine
// error cleared, so a broken archive never stops the start. gLevelFolderPath is restored afterwards.
void buildLevelTable();

// The index of the level table entry equal to `name` (letter case ignored), -1 when none. Names that
// are not safe venue names are never found.
int32_t findLevelName(const char* name);

// Marks all 50 venue entries available and not enabled and names the first 19 after the venue name
// table's 18 venues, then "Egypt" (the later entries keep their names). Nothing in the game calls it.
constexpr int kFixedVenueNameCount = 19;
extern const char* const kFixedVenueNames[kFixedVenueNameCount];
void markAllVenuesAvailable();

// Back to the state at program start: every name "empty", every venue entry cleared.
void resetLevelCatalogue();
