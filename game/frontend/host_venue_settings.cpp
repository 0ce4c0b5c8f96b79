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
  return gHostSettingsTerminal->GetOptionValue(option, &out->index, &out->text) && out->index >= 0;
}

void enable(int16_t option, bool enabled) {
  if (ConfigOption* row = gHostSettingsTerminal->GetOption(option)) row->enabled = enabled ? 1 : 0;
}

void mirror(int16_t option, int16_t index) {
  if (gSessionOptionsTerminal == nullptr) return;
  if (ConfigOption* row = gSessionOptionsTerminal->GetOption(option)) row->Select(index);
}

void applyVenue(const Choice& c) {
  const char* name = venueKeyFromName(c.text, true);
  std::snprintf(gGameSettings.host_venue, sizeof gGameSettings.host_venue, "%s", name);
  std::memset(gSessionRaceParams.venue, 0, sizeof gSessionRaceParams.venue);
  std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", name);
  // The level path is set by the selection, and only for a listed level.
  selectLevel(0, 1, gGameSettings.host_venue);
  enable(kOptWeather, gPreLevelFlag == 0);
}

void applyStyle(const Choice& c) {
  const bool lapRace = c.index == 0;
  enable(kOptLaps, lapRace);
  enable(kOptTimeOut, lapRace);
  enable(kOptStuntMode, !lapRace);
  if (lapRace) {
    enable(kOptTimeLimit, false);
    enable(kOptScoreLimit, false);
  } else {
    Choice stunt;
    const bool byTime = !chosen(kOptStuntMode, &stunt) || stunt.index == 0;
    enable(kOptTimeLimit, byTime);
    enable(kOptScoreLimit, !byTime);
  }
  gGameSettings.host_style = c.index;
  gSessionRaceParams.raceStyle = c.index;
}

}  // namespace

int32_t venueOptionCount(const char* text) {
  const int32_t n = text != nullptr ? std::atoi(text) : 0;
  return n >= 1 && n <= 60 ? n : 10;
}

void handleVenueMenu() {
  if (gHostSettingsTerminal == nullptr) return;
  Choice c;
  if (chosen(kOptVenue, &c)) applyVenue(c);
  if (chosen(kOptStyle, &c)) applyStyle(c);
  if (chosen(kOptLaps, &c)) {
    const int32_t laps = venueOptionCount(c.text);
    gGameSettings.host_laplimit = static_cast<int16_t>(laps);
    gSessionRaceParams.laps = static_cast<uint8_t>(laps);
    gRaceLapCount = static_cast<int16_t>(laps);
    mirror(2, c.index);
  }
  if (chosen(kOptTimeLimit, &c)) {
    const int32_t minutes = venueOptionCount(c.text);
    gGameSettings.host_timelimit = static_cast<int16_t>(minutes);
    gSessionRaceParams.timeLimit = minutes * 60;
    gRaceTimeLimit = static_cast<float>(minutes * 60);
    mirror(5, c.index);
  }
  if (chosen(kOptTimeOut, &c)) {
    gGameSettings.host_timeout = c.index;
    mirror(3, c.index);
  }
  if (chosen(kOptScoreLimit, &c)) {
    gGameSettings.host_scorelimit = c.index;
    mirror(6, c.index);
  }
  if (chosen(kOptStuntMode, &c)) {
    gGameSettings.host_stuntmode = c.index;
    mirror(4, c.index);
  }
  if (chosen(kOptWeather, &c)) {
    gGameSettings.host_weather = c.index;
    gSessionRaceParams.weather = static_cast<uint8_t>(c.index);
    mirror(7, c.index);
  }
  if (chosen(kOptPlayers, &c)) {
    gGameSettings.host_maxplayers = static_cast<int16_t>(c.index + 1);
    gSessionRaceParams.maxRacers = static_cast<uint8_t>(c.index + 1);
    mirror(8, c.index);
  }
}
