// The main menu, its page and tab handlers, and the actions of its buttons.
#include "game/frontend/main_menu.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/frontend/config_terminal.h"
#include "game/frontend/champ_menus.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/records_menu.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/championship.h"
#include "game/input/keyboard_chars.h"
#include "game/net/master_server.h"
#include "game/net/join_page.h"
#include "game/net/session_open.h"
#include "game/net/session_state.h"
#include "game/race/team_setup.h"
#include "game/racer/session_player.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/world/level_archive.h"
#include "game/world/pre_level_info.h"

// Builds the nine-button main page and turns a press on a button into a move to another screen.
// MainMenu::build adds one tab and lets gMainHandler fill its page; Menu::run then passes input on
// to handleEvent and, after drawing, calls update on gMainTabHandler, which forwards dedicated
// hosts and command-line starts. An action does not run the next page itself: it sets the shared
// gGameScreen, gGameSubPage and gGameRow, and the next menu frame calls the page of the new
// screen.
MainHandler gMainHandler;
MainTabHandler gMainTabHandler;
char gPreviousPlayerName[256] = {};

namespace {

constexpr uint16_t kMainButtons = 9;
// First (normal) and second (highlighted) pictures of the nine buttons.
constexpr int32_t kButtonPictures[kMainButtons][2] = {
    {167, 166}, {151, 150}, {153, 152}, {155, 154}, {157, 156}, {159, 158}, {161, 160}, {163, 162}, {165, 164},
};
constexpr uint16_t kMasterServerPort = 12402;

void goToScreen(int16_t screen) {
  gGameScreen = screen;
  gGameSubPage = 1;
  gGameRow = -1;
}

void loadProgress() { LoadUserProgress(gChampionshipSet.getUserProgress(), gGameSettings.player_name); }

// The saved-games page's text box: its hint line only.
void resetSavedGamesText() {
  if (gSavedGameInfo == nullptr) return;
  gSavedGameInfo->Clear();
  gSavedGameInfo->AddString("Put the data of the game in this list...");
}

}  // namespace

void trimPlayerName() {
  char* name = gGameSettings.player_name;
  size_t length = std::strlen(name);
  while (length > 0 && name[length - 1] == ' ') name[--length] = '\0';
  const char* fallback = getMenuString("DefaultRiderName");
  // A name of blanks only has been cut to length 0 by now and takes the fallback. If the name
  // already equals the fallback, player_name keeps its text and only gPreviousPlayerName can
  // change.
  if (length == 0 || std::strcmp(name, fallback) == 0) {
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", fallback);
    std::snprintf(gPreviousPlayerName, sizeof gPreviousPlayerName, "%s", fallback);
  }
}

void enterChampionships() {
  trimPlayerName();
  // The progress is looked up by player_name, so the trim has to come first.
  loadProgress();
  gGameScreen = 9;
  refreshChampMainPage();
  gGameSubPage = 1;
  gGameRow = -1;
  setupFreeForAll();
  ResetSessionTimers();
  gOwnSessionSlot = 1;
  gVenueListRefresh = 1;
}

void enterSingleRace() {
  trimPlayerName();
  SelectDefaultLevelName(gGameSettings.training_venue);
  loadProgress();
  gGameScreen = 28;
  setupFreeForAll();
  gGameSubPage = 1;
  gGameRow = -1;
  ResetSessionTimers();
  // Nine or more players switch the ghost mode on: 8 gives 0, 9 gives 1.
  gGameSettings.ghost_mode = gGameSettings.training_maxplayers > 8 ? 1 : 0;
  gOwnSessionSlot = 1;
  gVenueListRefresh = 1;
  updateLockFlags();
  showLockState();
}

void enterHostGame() {
  trimPlayerName();
  SelectDefaultLevelName(gGameSettings.host_venue);
  goToScreen(19);
  selectLevel(0, 0, gGameSettings.host_venue);
  if (gHostSettingsTerminal != nullptr) {
    if (ConfigOption* weather = gHostSettingsTerminal->FindOption(8)) weather->visible = gPreLevelFlag == 0 ? 1 : 0;
    if (ConfigOption* speed = gHostSettingsTerminal->FindOption(11)) speed->Select(hostNetworkSpeedChoice());
  }
}

void enterJoinGame() {
  trimPlayerName();
  SelectDefaultLevelName(gGameSettings.host_venue);
  goToScreen(18);
  // Replaces the sub page 1 that goToScreen has just set, so it must stay below that call.
  gGameSubPage = 2;
  joinSubPage = 2;
  gMasterListRequestPending = gMasterServer.isOpen ? 1 : 0;
  if (OpenGameSession()) gMasterServer.open(kMasterServerPort);
  SetSessionState(kStateBrowsing);
}

void enterQuitPage() {
  goToScreen(15);
  // Saved on the way in, because runQuitPage sets gQuitGame without writing the settings.
  writeConfigFile();
}

// ---- MainMenu -------------------------------------------------------------------------------------------

MainMenu::MainMenu() : Menu(1, 234) {}

void MainMenu::build() {
  // The tab must exist before selectTab and buildPage look it up by key 0. With a single tab,
  // drawTabs draws no tab strip.
  addTab(0, 212, 213, &gMainTabHandler, kMainButtons);
  selectTab(0);
  gMainHandler.buildPage(this);
}

void MainMenu::onBack() {
  playMenuSound(89);
  goToScreen(15);
}

void MainHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, T = gViewSize.verticalMargin;
  for (uint16_t k = 0; k < kMainButtons; ++k) {
    // A centred column: on a 1024-pixel screen x is 512 - 128 = 384, and y runs from T + 110 for k
    // = 0 to T + 366 for k = 8.
    auto* button = new (std::nothrow) OverlayButton(kButtonPictures[k][0], kButtonPictures[k][1],
                                                    kButtonPictures[k][0], static_cast<int16_t>(W / 2 - 128),
                                                    static_cast<int16_t>(T + 110 + 32 * k), 256, 32);
    if (button == nullptr) continue;
    // k is also the control key that handleEvent switches on, so the picture rows and the cases
    // must keep the same order.
    menu->addControl(0, k, button, this);
  }
}

// Runs in each frame that finds a button under the pointer, so it returns early unless Enter
// arrived; MenuPage::handleInput has already turned a click into Enter. Cases that return have set
// the sub page and row themselves. The shared reset at the end would undo enterJoinGame's sub page
// 2.
void MainHandler::handleEvent(MenuPage*, uint16_t controlKey, bool pressed, uint8_t key) {
  gGameRow = 0;
  if (!pressed || key != kKeyCodeEnter) return;
  playMenuSound(6);
  switch (controlKey) {
    case 0: enterChampionships(); return;
    case 1: enterSingleRace(); return;
    case 2: enterHostGame(); return;
    case 3: enterJoinGame(); return;
    case 4:
      setPlayerFields(gGameSettings.player_name, gGameSettings.player_password);
      gGameScreen = 7;
      break;
    case 5:
      gGameScreen = 6;
      break;
    case 6:
      resetSavedGamesText();
      gGameScreen = 4;
      listSavedGames();
      break;
    case 7:
      refreshRecordsPages();
      gGameScreen = 8;
      break;
    case 8: enterQuitPage(); return;
    default: return;
  }
  gGameSubPage = 1;
  gGameRow = -1;
}

void MainTabHandler::update(MenuPage*) {
  if (gDedicatedHost) {
    // The quit page needs no user here: on a dedicated host with the exit request or
    // gSessionLeftFlag set, runQuitPage picks row 0 and supplies Enter itself, which sets
    // gQuitGame.
    if (gIsSessionHost && gHostWindowExitRequest) {
      enterQuitPage();
    } else if (gHostWindowHostRequest) {
      startDedicatedHost();
      // Cleared so that one request starts the host once; a gSessionLeftFlag still set would send
      // a later update to the quit page.
      gHostWindowHostRequest = 0;
      gSessionLeftFlag = 0;
      showHostControl(103, false);
      showHostControl(100, true);
    } else if (gSessionLeftFlag) {
      enterQuitPage();
    } else {
      enterHostGame();
    }
  }
  if (gHostOnStart) enterHostGame();
  if (gJoinOnStart) enterJoinGame();
}
