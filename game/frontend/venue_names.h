// The venue name table: the fixed names of the known venues (the names of their level archives) and
// the keys of their names in the localized text table, with the two conversions the venue lists use:
// a venue name to the text the player reads, and a chosen localized text back to the venue name.
#pragma once

#include <cstddef>

struct VenueNameRow {
  const char* venue;
  const char* key;
};

inline constexpr size_t kVenueNameRows = 18;
extern const VenueNameRow VenueNameTable[kVenueNameRows];

// Without `toVenueName`: an exact venue name of the table gives its localized name. Otherwise (or
// when that found nothing) a text whose first 17 characters equal those of a row's localized name
// gives that row's venue name. A text matching neither comes back unchanged with `toVenueName` and
// as "Localization Error" without it. The result stays valid until the next call.
const char* venueKeyFromName(const char* text, bool toVenueName);

// The leading run of letters, blanks and bytes of 0x80 and above (codes 65 to 127, 32, 128 to 255;
// at most 18 characters), without the blanks that end it, converted with venueKeyFromName without
// the flag; then a blank and the rest of the text after the run; at most 63 characters. The
// saved-games list shows its entries ("<venue> <date> <time>") through it.
const char* localizeVenuePrefix(const char* text);

inline constexpr const char* kLocalizationError = "Localization Error";
