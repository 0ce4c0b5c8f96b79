#include "game/net/host_page.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/config_terminal.h"
#include "game/frontend/controls.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/older_page_frame.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/net/join_page.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_login.h"
#include "game/net/lobby_menu_state.h"
#include "game/net/session_open.h"
#include "game/net/session_state.h"
#include "game/race/team_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"

int16_t hostSubPage = 1;

namespace {

enum HostRow : int16_t {
  kRowHostName = 0,
  kRowVenue = 1,
  kRowStyle = 2,
  kRowLaps = 3,
  kRowTimeOut = 4,
  kRowStuntMode = 5,
  kRowTimeLimit = 6,
  kRowScoreLimit = 7,
  kRowWeather = 8,
  kRowPlayers = 9,
  kRowHostType = 10,
  kRowSpeed = 11,
  kHostRows = 12,
};
constexpr int16_t kHostNameLimit = 16;
constexpr int16_t kLanHostType = 1;

int16_t gHostRow = -1;
int16_t gSpareRows[2] = {-1, -1};
// The choice of each row as last applied (-2: not seen yet).
int16_t gShownChoices[kHostRows] = {-2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2};

bool draws() { return !isHostWithoutView(); }

ConfigOption* hostRow(int16_t row) { return gHostSettingsTerminal != nullptr ? gHostSettingsTerminal->GetOption(row) : nullptr; }

int16_t choiceOf(int16_t row) {
  const ConfigOption* option = hostRow(row);
  return option != nullptr ? option->selected : -1;
}

void enableChatRow(int16_t row, bool enabled) {
  if (gSessionOptionsTerminal == nullptr) return;
  if (ConfigOption* option = gSessionOptionsTerminal->GetOption(row)) option->enabled = enabled ? 1 : 0;
}

// The venue row's choices from the level table, the configured venue selected.
void fillVenueRow() {
  ConfigOption* venues = hostRow(kRowVenue);
  if (venues == nullptr) return;
  int16_t n = 0;
  for (int i = 0; i < kMaxExtLevels; ++i) {
    char name[kLevelNameSize];
    copyCut(name, sizeof name, gLevelNames[i]);
    if (std::strcmp(name, kEmptyLevelName) == 0) continue;
    venues->AddChoice(n, venueKeyFromName(name, false));
    if (std::strcmp(name, gGameSettings.host_venue) == 0) {
      venues->Select(n);
      copyCut(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, gGameSettings.host_venue);
      selectLevel(1, 0, gGameSettings.host_venue);
      enableHostOption(kRowWeather, gPreLevelFlag == 0);
    }
    ++n;
  }
}

void applyVenue() {
  const ConfigOption* option = hostRow(kRowVenue);
  if (option == nullptr || option->SelectedText() == nullptr) return;
  char name[kLevelNameSize];
  copyCut(name, sizeof name, venueKeyFromName(option->SelectedText(), true));
  if (std::strcmp(name, gGameSettings.host_venue) == 0) return;
  copyCut(gGameSettings.host_venue, sizeof gGameSettings.host_venue, name);
  copyCut(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, name);
  std::snprintf(gLevelFolderPath, sizeof gLevelFolderPath, "LEVELS\\%s", name);
  selectLevel(0, 0, gGameSettings.host_venue);
  enableHostOption(kRowWeather, gPreLevelFlag == 0);
}

void applyScoreLimit(int16_t choice) {
  if (choice != 0) {
    gGameSettings.host_scorelimit = choice;
    gSessionRaceParams.scoreLimitChoice = choice;
  } else {
    choice = gGameSettings.host_scorelimit == 1 ? 4 : 1;
    gGameSettings.host_scorelimit = choice;
    if (ConfigOption* option = hostRow(kRowScoreLimit)) option->Select(choice);
  }
  mirrorHostOption(6, choice);
}

void applyHostType(int16_t choice) {
  gGameSettings.host_type = choice;
  if (choice == kLanHostType) {
    gGameSettings.network_speed = 2;
    selectSetupNetworkSpeed(2);
    // The speed row shows the LAN speed too: it is what the page's back button keeps.
    if (ConfigOption* speed = hostRow(kRowSpeed)) speed->Select(2);
    enableHostOption(kRowSpeed, false);
  } else {
    enableHostOption(kRowSpeed, true);
  }
}

// A changed choice of the current row, applied.
void applyRow(int16_t row, int16_t choice) {
  switch (row) {
    case kRowVenue: applyVenue(); break;
    case kRowStyle: break;  // every frame
    case kRowLaps: {
      const ConfigOption* option = hostRow(kRowLaps);
      gGameSettings.host_laplimit = static_cast<int16_t>(venueOptionCount(option->SelectedText()));
      break;
    }
    case kRowScoreLimit: applyScoreLimit(choice); break;
    case kRowWeather: gGameSettings.host_weather = choice; break;
    case kRowPlayers:
      gGameSettings.host_maxplayers = static_cast<int16_t>(choice + 1);
      gSessionRaceParams.maxRacers = static_cast<uint8_t>(choice + 1);
      break;
    case kRowHostType: applyHostType(choice); break;
    case kRowSpeed:
      gGameSettings.network_speed = choice;
      selectSetupNetworkSpeed(choice);
      break;
    default: break;  // time-out, stunt mode and time limit are taken when hosting starts
  }
}

void noteChoices() {
  for (int16_t row = 0; row < kHostRows; ++row) gShownChoices[row] = choiceOf(row);
}

void applyChangedRow() {
  if (gHostSettingsTerminal == nullptr) return;
  const int16_t row = gHostSettingsTerminal->selectedRow;
  if (row > 0 && row < kHostRows) {
    const int16_t choice = choiceOf(row);
    if (choice >= 0 && choice != gShownChoices[row]) applyRow(row, choice);
  }
  noteChoices();
}

// While row 0 is current the host-name line is shown and takes the typed keys.
void hostNameEntry(const OlderPageInput& in) {
  EditControl* entry = gHostNameEntry;
  if (entry == nullptr || gHostSettingsTerminal == nullptr) return;
  const bool editing = gHostRow == 2 && gHostSettingsTerminal->selectedRow == kRowHostName;
  if (editing && !entry->visible) entry->SetText(gGameSettings.host_name);
  // The row shows the host's name whether or not its line is being edited.
  const char* shown = gGameSettings.host_name[0] != '\0' ? gGameSettings.host_name : " ";
  ConfigOption* row = hostRow(kRowHostName);
  if (row != nullptr && row->SelectedText() != nullptr && std::strcmp(row->SelectedText(), shown) != 0) {
    row->SetSelectedText(shown);
  }
  entry->visible = editing ? 1 : 0;
  if (!editing || !in.pressed || in.key == kKeyCodeEnter || in.key == kKeyCodeEscape) return;
  uint8_t typing = 0, change = 0;
  entry->editFocus = 1;
  entry->HandleKey(in.key, kHostNameLimit, typing, menuMilliseconds(), change);
  if (std::strcmp(entry->Text(), gGameSettings.host_name) != 0) {
    copyCut(gGameSettings.host_name, sizeof gGameSettings.host_name, entry->Text());
    if (ConfigOption* option = hostRow(kRowHostName)) option->SetSelectedText(gGameSettings.host_name);
  }
}

void leaveToMainMenu(AbstractControl* const* controls, int16_t count, int16_t* row) {
  writeConfigFile();
  playMenuSound(89);
  gGameScreen = 1;
  gGameSubPage = 2;
  gGameRow = 2;
  SetSessionState(kStateIdle);
  // Out of the network pages the socket goes: its port is free, and nothing piles up in it unread.
  CloseGameSession();
  leaveOlderPage(controls, count, row);
}

// Host: the settings taken into the session and the chat room's rows, the teams made, the hosting
// action stored for the pending-action screen.
void startHosting(AbstractControl* const* controls, int16_t count, int16_t* row) {
  gGameSettings.network_speed = choiceOf(kRowHostType) == kLanHostType ? 2 : choiceOf(kRowSpeed);
  for (int16_t n = kRowStyle; n <= kRowPlayers; ++n) mirrorHostOption(static_cast<int16_t>(n - 1), choiceOf(n));
  if (gGameSettings.host_stuntmode == 0) {
    gSessionRaceParams.scoreLimitChoice = 0;
    gSessionRaceParams.timeLimit = gGameSettings.host_timelimit * 60;
  } else {
    gSessionRaceParams.scoreLimitChoice = gGameSettings.host_scorelimit;
    gSessionRaceParams.timeLimit = 900;
  }
  int16_t stuntMode = 0;
  if (gSessionOptionsTerminal != nullptr) gSessionOptionsTerminal->GetOptionValue(4, &stuntMode, nullptr);
  gGameSettings.host_stuntmode = stuntMode == 0 ? 0 : 1;
  enableChatRow(5, stuntMode == 0);
  enableChatRow(6, stuntMode != 0);
  if (gDedicatedHost && gHostWindowHostRequest) {
    startDedicatedHost();
    // The time-out row shows the time-out hosting takes, and the opening session reads it from there:
    // a dedicated host's comes from its window, chosen after this page was built.
    if (ConfigOption* timeOut = hostRow(kRowTimeOut)) timeOut->Select(gGameSettings.host_timeout);
    noteChoices();
    disableHostSettings();
    gHostWindowHostRequest = 0;
  } else {
    handleVenueMenu();
  }
  SaveMenuState();
  switch (gSessionRaceParams.teamMode) {
    case 0: setupFreeForAll(); break;
    case 2: setupTeams(0, true); break;
    case 1:
    case 3: setupTeams(3, true); break;
    default: break;
  }
  pendingNetworkAction = StartHostingWithLogin;
  transitFrameCounter = 0;
  gGameScreen = 36;
  leaveOlderPage(controls, count, row);
}

void sparePage(int index) {
  AbstractControl* const* controls = gHostSparePageControls[index];
  int16_t* row = &gSpareRows[index];
  const OlderPageInput in = runOlderPageInput(controls, kHostSparePageControls, row, -1, false);
  gGameSubPage = static_cast<int16_t>(*row + 1);
  if (in.escape() || (in.select() && *row == 1)) {
    leaveToMainMenu(controls, kHostSparePageControls, row);
  } else if (in.select() && *row == 0) {
    hostSubPage = 1;
  } else if (in.select() && *row == 2) {
    SaveMenuState();
    pendingNetworkAction = StartHostingWithLogin;
    transitFrameCounter = 0;
    gGameScreen = 36;
  }
  if (draws()) redrawOlderPage(controls, kHostSparePageControls);
}

}  // namespace

void selectSetupNetworkSpeed(int16_t choice) {
  if (gSetupMenu == nullptr) return;
  auto* terminal = pageControl<ConfigTerminal>(gSetupMenu->findPage(kSetupSystemTab), kSystemTerminal);
  if (terminal == nullptr) return;
  if (ConfigOption* speed = terminal->FindOption(2)) speed->Select(choice);
}

void HostSettingsPage() {
  AbstractControl* const* controls = gHostSettingsPageControls;
  constexpr int16_t n = kHostSettingsPageControls;
  if (gHostSettingsTerminal != nullptr && !gHostSettingsTerminal->filled) {
    fillVenueRow();
    gHostSettingsTerminal->filled = 1;
    noteChoices();
  }
  OlderPageInput in = runOlderPageInput(controls, n, &gHostRow, -1, true);
  gGameSubPage = static_cast<int16_t>(gHostRow + 1);
  hostNameEntry(in);
  // The rows the style uses, and the style itself into the session and the settings.
  if (const int16_t style = choiceOf(kRowStyle); style >= 0) applyHostStyle(style);
  applyChangedRow();

  if (gDedicatedHost) {
    // Every way out of a dedicated host (its Exit, the console's exit, a quit signal) passes here: the
    // window's settings, which the operator may have changed since hosting last took them, are the
    // ones the settings file keeps.
    if (gHostWindowExitRequest && isHostWithoutView()) startDedicatedHost();
    if (gIsSessionHost && gHostWindowExitRequest) {
      gHostRow = 0;
      in = OlderPageInput{true, kKeyCodeEnter};
    } else if (gIsSessionHost && gHostWindowEndHostRequest) {
      enableHostSettings();
      enableHostControl(100, true);
      showHostControl(103, false);
      showHostControl(100, true);
      gHostWindowEndHostRequest = 0;
    } else if (gHostWindowHostRequest) {
      gHostRow = 1;
      in = OlderPageInput{true, kKeyCodeEnter};
    } else if (gHostWindowExitRequest) {
      // Not hosting: the window's exit leaves through the quit page.
      leaveOlderPage(controls, n, &gHostRow);
      gGameScreen = 15;
      gGameSubPage = 1;
      gGameRow = -1;
      return;
    }
  }
  // The start-up request, and a dedicated host that left a session without being asked to end
  // hosting: host at once (the latter not while an exit is asked for).
  const bool rehost = gRehostRequested != 0 && gHostWindowExitRequest == 0;
  gRehostRequested = 0;
  if (gHostOnStart || rehost) {
    gHostOnStart = 0;
    gHostRow = 1;
    in = OlderPageInput{true, kKeyCodeEnter};
  }

  if (in.escape()) {
    leaveToMainMenu(controls, n, &gHostRow);
  } else if (in.select() && gHostRow == 0) {
    gGameSettings.network_speed = choiceOf(kRowSpeed);
    leaveToMainMenu(controls, n, &gHostRow);
  } else if (in.select() && gHostRow == 1) {
    startHosting(controls, n, &gHostRow);
  }
  if (!draws()) return;
  if (gHostPageText != nullptr) gHostPageText->Move(static_cast<int16_t>(gScreen.width / 2 - 62), 253);
  redrawOlderPage(controls, n);
}

void HostSparePageA() { sparePage(0); }
void HostSparePageB() { sparePage(1); }

void HostGameScreen() {
  switch (hostSubPage) {
    case 1: HostSettingsPage(); break;
    case 2: HostSparePageA(); break;
    case 3: HostSparePageB(); break;
    default: break;
  }
  if (draws()) queueFrontEndPicture(kHostTitlePicture, gScreen.width / 2 - 128, 73);
}

void resetHostPage() {
  hostSubPage = 1;
  gHostRow = -1;
  gSpareRows[0] = gSpareRows[1] = -1;
  for (int16_t& choice : gShownChoices) choice = -2;
}
