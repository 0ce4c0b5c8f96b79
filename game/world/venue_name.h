// Venue names that become parts of paths.
//
// A venue (level) name is the file name of a venue archive without its ".mrg": "Bear Junction" is
// "LEVELS\Bear Junction.mrg". Names arrive from the level folder, the configuration (host_venue,
// training_venue), the network and files. Before any of them is put into a path it must pass
// isSafeVenueName, and before it is used at all it must be one of the listed levels
// (findLevelName, level_catalogue.h).
#pragma once

#include <cstddef>

// The longest level name the level table holds (its entries are 17 bytes with the terminator).
inline constexpr size_t kLevelNameMax = 16;

// True for a name that can only name a file directly inside the level folder: not empty, at most
// kLevelNameMax characters, no '\' or '/', no ':' (drive forms), not "." or "..", no control
// characters. Null is refused.
bool isSafeVenueName(const char* name);

// The level log: refused names and archives are reported here (standard error; tests may catch it).
void levelLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
