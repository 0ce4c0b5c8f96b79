// The menu framework: pages and their controls, tabs and title, and a menu's frame with keys and clicks.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "game/frontend/menu.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "platform/clock.h"
#include "platform/input_testing.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

using front_end_test::FrontEndFixture;
using front_end_test::kSpriteA;
using front_end_test::kSpriteB;
using front_end_test::playedSounds;

constexpr int kScanEnter = platform::scan::kEnter;

// One handleEvent call as the recording handler received it. Equality compares the three fields,
// so a whole run of events can be checked against a literal list in a single expectation.
struct Event {
  uint16_t key;
  bool pressed;
  uint8_t code;
  bool operator==(const Event& other) const {
    return key == other.key && pressed == other.pressed && code == other.code;
  }
};

// Stores events in arrival order, so a test can check their number, their sequence or just the
// last one. With startsRace set it raises gSkipMenuDraw from inside the event, in the middle of a
// menu frame; the flag stays up until the test lowers it.
class RecordingHandler : public MenuControlHandler {
 public:
  void buildPage(Menu*) override {}
  void handleEvent(MenuPage*, uint16_t key, bool pressed, uint8_t code) override {
    events.push_back({key, pressed, code});
    if (startsRace) gSkipMenuDraw = 1;
  }
  std::vector<Event> events;
  bool startsRace = false;
};

class CountingTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override { ++updates; }
  int updates = 0;
};

class TestMenu : public Menu {
 public:
  using Menu::Menu;
  void onBack() override { ++backs; }
  int backs = 0;
};

class MenuFramework : public FrontEndFixture {
 protected:
  // A fatal failure in the base SetUp only returns from that function, hence the check before a
  // device is opened. With the manual clock, time moves only through advanceClock. The three calls
  // at the end drop keys and characters that an earlier test may have left behind.
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    platform::setManualClock(true);
    ASSERT_TRUE(openKeyboardDevice());
    platform::input_testing::flushEvents();
    platform::clearKeyboardState();
    resetKeyboardChars();
  }
  void TearDown() override {
    releaseInputDevices();
    resetKeyboardChars();
    FrontEndFixture::TearDown();
  }

  // One frame with a key going down during it (released afterwards).
  static void runWithKey(Menu& menu, int scanCode) {
    // The press is queued before the menu runs, so that frame sees the key down. The release is
    // queued after the run and waits there for whatever reads the input next.
    platform::input_testing::pushKey(scanCode, true);
    platform::advanceClock(1.0 / 30);
    menu.run();
    platform::input_testing::pushKey(scanCode, false);
    platform::advanceClock(1.0 / 30);
  }
  static void runFrame(Menu& menu) {
    platform::advanceClock(1.0 / 30);
    menu.run();
  }
};

// addControl returns the index it stored the control at. On a full page it returns the capacity,
// here 2, which is no valid index.
TEST_F(MenuFramework, PageEntriesFindAndSetActive) {
  MenuPage page(2, nullptr);
  auto* edit = new EditControl(10, 10, 100, 20, 0);
  auto* button = new ImageButton(1, 2, 10, 40, 100, 20, 0);
  EXPECT_EQ(page.addControl(7, edit, nullptr), 0);
  EXPECT_EQ(page.addControl(8, button, nullptr), 1);
  // This control can live on the stack because the full page does not keep it. The two stored ones
  // are made with new and left to the page.
  ImageButton spare(1, 2, 0, 0, 1, 1, 0);
  EXPECT_EQ(page.addControl(9, &spare, nullptr), 2) << "a full page stores nothing";
  EXPECT_EQ(page.findControl(8), button);
  EXPECT_EQ(page.findControl(9), nullptr);

  // Set by hand so that setActive has a focus to clear. It drops the focus even on the control it
  // highlights.
  edit->editFocus = 1;
  page.setActive(7);
  EXPECT_EQ(edit->highlight, 1);
  EXPECT_EQ(edit->editFocus, 0) << "the matching edit control loses its focus too";
  EXPECT_EQ(button->highlight, 0);
  // This key matches no control, so the call simply removes the highlight.
  page.setActive(kNoControlKey);
  EXPECT_EQ(edit->highlight, 0);
}

TEST_F(MenuFramework, APageSendsTheHoveredControlsEventAndAClickAsEnter) {
  MenuPage page(2, nullptr);
  RecordingHandler handler;
  page.addControl(3, new ImageButton(1, 2, 10, 10, 100, 20, 0), &handler);
  page.addControl(4, new ImageButton(1, 2, 10, 40, 100, 20, 0), &handler);

  // The second button covers x 10 to 110 and y 40 to 60, so (50, 50) hits index 1, whose key is 4.
  gMenuPointer = {50, 50};
  page.handleInput(false, kKeyCodeNoKey);
  EXPECT_EQ(page.hit, 1);
  // A button release counts as the click. The call passes no key, yet the handler gets a pressed
  // Enter, and the flag is reset so the same click cannot act twice.
  gMenuMouseState.released[0] = 1;
  page.handleInput(false, kKeyCodeNoKey);
  EXPECT_EQ(handler.events, (std::vector<Event>{{4, false, kKeyCodeNoKey}, {4, true, kKeyCodeEnter}}));
  EXPECT_EQ(gMenuMouseState.released[0], 0) << "the click was taken";

  // Keyboard mode: the highlight stays where it was although the pointer moved off.
  gMenuKeyboardMode = 1;
  gMenuPointer = {500, 400};
  page.handleInput(true, kKeyCodeEnter);
  EXPECT_EQ(handler.events.back(), (Event{4, true, kKeyCodeEnter}));

  // Nothing under the pointer in mouse mode: no event, no highlight.
  gMenuKeyboardMode = 0;
  handler.events.clear();
  page.handleInput(true, 'a');
  EXPECT_EQ(page.hit, -1);
  EXPECT_TRUE(handler.events.empty());
  EXPECT_EQ(page.findControl(4)->highlight, 0);

  // An open dialog takes all input.
  gMenuPointer = {50, 20};
  // Any non-null pointer will do, as only its presence matters here. The object is no dialog, so
  // nothing may call through the pointer, and it goes back to null before the test ends. The
  // pointer at (50, 20) is over the first button, yet hit stays -1.
  gCurrentDialog = reinterpret_cast<AbstractDialog*>(&handler);
  page.handleInput(true, kKeyCodeEnter);
  EXPECT_EQ(page.hit, -1);
  EXPECT_TRUE(handler.events.empty());
  gCurrentDialog = nullptr;
}

TEST_F(MenuFramework, TabsAndTitle) {
  TestMenu menu(2, kSpriteA);
  CountingTabHandler tabHandler;
  menu.addTab(10, kSpriteB, kSpriteA, &tabHandler, 1);
  menu.addTab(11, kSpriteB, kSpriteA, nullptr, 1);
  menu.addTab(12, kSpriteB, kSpriteA, nullptr, 1);  // no free entry: nothing stored
  EXPECT_EQ(menu.findPage(12), nullptr);
  ASSERT_NE(menu.findPage(11), nullptr);
  menu.selectTab(99);
  EXPECT_EQ(menu.currentTab, -1);
  // currentTab holds an index, not a key: key 11 was added second, so it becomes 1. An unknown key
  // gives -1.
  menu.selectTab(11);
  EXPECT_EQ(menu.currentTab, 1);

  menu.drawTabs();
  // Tabs from x = 640 / 2 - 246, 86 apart; the current one in state 2.
  EXPECT_EQ(menu.tabButtons[0]->x, 74);
  EXPECT_EQ(menu.tabButtons[1]->x, 160);
  EXPECT_EQ(menu.tabButtons[0]->state, 3);
  EXPECT_EQ(menu.tabButtons[1]->state, 2);
  ASSERT_NE(menu.titleButton, nullptr);
  EXPECT_EQ(menu.titleButton->x, 640 / 2 - 128);
  EXPECT_EQ(menu.titleButton->y, 73);
  EXPECT_TRUE(entry(menu.titleButton->overlayIndex).flags & qv_kOverlayVisible);

  // The hidden tab keeps its entry, so key 11 is still index 1 and only its position moves from
  // 160 to 74.
  menu.setTabShown(10, 0);
  menu.drawTabs();
  EXPECT_EQ(menu.tabButtons[1]->x, 74) << "a hidden tab leaves no gap";

  // updateTab takes the index. Index 0 is the tab just hidden, and its handler is still called.
  menu.updateTab(0);
  EXPECT_EQ(tabHandler.updates, 1);
}

TEST_F(MenuFramework, AOneTabMenuDrawsNoTabButtonsButRunsItsPageAndTitle) {
  TestMenu menu(1, kSpriteA);
  CountingTabHandler tabHandler;
  RecordingHandler handler;
  menu.addTab(1, kSpriteB, kSpriteA, &tabHandler, 1);
  menu.addControl(1, 5, new ImageButton(1, 2, 200, 200, 100, 20, 0), &handler);
  // Held by the test because the menu refuses it, so no one else would delete it.
  auto stray = std::make_unique<ImageButton>(1, 2, 200, 200, 100, 20, 0);
  menu.addControl(7, 6, stray.get(), &handler);  // no such tab: nothing stored
  menu.selectTab(1);
  gMenuPointer = {250, 210};
  runFrame(menu);
  // The button object exists even with a single tab; only its overlay stays invisible.
  EXPECT_FALSE(entry(menu.tabButtons[0]->overlayIndex).flags & qv_kOverlayVisible);
  EXPECT_TRUE(entry(menu.titleButton->overlayIndex).flags & qv_kOverlayVisible);
  EXPECT_EQ(handler.events.size(), 1u);
  EXPECT_EQ(tabHandler.updates, 1);
}

TEST_F(MenuFramework, EscapeClearsTabHighlightsCallsOnBackAndStillReachesThePage) {
  TestMenu menu(2, -1);
  RecordingHandler handler;
  menu.addTab(1, kSpriteB, kSpriteA, nullptr, 1);
  menu.addTab(2, kSpriteB, kSpriteA, nullptr, 1);
  menu.addControl(1, 5, new ImageButton(1, 2, 200, 200, 100, 20, 0), &handler);
  menu.selectTab(1);
  runFrame(menu);  // lays the tabs out
  // Nothing has highlighted this tab, so it is set by hand to give Escape something to clear.
  menu.tabButtons[1]->highlight = 1;
  gMenuKeyboardMode = 1;  // keyboard mode keeps highlights
  // In keyboard mode keys go to the highlighted control, so this decides that control 5 receives
  // the Escape.
  menu.findPage(1)->controls[0]->highlight = 1;
  runWithKey(menu, platform::scan::kEscape);
  EXPECT_EQ(menu.backs, 1);
  EXPECT_EQ(menu.tabButtons[1]->highlight, 0);
  EXPECT_EQ(menu.titleButton, nullptr) << "no title picture, no title";
  EXPECT_EQ(handler.events.back(), (Event{5, true, kKeyCodeEscape}));
}

TEST_F(MenuFramework, EnterInKeyboardModeGoesToTheHighlightedControl) {
  TestMenu menu(1, -1);
  RecordingHandler handler;
  menu.addTab(1, kSpriteB, kSpriteA, nullptr, 2);
  menu.addControl(1, 5, new ImageButton(1, 2, 200, 200, 100, 20, 0), &handler);
  menu.addControl(1, 6, new ImageButton(1, 2, 200, 300, 100, 20, 0), &handler);
  menu.selectTab(1);
  // Lies in the second button, y 300 to 320. The frame in mouse mode leaves the highlight there,
  // which the Enter below relies on.
  gMenuPointer = {250, 310};
  runFrame(menu);
  ASSERT_EQ(handler.events.back().key, 6);
  // Off both buttons, so only the kept highlight can lead Enter to control 6. The test never sets
  // keyboard mode itself: the key press switches it on.
  gMenuPointer = {10, 10};
  runWithKey(menu, kScanEnter);
  EXPECT_EQ(gMenuKeyboardMode, 1);
  EXPECT_EQ(handler.events.back(), (Event{6, true, kKeyCodeEnter}));
  // No key: the handler still hears of its control, without a press.
  runFrame(menu);
  EXPECT_FALSE(handler.events.back().pressed);
}

TEST_F(MenuFramework, AClickOnATabSelectsItWithTheTabSound) {
  TestMenu menu(2, -1);
  menu.addTab(1, kSpriteB, kSpriteA, nullptr, 1);
  menu.addTab(2, kSpriteB, kSpriteA, nullptr, 1);
  menu.selectTab(1);
  runFrame(menu);
  // The tab's x is only valid after a frame has laid the tabs out, which is why one runs first.
  // With two tabs shown it is 160, giving 170. The cast is needed because braces do not allow
  // narrowing from int.
  gMenuPointer = {static_cast<int16_t>(menu.tabButtons[1]->x + 10), 100};
  gMenuMouseState.released[0] = 1;
  // Cleared after the layout frame, so the list holds just what the click plays.
  playedSounds().clear();
  runFrame(menu);
  EXPECT_EQ(menu.currentTab, 1);
  EXPECT_EQ(playedSounds(), std::vector<int>{89});
}

TEST_F(MenuFramework, AHandlerThatLeavesTheFrontEndSkipsThePagesDrawAndUpdate) {
  TestMenu menu(1, -1);
  CountingTabHandler tabHandler;
  RecordingHandler handler;
  handler.startsRace = true;
  menu.addTab(1, kSpriteB, kSpriteA, &tabHandler, 1);
  // The image uses kSpriteB directly, so that overlay's visible flag tells whether the page was
  // drawn. A menu with one tab shows no tab button that could set it instead.
  menu.addControl(1, 5, new Image(kSpriteB, 200, 200, 100, 20, 1), &handler);
  menu.selectTab(1);
  gMenuPointer = {250, 210};
  runFrame(menu);
  EXPECT_EQ(handler.events.size(), 1u);
  EXPECT_EQ(tabHandler.updates, 0);
  EXPECT_FALSE(entry(kSpriteB).flags & qv_kOverlayVisible) << "the page was not drawn";
  // Both must be reset: with startsRace still on, the next event would raise the flag again and
  // the second frame would be skipped too.
  gSkipMenuDraw = 0;
  handler.startsRace = false;
  runFrame(menu);
  EXPECT_EQ(tabHandler.updates, 1);
  EXPECT_TRUE(entry(kSpriteB).flags & qv_kOverlayVisible);
}

}  // namespace
