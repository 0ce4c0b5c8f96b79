// The class-based menus' objects: created and built once by the front-end graphics set-up, deleted at
// exit, and run by the menu frame for their screens.
#include "game/frontend/menu.h"

#include <new>

#include "game/frontend/champ_menus.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/records_menu.h"
#include "game/frontend/single_play_menu.h"

Menu* gMainMenu = nullptr;
Menu* gSetupMenu = nullptr;
Menu* gGameSetupMenu = nullptr;
Menu* gSinglePlayMenu = nullptr;
Menu* gRecordsMenu = nullptr;

namespace {

void runMenu(Menu* menu) {
  if (menu != nullptr) menu->run();
}

template <typename M>
void createMenu(Menu*& menu) {
  if (menu != nullptr) return;
  menu = new (std::nothrow) M();
  if (menu != nullptr) menu->build();
}

void destroyMenu(Menu*& menu) {
  delete menu;
  menu = nullptr;
}

}  // namespace

// Each menu's builder adds its menu here, in the order main, set-up, game set-up, single play,
// records; the championship menus follow.
void createMenus() {
  createMenu<MainMenu>(gMainMenu);
  createMenu<SetupMenu>(gSetupMenu);
  createMenu<GameSetupMenu>(gGameSetupMenu);
  createMenu<SinglePlayMenu>(gSinglePlayMenu);
  createMenu<RecordsMenu>(gRecordsMenu);
  createChampMenus();
}

void destroyMenus() {
  destroyMenu(gMainMenu);
  destroyMenu(gSetupMenu);
  destroyMenu(gGameSetupMenu);
  destroyMenu(gSinglePlayMenu);
  destroyMenu(gRecordsMenu);
  deleteChampMenus();
}

void runMainMenu() { runMenu(gMainMenu); }
void runSetupMenu() { runMenu(gSetupMenu); }
void runGameSetupMenu() { runMenu(gGameSetupMenu); }
void runSinglePlayMenu() { runMenu(gSinglePlayMenu); }
void runRecordsMenu() { runMenu(gRecordsMenu); }
