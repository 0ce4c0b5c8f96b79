// ConfigOption and ConfigTerminal: option rows with their choices, and the control that shows, scrolls
// and steps them.
#include "game/frontend/config_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/game_hooks.h"
#include "game/frontend/menu_state.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"

namespace {

constexpr int16_t kArrowSize = 12;
constexpr int16_t kRowPitch = 16;
constexpr int32_t kUpArrowPicture = 63;
constexpr int32_t kDownArrowPicture = 61;
constexpr int32_t kSelectionPicture = 50;
constexpr size_t kRowLineLimit = 63;  // longer row lines are cut
constexpr ControlColor kYellow{255, 255, 0};

}  // namespace

// ---- ConfigOption -------------------------------------------------------------------------------------

ConfigOption::ConfigOption(const char* text, int16_t rowId) : rowId(rowId) {
  // A null text becomes an empty title, so the copy below always has a terminated string to work
  // on, and length + 1 carries the terminator along.
  const char* source = text != nullptr ? text : "";
  const size_t length = std::strlen(source);
  title = static_cast<char*>(std::malloc(length + 1));
  if (title == nullptr) FatalClientError("Out of memory");
  std::memcpy(title, source, length + 1);
}

// The row owns its title and its chain of choices. The next pointer is read before the delete,
// because the link goes away with the choice.
ConfigOption::~ConfigOption() {
  std::free(title);
  for (KvString* choice = choices; choice != nullptr;) {
    KvString* next = choice->next;
    delete choice;
    choice = next;
  }
}

// The new choice ends up at index position. The first one must be given position 0, later ones 1
// to choiceCount, so nothing can be put in front of the head. With three choices, position 1
// inserts behind the first and position 3 appends. A refused position or null text leaves the list
// as it was.
bool ConfigOption::AddChoice(int16_t position, const char* text) {
  if (text == nullptr) return false;
  if (choiceCount == 0 ? position != 0 : (position < 1 || position > choiceCount)) return false;
  KvString* choice = new (std::nothrow) KvString(text, nullptr, 0);
  if (choice == nullptr) FatalClientError("Out of memory");
  if (choiceCount == 0) {
    choices = choice;
  } else {
    KvString* after = choices;
    // Walks position - 1 links, to the choice that will stand just before the new one; the range
    // check above guarantees that it exists.
    for (int16_t i = 1; i < position; ++i) after = after->next;
    choice->previous = after;
    choice->next = after->next;
    if (after->next != nullptr) after->next->previous = choice;
    after->next = choice;
  }
  ++choiceCount;
  // The first choice added becomes the selected one, so a row is without a selection only while it
  // has no choices.
  if (selected < 0) selected = 0;
  return true;
}

// An index out of range is refused and the former selection stays.
bool ConfigOption::Select(int16_t n) {
  if (n < 0 || n >= choiceCount) return false;
  selected = n;
  return true;
}

const char* ConfigOption::SelectedText() const {
  if (selected < 0) return "";
  const KvString* choice = choices;
  for (int16_t i = 0; choice != nullptr && i < selected; ++i) choice = choice->next;
  return choice != nullptr ? choice->text() : "";
}

// Overwrites the text of the selected choice itself; it does not look for a choice with that text.
// HandleMouse uses this to put the key prompt into a binding row.
bool ConfigOption::SetSelectedText(const char* text) {
  if (selected < 0) return false;
  KvString* choice = choices;
  for (int16_t i = 0; choice != nullptr && i < selected; ++i) choice = choice->next;
  if (choice == nullptr) return false;
  choice->set(text);
  return true;
}

// Steps with wrap-around: of three choices, forward from 2 gives 0 and backward from 0 gives 2. If
// nothing is selected, either direction lands on choice 0.
void ConfigOption::Step(bool forward) {
  if (choiceCount <= 0) return;
  if (selected < 0) {
    selected = 0;
  } else if (forward) {
    selected = static_cast<int16_t>(selected + 1 >= choiceCount ? 0 : selected + 1);
  } else {
    selected = static_cast<int16_t>(selected == 0 ? choiceCount - 1 : selected - 1);
  }
}

// ---- ConfigTerminal -----------------------------------------------------------------------------------

ConfigTerminal::ConfigTerminal(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t hasArrows,
                               uint8_t framed, uint8_t titleBand)
    : hasArrows(hasArrows ? 1 : 0), framed(framed), titleBand(titleBand) {
  setBounds(x, y, width, height);
  arrowWidth = arrowHeight = this->hasArrows ? kArrowSize : 0;
  // A row takes 16 pixels, and the 8 added let a last row count when at least half its pitch fits:
  // a height of 100 gives 108 / 16 = 6 rows.
  visibleCount = (height + 8) / kRowPitch;
  // The port holds the rows' lines of text and no more: as tall as the box, it reached 6 pixels below
  // it, and the software renderer's fill of it covered the frame's bottom line and what lay under it.
  const int16_t textHeight = static_cast<int16_t>(std::max(1, 2 * visibleCount - 1) * 8);
  // Rows are printed on every second 8-pixel text line and the last needs no blank line after it,
  // so 6 rows need 11 lines, 88 pixels. The box height is the upper bound.
  createControlTextPort(&port, x + 6, y + 6, width - arrowWidth - 9, std::min(height, textHeight));
  portCreated = true;
  placePortAndArrows();
}

// Rows that were inserted belong to the terminal and are deleted with it, so a caller must not
// delete them or keep pointers to them beyond this point.
ConfigTerminal::~ConfigTerminal() {
  for (ConfigOption* row = rows; row != nullptr;) {
    ConfigOption* next = row->next;
    delete row;
    row = next;
  }
  if (portCreated) releaseControlTextPort(&port);
}

// Derives the port's and the arrows' places from the box, for the constructor and for Move alike,
// so x, y, width and height must be set first. With x 100 and width 200 the 12-pixel arrows start
// at 285, which leaves 3 pixels to the box's right edge.
void ConfigTerminal::placePortAndArrows() {
  port.screenX = x + 6;
  port.screenY = y + 6;
  upArrowX = downArrowX = x + width - 15;
  upArrowY = y + 3;
  downArrowY = y + height - 15;
}

// Follows the position rule of AddChoice: 0 for an empty list, otherwise 1 to rowCount. On true
// the terminal owns the row; on false it stays the caller's, which is why AppendOption deletes it.
bool ConfigTerminal::InsertOption(int16_t position, ConfigOption* row) {
  if (row == nullptr) return false;
  if (rowCount == 0 ? position != 0 : (position < 1 || position > rowCount)) return false;
  if (rowCount == 0) {
    rows = row;
    row->previous = row->next = nullptr;
  } else {
    ConfigOption* after = GetOption(static_cast<int16_t>(position - 1));
    row->previous = after;
    row->next = after->next;
    if (after->next != nullptr) after->next->previous = row;
    after->next = row;
  }
  ++rowCount;
  ++listCount;
  needsRedraw = 1;
  return true;
}

// Counts hidden rows too. A negative n, or one past the end, gives null, and callers rely on that
// when selectedRow is -1.
ConfigOption* ConfigTerminal::GetOption(int16_t n) const {
  if (n < 0) return nullptr;
  ConfigOption* row = rows;
  for (int16_t i = 0; row != nullptr && i < n; ++i) row = row->next;
  return row;
}

ConfigOption* ConfigTerminal::FindOption(int16_t n) const {
  if (n < 0 || n > rowCount) return nullptr;
  return GetOption(n);
}

// Either output pointer may be null when the caller does not want that value; with no such row
// both outputs are left untouched.
bool ConfigTerminal::GetOptionValue(int16_t n, int16_t* selectedIndex, const char** selectedText) const {
  const ConfigOption* row = FindOption(n);
  if (row == nullptr) return false;
  if (selectedIndex != nullptr) *selectedIndex = row->selected;
  if (selectedText != nullptr) *selectedText = row->SelectedText();
  return true;
}

int16_t ConfigTerminal::rowOnLine(int32_t line, int16_t py) const {
  // The second test is needed because integer division rounds toward zero: a pointer 10 pixels
  // above the port gives -4 / 16 = 0, which would pass for the first line.
  if (line < 0 || py - port.screenY + 6 < 0) return -1;
  int32_t shown = 0;
  int16_t index = firstVisible;
  for (ConfigOption* row = GetOption(firstVisible); row != nullptr; row = row->next, ++index) {
    if (!row->visible) continue;
    if (shown == line) return index;
    ++shown;
  }
  return -1;
}

int16_t ConfigTerminal::RowAt(int16_t px, int16_t py) const {
  if (px < port.screenX || (hasArrows && px >= upArrowX - 4) || px >= port.screenX + port.width) return -1;
  const int32_t line = (py - port.screenY + 6) / kRowPitch;
  if (line >= visibleCount) return -1;
  return rowOnLine(line, py);
}

int16_t ConfigTerminal::HandleMouse(MouseState& mouse, int16_t px, int16_t py, uint32_t now, uint8_t&,
                                    uint8_t& changeB, uint8_t keyboardMode) {
  if (isHostWithoutView() || rowCount == 0) return 0;

  // A clicked binding row waits, over the following calls, for the left and then the right button to
  // go up before it asks for the key.
  if (bindingWait >= 0) {
    // The two tests run in sequence, so a call that finds both buttons up passes through both
    // stages at once.
    if (bindingWait == 0 && !mouse.down[0]) bindingWait = 1;
    if (bindingWait == 1 && !mouse.down[1]) {
      bindingWait = -1;
      playMenuSound(6);
      if (ConfigOption* row = GetOption(selectedRow)) row->SetSelectedText(getMenuString("ControlsPress"));
      waitingForKey = 1;
      needsRedraw = 1;
    }
    return 0;
  }

  // A click on an arrow is the arrow's: it scrolls the list and no row takes it. With the pointer in the
  // arrows' column no row is under it, and none stays selected from where the pointer passed before.
  const bool overRows = !hasArrows || px < upArrowX - 4;
  if (!keyboardMode && !overRows) selectedRow = -1;
  const bool onUpArrow = hasArrows && insideBox(px, py, upArrowX, upArrowY, arrowWidth, arrowHeight);
  const bool onDownArrow = hasArrows && insideBox(px, py, downArrowX, downArrowY, arrowWidth, arrowHeight);
  // Each press acts at once; a held button acts again at its intervals, judged at the time its state
  // was taken in (a button let go while a slow frame ran is not taken for one held all that time).
  const uint32_t heldAt = mouseHeldTicks(mouse, now);
  // Scrolling is possible only with more rows than fit. A fresh press acts at once; after that the
  // timer, which the row stepping below shares, must reach 200.
  if (mouse.down[0] && hasArrows && rowCount > visibleCount && (mouse.pressed[0] || arrowTimer.atLeast(heldAt, 200))) {
    if (onUpArrow) {
      if (firstVisible > 0) {
        --firstVisible;
        selectedRow = -1;
        playMenuSound(5);
      }
      arrowTimer.mark(heldAt);
      needsRedraw = 1;
    } else if (onDownArrow) {
      // Stops when the last row is on the last line: with 10 rows and 6 visible, firstVisible goes
      // no higher than 4.
      if (firstVisible + visibleCount < rowCount) ++firstVisible;
      arrowTimer.mark(heldAt);
      needsRedraw = 1;
    }
  }
  if (onUpArrow || onDownArrow) return 0;

  if (!keyboardMode && overRows) {
    int32_t line = (py - port.screenY + 6) / kRowPitch;
    // A pointer below the last line is taken as being on it, whereas RowAt reports no row there.
    if (line > visibleCount - 1) line = visibleCount - 1;
    selectedRow = rowOnLine(line, py);
    // Redraw places the selection box by this line, so it is kept together with the row index.
    selectedLine = static_cast<int16_t>(line);
    // Comparing with the remembered row makes the sound play once on entering a row, not on every
    // call while the pointer rests there.
    if (selectedRow != rememberedRow) {
      const ConfigOption* row = GetOption(selectedRow);
      if (row != nullptr && row->visible && active) playMenuSound(5);
      rememberedRow = selectedRow;
    }
  }

  // A click steps only the row under the pointer: one beside the rows (by the arrows) steps none.
  if (!keyboardMode && !overRows) return 0;
  const bool pressed = mouse.pressed[0] || mouse.pressed[1];
  if (selectedRow < 0 || !(mouse.down[0] || mouse.down[1]) || !active) return 0;
  if (!pressed && !arrowTimer.atLeast(heldAt, 300)) return 0;
  needsRedraw = 1;
  ConfigOption* row = GetOption(selectedRow);
  if (row == nullptr || !row->visible) return 0;
  if (row->kind == 0) {
    // The left button steps forward and the right one backward; if both are pressed, left wins.
    // For a held button the down state decides, since pressed is no longer set.
    row->Step(pressed ? mouse.pressed[0] != 0 : mouse.down[0] != 0);
    playMenuSound(6);
    arrowTimer.mark(heldAt);
    changeB = 1;
    return 1;
  }
  // A row of another kind has no stepping by mouse: this starts the wait handled at the top of the
  // method, which swallows mouse input until both buttons are up.
  bindingWait = 0;
  return 0;
}

// Returns true only for Enter on a selected row of an active terminal. Left and Right step the
// row's choice and report it through change, still returning false.
bool ConfigTerminal::HandleKey(uint8_t key, int16_t, uint8_t&, uint32_t now, uint8_t& change) {
  if (rowCount == 0) return false;
  if (key == kKeyCodeEnter) {
    if (!active || selectedRow < 0) return false;
    keyTimer.mark(now);
    return true;
  }
  if (key == kKeyCodeLeft || key == kKeyCodeRight) {
    ConfigOption* row = active ? GetOption(selectedRow) : nullptr;
    if (row == nullptr) return false;
    row->Step(key == kKeyCodeRight);
    keyTimer.mark(now);
    change = 1;
    needsRedraw = 1;
  }
  return false;
}

bool ConfigTerminal::HitTest(int16_t px, int16_t py, uint8_t keyboardMode) {
  // From the port's corner, the box's height high (the port may be shorter than the box).
  return hitTestBox(px, py, keyboardMode, port.screenX, port.screenY, port.width + arrowWidth + 4, height);
}

void ConfigTerminal::Move(int16_t nx, int16_t ny) {
  x = nx;
  // A ny of -1 means keep the present y, for a purely horizontal move.
  if (ny != -1) y = ny;
  placePortAndArrows();
  needsRedraw = 1;
}

void clearConfigChoices(ConfigOption* option) {
  for (KvString* choice = option->choices; choice != nullptr;) {
    KvString* next = choice->next;
    delete choice;
    choice = next;
  }
  // All three fields must be reset together: AddChoice accepts position 0 only when choiceCount is
  // 0 and selects the new choice only when selected is negative, and a stale choices pointer would
  // be freed again by the destructor.
  option->choices = nullptr;
  option->choiceCount = 0;
  option->selected = -1;
}

ConfigOption* ConfigTerminal::AppendOption(int16_t rowId, const char* title) {
  auto* option = new (std::nothrow) ConfigOption(title, rowId);
  if (option == nullptr) return nullptr;
  // rowCount is a valid position in both cases: 0 for an empty list, otherwise the place behind
  // the last row.
  if (!InsertOption(rowCount, option)) {
    delete option;
    return nullptr;
  }
  return option;
}

// Writes "title: choice", cut to 63 characters and to what fits in out, always terminated, and
// returns the length kept. A size of 20 keeps at most 19 characters. size must be at least 1,
// since size - 1 would wrap around at 0.
int32_t formatConfigRow(const ConfigOption& row, char* out, size_t size) {
  char line[512];
  std::snprintf(line, sizeof line, "%s: %s", row.Title(), row.SelectedText());
  const size_t length = std::strlen(line) > kRowLineLimit ? kRowLineLimit : std::strlen(line);
  const size_t kept = length < size - 1 ? length : size - 1;
  std::memcpy(out, line, kept);
  out[kept] = 0;
  return static_cast<int32_t>(kept);
}

void ConfigTerminal::Redraw() {
  // Leaving here keeps needsRedraw set, so the request is not lost while the control cannot be
  // drawn.
  if (!visible || !controlsDraw()) return;
  if (framed) drawControlFrame(x, y, width, height, highlight != 0, highlight ? kYellow : kControlWhite);
  if (hasArrows) {
    queueFrontEndPicture(kUpArrowPicture, upArrowX, upArrowY);
    queueFrontEndPicture(kDownArrowPicture, downArrowX, downArrowY);
  }
  if (titleBand) drawControlRect(x, y - 20, width, 16, kControlBlack);
  if (framed) {
    // Divider lines every 16 pixels between the rows: a height of 100 gives five, at y + 16 to y +
    // 80.
    for (int16_t i = 1; i < height / kRowPitch; ++i) drawControlRect(x + 3, y + kRowPitch * i, width - 6, 1, kControlBlack);
  }

  const ConfigOption* chosen = GetOption(selectedRow);
  if (chosen != nullptr && selectedRow >= firstVisible && selectedLine >= 0 && selectedLine < visibleCount &&
      highlight && active && chosen->visible) {
    const char* title = chosen->Title();
    const char* choice = chosen->SelectedText();
    int32_t blanks = 0;
    while (title[blanks] == ' ') ++blanks;
    const int32_t titleLength = static_cast<int32_t>(std::strlen(title));
    // Leading blanks of the title are an indent that the box skips. A choice starting with a blank
    // gets a box based on the port's width; otherwise the text decides: "Laps" with "3" gives 5 *
    // 8 + 26 = 66, of which 16 cover the ": " between them.
    const int32_t boxWidth = choice[0] == ' '
                                 ? port.pixelWidth - 8 * blanks
                                 : (titleLength + static_cast<int32_t>(std::strlen(choice)) - blanks) * 8 + 26;
    const int32_t lineY = port.screenY + kRowPitch * selectedLine;
    const int32_t boxX = port.screenX + 8 * blanks;
    drawControlRect(boxX - 4, lineY - 4, boxWidth, 1, kControlWhite);
    drawControlRect(boxX - 4, lineY + 9, boxWidth, 1, kControlWhite);
    drawControlRect(boxX - 7, lineY - 4, 3, 14, kControlWhite);
    drawControlRect(boxX + boxWidth - 7, lineY - 4, 3, 14, kControlWhite);
    queueFrontEndPicture(kSelectionPicture, port.screenX + 8 * titleLength + 1, lineY - 6);
  }

  beginControlReprint(&port, 1);
  char line[kRowLineLimit + 1];
  int16_t shown = 0;
  for (const ConfigOption* row = GetOption(firstVisible); row != nullptr && shown < visibleCount; row = row->next) {
    if (!row->visible) continue;
    if (2 * shown < port.rows) {
      formatConfigRow(*row, line, sizeof line);
      printControlRow(2 * shown, line);
    }
    ++shown;
  }
  needsRedraw = 0;
  redrawControlPort(&port);
}
