// The controls that print text: ScrollTextTerminal (a scrolling list of lines with optional arrows,
// selection and colour marks), EditControl and PasswordControl (one-line text entry),
// TextButton and TabScrollTextTerminal.
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/controls.h"

class ScrollTextTerminal : public AbstractControl {
 public:
  // `ignored` is taken and not used.
  ScrollTextTerminal(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t hasArrows, uint8_t framed,
                     uint8_t titleBand, uint8_t doubleSpacing, uint8_t ignored, uint8_t selectable);
  ~ScrollTextTerminal() override;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  // What port row `row` shows of a line: the line without its trailing blanks, cut to the port's width
  // (on the port's last row to one character less).
  std::string shownText(const char* text, int16_t row) const;

  void AddString(const char* text, const ControlColor* color = nullptr, int32_t column = 0);
  void Clear();
  KvString* GetLine(int16_t n) const;
  bool SetLine(int16_t n, const char* text);
  void AddStringAtTop(const char* text, const ControlColor* color = nullptr, int32_t column = 0);
  void RemoveLast();
  bool IsEmpty() const { return lineCount == 0; }

  int16_t lineCount = 0;
  int16_t firstVisible = 0;
  int16_t selected = -1;
  int16_t visibleCount = 0;
  KvString* head = nullptr;
  KvString* tail = nullptr;
  int16_t upArrowX = 0;
  int16_t upArrowY = 0;
  int16_t downArrowX = 0;
  int16_t downArrowY = 0;
  int16_t arrowWidth = 0;
  int16_t arrowHeight = 0;
  uint8_t hasArrows = 0;
  uint8_t framed = 0;
  uint8_t titleBand = 0;
  uint8_t rowLines = 0;
  uint8_t doubleSpacing = 0;
  uint8_t selectable = 0;

  static ControlTimer arrowTimer;
  static ControlTimer selectTimer;
  static ControlTimer keyTimer;

 protected:
  // For TabScrollTextTerminal: no port, no geometry.
  ScrollTextTerminal() = default;
  int16_t lineHeight() const { return doubleSpacing ? 16 : 8; }
  void placePortAndArrows();
  void deleteLines();
  bool portCreated = false;
};

// A list of a race's result rows (a row per racer, at most eight, of up to 55 columns): framed, rows 16
// apart with a line between them (eight in sight when it is 128 high), and no scroll arrows, so that a
// row's last column, a score's or the points' last digit, stands clear of the list's right edge.
ScrollTextTerminal* newResultRowsList(int16_t x, int16_t y, int16_t width, int16_t height);

class EditControl : public AbstractControl {
 public:
  EditControl(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t framed);
  ~EditControl() override;

  // Always -1; follows double clicks (change flag A).
  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  // Typing, Backspace and Delete; true exactly for 160.
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  void SetText(const char* text);
  void ClearText();
  void AppendChar(uint8_t character);
  void DeleteLastChar();
  const char* Text() const { return text; }

  // Whether the edit control takes this character as typing.
  static bool acceptsChar(uint8_t key);

  qv_TextPort editPort{};
  int32_t clickState = 0;  // double-click state 0 to 3
  char text[256] = {};
  uint8_t editFocus = 1;   // shows the cursor and accepts typing
  uint8_t framed = 0;

  static ControlTimer clickTimer;

 protected:
  // Prints into the current port what the control shows: the tail of the text that fits the port.
  // Returns the number of characters printed.
  virtual int32_t printText();
  // Where the cursor stands: after the characters shown.
  virtual int32_t shownLength() const;
  bool portCreated = false;
};

class PasswordControl : public EditControl {
 public:
  PasswordControl(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t framed);
  ~PasswordControl() override = default;

 protected:
  // One '*' a character, uncut.
  int32_t printText() override;
  int32_t shownLength() const override;
};

class TextButton : public AbstractControl {
 public:
  TextButton(const char* text, int16_t x, int16_t y, int16_t width, int16_t height);
  ~TextButton() override;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) override;
  void Move(int16_t x, int16_t y) override;

  qv_TextPort buttonPort{};
  char text[256] = {};
  uint8_t clickable = 1;
  // The look of a tab caption: kPlainCaption draws the text alone; kShownCaption the caption of what is
  // on show, lit on a gold plate (a label: no click, no hover frame); kOtherCaption one to switch to, on
  // a blue button plate with a light edge.
  enum Caption : uint8_t { kPlainCaption = 0, kShownCaption = 1, kOtherCaption = 2 };
  uint8_t caption = kPlainCaption;

  static ControlTimer clickTimer;

 private:
  bool portCreated = false;
};

class TabScrollTextTerminal : public ScrollTextTerminal {
 public:
  TabScrollTextTerminal(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t hasArrows, uint8_t flagA,
                        uint8_t flagB, uint8_t flagC);
  ~TabScrollTextTerminal() override = default;

  int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA, uint8_t& changeB,
                      uint8_t keyboardMode) override;
  bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) override;
  void Redraw() override;
  void Move(int16_t x, int16_t y) override;

  char tabCaption[16] = "First Tab";
  int16_t tabSettings[3] = {12, 1, 0};
};
