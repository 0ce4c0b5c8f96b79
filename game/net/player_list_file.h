// The dedicated host's player list: a text file in the game root named after the host's configuration
// with "-playerlist.txt" appended, one player name a line. It is read from the start on every join
// request; a name matches a line when they are equal ignoring letter case. A line's trailing carriage
// return is not part of it, and only its first 63 characters count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "<configuration name>-playerlist.txt".
std::string playerListFileName();
// Whether `name` is one of the lines of the file's bytes.
bool playerListAdmits(const uint8_t* bytes, size_t size, const char* name);
// Reads the file and checks the name; a missing or unreadable file admits nobody.
bool playerListFileAdmits(const char* name);
