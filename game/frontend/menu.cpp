// The menu framework: menus with their tabs and pages, the pages' input and drawing, and the hover rule.
#include "game/frontend/menu.h"

#include <new>

#include "engine/base/game_hooks.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"

namespace {

// Runs tabbed menus: it finds the control under the pointer, hands it the input and draws the
// result. Menu::run reads one key, tests the tab buttons, then passes the same key to the current
// tab's MenuPage, which repeats the hover test on its own controls and calls the handler of the
// one it hits. A click is turned into Enter on both levels, so handlers need to test for one key
// only. Tabs must be added before controls, since controls are stored in the page of their tab.
constexpr int16_t kTabWidth = 84;
constexpr int16_t kTabHeight = 24;
constexpr int16_t kTabY = 90;
constexpr int16_t kTabStep = 86;

// On a 1024-pixel screen the first tab starts at 512 - 246 = 266 and the next at 352, which leaves
// 2 pixels between buttons 84 wide.
int16_t firstTabX() { return static_cast<int16_t>(gScreen.width / 2 - 246); }

// A real key: the reader's 171 (no key down) and 0 (a held key waiting) are no key for the menus.
bool realKey(bool pressed, uint8_t key) { return pressed && key != kKeyCodeNoKey && key != 0; }

}  // namespace

int16_t hoverControls(AbstractControl* const* controls, int16_t count, int16_t previous) {
  int16_t hit = -1;
  // While a dialog is open nothing is hit, so the page behind it drops its highlights and none of
  // its handlers is called.
  if (gCurrentDialog == nullptr) {
    for (int16_t i = 0; i < count; ++i) {
      if (controls[i] != nullptr && controls[i]->HitTest(gMenuPointer.x, gMenuPointer.y, gMenuKeyboardMode)) {
        // The search stops at the first hit, so where controls overlap the one earlier in the list
        // wins.
        hit = i;
        break;
      }
    }
  }
  if (hit != previous) {
    if (previous >= 0 && previous < count && controls[previous] != nullptr) controls[previous]->highlight = 0;
    if (hit >= 0) controls[hit]->highlight = 1;
  }
  return hit;
}

// ---- MenuPage -----------------------------------------------------------------------------------------

MenuPage::MenuPage(int16_t capacity, Menu* owner)
    : capacity(capacity),
      controls(new AbstractControl*[capacity > 0 ? capacity : 1]()),
      entries(new Entry[capacity > 0 ? capacity : 1]),
      owner(owner) {}

MenuPage::~MenuPage() {
  for (int16_t i = 0; i < capacity; ++i) {
    // The page owns the controls it has stored and deletes them here; the handlers are not its own
    // and stay alive.
    if (entries[i].key != kNoControlKey) delete controls[i];
  }
  delete[] controls;
  delete[] entries;
}

// Duplicate keys are not refused: both controls are stored, findControl returns the first and
// setActive highlights both.
int16_t MenuPage::addControl(uint16_t key, AbstractControl* control, MenuControlHandler* handler) {
  for (int16_t i = 0; i < capacity; ++i) {
    if (entries[i].key != kNoControlKey) continue;
    entries[i].key = key;
    entries[i].handler = handler;
    controls[i] = control;
    return i;
  }
  return capacity;
}

AbstractControl* MenuPage::findControl(uint16_t key) const {
  for (int16_t i = 0; i < capacity; ++i) {
    // Free entries are skipped before the comparison, so a search for kNoControlKey gives null.
    if (entries[i].key != kNoControlKey && entries[i].key == key) return controls[i];
  }
  return nullptr;
}

void MenuPage::draw() {
  for (int16_t i = 0; i < capacity; ++i) {
    if (entries[i].key != kNoControlKey && controls[i] != nullptr) controls[i]->Redraw();
  }
}

void MenuPage::setActive(uint16_t key) {
  for (int16_t i = 0; i < capacity; ++i) {
    if (entries[i].key == kNoControlKey || controls[i] == nullptr) continue;
    controls[i]->highlight = (key != kNoControlKey && entries[i].key == key) ? 1 : 0;
    // handleInput comes through here in every call before it calls a handler, so an edit focus
    // lasts only if the handler sets it again each frame.
    if (auto* edit = dynamic_cast<EditControl*>(controls[i])) edit->editFocus = 0;
  }
}

void MenuPage::handleInput(bool pressed, uint8_t key) {
  hit = -1;
  const uint32_t now = menuMilliseconds();
  // Entries not in use take no part in the hover rule.
  AbstractControl* inUse[256];
  int16_t index[256];
  int16_t count = 0;
  for (int16_t i = 0; i < capacity && count < 256; ++i) {
    if (entries[i].key == kNoControlKey || controls[i] == nullptr) continue;
    inUse[count] = controls[i];
    // Maps a place in the packed list back to its entry. If entry 1 holds a null control, entry 2
    // sits at place 1, and a hit there must give 2.
    index[count++] = i;
  }
  // No previous hit is passed, because setActive below clears the old highlight.
  const int16_t found = hoverControls(inUse, count, -1);
  if (found >= 0) hit = index[found];
  if (hit >= 0) {
    setActive(entries[hit].key);
    uint8_t changeA = 0;
    uint8_t changeB = 0;
    if (controls[hit]->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, changeA, changeB,
                                   gMenuKeyboardMode) != 0) {
      pressed = true;
      key = kKeyCodeEnter;
    }
    // Called on mere hovering too, with pressed false, so a handler must check pressed before it
    // acts.
    if (entries[hit].handler != nullptr) entries[hit].handler->handleEvent(this, entries[hit].key, pressed, key);
  } else {
    setActive(kNoControlKey);
  }
}

// ---- Menu ---------------------------------------------------------------------------------------------

Menu::Menu(int16_t tabCount, int32_t titlePicture)
    : tabCount(tabCount),
      tabButtons(new TabButton*[tabCount > 0 ? tabCount : 1]()),
      tabs(new TabEntry[tabCount > 0 ? tabCount : 1]),
      pages(new MenuPage*[tabCount > 0 ? tabCount : 1]()),
      titlePicture(titlePicture) {}

Menu::~Menu() {
  for (int16_t i = 0; i < tabCount; ++i) {
    // A key of -1 marks a free slot, for which no page or button was made.
    if (tabs[i].key == -1) continue;
    delete pages[i];
    delete tabButtons[i];
  }
  delete titleButton;
  delete[] tabButtons;
  delete[] tabs;
  delete[] pages;
}

int16_t Menu::tabIndex(int16_t tabKey) const {
  for (int16_t i = 0; i < tabCount; ++i) {
    if (tabs[i].key != -1 && tabs[i].key == tabKey) return i;
  }
  return -1;
}

// Takes the first free slot, so tabs stand in the order they were added; with no slot left the
// call does nothing.
void Menu::addTab(int16_t tabKey, int32_t currentPicture, int32_t otherPicture, MenuTabHandler* handler,
                  int16_t pageCapacity) {
  for (int16_t i = 0; i < tabCount; ++i) {
    if (tabs[i].key != -1) continue;
    tabButtons[i] = new TabButton(otherPicture, currentPicture, otherPicture, firstTabX(), kTabY, kTabWidth, kTabHeight);
    tabs[i].key = tabKey;
    tabs[i].handler = handler;
    tabs[i].shown = 1;
    pages[i] = new MenuPage(pageCapacity, this);
    return;
  }
}

void Menu::addControl(int16_t tabKey, uint16_t controlKey, AbstractControl* control, MenuControlHandler* handler) {
  MenuPage* page = findPage(tabKey);
  // Once stored, the control belongs to the page. With an unknown tab key nothing is stored and
  // the control remains the caller's.
  if (page != nullptr) page->addControl(controlKey, control, handler);
}

MenuPage* Menu::findPage(int16_t tabKey) const {
  const int16_t i = tabIndex(tabKey);
  return i < 0 ? nullptr : pages[i];
}

void Menu::selectTab(int16_t tabKey) {
  const int16_t i = tabIndex(tabKey);
  // currentTab holds a slot index, not a tab key; an unknown key leaves the selection as it was.
  if (i >= 0) currentTab = i;
}

void Menu::setTabShown(int16_t tabKey, uint8_t shown) {
  const int16_t i = tabIndex(tabKey);
  if (i >= 0) tabs[i].shown = shown;
}

// Unlike the other tab methods, this one takes the slot index rather than the key.
void Menu::updateTab(int16_t index) {
  if (index < 0 || index >= tabCount || tabs[index].key == -1) return;
  if (tabs[index].handler != nullptr) tabs[index].handler->update(pages[index]);
}

void Menu::drawTabs() {
  if (tabCount > 1) {
    int16_t x = firstTabX();
    for (int16_t i = 0; i < tabCount; ++i) {
      // A hidden tab does not advance x, so it leaves no gap: with the second of three hidden on a
      // 1024-pixel screen, the others stand at 266 and 352.
      if (tabs[i].key == -1 || !tabs[i].shown) continue;
      tabButtons[i]->Move(x, -1);
      tabButtons[i]->state = (i == currentTab) ? 2 : 3;
      tabButtons[i]->Redraw();
      x = static_cast<int16_t>(x + kTabStep);
    }
  }
  // Made at the first draw and then kept, so its x comes from the view port width at that moment.
  // A titlePicture of -1 means no title.
  if (titlePicture != -1 && titleButton == nullptr) {
    titleButton = new OverlayButton(titlePicture, titlePicture, titlePicture,
                                    static_cast<int16_t>(gGameViewPort.width / 2 - 128), 73, 256, 32);
    titleButton->state = 3;
  }
  if (titleButton != nullptr) titleButton->Redraw();
}

void Menu::run() {
  uint8_t key = 32;
  const uint32_t now = menuMilliseconds();
  bool pressed = readMenuKeyChar(&key);
  pressed = realKey(pressed, key);
  // Comes before the hover test, which depends on the input mode.
  setMenuInputMode(pressed);

  // The tab buttons in use take part in the hover rule.
  AbstractControl* inUse[64];
  int16_t index[64];
  int16_t count = 0;
  for (int16_t i = 0; i < tabCount && count < 64; ++i) {
    if (tabs[i].key == -1 || tabButtons[i] == nullptr) continue;
    inUse[count] = tabButtons[i];
    index[count++] = i;
  }
  const int16_t found = hoverControls(inUse, count, -1);
  const int16_t tabHit = found >= 0 ? index[found] : -1;

  if (tabHit >= 0) {
    uint8_t changeA = 0;
    uint8_t changeB = 0;
    uint8_t typing = 0;
    uint8_t change = 0;
    const int16_t click = tabButtons[tabHit]->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now,
                                                          changeA, changeB, gMenuKeyboardMode);
    tabButtons[tabHit]->HandleKey(key, 0, typing, now, change);
    if (click != 0) {
      pressed = true;
      key = kKeyCodeEnter;
    }
  }
  if (pressed) {
    if (key == kKeyCodeEnter && tabHit >= 0) {
      // The switch takes effect at once: the new page gets this frame's input, Enter included, and
      // is drawn below.
      currentTab = tabHit;
      playMenuSound(89);
    } else if (key == kKeyCodeEscape) {
      for (int16_t i = 0; i < tabCount; ++i) {
        // The buttons outlive the visit to this menu, so a highlight left on would still show on
        // return.
        if (tabs[i].key != -1 && tabButtons[i] != nullptr) tabButtons[i]->highlight = 0;
      }
      onBack();
    }
  }
  drawTabs();
  // currentTab is -1 until selectTab is called, and then there is no page to run.
  if (currentTab < 0 || currentTab >= tabCount || pages[currentTab] == nullptr) return;
  pages[currentTab]->handleInput(pressed, key);
  // An event handler may have left the front end; the page must then be neither drawn nor updated.
  if (gSkipMenuDraw) return;
  pages[currentTab]->draw();
  // Runs after the draw, so what it changes on the page shows in the next frame.
  if (tabs[currentTab].handler != nullptr) tabs[currentTab].handler->update(pages[currentTab]);
}
