// ScrollTextTerminal and TabScrollTextTerminal: a scrolling list of lines with optional scroll arrows,
// row lines, a selection bar and colour marks.
#include <algorithm>
#include <new>
#include <string>

#include "engine/base/game_hooks.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"

namespace {

constexpr int16_t kArrowSize = 12;
constexpr int32_t kUpArrowPicture = 63;
constexpr int32_t kDownArrowPicture = 61;
constexpr ControlColor kSelectionBlue{0, 0, 255};
// The text starts this far inside the list's left edge: past the frame's two pixels and a pixel's gap.
// It runs to the scroll arrows' black column or to the frame on the right, so that a list 460 wide
// with arrows holds 55 characters a row, as its longest lines have.
constexpr int16_t kTextInset = 3;

KvString* newLine(const char* text, const ControlColor* color, int32_t column) {
  KvString* line = new (std::nothrow) KvString(text, color, column);
  if (line == nullptr) FatalClientError("ScrollTextTerminal::AddString - Failed to allocate memory");
  return line;
}

}  // namespace

// The ninth parameter is ignored, and row lines come with double spacing. The parameters hide the
// members of the same name, so the body goes through this-> where it needs the stored 0 or 1.
ScrollTextTerminal::ScrollTextTerminal(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t hasArrows,
                                       uint8_t framed, uint8_t titleBand, uint8_t doubleSpacing, uint8_t,
                                       uint8_t selectable)
    : hasArrows(hasArrows ? 1 : 0),
      framed(framed),
      titleBand(titleBand),
      rowLines(doubleSpacing ? 1 : 0),
      doubleSpacing(doubleSpacing ? 1 : 0),
      selectable(selectable) {
  setBounds(x, y, width, height);
  arrowWidth = this->hasArrows ? kArrowSize : 0;
  arrowHeight = this->hasArrows ? kArrowSize : 0;
  // A list 460 wide with arrows gets 460 - 12 - 8 = 440 pixels, which is 55 characters of 8.
  const int16_t portWidth = this->hasArrows ? width - arrowWidth - 8 : width - 5;
  const int16_t portHeight = height - 8;
  createControlTextPort(&port, x + kTextInset, y + 5, portWidth, portHeight);
  portCreated = true;
  placePortAndArrows();
  // A double-spaced line takes a text row and a blank one, but the last needs no blank below it,
  // hence the added 8. A port 72 high has 9 rows and shows (72 + 8) / 16 = 5 lines, on rows 0, 2,
  // 4, 6 and 8; single-spaced it shows 9.
  visibleCount = doubleSpacing ? (portHeight + 8) / 16 : portHeight / 8;
}

ScrollTextTerminal::~ScrollTextTerminal() {
  deleteLines();
  if (portCreated) releaseControlTextPort(&port);
}

// Everything here derives from the list's box, so it must run again whenever the position changes.
// The arrows are 12 pixels in size and start 15 before the right edge, which leaves 3 pixels to
// that edge; the down arrow keeps the same distance from the bottom.
void ScrollTextTerminal::placePortAndArrows() {
  port.screenX = x + kTextInset;
  port.screenY = y + 5;
  upArrowX = downArrowX = x + width - 15;
  upArrowY = y + 3;
  downArrowY = y + height - 15;
}

void ScrollTextTerminal::deleteLines() {
  for (KvString* line = head; line != nullptr;) {
    // The link is read first because the line is gone after the delete.
    KvString* next = line->next;
    delete line;
    line = next;
  }
  // The line count, scroll position and selection are left as they are; Clear resets them itself.
  head = tail = nullptr;
}

void ScrollTextTerminal::AddString(const char* text, const ControlColor* color, int32_t column) {
  KvString* line = newLine(text, color, column);
  line->previous = tail;
  if (tail != nullptr) tail->next = line;
  else head = line;
  tail = line;
  ++lineCount;
  // A line added below the window scrolls the list to its end, even when the player had scrolled
  // up. With five visible lines and the top at 0, the sixth gives 5 >= 0 + 5 and moves the top to
  // 1. The selection stays on its line number.
  if (lineCount - 1 >= firstVisible + visibleCount) firstVisible = static_cast<int16_t>(lineCount - visibleCount);
  needsRedraw = 1;
}

void ScrollTextTerminal::AddStringAtTop(const char* text, const ControlColor* color, int32_t column) {
  KvString* line = newLine(text, color, column);
  line->next = head;
  if (head != nullptr) head->previous = line;
  else tail = line;
  head = line;
  ++lineCount;
  // The other lines have all moved down by one, so the view returns to the top and the new line
  // becomes the selected one.
  firstVisible = 0;
  selected = 0;
  needsRedraw = 1;
}

void ScrollTextTerminal::RemoveLast() {
  if (tail == nullptr) return;
  KvString* last = tail;
  // Removing the only line leaves tail null, and head must then be cleared as well or it would
  // point at the deleted line.
  tail = last->previous;
  if (tail != nullptr) tail->next = nullptr;
  else head = nullptr;
  delete last;
  --lineCount;
  firstVisible = 0;
  selected = 0;
  needsRedraw = 1;
}

void ScrollTextTerminal::Clear() {
  deleteLines();
  lineCount = 0;
  firstVisible = 0;
  // No line is selected afterwards, so an index read from the list can't refer to a line that is
  // gone.
  selected = -1;
  needsRedraw = 1;
}

// Walks from the head, so the cost grows with n; a negative n or one past the end gives null.
// Redraw calls it once for the top line and then follows the links.
KvString* ScrollTextTerminal::GetLine(int16_t n) const {
  if (n < 0) return nullptr;
  KvString* line = head;
  for (int16_t i = 0; line != nullptr && i < n; ++i) line = line->next;
  return line;
}

bool ScrollTextTerminal::SetLine(int16_t n, const char* text) {
  KvString* line = GetLine(n);
  if (line == nullptr) return false;
  line->set(text);
  needsRedraw = 1;
  return true;
}

// The return value is -1 in every case; a new selection is reported through changeB.
int16_t ScrollTextTerminal::HandleMouse(MouseState& mouse, int16_t px, int16_t py, uint32_t now, uint8_t&,
                                        uint8_t& changeB, uint8_t) {
  if (!mouse.down[0]) return -1;
  // A held button scrolls on at the time its state was taken in (see ConfigTerminal::HandleMouse).
  const uint32_t heldAt = mouseHeldTicks(mouse, now);
  // A fresh press scrolls at once; a held button scrolls again when 100 ticks have passed since
  // the last mark.
  if (hasArrows && lineCount > visibleCount && (mouse.pressed[0] || arrowTimer.atLeast(heldAt, 100))) {
    if (insideBox(px, py, upArrowX, upArrowY, arrowWidth, arrowHeight)) {
      if (firstVisible > 0) {
        --firstVisible;
        playMenuSound(5);
        selected = -1;
      }
      arrowTimer.mark(heldAt);
      needsRedraw = 1;
    } else if (insideBox(px, py, downArrowX, downArrowY, arrowWidth, arrowHeight)) {
      if (firstVisible + visibleCount < lineCount) ++firstVisible;
      arrowTimer.mark(heldAt);
      needsRedraw = 1;
    }
  }
  // The text area ends 4 pixels before the arrows, so a click on an arrow does not also select a
  // line.
  if (selectTimer.after(now, 100) && highlight && selectable && (!hasArrows || px < upArrowX - 4)) {
    const int32_t line = (py - port.screenY) / lineHeight() + firstVisible;
    // Integer division rounds toward zero, so a point just above the port would also come out as
    // the first visible line; the test on py rules that out. The other test ignores clicks below
    // the last line.
    if (py >= port.screenY && line < lineCount) {
      selected = static_cast<int16_t>(line);
      changeB = 1;
      selectTimer.mark(now);
      needsRedraw = 1;
    }
  }
  return -1;
}

// True is returned for Enter alone; the arrow keys report through change. Keys within 100 ticks of
// the last accepted one are dropped, and a key the list does not use leaves the timer unmarked.
bool ScrollTextTerminal::HandleKey(uint8_t key, int16_t, uint8_t&, uint32_t now, uint8_t& change) {
  if (!keyTimer.atLeast(now, 100)) return false;
  if (key == kKeyCodeEnter) {
    keyTimer.mark(now);
    return true;
  }
  if (key == kKeyCodeUp) {
    // The window and the selection move together, so the bar keeps its place on screen: top 3 and
    // selection 5 become 2 and 4. Once the top is reached only the bar moves. With nothing
    // selected, the first key selects the top line of the window as it stands after the scroll.
    if (firstVisible > 0) --firstVisible;
    if (lineCount > 0 && selectable) {
      if (selected == -1) selected = firstVisible;
      else if (selected > 0) --selected;
    }
  } else if (key == kKeyCodeDown) {
    // The window moves first because the limit on the selection below uses the new top. With five
    // of ten lines visible, top 0 and selection 4, the top becomes 1 and the selection may go to
    // 5, the last visible line.
    if (firstVisible + visibleCount < lineCount) ++firstVisible;
    if (lineCount > 0 && selectable) {
      if (selected == -1) selected = firstVisible;
      else if (selected < lineCount - 1 && selected < firstVisible + visibleCount - 1) ++selected;
    }
  } else {
    return false;
  }
  keyTimer.mark(now);
  change = 1;
  needsRedraw = 1;
  return false;
}

bool ScrollTextTerminal::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) {
  return hitTestPort(px, py, keyboardMode, arrowWidth);
}

void ScrollTextTerminal::Move(int16_t nx, int16_t ny) {
  // -1 means that this coordinate stays as it is.
  if (nx != -1) x = nx;
  if (ny != -1) y = ny;
  placePortAndArrows();
  needsRedraw = 1;
}

std::string ScrollTextTerminal::shownText(const char* text, int16_t row) const {
  // For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0, so the
  // whole string is erased.
  std::string shown(text != nullptr ? text : "");
  // The blanks at its end print nothing the cleared port does not show already.
  shown.erase(shown.find_last_not_of(' ') + 1);
  // A character in the port's last cell moves the cursor past the port's end, which scrolls the port up
  // a row: the last row keeps its last cell free (a one-row list would otherwise show nothing).
  const int16_t columns = row >= port.rows - 1 ? port.columns - 1 : port.columns;
  // In a port of 55 columns and 5 rows, rows 0 to 3 hold 55 characters and row 4 holds 54. The
  // lower limit of 0 matters because a negative column count would turn into a huge size.
  if (shown.size() > static_cast<size_t>(std::max<int16_t>(columns, 0))) shown.resize(std::max<int16_t>(columns, 0));
  return shown;
}

void ScrollTextTerminal::Redraw() {
  if (!visible || !controlsDraw()) return;
  const int16_t step = lineHeight();
  if (rowLines) {
    // Starts at 1 since the lines separate neighbours; each lies one pixel above its 16-pixel row.
    for (int16_t i = 1; i < visibleCount; ++i) {
      drawControlRect(x + 3, y + 16 * i - 1, width - arrowWidth - 6, 1, kControlBlack);
    }
  }
  if (framed) drawControlFrame(x, y, width, height, highlight != 0, kControlBlack);
  if (hasArrows) {
    drawControlRect(upArrowX - 3, y + 3, 3, height - 6, kControlBlack);
    drawControlRect(upArrowX - 2, y + 2, 1, height - 4, kControlBlack);
    queueFrontEndPicture(kUpArrowPicture, upArrowX, upArrowY);
    queueFrontEndPicture(kDownArrowPicture, downArrowX, downArrowY);
  }
  if (titleBand) drawControlRect(x, y - 20, width, 16, kControlBlack);

  // Frames, arrows, marks and the selection bar are drawn on every call, but the text is printed
  // only when the port is to be reprinted. needsRedraw is cleared only after such a reprint, so a
  // request that was not served stays pending.
  const bool reprint = beginControlReprint(&port, needsRedraw);
  const int16_t rowsPerLine = doubleSpacing ? 2 : 1;
  KvString* line = GetLine(firstVisible);
  for (int16_t i = 0; line != nullptr && i < visibleCount; ++i, line = line->next) {
    if (line->color != nullptr) {
      drawControlRect(port.screenX + 8 * line->column - 1, port.screenY + i * step - 1, 8, 8, *line->color);
    }
    // Skips just the printing; the colour mark above has been drawn for this line already.
    if (!reprint || i * rowsPerLine >= port.rows) continue;
    printControlRow(i * rowsPerLine, shownText(line->text(), static_cast<int16_t>(i * rowsPerLine)).c_str());
  }
  if (reprint) needsRedraw = 0;
  // A selection scrolled out of the window keeps its number but gets no bar.
  if (selected >= firstVisible && selected < firstVisible + visibleCount) {
    drawControlRect(port.screenX - 1, port.screenY + (selected - firstVisible) * step - 1, port.pixelWidth, 8,
                    kSelectionBlue);
  }
  redrawControlPort(&port);
}

// Framed, double-spaced with row lines, without arrows, title band or selection. The result is
// null when memory runs out, so the caller has to check it.
ScrollTextTerminal* newResultRowsList(int16_t x, int16_t y, int16_t width, int16_t height) {
  return new (std::nothrow) ScrollTextTerminal(x, y, width, height, 0, 1, 0, 1, 0, 0);
}

// ---- TabScrollTextTerminal ----------------------------------------------------------------------------

TabScrollTextTerminal::TabScrollTextTerminal(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t hasArrows,
                                             uint8_t, uint8_t, uint8_t) {
  setBounds(x, y, width, height);
  this->hasArrows = hasArrows ? 1 : 0;
  arrowWidth = arrowHeight = this->hasArrows ? kArrowSize : 0;
  // The text starts 6 pixels in from the left and top. A list 300 wide with arrows has 300 - 12 -
  // 9 = 279 pixels for it, and a height of 86 leaves 80, or 10 rows.
  createControlTextPort(&port, x + 6, y + 6, width - arrowWidth - 9, height - 6);
  portCreated = true;
  visibleCount = (height - 6) / 8;
}

// Mouse, keys, drawing and moving do nothing in this class: the results are fixed at -1 and false,
// and the position set by the constructor stays.
int16_t TabScrollTextTerminal::HandleMouse(MouseState&, int16_t, int16_t, uint32_t, uint8_t&, uint8_t&, uint8_t) {
  return -1;
}

bool TabScrollTextTerminal::HandleKey(uint8_t, int16_t, uint8_t&, uint32_t, uint8_t&) { return false; }

void TabScrollTextTerminal::Redraw() {}

void TabScrollTextTerminal::Move(int16_t, int16_t) {}
