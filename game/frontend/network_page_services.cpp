// The host settings panel's refresh, the proxy setting, the session venue check and the old network
// sub-page's text.
#include "game/frontend/network_page_services.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/text_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/net/chat_room_state.h"
#include "game/net/lobby_kind.h"
#include "game/net/session_players.h"
#include "game/race/race_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "game/world/venue_info.h"

namespace {

// The session option rows.
enum SessionRow : int16_t {
  kRowVenue = 0,
  kRowStyle = 1,
  kRowLaps = 2,
  kRowTimeOut = 3,
  kRowStuntMode = 4,
  kRowTimeLimit = 5,
  kRowScoreLimit = 6,
  kRowWeather = 7,
  kRowPlayers = 8,
};
// The host settings terminal's rows that feed them: its venue row, then rows 2 to 9 for rows 1 to 8.
constexpr int16_t kHostVenueRow = 1;
constexpr int16_t kHostTimeOutRow = 4;

ConfigOption* sessionRow(int16_t n) { return gSessionOptionsTerminal->GetOption(n); }

int32_t rowNumber(const ConfigOption* row) {
  return row != nullptr && row->selected >= 0 ? venueOptionCount(row->SelectedText()) : 0;
}

// Selects the choice; true when it was not selected before.
bool selectChoice(ConfigOption* row, int16_t index) {
  if (row == nullptr || row->selected == index) return false;
  row->Select(index);
  return true;
}

void enableRow(int16_t n, bool enabled) {
  if (ConfigOption* row = sessionRow(n)) row->enabled = enabled ? 1 : 0;
}

// Shows the text as the row's chosen one (a row without choices gets it as its only choice).
void showRowText(ConfigOption* row, const char* text) {
  if (row == nullptr) return;
  if (row->choiceCount == 0) row->AddChoice(0, text);
  if (row->selected < 0) row->Select(0);
  row->SetSelectedText(text);
}

// The chat room's change highlight: the world-record ticker moves on to the first text.
void markChatRoomChange() { advanceWorldRecordTicker(gFrameTime); }

void writeHostInfoLine() {
  if (gHostInfoLine == nullptr) return;
  const std::string line = std::string(getMenuString("HostHostname")) + ": " + GetSessionHostName() + hostInfoNotes();
  gHostInfoLine->Clear();
  gHostInfoLine->AddString(line.c_str());
}

int16_t lapChoice(int32_t laps) { return laps == 3 ? 1 : laps == 5 ? 2 : laps == 9 ? 3 : 0; }
int16_t timeLimitChoice(int32_t seconds) {
  return seconds == 300 ? 1 : seconds == 600 ? 2 : seconds == 900 ? 3 : 0;
}

// The host's own settings into the session rows, and its venue selected.
void copyHostSettings() {
  if (gHostSettingsTerminal == nullptr) return;
  const ConfigOption* venue = gHostSettingsTerminal->GetOption(kHostVenueRow);
  if (venue != nullptr && venue->selected >= 0) showRowText(sessionRow(kRowVenue), venue->SelectedText());
  for (int16_t n = kRowStyle; n <= kRowPlayers; ++n) {
    const ConfigOption* host = gHostSettingsTerminal->GetOption(static_cast<int16_t>(n + 1));
    ConfigOption* row = sessionRow(n);
    if (host != nullptr && row != nullptr && host->selected >= 0) row->Select(host->selected);
  }
  if (venue != nullptr && venue->selected >= 0) {
    char name[sizeof gSessionRaceParams.venue];
    std::snprintf(name, sizeof name, "%s", venueKeyFromName(venue->SelectedText(), true));
    selectLevel(0, 1, name);
  }
  gWorldRecordTicker.start = 0.0f;
  const ConfigOption* timeOut = gHostSettingsTerminal->GetOption(kHostTimeOutRow);
  if (timeOut != nullptr && timeOut->selected >= 0) gSessionRaceParams.finishTimeoutChoice = timeOut->selected;
}

// The session venue into a client's venue row; true when it differed.
bool takeSessionVenue() {
  ConfigOption* row = sessionRow(kRowVenue);
  if (row == nullptr) return false;
  const char* shown = row->selected >= 0 ? venueKeyFromName(row->SelectedText(), true) : "";
  const RaceParams& s = gSessionRaceParams;
  if (strncasecmp(shown, s.venue, sizeof s.venue) == 0) return false;
  char venue[sizeof s.venue];
  copyCut(venue, sizeof venue, s.venue);
  showRowText(row, venueKeyFromName(venue, false));
  // The selection builds the level path, and only for a listed level; a client checks the host's
  // venue version.
  selectLevel(1, 1, venue);
  markChatRoomChange();
  return true;
}

}  // namespace

bool updateHostSettingsPanel() {
  writeHostInfoLine();
  if (gSessionOptionsTerminal == nullptr) return false;
  const RaceParams& s = gSessionRaceParams;
  bool changed = false;

  if (rowNumber(sessionRow(kRowLaps)) != s.laps && selectChoice(sessionRow(kRowLaps), lapChoice(s.laps))) {
    markChatRoomChange();
  }
  if (gIsSessionHost) {
    copyHostSettings();
  } else {
    changed |= takeSessionVenue();
  }
  enableRow(kRowWeather, gPreLevelFlag == 0);

  if (s.maxRacers > 0 && rowNumber(sessionRow(kRowPlayers)) != s.maxRacers) {
    changed |= selectChoice(sessionRow(kRowPlayers), static_cast<int16_t>(s.maxRacers - 1));
  }
  if (selectChoice(sessionRow(kRowStyle), s.raceStyle)) {
    changed = true;
    markChatRoomChange();
  }
  changed |= selectChoice(sessionRow(kRowTimeOut), s.finishTimeoutChoice);
  if (rowNumber(sessionRow(kRowTimeLimit)) * 60 != s.timeLimit) {
    if (selectChoice(sessionRow(kRowTimeLimit), timeLimitChoice(s.timeLimit))) {
      changed = true;
      markChatRoomChange();
    }
    gRaceTimeLimit = static_cast<float>(s.timeLimit);
  }
  if (selectChoice(sessionRow(kRowScoreLimit), s.scoreLimitChoice)) {
    changed = true;
    markChatRoomChange();
  }
  const bool scoreLimit = s.scoreLimitChoice != 0;
  selectChoice(sessionRow(kRowStuntMode), scoreLimit ? 1 : 0);
  changed |= selectChoice(sessionRow(kRowWeather), s.weather);

  const bool lapRace = s.raceStyle == 0;
  enableRow(kRowLaps, lapRace);
  enableRow(kRowTimeOut, lapRace);
  enableRow(kRowStuntMode, !lapRace);
  enableRow(kRowTimeLimit, !lapRace && !scoreLimit);
  enableRow(kRowScoreLimit, !lapRace && scoreLimit);
  return changed;
}

bool readProxySettings(char*, size_t, uint32_t*) { return false; }

SessionVenueState sessionVenueState() {
  const RaceParams& s = gSessionRaceParams;
  char venue[sizeof s.venue];
  copyCut(venue, sizeof venue, s.venue);
  if (findLevelName(venue) < 0) return SessionVenueState::kUnusable;
  setLevelFolderPath(venue);
  int32_t id = -1;
  if (!validateListedLevelArchive(venue, &id, false)) return SessionVenueState::kUnusable;
  int16_t version = 0;
  {
    const HeldEngineErrors held;
    version = readVenueVersion(nullptr);
  }
  if (gErrorCode != 0) {
    qv_ClearError();
    return SessionVenueState::kUnusable;
  }
  if (version != s.venueId) return SessionVenueState::kUnusable;
  if (IsInternetGame() && !isHostWithoutView()) {
    if (id < 0 || id >= kMaxExtLevels || gVenueTable[id].enabled == 0) return SessionVenueState::kNotEnabledOnline;
  }
  return SessionVenueState::kUsable;
}

bool checkSelectedLevel() { return sessionVenueState() != SessionVenueState::kUsable; }

bool checkSessionVenueForRace() {
  if (checkSelectedLevel()) return true;
  // The venue field may fill all its bytes: checkSelectedLevel then refused it as no listed level.
  char venue[sizeof gSessionRaceParams.venue + 1] = {};
  std::memcpy(venue, gSessionRaceParams.venue, sizeof gSessionRaceParams.venue);
  return !validateListedLevelArchive(venue, nullptr, true);
}

void drawNetworkPageText() {
  auto check = [](const char* operation) { fatalOnEngineError(operation); };
  qvu_LLTSetCurrentTextPort(&gNetPanelTextPort);
  check("qvu_LLTSetCurrentTextPort error");
  qvu_LLTSetCursorPos(0, 0);
  check("qvu_LLTSetCursorPos error");
  qvu_LLTClearTextPort();
  check("qvu_LLTClearTextPort error");
  for (const char* row : {"find local servers\n\n", "find internet servers\n\n", "open\n\n", "net speed\n\n",
                          "launch server browser...\n\n"}) {
    qvu_LLTPrintString(row);
  }
  qvu_LLTRedrawTextPort();
  check("qvu_LLTRedrawTextPort error");
  // The number-entry port exists once its page has run.
  if (gNumberEntryTextPort.state == qvu_kTextPortCreated) {
    qvu_LLTSetCurrentTextPort(&gNumberEntryTextPort);
    check("qvu_LLTSetCurrentTextPort error");
    qvu_LLTClearTextPort();
    check("qvu_LLTClearTextPort error");
    qvu_LLTRedrawTextPort();
    check("qvu_LLTRedrawTextPort error");
  }
  placeRowCursor(5);
}
