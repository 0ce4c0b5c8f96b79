// The base of the front end's GUI controls and the text line they list: KvString (one line of a
// doubly linked list, with an optional colour mark), AbstractControl (position, size, highlight,
// visibility, a text port, and the five operations every control answers), and the rules the control
// classes share: the hit test, the per-class click timing, the frame lines and the dirty-port reprint.
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"
#include "game/input/input_devices.h"

// A colour of red, green and blue bytes.
struct ControlColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

class KvString {
 public:
  KvString(const char* text, const ControlColor* color, int32_t column);
  ~KvString();
  KvString(const KvString&) = delete;
  KvString& operator=(const KvString&) = delete;

  void set(const char* text);
  const char* text() const { return text_; }

  char* text_ = nullptr;   // heap copy: length + 2 bytes
  KvString* next = nullptr;
  KvString* previous = nullptr;
  const ControlColor* color = nullptr;  // not owned
  int32_t column = 0;                   // where the colour mark is drawn
};

class AbstractControl {
 public:
  AbstractControl() = default;
  virtual ~AbstractControl() = default;
  AbstractControl(const AbstractControl&) = delete;
  AbstractControl& operator=(const AbstractControl&) = delete;

  // Non-zero: a click for the menu framework (which does not read the two change flags).
  virtual int16_t HandleMouse(MouseState& mouse, int16_t x, int16_t y, uint32_t now, uint8_t& changeA,
                              uint8_t& changeB, uint8_t keyboardMode) = 0;
  virtual bool HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t now, uint8_t& change) = 0;
  virtual void Redraw() = 0;
  virtual bool HitTest(int16_t x, int16_t y, uint8_t keyboardMode) = 0;
  virtual void Move(int16_t x, int16_t y) = 0;

  qv_TextPort port{};        // the scrolling terminals' and the option rows' port
  uint8_t highlight = 0;     // under the pointer, or marked active
  uint8_t visible = 1;       // an invisible control neither draws nor answers HitTest
  uint8_t needsRedraw = 1;
  int16_t width = 0;
  int16_t height = 0;
  int16_t x = 0;
  int16_t y = 0;

 protected:
  void setBounds(int16_t nx, int16_t ny, int16_t w, int16_t h) {
    x = nx;
    y = ny;
    width = w;
    height = h;
  }
  // The common hit test: in keyboard mode the highlight unchanged; else false when not visible, else
  // the strict inside test, stored as the new highlight.
  bool hitTestRect(int16_t px, int16_t py, uint8_t keyboardMode) {
    return hitTestBox(px, py, keyboardMode, x, y, width, height);
  }
  // The scrolling terminals' test: from the port's corner, its width plus the arrows' plus 4 wide and its
  // height high.
  bool hitTestPort(int16_t px, int16_t py, uint8_t keyboardMode, int16_t arrowWidth) {
    return hitTestBox(px, py, keyboardMode, port.screenX, port.screenY, port.width + arrowWidth + 4, port.height);
  }
  // The same over another box.
  bool hitTestBox(int16_t px, int16_t py, uint8_t keyboardMode, int32_t bx, int32_t by, int32_t bw, int32_t bh);
};

// The last time of one kind of event, shared by all controls of a class. No time recorded passes.
struct ControlTimer {
  uint32_t last = 0;
  bool set = false;
  // now is more than `ms` after the last time (or none was recorded).
  bool after(uint32_t now, uint32_t ms) const { return !set || now - last > ms; }
  // now is at least `ms` after the last time (or none was recorded).
  bool atLeast(uint32_t now, uint32_t ms) const { return !set || now - last >= ms; }
  void mark(uint32_t now) {
    last = now;
    set = true;
  }
};
// The click timing rule: a click counts when now is more than 100 ms after the class's last click,
// which it then becomes.
bool passClickTiming(ControlTimer& timer, uint32_t now);
// Forgets every class's click, key, arrow and selection times (a fresh front end; tests).
void resetControlTimers();

// ---- Drawing helpers the controls share -------------------------------------------------------------

// A filled screen rectangle on the back buffer.
void drawControlRect(int32_t x, int32_t y, int32_t width, int32_t height, ControlColor color);
// The frame of a framed text control: a 3-pixel black border around the rectangle, then lines 2
// pixels thick flush with the edge when highlighted, else 1 pixel thick inset by one.
void drawControlFrame(int16_t x, int16_t y, int16_t width, int16_t height, bool highlighted, ControlColor color);
// Creates a control's text port: white on black, 8 x 8 cells, over the screen.
void createControlTextPort(qv_TextPort* port, int16_t x, int16_t y, int16_t width, int16_t height);
// Releases a created port.
void releaseControlTextPort(qv_TextPort* port);
// The reprint under the dirty rule: true when the port must be reprinted now (needs-redraw set, or the
// renderer kind is 1 or 4); then the port is current, its cursor at (0, 0) and it is cleared.
bool beginControlReprint(qv_TextPort* port, uint8_t needsRedraw);
void setControlPortCurrent(qv_TextPort* port);
// Prints a text at the start of a row of the current port, or from the cursor on.
void printControlRow(int16_t row, const char* text);
void printControlText(const char* text);
// Makes the port current and redraws it.
void redrawControlPort(qv_TextPort* port);
// A clear of the port without filling its rectangle (the fill takes the back colour, which the
// software renderer draws opaque even where it is meant to be see-through): the port made current, its
// rows blanked one by one and redrawn, so that what is printed next is drawn whole; the cursor at (0, 0).
void blankControlPortRows(qv_TextPort* port);
// Inside a box, its edges included (the scroll arrows).
inline bool insideBox(int32_t px, int32_t py, int32_t bx, int32_t by, int32_t w, int32_t h) {
  return px >= bx && px <= bx + w && py >= by && py <= by + h;
}
// Queues front-end picture n at (x, y) when it is loaded.
void queueFrontEndPicture(int32_t number, int32_t x, int32_t y);
// A dedicated host without the race view draws nothing.
bool controlsDraw();

inline constexpr ControlColor kControlBlack{0, 0, 0};
inline constexpr ControlColor kControlWhite{255, 255, 255};
