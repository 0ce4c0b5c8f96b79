// The championship menus: the main page (screen 9: choose a season, start it or continue the saved
// one), the next race (screen 10: its venue, laps, weather, sled and round, start or retire), the
// race's result (screen 12) and the standings with the season's status and unlock messages (screen
// 11), with the retire and save dialogs (kinds 6 and 7). Also what a championship race asks of them:
// the computer riders' names and levels from the standings and the sled of the race.
#pragma once

#include <cstdint>

#include "game/frontend/menu.h"

class AbstractDialog;
class ConfigTerminal;
class ScrollTextTerminal;
class OverlayButton;

class ChampMain : public Menu {
 public:
  ChampMain() : Menu(1, 247) {}
  void build() override;
  void onBack() override;
};

class ChampNext : public Menu {
 public:
  ChampNext() : Menu(1, 248) {}
  ~ChampNext() override;
  void build() override;
  void onBack() override;
};

class ChampTotal : public Menu {
 public:
  ChampTotal() : Menu(1, 249) {}
  void build() override;
  void onBack() override;
};

class ChampResult : public Menu {
 public:
  ChampResult() : Menu(1, 250) {}
  void build() override;
  void onBack() override {}
};

class ChampMainHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};
class ChampNextHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};
class ChampTotalHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};
class ChampResultHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class ChampMainTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override {}
};
class ChampNextTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override {}
};
class ChampTotalTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override {}
};
class ChampResultTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override {}
};

extern ChampMainHandler gChampMainHandler;
extern ChampNextHandler gChampNextHandler;
extern ChampTotalHandler gChampTotalHandler;
extern ChampResultHandler gChampResultHandler;
extern ChampMainTabHandler gChampMainTabHandler;
extern ChampNextTabHandler gChampNextTabHandler;
extern ChampTotalTabHandler gChampTotalTabHandler;
extern ChampResultTabHandler gChampResultTabHandler;

// The four menus (null until created).
extern Menu* gChampMainMenu;
extern Menu* gChampNextMenu;
extern Menu* gChampTotalMenu;
extern Menu* gChampResultMenu;

// Controls by key.
enum ChampMainControl : uint16_t {
  kChampMainSeason = 0,
  kChampMainDescription = 1,
  kChampMainStatus = 4,
  kChampMainBack = 7,
  kChampMainContinue = 8,
  kChampMainStart = 9,
  kChampMainRider = 10,
};
enum ChampNextControl : uint16_t {
  kChampNextTerminal = 0,
  kChampNextRetire = 1,
  kChampNextStart = 2,
  kChampNextPreview = 3,
  kChampNextDescription = 4,
};
enum ChampNextRow : int16_t {
  kChampRowVenue = 0,
  kChampRowDuration = 1,
  kChampRowWeather = 2,
  kChampRowTuning = 3,
  kChampRowRound = 4,
};
enum ChampResultControl : uint16_t { kChampResultContinue = 1, kChampResultLines = 2 };
enum ChampTotalControl : uint16_t { kChampTotalBack = 1, kChampTotalContinue = 2, kChampTotalStandings = 3, kChampTotalStatus = 6 };

// A control of one of the pages (null before the menus exist).
AbstractControl* champControl(Menu* menu, uint16_t key);

// A picture button of a championship page (normal, highlighted and disabled pictures); a label shows
// its first picture and takes no click. A framed text list with scroll arrows.
void addChampButton(Menu* menu, MenuControlHandler* handler, uint16_t key, int32_t a, int32_t b, int32_t c, int32_t x,
                    int32_t y, int16_t w, int16_t h, bool label);
void addChampList(Menu* menu, MenuControlHandler* handler, uint16_t key, int32_t x, int32_t y, int16_t w, int16_t h);

// Creates and builds the four menus (main, next, total, result); deletes them.
void createChampMenus();
void deleteChampMenus();
// Menu::run on each (screens 9, 10, 11, 12).
void runChampMainMenu();
void runChampNextMenu();
void runChampTotalMenu();
void runChampResultMenu();

// The main page for the chosen season (its setting reset to 0 when beyond the seasons): the player,
// the season's description or why it is locked, the start button's state, and the saved season's
// status line (which makes the saved season the current one).
void ShowChampStandings();
void refreshChampMainPage();
// The chosen season cannot be started (a missing circuit, or not yet won); set by ShowChampStandings.
extern uint8_t gChampSeasonLocked;

void fillChampNextPage();
void fillChampResultPage();
void fillChampTotalPage();
// The result page, then the standings page (the race end of a championship race).
void refreshChampPages();

// A yes/no dialog of the championship (kind 6 or 7) with the texts of textKey1 to textKey3.
void openChampDialog(int16_t kind, void (*yes)(AbstractDialog*), void (*no)(AbstractDialog*), const char* textKey);
void ShowChampRetireDialog();
void ShowChampSaveDialog();
void champRetireDialogFrame();
void champSaveDialogFrame();

// What a championship race reads: the computer rider of standings key `key` (its name and its level
// for the current race; false when the standings have no such row) and the sled model of the race.
bool championshipRiderForRace(int32_t key, char* name, int32_t size, int32_t* level);
int32_t championshipRaceSledModel();
