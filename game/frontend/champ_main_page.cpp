// The championship main page (screen 9): the season chooser, the player, the season's description or
// the reason it is locked, the saved season's status line, and back, continue and start; also the
// four championship menus' creation and run routines.
#include <cstdio>
#include <new>
#include <string>

#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/race/race_time_text.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/world/level_catalogue.h"

// Builds the page for choosing a season and keeps its controls in step with
// gGameSettings.champ_season. createChampMenus allocates the menus, and build has the handler fill
// the page; later code finds the controls by key through champControl. ShowChampStandings redraws
// the page from the setting: it derives the lock and the button states, and makes a saved season
// the current championship. handleEvent then either changes the setting and redraws, or moves on
// to screen 10. That screen reads the current championship from gChampionshipSet, so it must be in
// place before the switch.
ChampMainHandler gChampMainHandler;
ChampMainTabHandler gChampMainTabHandler;
Menu* gChampMainMenu = nullptr;
Menu* gChampNextMenu = nullptr;
Menu* gChampTotalMenu = nullptr;
Menu* gChampResultMenu = nullptr;
uint8_t gChampSeasonLocked = 0;

namespace {

std::string text(const char* key) { return getMenuString(key); }

// Null when the menu, the control or the row is missing, or when the control is no ConfigTerminal,
// so callers test the result and skip the row.
ConfigOption* onlyRow(uint16_t key) {
  auto* terminal = dynamic_cast<ConfigTerminal*>(champControl(gChampMainMenu, key));
  return terminal != nullptr ? terminal->GetOption(0) : nullptr;
}

// State 0 offers the button and 1 disables it. A missing button is skipped, so this may run before
// the menus exist.
void setButtonState(uint16_t key, int32_t state) {
  if (auto* button = dynamic_cast<OverlayButton*>(champControl(gChampMainMenu, key))) button->state = state;
}

// Season availability: a missing circuit locks it; the medium and hard seasons need the 440 and 800
// sleds, the others a user-made definition or every built-in season won (venue 16).
bool seasonOpen(const ChampionshipDefinition& d, int32_t season, const UserChampionshipProgress& p) {
  if (season == 1 && !p.isSledUnlocked(0, true)) return false;
  if (season == 2 && !p.isSledUnlocked(2, true)) return false;
  if (season > 2 && !d.isUserMade() && !p.isVenueUnlocked(16, true)) return false;
  return true;
}

// "<venue> (<round>/<races>)  <position>  <points>  <time>" of the saved season.
std::string statusLine(const UserChampionshipProgress& p) {
  // The caller must make the saved season current with continueSaved first, because this text is
  // taken from the current championship.
  const ChampionshipProgress* c = p.getCurrentChampionship();
  const ChampionshipDefinition* d = c->getDefinition();
  const ChampionshipRace* race = c->getCurrentRace();
  // With no current race the line names circuit 1; an index outside gVenueTable leaves the name
  // blank. The race index counts from zero, so index 2 of 8 races reads (3/8).
  const int32_t circuit = race != nullptr ? race->circuit : 1;
  char venue[64];
  std::snprintf(venue, sizeof venue, "%s (%d/%d)", circuit >= 0 && circuit < kMaxExtLevels ? gVenueTable[circuit].name : "",
                c->getRaceIndex() + 1, d != nullptr ? d->raceCount() : 0);
  // Positions count from 1 and also pick the string: third place reads ChampPos3. At 0 or below
  // there is no row, and the line shows 0 points and a zero time.
  const int32_t position = c->getStandings()->findRowIndex(p.userName);
  char key[32];
  std::snprintf(key, sizeof key, "ChampPos%d", position);
  const std::string place = text(key);
  const ChampionshipStandings::Row* me = position > 0 ? c->getStandings()->row(position) : nullptr;
  char points[32];
  std::snprintf(points, sizeof points, "%d%s", me != nullptr ? me->points : 0, text("ChampScorePts").c_str());
  const std::string time = FormatRaceTime(me != nullptr ? me->totalTime : 0.0f);
  char line[128];
  // Each column is both padded and cut to its width, so long names cannot shift the later columns.
  // The total is 24 + 6 + 9 + 11 plus three spaces, 53 characters, well within the buffer.
  std::snprintf(line, sizeof line, "%-24.24s %-6.6s %-9.9s %-11.11s", venue, place.c_str(), points, time.c_str());
  return line;
}

template <typename M>
void createMenu(Menu*& menu) {
  // An existing menu is kept, so a second call changes nothing. The global is assigned before
  // build runs because buildPage looks up its own Continue button through gChampMainMenu; a failed
  // allocation leaves it null and skips build.
  if (menu != nullptr) return;
  menu = new (std::nothrow) M();
  if (menu != nullptr) menu->build();
}

void runMenu(Menu* menu) {
  if (menu != nullptr) menu->run();
}

// The current championship must already be the one to play: fillChampNextPage fills the next page
// from it.
void goToNextRacePage() {
  gGameScreen = 10;
  fillChampNextPage();
  gGameSubPage = 0;
  gGameRow = 0;
  playMenuSound(89);
}

}  // namespace

AbstractControl* champControl(Menu* menu, uint16_t key) {
  MenuPage* page = menu != nullptr ? menu->findPage(0) : nullptr;
  return page != nullptr ? page->findControl(key) : nullptr;
}

void createChampMenus() {
  createMenu<ChampMain>(gChampMainMenu);
  createMenu<ChampNext>(gChampNextMenu);
  createMenu<ChampTotal>(gChampTotalMenu);
  createMenu<ChampResult>(gChampResultMenu);
}

void deleteChampMenus() {
  // Clearing the pointer makes champControl return null afterwards and lets createChampMenus build
  // the menu again. Deleting a menu that was not created does nothing.
  for (Menu** menu : {&gChampMainMenu, &gChampNextMenu, &gChampTotalMenu, &gChampResultMenu}) {
    delete *menu;
    *menu = nullptr;
  }
}

void runChampMainMenu() { runMenu(gChampMainMenu); }
void runChampNextMenu() { runMenu(gChampNextMenu); }
void runChampTotalMenu() { runMenu(gChampTotalMenu); }
void runChampResultMenu() { runMenu(gChampResultMenu); }

void ChampMain::build() {
  addTab(0, 222, 223, &gChampMainTabHandler, 11);
  selectTab(0);
  gChampMainHandler.buildPage(this);
}

void ChampMain::onBack() {
  gGameScreen = 1;
  gGameSubPage = 0;
  gGameRow = 0;
  playMenuSound(89);
}

void ChampMainHandler::buildPage(Menu* menu) {
  // Terminals and lists are centred on the screen, buttons and labels on the view port. The bottom
  // buttons are 150 wide and 160 apart: in a view port 640 wide they start at 85, 245 and 405,
  // leaving 85 free on both sides.
  const int32_t W = gScreen.width, VW = gGameViewPort.width, VH = gGameViewPort.height;
  // One row each, one under the other: two rows high they overlapped, the season's frame and arrows
  // under the rider's.
  auto terminal = [&](uint16_t key, int16_t y, const char* title, bool selectable) {
    // If the allocation fails, this row is left out and the rest of the page is still built.
    auto* t = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 200), y, 506, 16, 0, 1, 0);
    if (t == nullptr) return;
    t->active = selectable ? 1 : 0;
    t->AppendOption(0, getMenuString(title));
    menu->addControl(0, key, t, this);
  };
  terminal(kChampMainSeason, 115, "ChampTermSeason", true);
  terminal(kChampMainRider, 131, "ChampMainRider", false);
  addChampList(menu, this, kChampMainDescription, W / 2 - 221, 176, 441, 170);
  addChampButton(menu, this, 2, 263, 263, 263, VW / 2 - 221, 160, 256, 32, true);
  addChampButton(menu, this, 3, 264, 264, 264, VW / 2 + 35, 160, 256, 32, true);
  addChampList(menu, this, kChampMainStatus, W / 2 - 221, 376, 441, 18);
  addChampButton(menu, this, 5, 265, 265, 265, VW / 2 - 221, 360, 256, 32, true);
  addChampButton(menu, this, 6, 266, 266, 266, VW / 2 + 35, 360, 256, 32, true);
  addChampButton(menu, this, kChampMainBack, 231, 230, 230, VW / 2 - 235, VH - 42, 150, 39, false);
  addChampButton(menu, this, kChampMainContinue, 251, 252, 253, VW / 2 - 75, VH - 42, 150, 39, false);
  addChampButton(menu, this, kChampMainStart, 254, 255, 256, VW / 2 + 85, VH - 42, 150, 39, false);
  // Continue stays disabled until ShowChampStandings finds a saved slot for the chosen season.
  setButtonState(kChampMainContinue, 1);
}

void ShowChampStandings() {
  auto* description = dynamic_cast<ScrollTextTerminal*>(champControl(gChampMainMenu, kChampMainDescription));
  auto* status = dynamic_cast<ScrollTextTerminal*>(champControl(gChampMainMenu, kChampMainStatus));
  if (description != nullptr) description->Clear();
  if (status != nullptr) status->Clear();
  ChampionshipSet& set = gChampionshipSet;
  UserChampionshipProgress& p = *set.getUserProgress();
  // From here on the setting serves as an index into the set, so it is brought into range before
  // the first use.
  if (gGameSettings.champ_season < 0 || gGameSettings.champ_season >= set.count()) gGameSettings.champ_season = 0;
  const int32_t d = gGameSettings.champ_season;
  if (ConfigOption* seasons = onlyRow(kChampMainSeason)) {
    // The choices are rebuilt on each call, so they do not pile up. They are added in season
    // order, which makes the choice number equal the season number that handleEvent stores.
    clearConfigChoices(seasons);
    static const char* const kBuiltIn[] = {"ChampSeasonEasy", "ChampSeasonMedium", "ChampSeasonHard"};
    for (int32_t i = 0; i < set.count(); ++i) {
      const std::string name = i < 3 ? text(kBuiltIn[i]) : std::string(set.definition(i)->name());
      seasons->AddChoice(seasons->choiceCount, name.c_str());
    }
    seasons->Select(static_cast<int16_t>(d));
  }
  if (ConfigOption* rider = onlyRow(kChampMainRider)) {
    clearConfigChoices(rider);
    rider->AddChoice(0, gGameSettings.player_name);
    rider->Select(0);
  }
  const ChampionshipDefinition* definition = set.definition(d);
  // A null definition counts as locked and gives no message. A missing circuit is tested before
  // seasonOpen, so its message wins even when the season has been earned.
  bool locked = definition == nullptr;
  if (definition != nullptr && definition->hasUnknownCircuit()) {
    locked = true;
    if (description != nullptr) description->AddString(text("ChampTermSeasonCircuitMissing").c_str());
  } else if (definition != nullptr) {
    locked = !seasonOpen(*definition, d, p);
    if (description != nullptr) {
      if (locked) {
        description->AddString(text("ChampTermSeasonLocked").c_str());
      } else {
        for (int32_t i = 0; i < definition->seasonLineCount(); ++i) description->AddString(definition->seasonLine(i));
      }
    }
  }
  gChampSeasonLocked = locked ? 1 : 0;
  setButtonState(kChampMainStart, locked ? 1 : 0);
  // The text of a newly chosen season starts at the top, however far the last one was scrolled.
  if (description != nullptr) description->firstVisible = 0;
  if (p.hasSavedSlot(d)) {
    setButtonState(kChampMainContinue, 0);
    // Showing a season with a saved slot already makes it current. statusLine depends on this, and
    // the Continue button then has nothing left to load.
    p.continueSaved(d);
    if (status != nullptr) status->AddString(statusLine(p).c_str());
  } else {
    setButtonState(kChampMainContinue, 1);
    if (status != nullptr) status->AddString(text("ChampMainNoGameSaved").c_str());
  }
}

void refreshChampMainPage() { ShowChampStandings(); }

void ChampMainHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  const bool select = pressed && key == kKeyCodeEnter;
  switch (controlKey) {
    case kChampMainSeason: {
      const ConfigOption* seasons = onlyRow(kChampMainSeason);
      // Events on the season row are handled whatever the key. Comparing with the setting limits
      // the redraw to a real change of season.
      if (seasons != nullptr && seasons->selected >= 0 && seasons->selected != gGameSettings.champ_season) {
        gGameSettings.champ_season = seasons->selected;
        ShowChampStandings();
      }
      return;
    }
    case kChampMainBack:
      if (select) page->owner->onBack();
      return;
    case kChampMainContinue:
      if (select) goToNextRacePage();
      return;
    case kChampMainStart:
      // A locked season (its button shows the disabled picture) is not started.
      if (select && !gChampSeasonLocked) {
        // The new championship is started before the page switch, so that the next page shows its
        // first race and not the one that was current before.
        gChampionshipSet.getUserProgress()->startChampionship(gGameSettings.champ_season);
        goToNextRacePage();
      }
      return;
    default:
      return;
  }
}
