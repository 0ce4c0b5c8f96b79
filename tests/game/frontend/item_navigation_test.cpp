// Item navigation of the older pages and the dialogs' highlight: table cases over a row of plain
// rectangle controls; Tab on an older page's input frame.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/older_page_frame.h"
#include "game/frontend/picture_controls.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"

namespace {

// A control that is only a rectangle; it counts the keys handed to it.
class Box : public AbstractControl {
 public:
  // The size is fixed so that the tables below can aim by height alone: in a Page a pointer at y
  // 10 falls on the first box, 40 on the second and 70 on the third, while 500 misses them.
  Box(int16_t bx, int16_t by) {
    x = bx;
    y = by;
    width = 100;
    height = 20;
  }
  int16_t HandleMouse(MouseState&, int16_t, int16_t, uint32_t, uint8_t&, uint8_t&, uint8_t) override { return 0; }
  bool HandleKey(uint8_t, int16_t, uint8_t&, uint32_t, uint8_t&) override {
    ++keys;
    return false;
  }
  void Redraw() override {}
  // Goes through the base class's rectangle test, so the pointer cases depend on the position and
  // size set in the constructor.
  bool HitTest(int16_t px, int16_t py, uint8_t keyboardMode) override { return hitTestRect(px, py, keyboardMode); }
  void Move(int16_t, int16_t) override {}
  int keys = 0;
};

// Three boxes stacked at y 0, 30, 60 (x 0 .. 100).
struct Page {
  Box a{0, 0}, b{0, 30}, c{0, 60};
  // The pointers refer to this object's own boxes, so a copied Page would still point into the one
  // it was copied from; pass it by reference.
  std::array<AbstractControl*, 3> controls{&a, &b, &c};
  // Gives the index of the lit box, -1 for none and -2 for more than one. Boxes 0 and 2 lit
  // together give -2, which equals no expected row, so a highlight left behind fails the
  // comparison too.
  int highlighted() const {
    int n = -1, count = 0;
    for (int i = 0; i < 3; ++i) {
      if (controls[i]->highlight) {
        n = i;
        ++count;
      }
    }
    return count > 1 ? -2 : n;
  }
};

// The least a dialog needs to be created: an empty draw and fixed constructor arguments. The tests
// use it as the open dialog or as a holder of controls.
class Placeholder : public AbstractDialog {
 public:
  Placeholder() : AbstractDialog(9, 0, 0, 7, 9) {}
  void draw() override {}
};

TEST(HandleMenuItems, TableOfCases) {
  struct Case {
    const char* name;
    int16_t count;
    int16_t before;
    uint8_t keyboard;
    bool next, previous;
    int16_t forced;
    int16_t px, py;
    bool keep;
    int16_t after;
  };
  // The rows set each input against the others. Next from row 1 of 2 would give 2, which is past
  // the end, so 0 is expected; previous from -1 has to land on count - 1 and not on -2.
  const Case cases[] = {
      {"mouse over the second", 3, -1, 0, false, false, -1, 50, 40, false, 1},
      {"mouse off, no keep: cleared", 3, 1, 0, false, false, -1, 500, 500, false, -1},
      {"mouse off, keep: stays", 3, 1, 0, false, false, -1, 500, 500, true, 1},
      {"next from the last wraps to 0 (two rows)", 2, 1, 1, true, false, -1, 0, 0, false, 0},
      {"previous from none goes to the last (two rows)", 2, -1, 1, false, true, -1, 0, 0, false, 1},
      {"previous from 0 goes to the last", 3, 0, 1, false, true, -1, 0, 0, false, 2},
      {"next from none goes to 0", 3, -1, 1, true, false, -1, 0, 0, false, 0},
      {"keyboard without a step key keeps the row", 3, 2, 1, false, false, -1, 50, 10, false, 2},
      {"a forced row wins over the pointer", 3, -1, 0, false, false, 2, 50, 10, false, 2},
      {"a forced row below -1 counts as none", 3, -1, 0, false, false, -7, 50, 70, false, 2},
      {"a count below 0 does nothing", -1, 1, 0, false, false, -1, 50, 10, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    // The highlight starts out in agreement with the row, and -1 lights nothing because it is no
    // index into the controls.
    if (c.before >= 0) page.controls[c.before]->highlight = 1;
    // The row goes in and comes out through the same pointer, so it needs a copy that the call may
    // change.
    int16_t row = c.before;
    handleMenuItems(page.controls.data(), c.count, c.px, c.py, 0, c.keyboard, c.next, c.previous, c.forced, &row, c.keep);
    EXPECT_EQ(row, c.after);
    // With a count of -1 just the row is compared, not the highlight.
    if (c.count >= 0) {
      EXPECT_EQ(page.highlighted(), c.after) << "one highlight, on the row";
    }
  }
}

TEST(HandleMenuItems, AnOpenDialogClearsTheRowEveryFrame) {
  Page page;
  // This is global state. It has to be closed again before the test ends, as an open dialog makes
  // handleMenuItems clear the row for whoever calls it next.
  gCurrentDialog = new Placeholder;
  int16_t row = 1;
  for (int frame = 0; frame < 2; ++frame) {
    // The pointer is over the first box and keep is set, so without the dialog a row would be
    // found or kept; -1 shows that the dialog wins over both.
    handleMenuItems(page.controls.data(), 3, 50, 10, 0, 0, false, false, -1, &row, true);
    EXPECT_EQ(row, -1);
    // A new row for the second frame; the -1 left by the first would otherwise meet the
    // expectation without being cleared again.
    row = 2;
  }
  closeCurrentDialog();
  EXPECT_EQ(gCurrentDialog, nullptr);
}

TEST(OlderPageInput, TabStepsTheRowInsteadOfReachingTheControlOnlyWhenAsked) {
  ASSERT_TRUE(openKeyboardDevice());
  platform::input_testing::flushEvents();
  platform::clearKeyboardState();
  // From here time moves by advanceClock alone, so the frame lengths in tabFrame do not depend on
  // the machine.
  platform::setManualClock(true);
  resetKeyboardChars();
  gDedicatedHost = gRenderAnyway = 0;
  gMenuKeyboardMode = 1;
  gMenuMouseState = MouseState{};
  // One frame with Tab going down on the page, its keys handed to the highlighted control.
  auto tabFrame = [](Page& page, int16_t* row, bool tabSteps) {
    platform::input_testing::pushKey(platform::scan::kTab, true);
    platform::advanceClock(1.0 / 30);
    const OlderPageInput in = runOlderPageInput(page.controls.data(), 3, row, -1, true, tabSteps);
    // The release is queued after the frame has read its input, so that frame sees Tab down. The
    // second added to the clock separates this press from the one of the next round.
    platform::input_testing::pushKey(platform::scan::kTab, false);
    platform::advanceClock(1.0);
    return in;
  };
  for (const bool tabSteps : {true, false}) {
    SCOPED_TRACE(tabSteps);
    Page page;
    page.a.highlight = 1;
    int16_t row = 0;
    const OlderPageInput in = tabFrame(page, &row, tabSteps);
    EXPECT_TRUE(in.pressed);
    EXPECT_EQ(in.key, kKeyCodeTab);
    EXPECT_EQ(row, tabSteps ? 1 : 0);
    EXPECT_EQ(page.highlighted(), row);
    // Both the old row's box and the next one are counted, so a key handed on before or after the
    // step would show. When Tab is not asked to step, box a gets it once.
    EXPECT_EQ(page.a.keys + page.b.keys, tabSteps ? 0 : 1);
  }
  // The mode, the clock, the queued events and the devices are shared by the whole program and are
  // put back for the tests that follow.
  gMenuKeyboardMode = 0;
  resetKeyboardChars();
  platform::setManualClock(false);
  platform::input_testing::flushEvents();
  releaseInputDevices();
}

TEST(HandleDialogControls, ForcedRowMouseAndGaps) {
  Page page;
  auto* dialog = new Placeholder;
  gCurrentDialog = dialog;
  dialog->controls[0] = page.controls[0];
  dialog->controls[2] = page.controls[2];  // entry 1 empty
  struct Case {
    int16_t forced, px, py, before, after;
  } cases[] = {
      {-1, 50, 70, -1, 2},  // the pointer over the third
      {-1, 50, 40, 2, -1},  // over the empty entry's control: no hit
      {1, 50, 10, -1, 0},   // a forced empty row falls back to the pointer
      {2, 500, 500, 0, 2},  // a forced row needs no pointer
  };
  for (const auto& c : cases) {
    // One Page serves all the cases here, so the lights of the case before are put out first, also
    // on the box that the dialog does not hold.
    for (AbstractControl* control : page.controls) control->highlight = 0;
    if (c.before >= 0) page.controls[c.before]->highlight = 1;
    int16_t row = c.before;
    handleDialogControls(c.px, c.py, 0, c.forced, &row);
    EXPECT_EQ(row, c.after);
    if (c.before >= 0 && c.before != c.after) {
      EXPECT_EQ(page.controls[c.before]->highlight, 0);
    }
    if (c.after >= 0) {
      EXPECT_EQ(page.controls[c.after]->highlight, 1);
    }
  }
  closeCurrentDialog();
}

// Answers a class has not: setting it clears it, firing it calls nothing; every fire tests for null.
TEST(Dialogs, HandlersByClass) {
  // Static, so that the lambda below can count without a capture.
  static int calls = 0;
  const DialogHandler count = [](AbstractDialog*) { ++calls; };
  const int32_t values[6] = {1, 2, 3, 4, 5, 6};
  std::vector<std::unique_ptr<AbstractDialog>> dialogs;
  dialogs.emplace_back(new YesNoDialog(3, 0, 0, 7, 9, nullptr, nullptr, nullptr));
  dialogs.emplace_back(new OKDialog(4, 0, 0, 7, 9, nullptr, nullptr));
  dialogs.emplace_back(new WaitForGameDialog(2, 0, 0, 7, 9, nullptr, values));
  dialogs.emplace_back(new PasswordDialog(1, 0, 0, 7, 9, 18, 19, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  // Indexed in the order the dialogs were added: the password dialog alone has a third answer, and
  // the OK dialog alone lacks a second.
  const int expectedThirds[] = {0, 0, 0, 1};
  const int expectedSeconds[] = {1, 0, 1, 1};
  for (size_t i = 0; i < dialogs.size(); ++i) {
    AbstractDialog* d = dialogs[i].get();
    calls = 0;
    d->fireFirstHandler();
    d->fireSecondHandler();
    d->fireThirdHandler();
    EXPECT_EQ(calls, 0) << i << ": nothing set, nothing called";
    // All three are set on every class, also where the class lacks the answer, so a count of 0
    // below means the setting was dropped.
    d->setFirstHandler(count);
    d->setSecondHandler(count);
    d->setThirdHandler(count);
    d->fireFirstHandler();
    EXPECT_EQ(calls, 1) << i;
    calls = 0;
    d->fireSecondHandler();
    EXPECT_EQ(calls, expectedSeconds[i]) << i;
    calls = 0;
    d->fireThirdHandler();
    EXPECT_EQ(calls, expectedThirds[i]) << i;
  }
  EXPECT_EQ(static_cast<WaitForGameDialog*>(dialogs[2].get())->values[5], 6);
}

TEST(NetworkRows, WrapAndEntryRow) {
  struct Case {
    int16_t n, before, after;
  } cases[] = {{5, 0, 5}, {5, -3, 5}, {5, 6, 1}, {5, 3, 3}, {0, 9, 9}};
  // Rows count from 1. With five rows both 0 and -3 go to 5, so going below the first row means
  // the last one and not a remainder; 6 goes to 1. With no rows the 9 stays.
  for (const auto& c : cases) {
    gGameSubPage = c.before;
    wrapMenuRow(c.n);
    EXPECT_EQ(gGameSubPage, c.after) << c.n << " " << c.before;
  }
  resetEntryRowAndText();
  EXPECT_EQ(gGameRow, 4);
  EXPECT_EQ(gMenuTextBuffer[0], '\0');
  gGameSubPage = gGameRow = 0;
}

}  // namespace
