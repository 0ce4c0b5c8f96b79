// The venue info record's checks: loading file 54 of the current folder, the archive byte sum and
// the comparisons the level catalogue, the level selection and the network session make. The record
// itself and its scrambling: venue_info_codec.h.
#pragma once

#include <cstdint>
#include <string>

#include "game/world/venue_info_codec.h"

// Writes the record as "misc\54.LevelBalls.dat" below `folder` (a game path; "" for the game root).
bool writeLevelBallsFile(const std::string& folder, const VenueInfo& info);

// ---- Checks ---------------------------------------------------------------------------------------

// The sum of every byte of "Levels\<name>.mrg" as a 32-bit value; 0 when the file cannot be opened
// or the name is not a safe venue name.
uint32_t sumArchiveBytes(const char* levelName);

// Loads file 54 of the current folder (the caller selected the venue's "misc" folder); false when
// it is missing or cannot be loaded. False unless "Levels\<decoded name>" equals gLevelArchivePath
// ignoring case, and, with `checkVersion`, unless its version equals the race parameters' venue
// version.
bool checkCurrentLevelInfo(bool checkVersion);
// Loads file 54 of the current folder; 0 when it is missing. With `secondNumber`, stores the number
// the venue-id field carries from its fifth character on (-1 when none stands there; unchanged when
// the field is shorter than five characters). Returns the version number.
int16_t readVenueVersion(int16_t* secondNumber);

// Loads the venue info record of the current folder: the first file numbered 54 in folder order.
// False when there is none or loading left an engine error (the error stays pending).
bool loadCurrentVenueInfo(VenueInfo* info);
