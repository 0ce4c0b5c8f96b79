// The country table: the two-letter codes the online service returns at login, numbered by an index
// that the session carries for every player (so the numbering is part of the session protocol), and
// the names the lobby prints. Entries 8-236 hold 229 countries; 0-7 and 237-255 are empty; index 0
// means no country.
#pragma once

#include <cstdint>

inline constexpr int32_t kCountryCount = 256;
inline constexpr int32_t kCountryFirstIndex = 8;
inline constexpr int32_t kCountryLastIndex = 236;
inline constexpr int32_t kCountryCodeSize = 3;
inline constexpr int32_t kCountryNameSize = 48;

class CountryTable {
 public:
  // Fills entries 8-236 and the defaults.
  void fill();
  // The first index from 8 to 255 whose code equals `code` exactly (letter case counts); 0 for none,
  // also for an empty code.
  uint8_t indexOfCode(const char* code) const;
  // The same for the names.
  uint8_t indexOfName(const char* name) const;
  // The entry's name; the default name for 0-7 and 255 (237-254 give an empty name).
  const char* name(uint8_t index) const;
  // The entry's code; "--" for 0-7 and 255.
  const char* code(uint8_t index) const;

 private:
  char codes_[kCountryCount][kCountryCodeSize] = {};
  char names_[kCountryCount][kCountryNameSize] = {};
  char defaultName_[kCountryNameSize] = {};
  char defaultCode_[kCountryCodeSize] = {};
};

extern CountryTable gCountryTable;
// Fills gCountryTable (once at start-up; again is harmless).
void initCountryTable();
