/*
 * Connects the shell's hooks to the level table, the venue table and the session race's
 * parameters. The two name hooks build a new list of strings from the tables on each call, and the
 * race hook writes into gSessionRaceParams.
 */
#include "game/world/host_window_link.h"

#include <cstdio>
#include <cstring>

#include "game/racer/race_params.h"
#include "game/shell/shell_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"

namespace {

std::vector<std::string> levelNames() {
  std::vector<std::string> names;
  for (const auto& name : gLevelNames) {
    if (name[0] != '\0' && std::strcmp(name, kEmptyLevelName) != 0) names.emplace_back(name);
  }
  return names;
}

// Leaving out entries closes the gaps, so a position in the list is not a venue id: with only ids
// 2 and 5 available, their names come back at positions 0 and 1.
std::vector<std::string> availableVenueNames() {
  std::vector<std::string> names;
  for (const VenueEntry& venue : gVenueTable) {
    if (venue.available != 0 && venue.name[0] != '\0') names.emplace_back(venue.name);
  }
  return names;
}

// Writes just the fields that hold a value; the others keep their setting. A venue name too long
// for its buffer is cut.
void setSessionRace(const HostSessionRace& v) {
  RaceParams& p = gSessionRaceParams;
  if (v.venue) std::snprintf(p.venue, sizeof p.venue, "%s", v.venue->c_str());
  if (v.raceStyle) {
    p.raceStyle = *v.raceStyle;
    p.sessionByte2 = 0;
  }
  if (v.finishTimeoutChoice) p.finishTimeoutChoice = *v.finishTimeoutChoice;
  if (v.laps) p.laps = *v.laps;
  if (v.maxRacers) p.maxRacers = *v.maxRacers;
  if (v.weather) p.weather = *v.weather;
  if (v.scoreLimitChoice) p.scoreLimitChoice = *v.scoreLimitChoice;
  if (v.timeLimit) p.timeLimit = *v.timeLimit;
}

}  // namespace

void installHostWindowHooks() {
  gShellHooks.setLevelFolderPath = setLevelFolderPath;
  gShellHooks.levelNames = levelNames;
  gShellHooks.availableVenueNames = availableVenueNames;
  gShellHooks.setSessionRace = setSessionRace;
}
