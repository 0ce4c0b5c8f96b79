// Helpers of the option-row pages.
#include "game/frontend/option_rows.h"

#include <cstring>
#include <new>

#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/settings/config_file.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"

// Builds and edits the choice rows of a settings terminal and holds a few helpers shared by menu
// pages. A row is made here and handed to its terminal, and its choices are then appended,
// reworded or selected by index. The helpers that take a row accept null, so a page can pass on a
// failed append without testing it.
ConfigOption* appendOptionRow(ConfigTerminal* terminal, int16_t rowId, const char* titleKey) {
  if (terminal == nullptr) return nullptr;
  auto* row = new (std::nothrow) ConfigOption(getMenuString(titleKey), rowId);
  if (row == nullptr) return nullptr;
  // A row the terminal refuses still belongs to this function, so it is deleted before null is
  // returned.
  if (!terminal->InsertOption(terminal->rowCount, row)) {
    delete row;
    return nullptr;
  }
  return row;
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void copyCut(char* out, size_t size, const char* text) {
  if (out == nullptr || size == 0) return;
  // A size of 8 measures at most 7 characters, which leaves out[7] for the terminator; a null text
  // gives an empty string.
  const size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
  if (length > 0) std::memcpy(out, text, length);
  out[length] = '\0';
}

void appendChoice(ConfigOption* row, const char* text) {
  if (row != nullptr) row->AddChoice(row->choiceCount, text);
}

void appendLocalizedChoices(ConfigOption* row, const char* const* keys, int count) {
  for (int i = 0; i < count; ++i) appendChoice(row, getMenuString(keys[i]));
}

namespace {
// Choices form a linked list, so index n is reached by n steps; a negative index or one past the
// end gives null.
KvString* choiceAt(const ConfigOption* row, int16_t n) {
  if (row == nullptr || n < 0) return nullptr;
  KvString* choice = row->choices;
  for (int16_t i = 0; choice != nullptr && i < n; ++i) choice = choice->next;
  return choice;
}
}  // namespace

const char* choiceText(const ConfigOption* row, int16_t n) {
  const KvString* choice = choiceAt(row, n);
  return choice != nullptr ? choice->text() : "";
}

void setChoiceText(ConfigOption* row, int16_t n, const char* text) {
  if (KvString* choice = choiceAt(row, n)) choice->set(text);
}

void selectClamped(ConfigOption* row, int32_t n) {
  if (row == nullptr || row->choiceCount <= 0) return;
  if (n < 0) n = 0;
  // With 4 choices, 9 becomes 3 and -1 becomes 0; a row without choices has returned above, since
  // it has no valid index.
  if (n >= row->choiceCount) n = row->choiceCount - 1;
  row->Select(static_cast<int16_t>(n));
}

void addPageBackButton(Menu* menu, int16_t tab, uint16_t key, MenuControlHandler* handler) {
  const int32_t VW = gGameViewPort.width, VH = gGameViewPort.height;
  auto* back = new (std::nothrow)
      OverlayButton(231, 230, 230, static_cast<int16_t>(VW / 2 - 234), static_cast<int16_t>(VH - 42), 150, 39);
  if (back != nullptr) menu->addControl(tab, key, back, handler);
}

void leaveMenu() {
  if (gRaceRunning) {
    gGameScreen = 35;
    gGameSubPage = gGameRow = 2;
  } else {
    gGameScreen = 1;
    gGameSubPage = gGameRow = 5;
  }
  writeConfigFile();
  playMenuSound(89);
}
