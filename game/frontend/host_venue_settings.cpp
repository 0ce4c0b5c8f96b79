// The host page's venue settings (handleVenueMenu): the options of the host settings terminal turned
// into configuration values, session race parameters and race globals.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/frontend/config_terminal.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/venue_names.h"
#include "game/race/race_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/world/pre_level_info.h"

namespace {

// The options of the host settings terminal (row ids), and of the host information terminal that
// mirror them.
enum HostVenueOption : int16_t {
  // These ids belong to the settings terminal. The information terminal's matching option is one
  // lower, so laps are 3 here and 2 in the mirrorHostOption call.
  kOptVenue = 1,
  kOptStyle = 2,
  kOptLaps = 3,
  kOptTimeOut = 4,
  kOptStuntMode = 5,
  kOptTimeLimit = 6,
  kOptScoreLimit = 7,
  kOptWeather = 8,
  kOptPlayers = 9,
};

struct Choice {
  int16_t index = -1;
  const char* text = "";
};

// The option's choice; false when the terminal lacks it or nothing is chosen.
bool chosen(int16_t option, Choice* out) {
  // Uses the terminal without a null test, so callers must check gHostSettingsTerminal first.
  return gHostSettingsTerminal->GetOptionValue(option, &out->index, &out->text) && out->index >= 0;
}

void applyVenue(const Choice& c) {
  const char* name = venueKeyFromName(c.text, true);
  std::snprintf(gGameSettings.host_venue, sizeof gGameSettings.host_venue, "%s", name);
  // Clears the whole field, so no tail of a longer earlier name is left behind the new one.
  std::memset(gSessionRaceParams.venue, 0, sizeof gSessionRaceParams.venue);
  std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", name);
  // The level path is set by the selection, and only for a listed level.
  selectLevel(0, 1, gGameSettings.host_venue);
  // Must follow selectLevel, which resets gPreLevelFlag and then reads it from the venue; earlier,
  // the flag would still describe the previous venue.
  enableHostOption(kOptWeather, gPreLevelFlag == 0);
}

}  // namespace

void enableHostOption(int16_t option, bool enabled) {
  if (gHostSettingsTerminal == nullptr) return;
  if (ConfigOption* row = gHostSettingsTerminal->GetOption(option)) row->enabled = enabled ? 1 : 0;
}

void mirrorHostOption(int16_t option, int16_t index) {
  if (gSessionOptionsTerminal == nullptr) return;
  if (ConfigOption* row = gSessionOptionsTerminal->GetOption(option)) row->Select(index);
}

// Reads the stunt mode straight from the terminal, so it does not matter that handleVenueMenu
// stores that option later.
void applyHostStyle(int16_t style) {
  if (gHostSettingsTerminal == nullptr) return;
  const bool lapRace = style == 0;
  enableHostOption(kOptLaps, lapRace);
  enableHostOption(kOptTimeOut, lapRace);
  enableHostOption(kOptStuntMode, !lapRace);
  if (lapRace) {
    enableHostOption(kOptTimeLimit, false);
    enableHostOption(kOptScoreLimit, false);
  } else {
    Choice stunt;
    // With no stunt mode chosen, time counts as the mode, so a stunt style enables exactly one of
    // the two limits.
    const bool byTime = !chosen(kOptStuntMode, &stunt) || stunt.index == 0;
    enableHostOption(kOptTimeLimit, byTime);
    enableHostOption(kOptScoreLimit, !byTime);
  }
  gGameSettings.host_style = style;
  gSessionRaceParams.raceStyle = style;
}

// atoi reads the leading number, so "15 laps" gives 15. Null, text without a leading number, 0 and
// 61 all give 10.
int32_t venueOptionCount(const char* text) {
  const int32_t n = text != nullptr ? std::atoi(text) : 0;
  return n >= 1 && n <= 60 ? n : 10;
}

// Each option is applied only when chosen succeeds, so the shared c is never used with a choice
// left from an earlier option.
void handleVenueMenu() {
  if (gHostSettingsTerminal == nullptr) return;
  Choice c;
  if (chosen(kOptVenue, &c)) applyVenue(c);
  if (chosen(kOptStyle, &c)) applyHostStyle(c.index);
  if (chosen(kOptLaps, &c)) {
    const int32_t laps = venueOptionCount(c.text);
    gGameSettings.host_laplimit = static_cast<int16_t>(laps);
    // The cast cannot lose anything, as venueOptionCount returns at most 60.
    gSessionRaceParams.laps = static_cast<uint8_t>(laps);
    gRaceLapCount = static_cast<int16_t>(laps);
    mirrorHostOption(2, c.index);
  }
  if (chosen(kOptTimeLimit, &c)) {
    const int32_t minutes = venueOptionCount(c.text);
    gGameSettings.host_timelimit = static_cast<int16_t>(minutes);
    // The setting keeps minutes while the race values hold seconds: 5 becomes 300.
    gSessionRaceParams.timeLimit = minutes * 60;
    gRaceTimeLimit = static_cast<float>(minutes * 60);
    mirrorHostOption(5, c.index);
  }
  if (chosen(kOptTimeOut, &c)) {
    // Time-out, score limit, stunt mode and weather store the choice's index, not a number read
    // from its text.
    gGameSettings.host_timeout = c.index;
    mirrorHostOption(3, c.index);
  }
  if (chosen(kOptScoreLimit, &c)) {
    gGameSettings.host_scorelimit = c.index;
    mirrorHostOption(6, c.index);
  }
  if (chosen(kOptStuntMode, &c)) {
    gGameSettings.host_stuntmode = c.index;
    mirrorHostOption(4, c.index);
  }
  if (chosen(kOptWeather, &c)) {
    gGameSettings.host_weather = c.index;
    gSessionRaceParams.weather = static_cast<uint8_t>(c.index);
    mirrorHostOption(7, c.index);
  }
  if (chosen(kOptPlayers, &c)) {
    // The choices count from 0 and the players from 1, so index 3 allows four.
    gGameSettings.host_maxplayers = static_cast<int16_t>(c.index + 1);
    gSessionRaceParams.maxRacers = static_cast<uint8_t>(c.index + 1);
    mirrorHostOption(8, c.index);
  }
}
