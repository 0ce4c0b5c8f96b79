// The text controls: the edit control's typing rules, what the edit and password controls print, the
// scrolling terminal's lines, keys, selection and arrows, and the text line's list operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

using front_end_test::FrontEndFixture;
using front_end_test::playedSounds;

// Adds nothing to the front-end fixture beyond a suite name. The tests build controls on top of it
// and call their handlers directly with invented clock values, so a time limit can be hit to the
// millisecond without waiting.
class TextControls : public FrontEndFixture {};

// What a control printed into its port this frame (the output buffer before the redraw), one string a
// row with trailing blanks cut.
std::vector<std::string> printedRows(const qv_TextPort& port) {
  // Rows come back top to bottom, so index 0 is the port's first row, and a row of blanks comes
  // back as an empty string.
  std::vector<std::string> rows;
  const uint8_t* cells = port.buffers[port.bufferIndex];
  for (int r = 0; r < port.rows; ++r) {
    // Cells lie row after row without terminators, so the length must be given: row 1 of a
    // 10-column port is cells 10 to 19.
    std::string row(reinterpret_cast<const char*>(cells + r * port.columns), port.columns);
    // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the erase empties the
    // string.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// The edit control's print without the redraw, to read what it printed.
template <typename Control>
class Printing : public Control {
 public:
  using Control::Control;
  // The port has to be opened for reprinting before the text is printed, and the rows are read
  // straight afterwards. The this-> prefixes are required because the base class is a template
  // parameter, whose members are not found by plain name.
  std::vector<std::string> print() {
    beginControlReprint(&this->editPort, 1);
    this->printText();
    return printedRows(this->editPort);
  }
};

// One key press: the text, focus and typing flag before it, and the same three after it with the
// return value and the change flag.
struct KeyCase {
  const char* what;
  const char* before;
  int16_t maxLength;
  uint8_t focus;
  uint8_t typing;
  uint8_t key;
  const char* after;
  bool result;     // true exactly for 160
  uint8_t change;  // the change flag
  uint8_t focusAfter;
  uint8_t typingAfter;
};

TEST_F(TextControls, EditControlKeys) {
  // Either focus or the typing flag lets a key in; with neither, nothing changes. A handled key
  // leaves typing as it was and gives focus, while an unaccepted key, a backspace on empty text
  // and enter clear typing. The change flag rises for a stored character, a backspace that removes
  // one and any delete, even on empty text, but not for a letter refused by a full control.
  const KeyCase cases[] = {
      {"letter appended", "ab", 16, 1, 0, 'c', "abc", false, 1, 1, 0},
      {"full text: handled, not grown", "abcd", 4, 1, 1, 'e', "abcd", false, 0, 1, 1},
      {"national letter", "", 16, 1, 0, 0x8A, "\x8A", false, 1, 1, 0},
      {"byte from 0xC0", "", 16, 1, 0, 0xE9, "\xE9", false, 1, 1, 0},
      {"punctuation", "a", 16, 1, 0, '@', "a@", false, 1, 1, 0},
      {"not accepted: tilde clears typing", "a", 16, 1, 1, '~', "a", false, 0, 1, 0},
      {"not accepted: 0x85", "a", 16, 1, 1, 0x85, "a", false, 0, 1, 0},
      {"backspace", "ab", 16, 1, 0, kKeyCodeBackspace, "a", false, 1, 1, 0},
      {"backspace on empty is not handled", "", 16, 1, 1, kKeyCodeBackspace, "", false, 0, 1, 0},
      {"delete clears", "abc", 16, 1, 0, kKeyCodeDelete, "", false, 1, 1, 0},
      {"delete on empty is handled", "", 16, 0, 1, kKeyCodeDelete, "", false, 1, 1, 1},
      {"typing gives focus", "", 16, 0, 1, 'x', "x", false, 1, 1, 1},
      {"no focus, no typing: nothing", "a", 16, 0, 0, 'x', "a", false, 0, 0, 0},
      {"enter", "a", 16, 1, 1, kKeyCodeEnter, "a", true, 0, 1, 0},
      {"no focus, no typing: enter is not seen", "a", 16, 0, 0, kKeyCodeEnter, "a", false, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new control for each case keeps text and focus from leaking into the next.
    EditControl edit(10, 10, 200, 20, 1);
    edit.SetText(c.before);
    edit.editFocus = c.focus;
    // HandleKey changes both flags through its arguments, so it gets local copies: the table stays
    // constant and change starts at 0.
    uint8_t typing = c.typing;
    uint8_t change = 0;
    EXPECT_EQ(edit.HandleKey(c.key, c.maxLength, typing, 1000, change), c.result);
    EXPECT_STREQ(edit.Text(), c.after);
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(edit.editFocus, c.focusAfter);
    EXPECT_EQ(typing, c.typingAfter);
  }
}

TEST_F(TextControls, EditTextStaysWithin255Characters) {
  EditControl edit(10, 10, 200, 20, 0);
  const std::string longText(300, 'a');
  // The 300 characters are cut to 255 rather than refused.
  edit.SetText(longText.c_str());
  EXPECT_EQ(std::strlen(edit.Text()), 255u);
  edit.AppendChar('b');
  EXPECT_EQ(std::strlen(edit.Text()), 255u);
  uint8_t typing = 0;
  uint8_t change = 0;
  // A maximum of 1000 passed with the key does not lift the control's own limit of 255, which
  // holds on all three ways in: setting, appending and typing.
  EXPECT_FALSE(edit.HandleKey('b', 1000, typing, 0, change));
  EXPECT_EQ(std::strlen(edit.Text()), 255u);
}

TEST_F(TextControls, EditShowsTheTailThatFitsAndPasswordOneStarACharacterUncut) {
  // A port of 10 x 1 cells: at most 9 characters are shown.
  Printing<EditControl> edit(0, 0, 86, 14, 0);
  // The sizes are asserted first because the expected strings below are worked out from ten
  // columns.
  ASSERT_EQ(edit.editPort.columns, 10);
  ASSERT_EQ(edit.editPort.rows, 1);
  edit.SetText("abcdefghijklmn");
  // Of the 14 letters a to n, the last nine, f to n, are shown: the end where typing happens stays
  // in view.
  EXPECT_EQ(edit.print()[0], "fghijklmn");

  Printing<PasswordControl> password(0, 0, 86, 22, 0);  // 10 x 2 cells
  password.SetText("secretpassword");                 // 14 characters: more than a row
  const std::vector<std::string> rows = password.print();
  // Joining the two rows counts the stars wherever the row breaks. With ten columns, 14 stars
  // cannot fit on one row, so the password is neither cut nor scrolled to its tail.
  EXPECT_EQ(rows[0] + rows[1], std::string(14, '*'));
}

// A double click is press, release, press, release, fed step by step with its own times. The first
// output flag reports it, while the return value stays -1 throughout.
TEST_F(TextControls, EditFollowsADoubleClickWithin250Ms) {
  EditControl edit(10, 10, 200, 20, 0);
  struct Step {
    bool down;
    uint32_t now;
  };
  auto run = [&](std::initializer_list<Step> steps) {
    uint8_t a = 0;
    uint8_t b = 0;
    // Clears what an unfinished sequence left behind, so each run starts with a first press.
    edit.clickState = 0;
    for (const Step& s : steps) {
      MouseState mouse;
      mouse.down[0] = s.down ? 1 : 0;
      EXPECT_EQ(edit.HandleMouse(mouse, 20, 20, s.now, a, b, 0), -1);
    }
    return a;
  };
  // The gaps are 50, 100 and 50 ms, well inside the limit.
  EXPECT_EQ(run({{true, 1000}, {false, 1050}, {true, 1150}, {false, 1200}}), 1);
  // The first release comes 300 ms after its press, so the quick second click cannot complete a
  // double click.
  EXPECT_EQ(run({{true, 1000}, {false, 1300}, {true, 1350}, {false, 1400}}), 0) << "released too late";
  // The second press comes 250 ms after the release and 300 ms after the first press, which is
  // already too late.
  EXPECT_EQ(run({{true, 1000}, {false, 1050}, {true, 1300}, {false, 1320}}), 0) << "second press too late";
}

// A terminal 100 x 48 without arrows: a port of 92 x 40, five lines of 8 pixels.
class Terminal : public TextControls {
 protected:
  void SetUp() override {
    TextControls::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // terminal would be built on a half-made front end.
    if (HasFatalFailure()) return;
    terminalOwner_ = std::make_unique<ScrollTextTerminal>(10, 10, 100, 48, 0, 0, 0, 0, 0, 1);
  }
  void TearDown() override {
    // The terminal goes before the front end it was built on is taken down.
    terminalOwner_.reset();
    TextControls::TearDown();
  }
  std::unique_ptr<ScrollTextTerminal> terminalOwner_;
  ScrollTextTerminal& terminal() { return *terminalOwner_; }
  uint8_t typing_ = 0;
  uint8_t change_ = 0;
  uint32_t now_ = 10000;

  // Sends one key 150 ms after the one before, beyond the 100 ms in which the terminal ignores
  // keys. now_ is left at the time of this key, so a test can add 99 to it to land inside that
  // window. change_ is cleared first and so tells of this key alone.
  bool key(uint8_t code) {
    now_ += 150;
    change_ = 0;
    return terminal().HandleKey(code, 0, typing_, now_, change_);
  }
};

TEST_F(Terminal, AddingToAFullTerminalKeepsTheNewLineAtTheBottom) {
  ASSERT_EQ(terminal().visibleCount, 5);
  for (int i = 0; i < 5; ++i) terminal().AddString("line");
  EXPECT_EQ(terminal().firstVisible, 0);
  terminal().AddString("sixth");
  EXPECT_EQ(terminal().firstVisible, 1);
  for (int i = 0; i < 3; ++i) terminal().AddString("more");
  // Nine lines less the five visible make 4 the first visible line.
  EXPECT_EQ(terminal().firstVisible, 4);
  // Lines count from 0, so the sixth is index 5 and index 9 is one past the last of nine.
  EXPECT_STREQ(terminal().GetLine(5)->text(), "sixth");
  EXPECT_EQ(terminal().GetLine(9), nullptr);
}

TEST_F(Terminal, UpAndDownMoveTheSelectionAndScroll) {
  for (int i = 0; i < 8; ++i) terminal().AddString("line");  // first visible 3
  ASSERT_EQ(terminal().firstVisible, 3);
  EXPECT_FALSE(key(kKeyCodeDown));  // scrolls to 3..7 is the end already; no selection: first visible
  EXPECT_EQ(terminal().firstVisible, 3);
  EXPECT_EQ(terminal().selected, 3);
  EXPECT_EQ(change_, 1);
  // From 3, six steps would reach 9, but the eight lines end at index 7.
  for (int i = 0; i < 6; ++i) key(kKeyCodeDown);
  EXPECT_EQ(terminal().selected, 7) << "stops at the last line";

  terminal().firstVisible = 0;
  terminal().selected = 2;
  key(kKeyCodeUp);  // at the top already: the selection still moves up
  EXPECT_EQ(terminal().firstVisible, 0);
  EXPECT_EQ(terminal().selected, 1);
  // -1 means that no line is selected.
  terminal().selected = -1;
  terminal().firstVisible = 2;
  key(kKeyCodeUp);  // scrolls to 1, then selects the first visible line
  EXPECT_EQ(terminal().firstVisible, 1);
  EXPECT_EQ(terminal().selected, 1);

  EXPECT_TRUE(key(kKeyCodeEnter));
  // Less than 100 ms after the last key: ignored.
  const int16_t before = terminal().selected;
  // The enter just before counts as a key: the one before it is 249 ms back, so only that enter
  // can cause these two to be ignored.
  EXPECT_FALSE(terminal().HandleKey(kKeyCodeEnter, 0, typing_, now_ + 99, change_));
  EXPECT_FALSE(terminal().HandleKey(kKeyCodeDown, 0, typing_, now_ + 99, change_));
  EXPECT_EQ(terminal().selected, before);
  EXPECT_FALSE(key('a'));
}

TEST_F(Terminal, AClickSelectsTheLineUnderThePointerOfAHighlightedSelectableTerminal) {
  for (int i = 0; i < 3; ++i) terminal().AddString("line");
  MouseState mouse = held();
  uint8_t a = 0;
  uint8_t b = 0;
  const int16_t portY = terminal().port.screenY;
  terminal().HandleMouse(mouse, 30, portY + 9, 1000, a, b, 0);
  EXPECT_EQ(terminal().selected, -1) << "not highlighted";
  // HitTest is more than a query here: a hit highlights the terminal, and only then does the same
  // click select a line.
  ASSERT_TRUE(terminal().HitTest(30, portY + 9, 0));
  EXPECT_EQ(terminal().HandleMouse(mouse, 30, portY + 9, 1000, a, b, 0), -1);
  EXPECT_EQ(terminal().selected, 1);
  // The second output flag reports the new selection; the return value stays -1 even then.
  EXPECT_EQ(b, 1);
  b = 0;
  terminal().HandleMouse(mouse, 30, portY + 25, 1050, a, b, 0);
  EXPECT_EQ(terminal().selected, 1) << "within 100 ms of the last selection";
  terminal().HandleMouse(mouse, 30, portY + 33, 1200, a, b, 0);
  EXPECT_EQ(terminal().selected, 1) << "below the last line";
  MouseState up;
  terminal().HandleMouse(up, 30, portY + 1, 1400, a, b, 0);
  EXPECT_EQ(terminal().selected, 1) << "only while the left button is held";
}

TEST_F(TextControls, AListRowShowsItsLineWholeUpToTheArrowsColumn) {
  // The results, race-result and standings lines are 55 characters, their number's last digit last;
  // the championship page's saved-season list is one row.
  char line[64];
  std::snprintf(line, sizeof line, "  %d  %-16.16s   %d   %8.8s   %8.8s %7d", 1, "Rookie Rider", 1, "0:52.10", "0:52.10",
                120);
  const std::string results = line;
  // The format adds up to 2+1+2+16+3+1+3+8+3+8+1+7 = 55 characters, exactly the columns of a
  // 460-wide list; a wider field would lose its last digit.
  ASSERT_EQ(results.size(), 55u);
  const std::string status = "Lumber Run (2/6)         1st    12 pts   0:52.10    ";
  struct Case {
    const char* what;
    int16_t width, height;
    int16_t row;
    std::string line, shown;
  } cases[] = {
      {"a 460-wide list's line", 460, 128, 0, results, results},
      {"the port's last row keeps its last cell free", 460, 128, 14, results, results.substr(0, 54)},
      {"a one-row list, trailing blanks dropped", 441, 18, 0, status, "Lumber Run (2/6)         1st    12 pts   0:52.10"},
      {"a longer line cut to the port", 100, 48, 0, std::string(30, 'x'), std::string(10, 'x')},
  };
  for (const Case& c : cases) {
    ScrollTextTerminal list(10, 10, c.width, c.height, 1, 1, 0, 0, 0, 0);
    // The text runs from 3 pixels inside the list to the arrows' black column.
    EXPECT_EQ(list.port.screenX, 13) << c.what;
    // For the 100-wide list, ten columns from 13 end at pixel 13 + 80 - 1 = 92, and the arrow at
    // 95 allows just 92.
    EXPECT_LE(list.port.screenX + 8 * list.port.columns - 1, list.upArrowX - 3) << c.what << ": the last cell's glyph";
    EXPECT_EQ(list.shownText(c.line.c_str(), c.row), c.shown) << c.what;
  }
}

TEST_F(TextControls, ArrowsScrollOneLineAtMostEvery100Ms) {
  // 100 x 48 with arrows: up arrow at (95, 13), down arrow at (95, 43), 12 x 12.
  ScrollTextTerminal terminal(10, 10, 100, 48, 1, 0, 0, 0, 0, 1);
  for (int i = 0; i < 9; ++i) terminal.AddString("line");
  // Nine lines with five visible start at 4, which leaves room to scroll up.
  ASSERT_EQ(terminal.firstVisible, 4);
  terminal.selected = 6;
  MouseState mouse = held();
  uint8_t a = 0;
  uint8_t b = 0;
  terminal.HandleMouse(mouse, 95, 13, 1000, a, b, 0);  // the box's corner counts
  EXPECT_EQ(terminal.firstVisible, 3);
  // Scrolling by an arrow drops the selection made above.
  EXPECT_EQ(terminal.selected, -1);
  EXPECT_EQ(playedSounds(), std::vector<int>{5});
  // 99 ms after the last scroll is ignored and 100 ms is enough.
  terminal.HandleMouse(mouse, 100, 20, 1099, a, b, 0);
  EXPECT_EQ(terminal.firstVisible, 3);
  // 95 + 12 and 13 + 12: the far corner of the arrow's box counts as well.
  terminal.HandleMouse(mouse, 107, 25, 1100, a, b, 0);
  EXPECT_EQ(terminal.firstVisible, 2);
  terminal.HandleMouse(mouse, 100, 50, 1200, a, b, 0);
  EXPECT_EQ(terminal.firstVisible, 3);
}

TEST_F(TextControls, LineListOperations) {
  ScrollTextTerminal terminal(0, 0, 100, 48, 0, 0, 0, 0, 0, 1);
  EXPECT_TRUE(terminal.IsEmpty());
  // SetLine only replaces an existing line; it does not add one, so it fails on an empty list.
  EXPECT_FALSE(terminal.SetLine(0, "x"));
  terminal.AddString("b");
  terminal.AddString("c");
  terminal.AddStringAtTop("a");
  EXPECT_STREQ(terminal.GetLine(0)->text(), "a");
  EXPECT_STREQ(terminal.GetLine(2)->text(), "c");
  EXPECT_TRUE(terminal.SetLine(1, "B"));
  EXPECT_STREQ(terminal.GetLine(1)->text(), "B");
  terminal.RemoveLast();
  EXPECT_EQ(terminal.lineCount, 2);
  EXPECT_EQ(terminal.GetLine(2), nullptr);
  // The new last line must end the chain, or a walk along next would run into the removed line.
  EXPECT_EQ(terminal.GetLine(1)->next, nullptr);
  EXPECT_EQ(terminal.GetLine(-1), nullptr);
  terminal.Clear();
  EXPECT_TRUE(terminal.IsEmpty());
  EXPECT_EQ(terminal.selected, -1);
}

TEST_F(TextControls, TheUncreatedClassesAnswerAsTheyShould) {
  TabScrollTextTerminal tabTerminal(10, 10, 120, 60, 1, 0, 0, 0);
  EXPECT_STREQ(tabTerminal.tabCaption, "First Tab");
  tabTerminal.AddString("one");
  // The tabbed terminal stores lines as the plain one does, but its mouse and key handlers report
  // nothing, not even for enter.
  EXPECT_STREQ(tabTerminal.GetLine(0)->text(), "one");
  MouseState mouse = held();
  uint8_t a = 0;
  uint8_t b = 0;
  uint8_t typing = 1;
  EXPECT_EQ(tabTerminal.HandleMouse(mouse, 20, 20, 0, a, b, 0), -1);
  EXPECT_FALSE(tabTerminal.HandleKey(kKeyCodeEnter, 0, typing, 0, a));
  // Port at (16, 16), 99 x 54; the hit box is 99 + 12 + 4 wide.
  EXPECT_TRUE(tabTerminal.HitTest(17, 17, 0));
  // Offsets 0 to 114 lie inside the 115 pixels and 115 is the first outside; 69 is the port's last
  // pixel row, 16 + 54 - 1.
  EXPECT_TRUE(tabTerminal.HitTest(16 + 114, 69, 0));
  EXPECT_FALSE(tabTerminal.HitTest(16 + 115, 69, 0));

  TextButton button("OK", 100, 100, 60, 20);
  // Two letters of 8 pixels make 16, so the text starts at 100 + 22 = 122, centred in the 60-wide
  // button.
  EXPECT_EQ(button.buttonPort.screenX, 100 + (60 - 16) / 2);
  EXPECT_EQ(button.buttonPort.screenY, 100 + 10 - 3);
  // The port holds the text and a cell more, within the button.
  EXPECT_EQ(button.buttonPort.width, 24);
  EXPECT_LE(button.buttonPort.screenX + button.buttonPort.width, 160);
  typing = 1;
  EXPECT_FALSE(button.HandleKey('a', 0, typing, 0, a));
  // The button takes no keys, yet it clears the typing flag, as the edit control does for a key it
  // does not accept.
  EXPECT_EQ(typing, 0);
}

}  // namespace
