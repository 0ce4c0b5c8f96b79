// Small helpers the class-based menu pages share: a new row at the end of a terminal, a row's choices
// from localized keys or plain texts, a choice's text by index, a control of a page by key and class,
// the pages' back button and the way back out of a menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu.h"

// A row with the localized title appended to the terminal (null when it cannot be made).
ConfigOption* appendOptionRow(ConfigTerminal* terminal, int16_t rowId, const char* titleKey);
// A text without the blanks its field width padded it with (a localized text, a stored name).
std::string withoutTrailingBlanks(std::string text);
// Copies at most size - 1 characters of a text and the terminator.
void copyCut(char* out, size_t size, const char* text);
// Appends a choice text (copied).
void appendChoice(ConfigOption* row, const char* text);
// Appends the localized text of each key.
void appendLocalizedChoices(ConfigOption* row, const char* const* keys, int count);
// The text of choice n ("" when there is none), and replacing it.
const char* choiceText(const ConfigOption* row, int16_t n);
void setChoiceText(ConfigOption* row, int16_t n, const char* text);
// Selects n clamped into the row's choices.
void selectClamped(ConfigOption* row, int32_t n);

// The back button every page has at the bottom left of the view: sprites 231 and 230, 150 x 39.
void addPageBackButton(Menu* menu, int16_t tab, uint16_t key, MenuControlHandler* handler);
// Leaves a menu opened from the main menu or from the in-race menu: back to the in-race menu during a
// race (sub-page and row 2), else to the main menu (sub-page and row 5); the configuration is written
// and sound 89 plays.
void leaveMenu();

template <typename C>
C* pageControl(MenuPage* page, uint16_t key) {
  return page != nullptr ? dynamic_cast<C*>(page->findControl(key)) : nullptr;
}
