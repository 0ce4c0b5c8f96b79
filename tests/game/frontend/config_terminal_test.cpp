// Option rows and the option-rows control: choices and steps, row insertion and lookup, picking rows
// with the pointer (hidden rows skipped), click and arrow timing, keys, the long-row cut and binding rows.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/config_terminal.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/menu_string_table.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

using front_end_test::FrontEndFixture;
using front_end_test::playedSounds;

// Drives option rows and the terminal that holds them directly, with made-up pointer positions,
// keys and clock times. A row keeps an ordered list of choices and the index of the chosen one;
// the terminal keeps a list of rows and turns a pointer position or a key into a step of the
// selected row. The Rows fixture gives its tests a terminal with four rows, and some tests build a
// smaller one of their own. The times passed in matter from call to call, because clicks and arrow
// presses that follow too soon after an accepted one are ignored.
TEST(ConfigOption, ChoicesGoInAtTheirPositionsAndStepWraps) {
  ConfigOption row("Weather", 4);
  EXPECT_STREQ(row.SelectedText(), "");
  EXPECT_FALSE(row.AddChoice(1, "x")) << "the first choice goes in at 0";
  ASSERT_TRUE(row.AddChoice(0, "sun"));
  EXPECT_EQ(row.selected, 0);
  EXPECT_FALSE(row.AddChoice(0, "x")) << "0 on a non-empty row";
  EXPECT_FALSE(row.AddChoice(2, "x")) << "beyond the count";
  // Position 1 is valid by now, so the refusal comes from the null text alone.
  EXPECT_FALSE(row.AddChoice(1, nullptr));
  ASSERT_TRUE(row.AddChoice(1, "snow"));
  ASSERT_TRUE(row.AddChoice(1, "fog"));  // after "sun", before "snow"
  EXPECT_EQ(row.choiceCount, 3);

  // Snow went in at 1 and fog then took 1, which pushed snow to 2.
  const char* order[] = {"sun", "fog", "snow"};
  for (int16_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(row.Select(i));
    EXPECT_STREQ(row.SelectedText(), order[i]);
  }
  // A refused index leaves the selection where the loop ended, at 2.
  EXPECT_FALSE(row.Select(3));
  EXPECT_FALSE(row.Select(-1));
  EXPECT_STREQ(row.SelectedText(), "snow");

  row.Step(true);
  EXPECT_STREQ(row.SelectedText(), "sun") << "past the end to the first";
  row.Step(false);
  EXPECT_STREQ(row.SelectedText(), "snow") << "before the first to the last";
  // The text of the selected choice is replaced; "blizzard" is not looked up among the choices.
  EXPECT_TRUE(row.SetSelectedText("blizzard"));
  EXPECT_STREQ(row.SelectedText(), "blizzard");

  ConfigOption empty("Empty", 0);
  // With no choices there is nothing to wrap to: the index stays at -1, and there is no text to
  // replace.
  empty.Step(true);
  EXPECT_EQ(empty.selected, -1);
  EXPECT_FALSE(empty.SetSelectedText("x"));
}

// A terminal at (100, 100), 300 x 100, without arrows: port (106, 106), six rows 16 pixels apart.
class Rows : public FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // terminal would be built on a half-started engine.
    if (HasFatalFailure()) return;
    terminal_ = std::make_unique<ConfigTerminal>(100, 100, 300, 100, 0, 1, 0);
    for (int16_t i = 0; i < 4; ++i) {
      auto* row = new ConfigOption(("Row" + std::to_string(i)).c_str(), i);
      row->AddChoice(0, "a");
      row->AddChoice(1, "b");
      row->AddChoice(2, "c");
      // The terminal takes over a row it accepts, which is why the rows are made with new and not
      // deleted here.
      ASSERT_TRUE(terminal_->InsertOption(i, row));
    }
    terminal_->active = 1;
  }

  void TearDown() override {
    // The terminal goes first, while the ports that the base class releases still exist.
    terminal_.reset();
    FrontEndFixture::TearDown();
  }

  // The pointer on screen line `line` of the port.
  int16_t lineY(int line) const { return static_cast<int16_t>(terminal_->port.screenY + 16 * line + 2); }

  // Sends one mouse reading at x 150, inside the rows, and returns the terminal's answer. The
  // change flag is cleared before each call, so afterwards it tells of that call alone.
  int16_t mouse(MouseState state, int line, uint32_t now, uint8_t keyboardMode = 0) {
    uint8_t a = 0;
    changeB_ = 0;
    return terminal_->HandleMouse(state, 150, lineY(line), now, a, changeB_, keyboardMode);
  }

  std::unique_ptr<ConfigTerminal> terminal_;
  uint8_t changeB_ = 0;
};

TEST_F(Rows, InsertionAndLookup) {
  EXPECT_EQ(terminal_->visibleCount, 6);
  // This row lives on the stack, which works only because a refused row stays with the caller.
  ConfigOption refused("x", 9);
  EXPECT_FALSE(terminal_->InsertOption(0, &refused)) << "0 on a non-empty list";
  EXPECT_EQ(terminal_->rowCount, 4);
  auto* late = new ConfigOption("Late", 7);
  // With four rows the last valid position is 4, which appends. The refused row is left untouched
  // and goes in at 2 on the next try.
  EXPECT_FALSE(terminal_->InsertOption(6, late));
  ASSERT_TRUE(terminal_->InsertOption(2, late));  // after row 1
  EXPECT_EQ(terminal_->GetOption(2), late);
  EXPECT_STREQ(terminal_->GetOption(3)->Title(), "Row2");
  EXPECT_EQ(terminal_->FindOption(-1), nullptr);
  EXPECT_EQ(terminal_->FindOption(9), nullptr);
  int16_t index = -2;
  const char* text = nullptr;
  // The insertion made five rows, so index 4 is now the former last one, Row3, still on its first
  // choice, and index 5 is past the end.
  EXPECT_TRUE(terminal_->GetOptionValue(4, &index, &text));
  EXPECT_EQ(index, 0);
  EXPECT_STREQ(text, "a");
  EXPECT_FALSE(terminal_->GetOptionValue(5, &index, &text));
}

// The click at 1299 comes 299 ms after the accepted one and is ignored; the one at 1300 is exactly
// 300 ms after it and counts. The ignored click still moves the selection to row 2, so its hover
// sound plays before the second confirm.
TEST_F(Rows, ClicksStepTheRowUnderThePointerAtMostEvery300Ms) {
  EXPECT_EQ(mouse(held(0), 1, 1000), 1);
  EXPECT_EQ(changeB_, 1);
  EXPECT_STREQ(terminal_->GetOption(1)->SelectedText(), "b");
  EXPECT_EQ(mouse(held(0), 2, 1299), 0) << "less than 300 ms after the last click";
  EXPECT_STREQ(terminal_->GetOption(2)->SelectedText(), "a");
  EXPECT_EQ(mouse(held(1), 2, 1300), 1);
  EXPECT_STREQ(terminal_->GetOption(2)->SelectedText(), "c") << "the right button steps back and wraps";
  // Sounds: the hover change to row 1 and to row 2, and a confirm per step.
  EXPECT_EQ(playedSounds(), (std::vector<int>{5, 6, 5, 6}));

  // Being inactive stops steps and sounds, but the selection goes on following the pointer.
  terminal_->active = 0;
  playedSounds().clear();
  EXPECT_EQ(mouse(held(0), 3, 5000), 0) << "an inactive terminal takes no clicks";
  EXPECT_TRUE(playedSounds().empty()) << "nor sounds a hover change";
  EXPECT_EQ(terminal_->selectedRow, 3);
}

TEST_F(Rows, HiddenRowsAreSkippedWhenPickingAndPrintingButCounted) {
  terminal_->GetOption(1)->visible = 0;
  mouse(MouseState{}, 1, 1000);
  EXPECT_EQ(terminal_->selectedRow, 2) << "screen line 1 shows row 2";
  mouse(MouseState{}, 3, 1000);
  EXPECT_EQ(terminal_->selectedRow, -1) << "below the last shown row";
  EXPECT_STREQ(terminal_->GetOption(1)->Title(), "Row1");

  char line[64];
  std::vector<std::string> shown;
  int16_t count = 0;
  for (ConfigOption* row = terminal_->GetOption(0); row != nullptr; row = row->next) {
    if (!row->visible) continue;
    formatConfigRow(*row, line, sizeof line);
    shown.push_back(line);
    ++count;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Row0: a", "Row2: a", "Row3: a"}));
}

TEST_F(Rows, KeyboardModeKeepsTheSelectionAndKeysStepOnlyWhenActive) {
  mouse(MouseState{}, 0, 1000);
  ASSERT_EQ(terminal_->selectedRow, 0);
  // The pointer is on row 3 here, yet row 0 stays selected because the last argument turns
  // keyboard mode on.
  mouse(MouseState{}, 3, 1000, 1);
  EXPECT_EQ(terminal_->selectedRow, 0) << "the pointer picks no row in keyboard mode";

  uint8_t typing = 0;
  uint8_t change = 0;
  // Arrow keys report a step through the change flag and return false; Enter returns true. The
  // three arrow keys share the time 2000 and still step b, a, c, so the 300 ms limit on clicks
  // does not hold for keys.
  EXPECT_FALSE(terminal_->HandleKey(kKeyCodeRight, 0, typing, 2000, change));
  EXPECT_STREQ(terminal_->GetOption(0)->SelectedText(), "b");
  EXPECT_EQ(change, 1);
  terminal_->HandleKey(kKeyCodeLeft, 0, typing, 2000, change);
  terminal_->HandleKey(kKeyCodeLeft, 0, typing, 2000, change);
  EXPECT_STREQ(terminal_->GetOption(0)->SelectedText(), "c");
  EXPECT_TRUE(terminal_->HandleKey(kKeyCodeEnter, 0, typing, 2000, change));

  terminal_->active = 0;
  change = 0;
  terminal_->HandleKey(kKeyCodeRight, 0, typing, 3000, change);
  EXPECT_STREQ(terminal_->GetOption(0)->SelectedText(), "c");
  EXPECT_EQ(change, 0);
  EXPECT_FALSE(terminal_->HandleKey(kKeyCodeEnter, 0, typing, 3000, change));
}

TEST_F(Rows, NothingAnswersWithoutRowsOrOnAHostWithoutView) {
  // This terminal has no rows but is active, so the zero answers come from the empty list.
  ConfigTerminal empty(0, 0, 200, 64, 0, 0, 0);
  empty.active = 1;
  uint8_t a = 0;
  uint8_t b = 0;
  MouseState state = held(0);
  EXPECT_EQ(empty.HandleMouse(state, 10, 10, 1000, a, b, 0), 0);
  EXPECT_FALSE(empty.HandleKey(kKeyCodeEnter, 0, a, 1000, b));

  // The flag is global, so it is set back to 0 below once the checks are done.
  gDedicatedHost = 1;
  EXPECT_EQ(mouse(held(0), 0, 1000), 0);
  EXPECT_STREQ(terminal_->GetOption(0)->SelectedText(), "a");
  gDedicatedHost = 0;
}

TEST(ConfigRowText, ARowWithoutChoicesPrintsItsTitleAndALongRowIsCutAt63) {
  char line[128];
  ConfigOption bare("Bare", 0);
  EXPECT_EQ(formatConfigRow(bare, line, sizeof line), 6);
  EXPECT_STREQ(line, "Bare: ");

  ConfigOption wide(std::string(40, 't').c_str(), 1);
  wide.AddChoice(0, std::string(40, 'c').c_str());
  // The buffer has room for 128, so the cut is the row format's own: 40 for the title, 2 for the
  // separator and 21 of the 40 choice characters make 63.
  EXPECT_EQ(formatConfigRow(wide, line, sizeof line), 63);
  EXPECT_EQ(std::string(line), std::string(40, 't') + ": " + std::string(21, 'c'));
}

TEST_F(Rows, ALongRowIsDrawnCutInsteadOfEndingTheProgram) {
  auto* wide = new ConfigOption(std::string(70, 'w').c_str(), 4);
  wide->AddChoice(0, "x");
  // The whole row would need 70 + 2 + 1 = 73 characters, so the cut falls inside the title.
  ASSERT_TRUE(terminal_->InsertOption(4, wide));
  EXPECT_EQ(fatalMessage([&] { terminal_->Redraw(); }), "");
}

// Five rows in a 64-pixel terminal with arrows (up at (185, 3), down at (185, 49)): four shown.
TEST_F(Rows, ArrowsScrollOneRowAtMostEvery200Ms) {
  ConfigTerminal list(0, 0, 200, 64, 1, 0, 0);
  for (int16_t i = 0; i < 5; ++i) list.InsertOption(i, new ConfigOption("r", i));
  ASSERT_EQ(list.visibleCount, 4);
  uint8_t a = 0;
  uint8_t b = 0;
  MouseState state = held(0);
  list.HandleMouse(state, 190, 55, 1000, a, b, 0);
  EXPECT_EQ(list.firstVisible, 1);
  list.HandleMouse(state, 190, 55, 1199, a, b, 0);
  EXPECT_EQ(list.firstVisible, 1);
  // Enough time has passed, but with five rows and four shown the list cannot start later than row
  // 1.
  list.HandleMouse(state, 190, 55, 1200, a, b, 0);
  EXPECT_EQ(list.firstVisible, 1) << "no rows remain below";
  list.selectedRow = 3;
  // Scrolling moves other rows under the pointer, so it also drops the selection set just above.
  list.HandleMouse(state, 185, 3, 1400, a, b, 0);
  EXPECT_EQ(list.firstVisible, 0);
  EXPECT_EQ(list.selectedRow, -1);
}

// A click is the arrow's when it lands on one, also where the rows all fit and the arrows have nothing to
// scroll, and a click beside the rows (in the arrows' column) steps no row: not the one the pointer passed
// over on its way there, which is no longer selected.
TEST_F(Rows, AClickOnAnArrowOrBesideTheRowsStepsNoRow) {
  // Four rows fit. Three rows therefore leave the arrows nothing to scroll, while five let the
  // down arrow move the list to row 1. The point (186, 30) lies between the two arrows.
  struct Case {
    const char* name;
    int16_t rows;
    int16_t x, y;
    int firstVisible;
  } cases[] = {{"the down arrow of a list that fits", 3, 190, 55, 0},
               {"the up arrow of a list that fits", 3, 185, 3, 0},
               {"beside the rows", 5, 186, 30, 0},
               {"the down arrow", 5, 190, 55, 1}};
  uint32_t now = 10000;  // the arrows' and clicks' timer is the class's: each case a second after the last
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now += 1000;
    ConfigTerminal list(0, 0, 200, 64, 1, 0, 0);
    for (int16_t i = 0; i < c.rows; ++i) {
      auto* row = new ConfigOption("r", i);
      row->AddChoice(0, "a");
      row->AddChoice(1, "b");
      list.InsertOption(i, row);
    }
    list.active = 1;
    uint8_t a = 0;
    uint8_t b = 0;
    MouseState none{};
    // The pointer first rests on row 1 without a button, so a click that wrongly used the old
    // selection would change that row to "b".
    list.HandleMouse(none, 50, static_cast<int16_t>(list.port.screenY + 16 + 2), now, a, b, 0);
    ASSERT_EQ(list.selectedRow, 1) << "the pointer passed over row 1";
    MouseState state = held(0);
    EXPECT_EQ(list.HandleMouse(state, c.x, c.y, now, a, b, 0), 0);
    EXPECT_EQ(list.firstVisible, c.firstVisible);
    EXPECT_EQ(list.selectedRow, -1);
    for (int16_t i = 0; i < c.rows; ++i) EXPECT_STREQ(list.GetOption(i)->SelectedText(), "a") << "row " << i;
  }
}

// Clicking a binding row starts a wait instead of a step. The wait for a key begins in the first
// reading with both buttons up, so the click itself cannot be taken as the new binding.
TEST_F(Rows, ABindingRowWaitsForBothButtonsOverLaterFrames) {
  ConfigOption* binding = terminal_->GetOption(2);
  binding->kind = 1;
  EXPECT_EQ(mouse(held(0), 2, 1000), 0);
  EXPECT_EQ(terminal_->waitingForKey, 0);
  MouseState both;
  both.down[0] = both.down[1] = 1;
  mouse(both, 2, 1030);  // still held: nothing yet
  EXPECT_EQ(terminal_->waitingForKey, 0);
  mouse(held(1), 2, 1060);  // the left one is up, the right one still down
  EXPECT_EQ(terminal_->waitingForKey, 0);
  // Drops the hover sound of the first reading, so that the list holds just what the release
  // plays.
  playedSounds().clear();
  mouse(MouseState{}, 2, 1090);
  EXPECT_EQ(terminal_->waitingForKey, 1);
  EXPECT_EQ(playedSounds(), std::vector<int>{6});
  EXPECT_STREQ(binding->SelectedText(), getMenuString("ControlsPress"));
}

}  // namespace
