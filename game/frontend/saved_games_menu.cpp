// The saved-games menu: its three sub-pages, the list read from the folder, loading, deleting and
// playing the game in memory.
#include "game/frontend/saved_games_menu.h"

#include <cstdio>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/strings.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/older_page_frame.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/replay_file.h"
#include "game/race/replay_store.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/paths.h"

int16_t gSavedGamesSubPage = 2;
int16_t gSavedGamesRows[3] = {-1, -1, -1};
std::vector<std::string> gSavedGameFiles;

namespace {

// Asked again at each use, because startReplay sets gSkipMenuDraw in the middle of a frame and
// runGameMenu still has the title to queue after the page returns.
bool draws() { return controlsDraw() && !gSkipMenuDraw; }

// Sub-pages count from 1 and the array from 0, so sub-page 3 uses element 2. The argument must be
// 1 to 3; runGameMenu turns other values into 2 before a page runs. The reference lets a page's
// changes to its row last until the next visit.
int16_t& rowOf(int16_t subPage) { return gSavedGamesRows[subPage - 1]; }

// The entry row (gGameRow - 1) once, then cleared.
int16_t takeEntryRow() {
  // A gGameRow of 3 gives row 2, while 0 and -1 give -1 for no entry row. Clearing it afterwards
  // makes the request count for one frame; otherwise it would be made again every frame.
  const int16_t row = gGameRow >= 1 ? static_cast<int16_t>(gGameRow - 1) : -1;
  gGameRow = -1;
  return row;
}

void leaveMenu(AbstractControl* const* controls, int16_t count, int16_t value) {
  playMenuSound(89);
  gGameScreen = 1;
  // One value serves as both sub-page and row of screen 1: 1 from Escape and the back rows, 4 from
  // the third row of the tabs page.
  gGameSubPage = gGameRow = value;
  leaveOlderPage(controls, count, &rowOf(gSavedGamesSubPage));
}

void switchTo(int16_t subPage, AbstractControl* const* controls, int16_t count) {
  // This must come before the sub-page changes, since rowOf reads gSavedGamesSubPage and would
  // otherwise hand over the row of the page being opened.
  leaveOlderPage(controls, count, &rowOf(gSavedGamesSubPage));
  playMenuSound(6);
  gSavedGamesSubPage = subPage;
}

void queueSelectedTab(int32_t picture, int tab) {
  const AbstractControl* t = gSavedGamesTabs[tab];
  if (t != nullptr) queueFrontEndPicture(picture, t->x, t->y);
}

// Leaves the menu for the replay: the race starts from the replay buffers with the racers they
// recorded. (The page clears the recording switch, so that the race start plays the store back.)
void startReplay() {
  // The replay buffers must be ready before this is called: listPage has just read a file into
  // them, gamePage has set the racers' presence and run InitReplayRecording. The flags are set
  // before InitNewGame so that the race starts as a replay, and gReplayPlaying later makes
  // returnToMenu come back to this menu.
  gReplayToPlay = 1;
  gSkipMenuDraw = 1;
  gSinglePlayerRace = 0;
  gReplayRecording = 0;
  gReplayPlaying = 1;
  gReplayFinished = 0;
  gChampionshipRace = 0;
  gNetworkGame = 0;
  gMenuActive = 0;
  InitNewGame();
}

void tabsPage() {
  AbstractControl* const* controls = gSavedGamesPage1;
  constexpr int16_t n = 3;
  int16_t& row = rowOf(1);
  const OlderPageInput in = runOlderPageInput(controls, n, &row, takeEntryRow(), false);
  // Mirrors the highlighted row counted from 1, with 0 for none. It is written before the choices
  // below because leaveMenu puts its own value there.
  gGameSubPage = static_cast<int16_t>(row + 1);
  if (in.escape()) {
    leaveMenu(controls, n, 1);
  } else if (in.select() && row == 0) {
    switchTo(2, controls, n);
  } else if (in.select() && row == 1) {
    switchTo(3, controls, n);
  } else if (in.select() && row == 2) {
    leaveMenu(controls, n, 4);
  }
  if (!draws()) return;
  queueSelectedTab(41, 0);
  redrawOlderPage(controls, n);
}

void listPage() {
  AbstractControl* const* controls = gSavedGamesPage2;
  constexpr int16_t n = 6;
  int16_t& row = rowOf(2);
  const OlderPageInput in = runOlderPageInput(controls, n, &row, -1, false);
  gGameSubPage = static_cast<int16_t>(row + 1);
  // Read after the input has run, so a line selected in this frame already counts. Without a list
  // it is -1, for which savedGamePath gives an empty path, and load and delete then do nothing.
  const int16_t line = gSavedGamesList != nullptr ? gSavedGamesList->selected : -1;
  if (in.escape() || (in.select() && row == 2)) {
    leaveMenu(controls, n, 1);
  } else if (in.select() && row == 0) {
    switchTo(1, controls, n);
  } else if (in.select() && row == 1) {
    // From here the game page opens only when a race is in memory; the tabs page opens it
    // regardless, and it then shows "No game".
    if (ReplayHasData()) switchTo(3, controls, n);
  } else if (in.select() && row == 4) {
    const std::string path = savedGamePath(line);
    int32_t code = 0;
    // When the file can't be read the menu stays open and is drawn as usual.
    if (!path.empty() && readReplayFile(path.c_str(), &code)) {
      // The race came from a file, so the results table must not offer to save it again.
      gReplaySaved = 1;
      startReplay();
      leaveOlderPage(controls, n, &row);
      return;
    }
  } else if (in.select() && row == 5) {
    const std::string path = savedGamePath(line);
    if (!path.empty()) {
      platform::removeFile(path);
      // Reading the folder again keeps the lines and gSavedGameFiles in step after the delete. It
      // also empties the list, so the old line number does not carry over to the game that moves
      // up.
      listSavedGames();
    }
  }
  if (draws()) redrawOlderPage(controls, n);
}

void gamePage() {
  // Refilled every frame, so the page follows the replay buffers without being told when they
  // change.
  showSavedGameInfo();
  AbstractControl* const* controls = gSavedGamesPage3;
  constexpr int16_t n = 5;
  int16_t& row = rowOf(3);
  const OlderPageInput in = runOlderPageInput(controls, n, &row, takeEntryRow(), false);
  gGameSubPage = static_cast<int16_t>(row + 1);
  if (in.escape() || (in.select() && row == 2)) {
    leaveMenu(controls, n, 1);
  } else if (in.select() && row == 0) {
    switchTo(1, controls, n);
  } else if (in.select() && row == 1) {
    switchTo(2, controls, n);
  } else if (in.select() && row == 4 && ReplayHasData()) {
    // The race in memory plays its racers as a read file's do, and a rewind keeps them.
    for (int32_t k = 0; k < kReplaySlots; ++k) gReplayPresence[k] = gReplayStore.header.players[k].present;
    gReplayState = 2;
    InitReplayRecording();
    startReplay();
    leaveOlderPage(controls, n, &row);
    return;
  }
  if (!draws()) return;
  queueSelectedTab(45, 2);
  redrawOlderPage(controls, n);
}

}  // namespace

std::string savedGamePath(int16_t line) {
  if (line < 0 || static_cast<size_t>(line) >= gSavedGameFiles.size()) return {};
  return std::string(kSavedGamesFolder) + "\\" + gSavedGameFiles[static_cast<size_t>(line)];
}

void listSavedGames() {
  // Line n of the list and entry n of gSavedGameFiles must be the same file. Both are emptied here
  // and grow together at the end of the loop, after the last test that can skip an entry; an
  // unreadable folder leaves both empty.
  gSavedGameFiles.clear();
  if (gSavedGamesList != nullptr) gSavedGamesList->Clear();
  std::vector<platform::FolderEntry> entries;
  if (!platform::listFolder(kSavedGamesFolder, entries)) return;
  for (const platform::FolderEntry& e : entries) {
    const std::string& file = e.name;
    // A name of 255 characters and its closing zero just fill the buffer below.
    if (file == "." || file == ".." || file.empty() || file.size() > 255) continue;
    if (file.find_first_of("\\/:") != std::string::npos) continue;
    char name[256];
    std::snprintf(name, sizeof name, "%s", file.c_str());
    // Only the copy is shortened for display; the file keeps its full name for building the path.
    qv_StripPrefix(name);
    qv_StripExtension(name);
    // A name that can't be stripped is left out, and the error is cleared so that it does not make
    // the following entries fail this test too.
    if (gErrorCode != 0) {
      qv_ClearError();
      continue;
    }
    // The whole name: the time a game was saved tells apart the games of one venue (the list cuts
    // what does not fit its width).
    if (gSavedGamesList != nullptr) gSavedGamesList->AddString(localizeVenuePrefix(name));
    gSavedGameFiles.push_back(file);
  }
}

void showSavedGameInfo() {
  if (gSavedGameInfo == nullptr) return;
  gSavedGameInfo->Clear();
  if (!ReplayHasData()) {
    gSavedGameInfo->AddString("No game");
    return;
  }
  const ReplayHeader& h = gReplayStore.header;
  char line[96];
  // One character longer than the field and zeroed, so a venue that fills the whole field still
  // ends properly.
  char venue[sizeof h.race.venue + 1] = {};
  std::memcpy(venue, h.race.venue, sizeof h.race.venue);
  std::snprintf(line, sizeof line, "Level: %s", venue);
  gSavedGameInfo->AddString(line);
  std::snprintf(line, sizeof line, "Players: %d", h.race.playerCount);
  gSavedGameInfo->AddString(line);
  std::snprintf(line, sizeof line, "Flyers: %d", h.race.isSet);
  gSavedGameInfo->AddString(line);
  // The range test comes before the cast because converting a float too large for the integer is
  // undefined; a NaN fails both comparisons and gives 0. A length of 125.7 becomes 125, shown as 2
  // minutes and 5 seconds.
  const int32_t seconds = h.length > 0.0f && h.length < 1.0e7f ? static_cast<int32_t>(h.length) : 0;
  std::snprintf(line, sizeof line, "Game time: %s:%s", formatTwoDigits(seconds / 60).c_str(),
                formatTwoDigits(seconds % 60).c_str());
  gSavedGameInfo->AddString(line);
}

void runGameMenu() {
  // A page that switches sub-pages still finishes drawing itself in this frame; the new one runs
  // from the next.
  switch (gSavedGamesSubPage) {
    case 1: tabsPage(); break;
    case 3: gamePage(); break;
    default: gSavedGamesSubPage = 2; listPage(); break;
  }
  if (draws()) queueFrontEndPicture(55, gGameViewPort.width / 2 - 128, 73);
}
