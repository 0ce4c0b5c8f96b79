// The menu framework: a Menu is a full-screen menu with a title picture and a few tabs; each tab owns
// a MenuPage, a fixed-size list of controls bound to MenuControlHandler objects (global, data-less
// objects that build their page and react to its controls' events); a tab may also have a
// MenuTabHandler that refreshes its page every frame after drawing. The menu frame calls Menu::run
// once a frame for the menu of the current screen.
#pragma once

#include <cstdint>

#include "game/frontend/controls.h"

class Menu;
class MenuPage;
class OverlayButton;
class TabButton;

class MenuControlHandler {
 public:
  virtual ~MenuControlHandler() = default;
  // Creates the controls of the handler's page and adds them to the menu (Menu::addControl).
  virtual void buildPage(Menu* menu) = 0;
  virtual void reserved() {}
  // The control under the pointer: its key, whether a key press (or click) arrived in this frame and
  // that press's code.
  virtual void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) = 0;
};

class MenuTabHandler {
 public:
  virtual ~MenuTabHandler() = default;
  // Every frame after the page is drawn.
  virtual void update(MenuPage* page) = 0;
};

inline constexpr uint16_t kNoControlKey = 0xFFFF;

class MenuPage {
 public:
  MenuPage(int16_t capacity, Menu* owner);
  ~MenuPage();
  MenuPage(const MenuPage&) = delete;
  MenuPage& operator=(const MenuPage&) = delete;

  // The first free entry's index; the capacity when full (nothing stored).
  int16_t addControl(uint16_t key, AbstractControl* control, MenuControlHandler* handler);
  AbstractControl* findControl(uint16_t key) const;
  void draw();
  // Highlights the control with that key and no other (0xFFFF: none); clears every edit focus.
  void setActive(uint16_t key);
  void handleInput(bool pressed, uint8_t key);

  struct Entry {
    uint16_t key = kNoControlKey;
    MenuControlHandler* handler = nullptr;
  };

  int16_t hit = -1;
  int16_t capacity = 0;
  AbstractControl** controls = nullptr;
  Entry* entries = nullptr;
  Menu* owner = nullptr;
};

class Menu {
 public:
  Menu(int16_t tabCount, int32_t titlePicture);
  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // Creates the tabs and fills the pages; called once right after construction.
  virtual void build() {}
  // The back key arrived.
  virtual void onBack() {}

  void addTab(int16_t tabKey, int32_t currentPicture, int32_t otherPicture, MenuTabHandler* handler,
              int16_t pageCapacity);
  void addControl(int16_t tabKey, uint16_t controlKey, AbstractControl* control, MenuControlHandler* handler);
  MenuPage* findPage(int16_t tabKey) const;
  void selectTab(int16_t tabKey);
  void setTabShown(int16_t tabKey, uint8_t shown);
  void updateTab(int16_t tabIndex);
  void drawTabs();
  void run();

  struct TabEntry {
    int16_t key = -1;
    MenuTabHandler* handler = nullptr;
    uint8_t shown = 0;
  };

  int16_t tabCount = 0;
  int16_t currentTab = -1;
  TabButton** tabButtons = nullptr;
  TabEntry* tabs = nullptr;
  MenuPage** pages = nullptr;
  int32_t titlePicture = -1;
  OverlayButton* titleButton = nullptr;

 private:
  int16_t tabIndex(int16_t tabKey) const;
};

// The hover rule over a list of controls: -1 while a dialog is open; else the first control whose
// HitTest (pointer, keyboard mode) answers true, -1 for none. On a change the previous control's
// highlight is cleared and the new one's set. `previous` is the hit of the last frame.
int16_t hoverControls(AbstractControl* const* controls, int16_t count, int16_t previous);

// The class-based menus (null until created).
extern Menu* gMainMenu;
extern Menu* gSetupMenu;
extern Menu* gGameSetupMenu;
extern Menu* gSinglePlayMenu;
extern Menu* gRecordsMenu;

// Creates and builds the menus that exist; once, by the front-end graphics set-up.
void createMenus();
// Deletes them (at exit).
void destroyMenus();
// Menu::run on the respective menu (nothing while it does not exist).
void runMainMenu();
void runSetupMenu();
void runGameSetupMenu();
void runSinglePlayMenu();
void runRecordsMenu();
