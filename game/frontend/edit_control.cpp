// EditControl and PasswordControl (one-line text entry with a blinking cursor) and TextButton.
#include <cstring>

#include "game/frontend/menu_state.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"

// The menu scene's blinking text cursor.
void drawBlinkingCursor(qv_TextPort* port, int32_t index, uint8_t red, uint8_t green, uint8_t blue);

namespace {

// Both halves of a double click are timed from the first press, not from the release between them.
constexpr uint32_t kDoubleClickMs = 250;
// The count leaves out the terminator: SetText writes text[255], so the array must hold at least
// 256 bytes.
constexpr int kTextCapacity = 255;

// The national letters the menu key reader produces as bytes below 0xC0.
constexpr uint8_t kNationalLetters[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x86, 0x8A, 0x8B, 0x8D,
                                        0x8E, 0x8F, 0x94, 0x95, 0x97, 0x99, 0x9A, 0x9F};

}  // namespace

// HandleKey asks this before it looks for control keys, so a code accepted here is typed and never
// reaches the Backspace or Delete branch.
bool EditControl::acceptsChar(uint8_t key) {
  if ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key >= 0xC0) {
    return true;
  }
  // strchr also finds the terminating zero of its string, so without the first test key 0 would
  // pass as a character.
  if (key != 0 && std::strchr(" :,;().-_!?+@/\\=*[]\"#%&{}$<>|'", key) != nullptr) return true;
  for (uint8_t letter : kNationalLetters) {
    if (key == letter) return true;
  }
  return false;
}

// The text port is inset 3 pixels at the sides and 5 at the top: a field of 148 by 16 gets a port
// of 142 by 10. Move repeats the offsets 3 and 5, so the two must change together.
EditControl::EditControl(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t framed) : framed(framed) {
  setBounds(x, y, width, height);
  createControlTextPort(&editPort, x + 3, y + 5, width - 6, height - 6);
  portCreated = true;
}

EditControl::~EditControl() {
  if (portCreated) releaseControlTextPort(&editPort);
}

// A null value empties the field. strncpy writes no terminator when the source has 255 characters
// or more, hence the explicit zero after it.
void EditControl::SetText(const char* value) {
  std::strncpy(text, value != nullptr ? value : "", kTextCapacity);
  text[kTextCapacity] = 0;
  needsRedraw = 1;
}

void EditControl::ClearText() {
  text[0] = 0;
  needsRedraw = 1;
}

// At 255 characters the new one is dropped without notice. The redraw request is left to the
// caller, as it is in DeleteLastChar.
void EditControl::AppendChar(uint8_t character) {
  const size_t length = std::strlen(text);
  if (length >= kTextCapacity) return;
  text[length] = static_cast<char>(character);
  text[length + 1] = 0;
}

void EditControl::DeleteLastChar() {
  const size_t length = std::strlen(text);
  if (length > 0) text[length - 1] = 0;
}

// Recognises a double click over several calls and reports it through changeA; the return value is
// -1 in every case. A press at 1000 ms gives state 1, a release at 1100 state 2, a press at 1200
// state 3, and the next release sets changeA.
int16_t EditControl::HandleMouse(MouseState& mouse, int16_t, int16_t, uint32_t now, uint8_t& changeA, uint8_t&,
                                 uint8_t) {
  const bool down = mouse.down[0] != 0;
  switch (clickState) {
    case 0:
      if (down) {
        clickTimer.mark(now);
        clickState = 1;
      }
      break;
    case 1:
      if (!down) clickState = (now - clickTimer.last <= kDoubleClickMs) ? 2 : 0;
      break;
    case 2:
      // The timeout is tested before the button, so a late second press only resets the state. If
      // the button is still down at the next call, state 0 takes it as a new first press.
      if (now - clickTimer.last > kDoubleClickMs) clickState = 0;
      else if (down) clickState = 3;
      break;
    // The second press may be held for any time; only its release completes the double click.
    default:
      if (!down) {
        changeA = 1;
        clickState = 0;
      }
      break;
  }
  return -1;
}

// Keys are taken when the field has the focus or the caller passes typing set. The result is true
// only for Enter; edits are reported through change.
bool EditControl::HandleKey(uint8_t key, int16_t maxLength, uint8_t& typing, uint32_t, uint8_t& change) {
  if (!editFocus && !typing) return false;
  bool handled = false;
  const size_t length = std::strlen(text);
  if (acceptsChar(key)) {
    handled = true;
    // At the length limit the key changes nothing but still counts as handled, so typing stays on.
    if (static_cast<int32_t>(length) < maxLength && length < kTextCapacity) {
      AppendChar(key);
      change = 1;
      needsRedraw = 1;
    }
  } else if (key == kKeyCodeBackspace) {
    // Backspace on an empty field is not handled, and so ends typing below.
    if (length > 0) {
      DeleteLastChar();
      change = 1;
      needsRedraw = 1;
      handled = true;
    }
  } else if (key == kKeyCodeDelete) {
    // Delete empties the whole field, and reports a change even if it was empty already.
    ClearText();
    change = 1;
    handled = true;
  }
  // A handled key moves the focus here while typing is on; an unhandled one, Enter included,
  // switches typing off.
  if (handled && typing) editFocus = 1;
  if (!handled) typing = 0;
  return key == kKeyCodeEnter;
}

bool EditControl::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) { return hitTestRect(px, py, keyboardMode); }

// A ny of -1 keeps the present height on screen; nx has no such value. The port has its own screen
// position and must follow with the constructor's offsets.
void EditControl::Move(int16_t nx, int16_t ny) {
  x = nx;
  if (ny != -1) y = ny;
  editPort.screenX = x + 3;
  editPort.screenY = y + 5;
  needsRedraw = 1;
}

// Shows the end of a text that is too long, keeping one cell free for the cursor. With 17 columns
// and 1 row 16 characters fit, so a text of 20 is printed from its fifth character.
int32_t EditControl::printText() {
  const size_t length = std::strlen(text);
  const int32_t cells = editPort.columns * editPort.rows - 1;
  const size_t fits = cells > 0 ? static_cast<size_t>(cells) : 0;
  const char* shown = length > fits ? text + (length - fits) : text;
  printControlText(shown);
  return static_cast<int32_t>(std::strlen(shown));
}

// Gives the cursor its cell. It applies the same limit as printText, so that in a port of two or
// more cells the cursor stands right after the last printed character.
int32_t EditControl::shownLength() const {
  const size_t length = std::strlen(text);
  const int32_t cells = editPort.columns * editPort.rows - 1;
  return cells > 0 && static_cast<int32_t>(length) > cells ? cells : static_cast<int32_t>(length);
}

void EditControl::Redraw() {
  if (!visible || !controlsDraw()) return;
  if (framed) drawControlFrame(x, y, width, height, highlight != 0, kControlWhite);
  // Text is printed only when a reprint is due, while the cursor below is drawn on each pass so
  // that it can blink.
  if (beginControlReprint(&editPort, needsRedraw)) {
    printText();
    needsRedraw = 0;
  }
  if (editFocus) {
    drawBlinkingCursor(&editPort, shownLength(), editPort.foreColor[0], editPort.foreColor[1], editPort.foreColor[2]);
  }
  redrawControlPort(&editPort);
}

// ---- PasswordControl ----------------------------------------------------------------------------------

PasswordControl::PasswordControl(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t framed)
    : EditControl(x, y, width, height, framed) {}

// Prints one star for each stored character, without the cut to the port's size that EditControl
// makes. The text itself stays readable in memory for Text() and the login.
int32_t PasswordControl::printText() {
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) printControlText("*");
  return static_cast<int32_t>(length);
}

int32_t PasswordControl::shownLength() const { return static_cast<int32_t>(std::strlen(text)); }

// ---- TextButton ---------------------------------------------------------------------------------------

TextButton::TextButton(const char* label, int16_t x, int16_t y, int16_t width, int16_t height) {
  setBounds(x, y, width, height);
  std::strncpy(text, label != nullptr ? label : "", sizeof text - 1);
  // A cell is 8 pixels wide. A label of 4 characters on a button 100 wide starts at x + 34, in a
  // port 40 wide.
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // The text centred, in a port as wide as the text and one cell more, so that a wide button's port
  // does not run past the button (nor past the screen where the button ends there).
  createControlTextPort(&buttonPort, static_cast<int16_t>(x + (width - 8 * length) / 2),
                        static_cast<int16_t>(y + height / 2 - 3), static_cast<int16_t>(8 * (length + 1)), height);
  portCreated = true;
}

TextButton::~TextButton() {
  if (portCreated) releaseControlTextPort(&buttonPort);
}

// The click timing is consulted only for a release on a clickable button, because the conditions
// are tested from left to right.
int16_t TextButton::HandleMouse(MouseState& mouse, int16_t, int16_t, uint32_t now, uint8_t&, uint8_t&, uint8_t) {
  return (clickable && mouse.released[0] && passClickTiming(clickTimer, now)) ? 1 : 0;
}

bool TextButton::HandleKey(uint8_t, int16_t, uint8_t& typing, uint32_t, uint8_t&) {
  typing = 0;
  return false;
}

// The caption of the tab on show cannot be hit. Its highlight is cleared here because hitTestRect
// is not reached.
bool TextButton::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) {
  if (caption == kShownCaption) {
    highlight = 0;
    return false;
  }
  return hitTestRect(px, py, keyboardMode);
}

// The button and its port stay where the constructor put them.
void TextButton::Move(int16_t, int16_t) {}

void TextButton::Redraw() {
  if (!visible || !controlsDraw()) return;
  if (caption != kPlainCaption) {
    // The menu's colours: the gold of the tab on show, the blue of a button with its light edge.
    constexpr ControlColor kShownPlate{180, 140, 30}, kOtherPlate{40, 80, 170}, kEdge{200, 210, 235};
    // The edge is a rectangle one pixel larger on each side; the plate drawn over it leaves a
    // border of one pixel.
    drawControlRect(x - 1, y - 1, width + 2, height + 2, caption == kShownCaption ? kControlWhite : kEdge);
    drawControlRect(x, y, width, height, caption == kShownCaption ? kShownPlate : kOtherPlate);
  }
  // Drawn after the plate, which would otherwise cover it. The side bars are 3 pixels wide and
  // reach past the button's bounds.
  if (highlight) {
    drawControlRect(x, y, width, 1, kControlWhite);
    drawControlRect(x, y + height - 1, width, 1, kControlWhite);
    drawControlRect(x - 1, y, 3, height, kControlWhite);
    drawControlRect(x + width - 1, y, 3, height, kControlWhite);
  }
  if (beginControlReprint(&buttonPort, needsRedraw)) {
    printControlText(text);
    needsRedraw = 0;
  }
  redrawControlPort(&buttonPort);
}
