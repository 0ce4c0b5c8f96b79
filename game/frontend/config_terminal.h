// Option rows: ConfigOption (a title, a colon and the chosen one of its choice texts) and
// ConfigTerminal, the control that shows, scrolls and steps a list of rows by mouse and keys. Pages
// build their settings from them and read the chosen values back by row number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/controls.h"

class ConfigOption {
 public:
  ConfigOption(const char* title, int16_t rowId);
  ~ConfigOption();
  ConfigOption(const ConfigOption&) = delete;
  ConfigOption& operator=(const ConfigOption&) = delete;

  // Position 0 on an empty row, else 1 to the count (inserted after choice position - 1).
  bool AddChoice(int16_t position, const char* text);
  bool Select(int16_t n);
  const char* SelectedText() const;
  bool SetSelectedText(const char* text);
  const char* Title() const { return title; }
  // One choice forward or back, wrapping; no selection becomes choice 0.
  void Step(bool forward);

  ConfigOption* next = nullptr;
  ConfigOption* previous = nullptr;
  char* title = nullptr;
  KvString* choices = nullptr;
  int16_t choiceCount = 0;
  int16_t selected = -1;
  uint8_t kind = 0;     // 0 choice row; anything else a binding row
  uint8_t visible = 1;
  int16_t rowId = 0;
  uint8_t enabled = 1;  // cleared for a row whose setting does not apply (the pages decide what follows)
};

// A row's line as the terminal prints it, "title: choice", cut to 63 characters; returns its length.
int32_t formatConfigRow(const ConfigOption& row, char* out, size_t size);

// Removes every choice of a row; none is selected afterwards.
void clearConfigChoices(ConfigOption* option);

class ConfigTerminal : public AbstractControl {
 public:
  ConfigTerminal(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t hasArrows, uint8_t framed,
                 uint8_t titleBand);
  ~ConfigTerminal() override;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  // Position 0 on an empty terminal, else 1 to the row count (linked after row position - 1).
  bool InsertOption(int16_t position, ConfigOption* row);
  ConfigOption* GetOption(int16_t n) const;
  ConfigOption* FindOption(int16_t n) const;
  // A new row of that title and id linked after the last; null (nothing added) when it cannot be made.
  ConfigOption* AppendOption(int16_t rowId, const char* title);
  bool GetOptionValue(int16_t n, int16_t* selectedIndex, const char** selectedText) const;
  // The row shown on the line under a point (rows left of the scroll arrows only), or -1.
  int16_t RowAt(int16_t px, int16_t py) const;

  int16_t rowCount = 0;
  int16_t firstVisible = 0;
  int16_t selectedRow = -1;
  int16_t selectedLine = 0;
  int16_t visibleCount = 0;
  int16_t upArrowX = 0;
  int16_t upArrowY = 0;
  int16_t downArrowX = 0;
  int16_t downArrowY = 0;
  int16_t arrowWidth = 0;
  int16_t arrowHeight = 0;
  uint8_t hasArrows = 0;
  ConfigOption* rows = nullptr;
  int16_t listCount = 0;
  uint8_t active = 0;
  uint8_t filled = 0;
  uint8_t framed = 0;
  uint8_t titleBand = 0;
  uint8_t waitingForKey = 0;

  // A binding row's click waits for the left, then the right button to be released; the wait runs
  // over later calls (0, the left button, 1, the right button).
  int8_t bindingWait = -1;

  static ControlTimer arrowTimer;  // arrows and clicks share it
  static ControlTimer keyTimer;
  static int16_t rememberedRow;    // the hovered row of the previous call, shared by all terminals

 private:
  // The row on screen line `line` of the rows from the first visible (hidden rows take none), or -1.
  int16_t rowOnLine(int32_t line, int16_t py) const;
  void placePortAndArrows();
  bool portCreated = false;
};
