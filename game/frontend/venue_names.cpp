// The venue name table and its two conversions.
#include "game/frontend/venue_names.h"

#include <cstdio>
#include <cstring>

#include "game/settings/menu_string_table.h"

// Two keys keep the spelling the text table uses ("ShatterdBridge", "SnakebitLoop").
const VenueNameRow VenueNameTable[kVenueNameRows] = {
    {"Bear Junction", "BearJunction"},       {"Black Rock Pass", "BlackRockPass"},
    {"Boneyard Raceway", "BoneyardRaceway"}, {"Diamond Slope", "DiamondSlope"},
    {"Homestead Hill", "HomesteadHill"},     {"Hornberg", "Hornberg"},
    {"Infinity Park", "InfinityPark"},       {"Jukkasjarvi", "Jukkasjarvi"},
    {"Lake Rush", "LakeRush"},               {"Lumber Run", "LumberRun"},
    {"Prospector Mile", "ProspectorMile"},   {"Rodeo Ride", "RodeoRide"},
    {"Shattered Bridge", "ShatterdBridge"},  {"Shootout Arena", "ShootoutArena"},
    {"Snakebite Loop", "SnakebitLoop"},      {"Valdor Falls", "ValdorFalls"},
    {"Whitewidow Trail", "WhitewidowTrail"}, {"Viper Ridge", "ViperRidge"},
};

namespace {

// strncmp stops at a terminator, so localized names shorter than 17 characters must match whole;
// longer ones count as equal once their first 17 agree.
constexpr size_t kCompared = 17;
constexpr size_t kPrefixMax = 18;
constexpr size_t kResultMax = 63;

char gConverted[kMenuStringOutputSize];
// Kept apart from gConverted because localizeVenuePrefix formats the converted name, which lies in
// gConverted, into this buffer.
char gPrefixed[kResultMax + 1];

const char* keep(const char* text) {
  std::snprintf(gConverted, sizeof gConverted, "%s", text);
  return gConverted;
}

// The unsigned parameter matters: as a negative signed char, a byte of 0x80 or above would fail
// the test and end the run. Digits and hyphens do end it.
bool prefixCharacter(unsigned char c) { return c == ' ' || c >= 65; }

}  // namespace

// Without the flag the exact table names are tried first, then the localized ones, so a text that
// is already localized yields its venue name instead of an error. The first matching row wins.
const char* venueKeyFromName(const char* text, bool toVenueName) {
  if (text == nullptr) text = "";
  if (!toVenueName) {
    for (const VenueNameRow& row : VenueNameTable) {
      if (std::strcmp(text, row.venue) == 0) return keep(getMenuString(row.key));
    }
  }
  for (const VenueNameRow& row : VenueNameTable) {
    if (std::strncmp(text, getMenuString(row.key), kCompared) == 0) return keep(row.venue);
  }
  return keep(toVenueName ? text : kLocalizationError);
}

const char* localizeVenuePrefix(const char* text) {
  if (text == nullptr) text = "";
  size_t length = 0;
  while (length < kPrefixMax && text[length] != '\0' && prefixCharacter(static_cast<unsigned char>(text[length]))) {
    ++length;
  }
  // The blanks that end the run part the name from the rest ("Bear Junction 2024-..."), they are
  // not part of the name.
  size_t nameLength = length;
  while (nameLength > 0 && text[nameLength - 1] == ' ') --nameLength;
  // One byte more than the longest run, for the terminator. "Bear Junction 2024" gives length 14
  // and nameLength 13, so the prefix is "Bear Junction" and the rest starts at "2024".
  char prefix[kPrefixMax + 1];
  std::memcpy(prefix, text, nameLength);
  prefix[nameLength] = '\0';
  // The rest begins after the skipped blanks, so the format puts exactly one back.
  std::snprintf(gPrefixed, sizeof gPrefixed, "%s %s", venueKeyFromName(prefix, false), text + length);
  return gPrefixed;
}
