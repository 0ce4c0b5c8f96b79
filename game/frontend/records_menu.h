// The records menu (screen 8): the best lap times and race times this machine's highscore files hold
// for a chosen venue (race times for a chosen lap count), ranked, with the player's own best line
// below the list. Two tabs, one page each; both keep the venue shown and the rider asked for, the
// race-time page also the lap count.
#pragma once

#include <cstdint>

#include "game/frontend/menu.h"

class ConfigTerminal;
class EditControl;
class ScrollTextTerminal;

class RecordsMenu : public Menu {
 public:
  RecordsMenu();
  void build() override;
  // Back to the main menu (its records row); the configuration is written.
  void onBack() override;
};

// The page handlers and the data they keep.
class RecordsPageHandler : public MenuControlHandler {
 public:
  char venue[31] = {};
  char rider[18] = {};
};

class RecordsLapTimeHandler : public RecordsPageHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class RecordsRaceTimeHandler : public RecordsPageHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
  int32_t laps = 3;  // taken from training_laplimit when the page is built
};

class RecordsLapTimeTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage* page) override;
};

class RecordsRaceTimeTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage* page) override;
};

extern RecordsLapTimeHandler gRecordsLapTimeHandler;
extern RecordsRaceTimeHandler gRecordsRaceTimeHandler;
extern RecordsLapTimeTabHandler gRecordsLapTimeTabHandler;
extern RecordsRaceTimeTabHandler gRecordsRaceTimeTabHandler;

// The pages' controls by key.
enum RecordsControl : uint16_t {
  kRecordsTerminal = 0,
  kRecordsList = 1,
  kRecordsCaptionA = 2,
  kRecordsCaptionB = 3,
  kRecordsCaptionC = 4,
  kRecordsCaptionD = 5,
  kRecordsOwnLine = 6,
  kRecordsBack = 7,
};
inline constexpr int32_t kRecordsListLines = 50;

// The list of the venue's best laps (race times of `laps` laps) and the rider's own line. The list
// keeps its scroll position while the venue and lap count stay the same, else it starts at the top.
void showLapRecords(MenuPage* page, const char* venue, const char* rider);
void showRaceRecords(MenuPage* page, const char* venue, int32_t laps, const char* rider);

// The pages (null before the menus exist), their venue terminals and lists.
MenuPage* recordsLapTimePage();
MenuPage* recordsRaceTimePage();
ConfigTerminal* recordsTerminal(MenuPage* page);
ScrollTextTerminal* recordsList(MenuPage* page);
EditControl* recordsOwnLine(MenuPage* page);

// Both lists filled once for the venue each page shows (the training venue before a page chose one)
// and the player's name; the main menu's records button runs it before it shows the menu.
void refreshRecordsPages();
