// The championship's result page (screen 12: the race's finishers with their points) and standings
// page (screen 11: the season's standings, qualification, the unlock messages), the save dialog at a
// save point, and their refresh at the end of a championship race.
#include <cstdio>
#include <new>
#include <string>

#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_setup.h"
#include "game/race/race_time_text.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/world/level_catalogue.h"

// Shows a finished championship race to the player and carries the season on from there.
// refreshChampPages first writes the result list, which also books the racers' points, then the
// standings page, which reads those points to judge qualification and pick the unlock texts.
// Moving between the two pages refills nothing. The standings page's continue button leads to
// completeRace, directly or through the save dialog; until then the race index still names the
// race just driven, and the status texts and save-point check depend on that.
ChampTotalHandler gChampTotalHandler;
ChampTotalTabHandler gChampTotalTabHandler;
ChampResultHandler gChampResultHandler;
ChampResultTabHandler gChampResultTabHandler;

namespace {

// Null when the control found is of another type, so callers test the result before writing.
ScrollTextTerminal* list(Menu* menu, uint16_t key) { return dynamic_cast<ScrollTextTerminal*>(champControl(menu, key)); }

void addText(ScrollTextTerminal* to, const char* key) { to->AddString(getMenuString(key)); }

// Both ends count: "ChampStatusComplete" with 1 and 3 adds the texts ChampStatusComplete1,
// ChampStatusComplete2 and ChampStatusComplete3.
void addTexts(ScrollTextTerminal* to, const char* prefix, int first, int last) {
  for (int i = first; i <= last; ++i) {
    char key[48];
    std::snprintf(key, sizeof key, "%s%d", prefix, i);
    addText(to, key);
  }
}

// "<unlocked circuit text> <venue>" and a blank line, when the venue is not yet won.
void circuitMessage(ScrollTextTerminal* to, const UserChampionshipProgress& p, int32_t venue) {
  // Passing false leaves the program-wide override out, so a player who opened all venues that way
  // still reads the message.
  if (p.isVenueUnlocked(venue, false)) return;
  const std::string unlocked = getMenuString("ChampScoreUnlockedCircuit");
  const std::string line = unlocked + " " + venueKeyFromName(gVenueTable[venue].name, false);
  to->AddString(line.c_str());
  to->AddString("");
}

void message(ScrollTextTerminal* to, const char* key) {
  addText(to, key);
  to->AddString("");
}

// What the race just driven (season, round, before the progress advances) unlocks, as the player
// reads it; a season won advances the chosen-season setting.
void unlockMessages(ScrollTextTerminal* to, const UserChampionshipProgress& p, int32_t season, int32_t round) {
  // Season and race index, both from 0, share one number: season 1, race index 8 gives 108. The
  // cases are keyed on the same pairs as kUnlocks in championship_progress.cpp, so moving an
  // unlock to another race means moving its case.
  switch (season * 100 + round) {
    case 1: circuitMessage(to, p, 9); return;
    case 3: circuitMessage(to, p, 5); return;
    case 5:
      circuitMessage(to, p, 4);
      // The sled flag tells whether this season was won before. completeRace sets it after these
      // messages, so a first win still finds it locked and raises the setting, while a replayed
      // season leaves the setting alone.
      if (!p.isSledUnlocked(0, false)) {
        message(to, "ChampScoreSeasonMedium");
        ++gGameSettings.champ_season;
        message(to, "ChampScoreSled440");
      }
      return;
    case 102: circuitMessage(to, p, 15); return;
    case 105: circuitMessage(to, p, 11); return;
    case 108:
      circuitMessage(to, p, 12);
      if (!p.isSledUnlocked(2, false)) {
        message(to, "ChampScoreSeasonHard");
        ++gGameSettings.champ_season;
        message(to, "ChampScoreSled800");
      }
      if (!p.isTuningUnlocked(false)) message(to, "ChampScoreSledAll");
      return;
    case 203: circuitMessage(to, p, 6); return;
    case 207: circuitMessage(to, p, 2); return;
    case 211:
      for (int32_t venue : {7, 17, 0}) circuitMessage(to, p, venue);
      // Venue 16 marks a first win here, because this race unlocks no sled to test.
      if (!p.isVenueUnlocked(16, false)) {
        circuitMessage(to, p, 16);
        message(to, "ChampScoreSeasonAll");
        ++gGameSettings.champ_season;
      }
      return;
    default:
      return;
  }
}

bool lastRace(const ChampionshipProgress& c) {
  const ChampionshipDefinition* d = c.getDefinition();
  // Holds before completeRace advances the index: with 6 races the last has index 5, and 5 + 1
  // equals 6. Without a definition no race counts as last.
  return d != nullptr && c.getRaceIndex() + 1 == d->raceCount();
}

// The save dialog's answers: the race completed (with a saved copy for yes), the file written, and
// the next race; the main page when that was the season's last race.
void completeAndSave(bool keepCopy) {
  UserChampionshipProgress& p = *gChampionshipSet.getUserProgress();
  // Comes before the file is written, so that the file holds the new unlocks and any saved copy,
  // and before the next page is filled, so that the race index has already advanced.
  const bool over = p.completeRace(keepCopy);
  p.SaveUserProgress();
  if (over) {
    gGameScreen = 9;
    refreshChampMainPage();
  } else {
    gGameScreen = 10;
    fillChampNextPage();
  }
  closeCurrentDialog();
}

void saveYes(AbstractDialog*) { completeAndSave(true); }
// No refuses only the saved copy of the season; the race is still completed and the user file
// still written.
void saveNo(AbstractDialog*) { completeAndSave(false); }

}  // namespace

void addChampButton(Menu* menu, MenuControlHandler* handler, uint16_t key, int32_t a, int32_t b, int32_t c, int32_t x,
                    int32_t y, int16_t w, int16_t h, bool label) {
  // Positions arrive as 32-bit sums of screen sizes and are narrowed here. A failed allocation
  // gives null, and the button is then left out.
  auto* o = new (std::nothrow) OverlayButton(a, b, c, static_cast<int16_t>(x), static_cast<int16_t>(y), w, h);
  if (o == nullptr) return;
  if (label) {
    o->state = 3;
    o->clickable = 0;
  }
  menu->addControl(0, key, o, handler);
}

void addChampList(Menu* menu, MenuControlHandler* handler, uint16_t key, int32_t x, int32_t y, int16_t w, int16_t h) {
  auto* l = new (std::nothrow)
      ScrollTextTerminal(static_cast<int16_t>(x), static_cast<int16_t>(y), w, h, 1, 1, 0, 0, 0, 0);
  if (l != nullptr) menu->addControl(0, key, l, handler);
}

namespace {

// The race's result rows and the standings: eight rows apart, each whole.
void addChampResultRows(Menu* menu, MenuControlHandler* handler, uint16_t key, int32_t x, int32_t y, int16_t w,
                        int16_t h) {
  if (auto* l = newResultRowsList(static_cast<int16_t>(x), static_cast<int16_t>(y), w, h)) {
    menu->addControl(0, key, l, handler);
  }
}

}  // namespace

// ---- Result page ----------------------------------------------------------------------------------------

void ChampResult::build() {
  addTab(0, 222, 223, &gChampResultTabHandler, 5);
  selectTab(0);
  gChampResultHandler.buildPage(this);
}

void ChampResultHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, VW = gGameViewPort.width, VH = gGameViewPort.height;
  addChampButton(menu, this, 3, 269, 269, 269, VW / 2 - 230, 112, 256, 32, true);
  addChampButton(menu, this, 4, 270, 270, 270, VW / 2 + 26, 112, 256, 32, true);
  addChampResultRows(menu, this, kChampResultLines, W / 2 - 230, 128, 460, 128);
  addChampButton(menu, this, kChampResultContinue, 260, 261, 262, VW / 2 + 85, VH - 42, 150, 39, false);
}

void ChampResultHandler::handleEvent(MenuPage*, uint16_t controlKey, bool pressed, uint8_t key) {
  if (controlKey != kChampResultContinue || !pressed || key != kKeyCodeEnter) return;
  // refreshChampPages fills the standings along with this page, so changing the screen number is
  // enough.
  gGameScreen = 11;
  gGameSubPage = 0;
  gGameRow = 0;
  playMenuSound(89);
}

void fillChampResultPage() {
  // May run only once per race: besides writing the rows it adds points and times to the
  // standings, and a second run would add them again.
  ScrollTextTerminal* lines = list(gChampResultMenu, kChampResultLines);
  if (lines == nullptr) return;
  lines->Clear();
  UserChampionshipProgress& p = *gChampionshipSet.getUserProgress();
  const ChampionshipDefinition* d = p.getCurrentChampionship()->getDefinition();
  // The race end has already put the race's team manager aside for the next race's.
  const TeamManager* race = gPreviousTeamManager != nullptr ? gPreviousTeamManager : gTeamManager;
  const int32_t members = race != nullptr ? race->memberCount() : 0;
  for (int32_t position = 1; position <= members; ++position) {
    GameObject* racer = gRacerList.racerAt(position);
    if (racer == nullptr) continue;
    p.recordRaceResult(racer->name, position, racer->lastGateTime);
    // In the stunt contest the best lap column shows the finish time.
    if (gRaceStyle == 1) racer->bestLap = racer->finished ? racer->lastGateTime : 0.0f;
    const std::string time = FormatRaceTime(racer->lastGateTime);
    const std::string best = FormatRaceTime(racer->bestLap);
    char line[128];
    // Name and times are cut to fixed widths to keep the columns in line. The points come from the
    // same definition table that recordRaceResult uses.
    std::snprintf(line, sizeof line, "  %d  %-16.16s %d     %8.8s   %8.8s %7d", position, racer->name, gRaceStyle,
                  time.c_str(), best.c_str(), d != nullptr ? d->positionPoints(position) : 0);
    lines->AddString(line, &gSlotColours[racer->slot % kSlotColourCount]);
  }
}

// ---- Standings page -------------------------------------------------------------------------------------

void ChampTotal::build() {
  addTab(0, 222, 223, &gChampTotalTabHandler, 7);
  selectTab(0);
  gChampTotalHandler.buildPage(this);
}

void ChampTotal::onBack() {
  // Going back only changes the screen. The result list still holds its rows, and refilling it
  // would book the race twice.
  gGameScreen = 12;
  gGameSubPage = 0;
  gGameRow = 0;
  playMenuSound(89);
}

void ChampTotalHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, VW = gGameViewPort.width, VH = gGameViewPort.height;
  addChampButton(menu, this, 4, 271, 271, 271, VW / 2 - 230, 112, 256, 32, true);
  addChampButton(menu, this, 5, 272, 272, 272, VW / 2 + 26, 112, 256, 32, true);
  addChampResultRows(menu, this, kChampTotalStandings, W / 2 - 230, 128, 460, 128);
  // The status list starts 10 below the standings, which end at 128 + 128 = 256, and itself ends
  // at 430. With a viewport 480 high the buttons start at 438, just beneath it.
  addChampList(menu, this, kChampTotalStatus, W / 2 - 230, 266, 460, 164);
  addChampButton(menu, this, kChampTotalBack, 231, 230, 230, VW / 2 - 234, VH - 42, 150, 39, false);
  addChampButton(menu, this, kChampTotalContinue, 260, 261, 260, VW / 2 + 85, VH - 42, 150, 39, false);
}

void fillChampTotalPage() {
  const UserChampionshipProgress& p = *gChampionshipSet.getUserProgress();
  const ChampionshipProgress& c = *p.getCurrentChampionship();
  if (ScrollTextTerminal* standings = list(gChampTotalMenu, kChampTotalStandings)) {
    standings->Clear();
    const ChampionshipStandings* s = c.getStandings();
    for (int32_t i = 1; i <= s->count(); ++i) {
      const ChampionshipStandings::Row* r = s->row(i);
      const std::string time = FormatRaceTime(r->totalTime);
      char line[128];
      // getRaceIndex() + 1 is the number of races driven, because the index has not advanced yet:
      // after the first race it prints 1.
      std::snprintf(line, sizeof line, "  %d  %-16.16s             %2d   %8.8s %7d", i, r->name, c.getRaceIndex() + 1,
                    time.c_str(), r->points);
      // The remainder is taken twice because a negative key gives a negative remainder in C++.
      // With 8 colours, key -1 would give -1 at first, then 7, which is a valid index.
      standings->AddString(line, &gSlotColours[(r->key % kSlotColourCount + kSlotColourCount) % kSlotColourCount]);
    }
  }
  ScrollTextTerminal* status = list(gChampTotalMenu, kChampTotalStatus);
  if (status == nullptr) return;
  status->Clear();
  const bool last = lastRace(c);
  if (p.isQualified()) {
    if (last) {
      addTexts(status, "ChampStatusComplete", 1, 3);
      status->AddString("");
    } else {
      addTexts(status, "ChampStatusQualified", 1, 3);
    }
    // Must run before completeRace, which sets the flags these messages test and moves the race
    // index they are chosen by.
    unlockMessages(status, p, c.getChampionshipIndex(), c.getRaceIndex());
    if (last && c.getChampionshipIndex() == 2) {
      addTexts(status, "ChampCheat", 1, 5);
      status->AddString("");
      addTexts(status, "ChampGoOnline", 1, 3);
    }
  } else {
    addTexts(status, last ? "ChampStatusSeasonFailed" : "ChampStatusNotQualified", 1, 3);
  }
}

void refreshChampPages() {
  // The order matters: the result page books the points that the standings page prints and judges.
  fillChampResultPage();
  fillChampTotalPage();
}

void ChampTotalHandler::handleEvent(MenuPage*, uint16_t controlKey, bool pressed, uint8_t key) {
  if (!pressed || key != kKeyCodeEnter) return;
  if (controlKey == kChampTotalBack) {
    gGameScreen = 12;
  } else if (controlKey == kChampTotalContinue) {
    UserChampionshipProgress& p = *gChampionshipSet.getUserProgress();
    if (p.isQualified()) {
      // Asked before the race is completed, since completeRace moves the index to the next one. At
      // a save point the race stays uncompleted until the dialog is answered, and the answer picks
      // the next screen.
      if (p.isSavePointRace()) {
        ShowChampSaveDialog();
      } else if (p.completeRace(false)) {
        gGameScreen = 9;
        refreshChampMainPage();
      } else {
        gGameScreen = 10;
        fillChampNextPage();
      }
      p.SaveUserProgress();
    } else {
      // Without qualification the race is not completed: no unlocks, no advance and no write of
      // the user file.
      gGameScreen = 9;
      refreshChampMainPage();
    }
  } else {
    return;
  }
  gGameSubPage = 0;
  gGameRow = 0;
  playMenuSound(89);
}

void ShowChampSaveDialog() { openChampDialog(kDialogChampSave, saveYes, saveNo, "ChampDialogSave"); }

void champSaveDialogFrame() { yesNoDialogFrame(); }
