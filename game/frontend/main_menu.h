// The main menu (screen 1): nine picture buttons leading to championships, a single race, hosting,
// joining, the player set-up, the options, saved games, records and the quit page. Its tab handler
// hands a dedicated host and a "/host" or "/join" start straight on to the network pages.
#pragma once

#include <cstdint>

#include "game/frontend/menu.h"

class MainMenu : public Menu {
 public:
  MainMenu();
  void build() override;
  // Escape: the quit page.
  void onBack() override;
};

class MainHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class MainTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage* page) override;
};

extern MainHandler gMainHandler;
extern MainTabHandler gMainTabHandler;

// The player's name as the player page left it before the last trim (the player page keeps it).
extern char gPreviousPlayerName[256];

// Trailing blanks cut from player_name; an empty name, or the default rider name, becomes the
// localized default rider name, in player_name and in the previous name.
void trimPlayerName();

// The main page's actions (the first four trim the player name first).
void enterChampionships();
void enterSingleRace();
void enterHostGame();
void enterJoinGame();
void enterQuitPage();
