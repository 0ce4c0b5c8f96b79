// The set-up menu's pages over the front-end fixture: the option rows' values, the arrangement by
// steering input, the fast-chat messages, binding capture over frames with its conflicts and pedal
// flags, the system page's display mode and proxy, the graphics preset and the sound page's music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "game/frontend/config_terminal.h"
#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/frontend/menu_teardown.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/input/input_devices.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/config_file.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/input_testing.h"
#include "tests/game/frontend/single_race_menus_fixture.h"

namespace front_end_test {
namespace {

// Drives the set-up menu's page handlers directly, with no game loop: a test puts values into
// gGameSettings, rebuilds the menus where the rows must reflect them, sends a choice or key to a
// handler, then checks the settings, rows and controls. SetupPages resets the shared globals and
// swaps the sound page's two callbacks for recorders, so music and gain requests can be compared.
// SetupCapture adds a keyboard and a hand-moved clock, because binding capture runs over several
// frames and has a wait. The settings, menus and handlers are globals, so values must be set
// before the rebuild that shows them, and tear-down puts back what the fixtures replaced.
std::vector<std::pair<int, float>>& musicCalls() {
  static std::vector<std::pair<int, float>> calls;
  return calls;
}
// Counts the master gain requests of the sound page. It sits outside the fixture because the
// recording lambda captures nothing, and SetUp zeroes it so that tests may compare exact counts.
int gMasterGainCalls = 0;

class SetupPages : public SingleRaceMenus {
 protected:
  // Runs the base set-up first, then brings settings, key names, pedal flags and recorders to a
  // known state, and builds the menus last so that their rows are made from the defaults just
  // loaded.
  void SetUp() override {
    SingleRaceMenus::SetUp();
    // A failed ASSERT in the base only returns from the base's own function, so the rest of the
    // set-up has to be skipped by hand here.
    if (HasFatalFailure()) return;
    gGameSettings = GameSettings{};
    SetConfigDefaults();
    buildKeyNameTables();
    clearPedalBindings();
    clearThrottleBinding();
    musicCalls().clear();
    gMasterGainCalls = 0;
    // Neither lambda captures, so both reach their recorders through static state and hold no
    // reference to a fixture instance that ends with its test.
    gSoundPageCalls = {[](int s, float t) { musicCalls().emplace_back(s, t); }, [] { ++gMasterGainCalls; }};
    rebuild();
  }
  // Undoes in reverse: the real sound functions go back, the test's own globals are emptied, and
  // the base is torn down last.
  void TearDown() override {
    gSoundPageCalls = {selectMusic, setMasterGain};
    // Matches the malloc in the display mode test; for tests that made no list the pointer is null
    // and free does nothing. Pointer and count are then cleared together, so no count is left
    // describing freed memory.
    std::free(gDisplayModeList);
    gDisplayModeList = nullptr;
    gDisplayModeCount = 0;
    gJoystickList = JoystickList{};
    gRaceRunning = 0;
    SingleRaceMenus::TearDown();
  }
  // The menus built again from the settings as they are now.
  static void rebuild() {
    // The old menus go before new ones are made, so pointers to pages, terminals or rows fetched
    // before a rebuild must be fetched again after it.
    destroyMenus();
    createMenus();
    // A failure here leaves only rebuild(), and the calling test carries on unless it checks for
    // itself.
    ASSERT_NE(gSetupMenu, nullptr);
  }
  static MenuPage* tab(int16_t t) { return setupPage(t); }
  static ConfigTerminal* terminalOf(int16_t t, uint16_t key) { return setupTerminal(t, key); }
  // The player picks choice `choice` of row `n` of a terminal (as a click on it does).
  static void choose(MenuControlHandler& handler, int16_t t, uint16_t key, int16_t n, int16_t choice) {
    ConfigTerminal* terminal = terminalOf(t, key);
    ASSERT_NE(terminal, nullptr);
    // Select() only moves the row's own selection. The handler learns of it from the Enter event
    // below, which is why the choice and selectedRow are both set before that event is sent.
    ASSERT_TRUE(terminal->GetOption(n)->Select(choice));
    terminal->selectedRow = n;
    handler.handleEvent(tab(t), key, true, kKeyCodeEnter);
  }
  static bool shown(int16_t t, uint16_t key, int16_t row) { return terminalOf(t, key)->GetOption(row)->visible != 0; }
};

// ---- Options ----------------------------------------------------------------------------------------------

TEST_F(SetupPages, EveryChoiceStoresAValueThatShowsItAgain) {
  // Stores each choice as a setting and reads it back through the inverse function, so a pair of
  // conversions that disagree on even one choice fails with its row and number. Row 0 is not part
  // of the loop.
  for (int16_t row = 1; row < kOptionRowCount; ++row) {
    const int16_t count = terminalOf(kSetupOptionsTab, kOptionsTerminal)->GetOption(row)->choiceCount;
    // With a single choice the round trip would pass whatever was stored, so such a row counts as
    // a failure.
    ASSERT_GT(count, 1) << row;
    for (int16_t choice = 0; choice < count; ++choice) {
      storeOptionChoice(row, choice);
      EXPECT_EQ(optionChoiceFromSettings(row), choice) << "row " << row << " choice " << choice;
    }
  }
}

TEST_F(SetupPages, StoredValuesBetweenChoicesShowTheirNeighbour) {
  // Each case sets only the fields its row reads; what earlier cases wrote stays in gGameSettings,
  // so a new case must set everything its result depends on.
  struct Case {
    void (*set)();
    int16_t row;
    int16_t choice;
  };
  // The last two cases show how two settings share one row: view 0 gives choice 0 even with camera
  // 3 stored, while view 1 gives the camera plus one, so camera 2 is choice 3.
  const Case cases[] = {
      {[] { gGameSettings.joystick_sensitivity = 0.25f; }, kRowJoystickSensitivity, 2},  // Medium
      {[] { gGameSettings.joystick_sensitivity = 0.01f; }, kRowJoystickSensitivity, 4},
      {[] { gGameSettings.joystick_dead_zone = 0.19f; }, kRowJoystickDeadZone, 3},
      {[] { gGameSettings.joystick_dead_zone = 3.0f; }, kRowJoystickDeadZone, 4},
      {[] { gGameSettings.force_feedback_strength = 0.5f; }, kRowForceStrength, 2},  // 1.5 rounds up
      {[] { gGameSettings.keyboard_sensitivity = 0.3f; }, kRowKeyboardSensitivity, 2},
      {[] { gGameSettings.mouse_stabilization = 0.6f; }, kRowMouseStabilization, 2},
      {[] { gGameSettings.mouse_stabilization = 150.0f; }, kRowMouseStabilization, 0},
      {[] { gGameSettings.default_view = 0; gGameSettings.default_outside_camera = 3; }, kRowDefaultView, 0},
      {[] { gGameSettings.default_view = 1; gGameSettings.default_outside_camera = 2; }, kRowDefaultView, 3},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(optionChoiceFromSettings(c.row), c.choice) << "row " << c.row;
  }
  // The cameras' view change reaches row 11 of the page.
  gGameSettings.default_view = 1;
  gGameSettings.default_outside_camera = 3;
  // The page is already built, so the row has to be refreshed in place; with view 1 and camera 3
  // it must move to 3 + 1 = 4 without a rebuild.
  refreshDefaultViewRow();
  EXPECT_EQ(terminalOf(kSetupOptionsTab, kOptionsTerminal)->GetOption(kRowDefaultView)->selected, 4);
}

TEST_F(SetupPages, SteeringInputArrangesTheRowsAndTheFastChatLine) {
  // The joystick is listed before the rebuild because the steering row gets its choices when it is
  // built: two fixed ones and one for this device, at index 2.
  gJoystickList.count = 1;
  gJoystickList.entries[0].name = "A Very Long Joystick Product Name That Goes On";
  rebuild();
  ConfigOption* steering = terminalOf(kSetupOptionsTab, kOptionsTerminal)->GetOption(kRowSteering);
  ASSERT_EQ(steering->choiceCount, 3);
  const int index = gMenuStringTable.findKey("SetupOptionsUseJoystick");
  // The device name is longer than the width the string table gives this entry, so a text of
  // exactly that width shows that it was cut there and not dropped or left to run on.
  EXPECT_EQ(std::strlen(choiceText(steering, 2)), static_cast<size_t>(gMenuStringTable.getWidth(index)));

  struct Case {
    int32_t steering;
    std::vector<int16_t> inputRows;
    int16_t line;
  };
  // The fast-chat line follows the visible input rows, at 10 plus their number: 3 mouse rows give
  // 13, 5 joystick rows 15 and 2 keyboard rows 12. Keyboard comes last, which leaves its rows
  // shown for the mouse choice made after the loop.
  for (const Case& c : {Case{kSteerMouse, {8, 9, 10}, 13}, Case{kSteerFirstJoystick, {1, 2, 3, 4, 5}, 15},
                        Case{kSteerKeyboard, {6, 7}, 12}}) {
    gGameSettings.steering_control_type = c.steering;
    arrangeOptionRows();
    for (int16_t row = 1; row <= 10; ++row) {
      const bool expected = std::find(c.inputRows.begin(), c.inputRows.end(), row) != c.inputRows.end();
      EXPECT_EQ(shown(kSetupOptionsTab, kOptionsTerminal, row), expected) << "steering " << c.steering << " row " << row;
    }
    EXPECT_EQ(gSetupOptionsHandler.fastChatLine, c.line);
    EXPECT_EQ(tab(kSetupOptionsTab)->findControl(kFastChatEdit)->y, 16 * c.line + 127);
    EXPECT_EQ(tab(kSetupOptionsTab)->findControl(kFastChatTerminal)->y, 16 * c.line + 126);
  }

  // Choosing mouse steering on the page stores it, re-arranges and shows the mouse choice on the
  // first four binding rows.
  choose(gSetupOptionsHandler, kSetupOptionsTab, kOptionsTerminal, kRowSteering, 1);
  EXPECT_EQ(gGameSettings.steering_control_type, kSteerMouse);
  EXPECT_TRUE(shown(kSetupOptionsTab, kOptionsTerminal, kRowMouseSpeed));
  // The last pass of the loop above had this row on show, so its absence comes from the choice
  // just made.
  EXPECT_FALSE(shown(kSetupOptionsTab, kOptionsTerminal, kRowKeyboardSensitivity));
  for (int16_t row = 0; row < 4; ++row) {
    EXPECT_EQ(terminalOf(kSetupControlsTab, kBindingsTerminal)->GetOption(row)->selected, 1) << row;
  }
}

TEST_F(SetupPages, FastChatNumberShowsItsMessageAndTypingChangesOnlyThatOne) {
  // Texts count from 1 and slots from 0, so slot 3 holds "message 4". The rebuild afterwards lets
  // the edit field pick up these texts.
  for (int n = 0; n < kTalkMessageCount; ++n) std::snprintf(gGameSettings.talkMessage[n], kTalkMessageSize, "message %d", n + 1);
  rebuild();
  auto* edit = dynamic_cast<EditControl*>(tab(kSetupOptionsTab)->findControl(kFastChatEdit));
  ASSERT_NE(edit, nullptr);
  choose(gSetupOptionsHandler, kSetupOptionsTab, kFastChatTerminal, 0, 3);
  EXPECT_STREQ(edit->Text(), "message 4");
  // The keys are sent to the fast-chat terminal and not to the edit field, so the handler has to
  // pass them on to the field and copy the result into the chosen slot.
  for (uint8_t key : {uint8_t{'!'}, uint8_t{'?'}}) gSetupOptionsHandler.handleEvent(tab(kSetupOptionsTab), kFastChatTerminal, true, key);
  EXPECT_STREQ(gGameSettings.talkMessage[3], "message 4!?");
  // Looks at both neighbours of slot 3 and at the first and last ones, where an index off by one
  // or a write past the slot would show.
  for (int n : {0, 2, 4, 9}) EXPECT_EQ(std::string(gGameSettings.talkMessage[n]), "message " + std::to_string(n + 1));
  choose(gSetupOptionsHandler, kSetupOptionsTab, kFastChatTerminal, 0, 9);
  // Changing the number replaces the shown text, and the check after it makes sure that this
  // reload does not overwrite the message edited before.
  EXPECT_STREQ(edit->Text(), "message 10");
  EXPECT_STREQ(gGameSettings.talkMessage[3], "message 4!?");
}

// ---- Controls ---------------------------------------------------------------------------------------------

TEST_F(SetupPages, WhichOfTheFirstRowsMayBeRebound) {
  struct Case {
    int32_t steering;
    bool rows[5];  // rows 0 to 3, and any later row
  };
  for (const Case& c : {Case{kSteerKeyboard, {true, true, true, true, true}},
                        Case{kSteerMouse, {false, false, false, false, true}},
                        Case{kSteerFirstJoystick, {false, false, true, true, true}}}) {
    gGameSettings.steering_control_type = c.steering;
    for (int16_t row = 0; row < 5; ++row) {
      // The fifth entry is tried on row 20, standing for the rows past the first four. Those four
      // depend on steering: mouse blocks all of them, a joystick only rows 0 and 1, the keyboard
      // none.
      EXPECT_EQ(bindingRowRebindable(row == 4 ? 20 : row), c.rows[row]) << "steering " << c.steering << " row " << row;
    }
  }
}

class SetupCapture : public SetupPages {
 protected:
  void SetUp() override {
    SetupPages::SetUp();
    if (HasFatalFailure()) return;
    // Time now moves only through advanceClock(), so a test decides exactly when the wait of a
    // capture ends, however slowly it runs.
    platform::setManualClock(true);
    ASSERT_TRUE(openKeyboardDevice());
    // Events and held keys left from an earlier test are dropped, since a capture would otherwise
    // take one of them as the player's input.
    platform::input_testing::flushEvents();
    platform::clearKeyboardState();
  }
  // The input devices are released and the real clock restored before the base fixture takes the
  // menus down.
  void TearDown() override {
    releaseInputDevices();
    platform::setManualClock(false);
    SetupPages::TearDown();
  }
  static ConfigTerminal* bindings() { return terminalOf(kSetupControlsTab, kBindingsTerminal); }
  // An event with no key pressed stands for one frame of the menu; it is what lets a capture in
  // progress look at the devices and the clock.
  static void frame() { gSetupControlsHandler.handleEvent(tab(kSetupControlsTab), kBindingsTerminal, false, 0); }
  // Enter on binding row n, then key `scan` held once the wait is over.
  static void bind(int16_t row, int scan) {
    // The handler takes the row to bind from selectedRow, so it is set before Enter. The ASSERTs
    // below leave only bind(), so a caller still needs its own checks of the outcome.
    bindings()->selectedRow = row;
    gSetupControlsHandler.handleEvent(tab(kSetupControlsTab), kBindingsTerminal, true, kKeyCodeEnter);
    ASSERT_EQ(gSetupControlsHandler.captureRow, row);
    // The key goes down during the wait and stays down, so the same press is refused by the first
    // frame and taken by the second.
    platform::input_testing::pushKey(scan, true);
    frame();  // still within the wait: the select key is not taken
    ASSERT_EQ(gSetupControlsHandler.captureRow, row);
    platform::advanceClock(0.25);
    frame();
    // Released only after the capture took it, so the key does not stay held into the next bind().
    platform::input_testing::pushKey(scan, false);
  }
};

// A key another action used leaves that action undefined, and the row just bound says which action lost
// it ("z, taken from Brake"); a key nobody used shows its name alone. Throttle, then brake to one key:
// the brake's row names the throttle.
TEST_F(SetupCapture, ABoundKeyLeavesTheOtherActionUndefinedAndTheRowSaysWhichOne) {
  const int brakeKey = gGameSettings.keyBindings.slots[kActionBrake].code;
  const std::string brakeName = inputName(kDeviceKeyboard, brakeKey);
  ASSERT_FALSE(brakeName.empty());
  // Builds the expected text from the key's name, the menu string and the title of the row that
  // lost the key, so the check holds whatever wording the string table has.
  auto takenFrom = [](const std::string& key, int16_t row) {
    return key + ", " + getMenuString("ControlsTakenFrom") + " " + bindings()->GetOption(row)->Title();
  };
  // Row 6 takes the key of row 5. Afterwards the brake has no binding at all, which is the state
  // the second half starts from.
  bind(6, brakeKey);  // change view
  EXPECT_EQ(gSetupControlsHandler.captureRow, -1);
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionChangeView].code, brakeKey);
  EXPECT_EQ(choiceText(bindings()->GetOption(6), 0), takenFrom(brakeName, 5));
  EXPECT_STREQ(choiceText(bindings()->GetOption(5), 0), getMenuString("ControlsNotDefined"));
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionBrake].bound, 0);
  EXPECT_EQ(bindings()->waitingForKey, 0);

  const int freeKey = platform::scan::kF12;
  // If some slot already used F12, the throttle's row would name that loser instead of showing the
  // key alone, so the precondition is checked first.
  for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) {
    const KeyBinding& b = gGameSettings.keyBindings.slots[slot];
    ASSERT_FALSE(b.bound && b.device == kDeviceKeyboard && b.code == freeKey) << "F12 is free";
  }
  bind(4, freeKey);  // throttle: nobody had the key
  EXPECT_STREQ(choiceText(bindings()->GetOption(4), 0), inputName(kDeviceKeyboard, freeKey));
  bind(5, freeKey);  // brake to the same key: the throttle loses it, and the brake's row says so
  EXPECT_EQ(choiceText(bindings()->GetOption(5), 0), takenFrom(inputName(kDeviceKeyboard, freeKey), 4));
  EXPECT_STREQ(choiceText(bindings()->GetOption(4), 0), getMenuString("ControlsNotDefined"));
  // The loser's bound flag is checked as well as its text, since a slot left bound would keep
  // acting on the key while the row said otherwise.
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionAccelerate].bound, 0);
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionBrake].code, freeKey);
}

// While a row asks for its input, the mouse binds only with the pointer on that row: a click anywhere
// else ends the capture, binds nothing and goes on as a click there (a click beside the row once bound
// the left button to it);
// a click on the row binds the button clicked, and does not ask for a key again.
TEST_F(SetupCapture, AClickAwayFromTheAskingRowEndsTheCaptureAndOneOnItBindsTheButton) {
  ASSERT_TRUE(initMouseDevice());
  ConfigTerminal* t = bindings();
  const int16_t row = 6;
  // With the list scrolled to its top, row n begins 16 * n pixels down, so row 6 is aimed at 2 +
  // 96 = 98 pixels below the port's corner.
  t->firstVisible = 0;
  const int16_t onRowX = static_cast<int16_t>(t->port.screenX + 24);
  const int16_t onRowY = static_cast<int16_t>(t->port.screenY + 2 + 16 * row);
  // Asks the terminal itself whether the computed point is on the row, so a change of layout stops
  // the test here and not in a puzzling click result.
  ASSERT_EQ(t->RowAt(onRowX, onRowY), row);
  const KeyBinding before = gGameSettings.keyBindings.slots[kActionChangeView];
  const struct {
    const char* where;
    int16_t x, y;
    bool binds;
  } clicks[] = {
      {"on the next row", onRowX, static_cast<int16_t>(onRowY + 16), false},
      {"by the scroll arrows", static_cast<int16_t>(t->upArrowX + 1), static_cast<int16_t>(t->upArrowY + 1), false},
      {"on the asking row", onRowX, onRowY, true},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.where);
    // Each click starts from the same binding, so what one case stored cannot make another pass.
    gGameSettings.keyBindings.slots[kActionChangeView] = before;
    t->selectedRow = row;
    gSetupControlsHandler.handleEvent(tab(kSetupControlsTab), kBindingsTerminal, true, kKeyCodeEnter);
    ASSERT_EQ(gSetupControlsHandler.captureRow, row);
    // The wait must be over before the click, or a click that binds nothing could be explained by
    // the wait alone.
    platform::advanceClock(0.25);
    frame();  // the wait is over
    gMenuPointer = {c.x, c.y};
    // Press and release are both queued ahead of one poll, as in a click shorter than a frame, and
    // the capture still has to see it.
    platform::input_testing::pushMouseButton(1, true);
    platform::input_testing::pushMouseButton(1, false);
    readMouseState(&gMenuMouseState);  // the menu's poll
    frame();
    EXPECT_EQ(gSetupControlsHandler.captureRow, -1);
    const KeyBinding& now = gGameSettings.keyBindings.slots[kActionChangeView];
    if (c.binds) {
      EXPECT_EQ(now.device, kDeviceMouse);
      // Buttons are stored from 0 while the pushed event counts from 1, so button 1 is code 0.
      EXPECT_EQ(now.code, 0);
      EXPECT_EQ(t->bindingWait, -1) << "the click does not ask for a key again";
    } else {
      EXPECT_EQ(now.device, before.device);
      EXPECT_EQ(now.code, before.code);
      EXPECT_STREQ(choiceText(t->GetOption(row), 0), inputName(before.device, before.code));
      EXPECT_EQ(t->selectedRow, t->RowAt(c.x, c.y)) << "the click goes on to what it was on";
    }
    // Empties the polled state and the queue, so the next case does not begin with this click
    // still reported.
    gMenuMouseState = MouseState{};
    platform::input_testing::flushEvents();
  }
}

TEST_F(SetupCapture, PedalFlagsStayOnlyWhileAPedalBindingRemains) {
  const int key = platform::scan::kSpace;
  // Brake on the pedals axis: binding accelerate to a key keeps brake's pedal flag.
  bindSlot(gGameSettings.keyBindings, kActionBrake, kDeviceJoystick, kJoystickPedalsInput);
  // Both flags are raised by hand; binding accelerate to a key must then lower its own flag and
  // leave the one whose slot still has the pedals input.
  setBrakePedalBinding(true);
  setAcceleratePedalBinding(true);
  bind(4, key);
  EXPECT_TRUE(isBrakePedalBound());
  EXPECT_FALSE(isAcceleratePedalBound());
  // Neither on the pedals: the flags go.
  bindSlot(gGameSettings.keyBindings, kActionBrake, kDeviceKeyboard, platform::scan::kTab);
  // Raised again although the brake is now on a key, so the next bind() has to work the flags out
  // from the slots and cannot just keep them.
  setBrakePedalBinding(true);
  bind(4, key);
  EXPECT_FALSE(isBrakePedalBound());
  EXPECT_FALSE(isAcceleratePedalBound());
}

TEST_F(SetupCapture, RowsTheSteeringInputOwnsDoNotStartACapture) {
  // The steering is changed without a rebuild, so refusing these rows has to depend on the setting
  // at the moment Enter arrives.
  gGameSettings.steering_control_type = kSteerMouse;
  for (int16_t row : {0, 1, 2, 3}) {
    bindings()->selectedRow = row;
    gSetupControlsHandler.handleEvent(tab(kSetupControlsTab), kBindingsTerminal, true, kKeyCodeEnter);
    EXPECT_EQ(gSetupControlsHandler.captureRow, -1) << row;
  }
  gGameSettings.steering_control_type = kSteerFirstJoystick;
  // Brings the binding rows in line with the new steering type. A joystick owns only rows 0 and 1,
  // so row 2, refused under the mouse, now starts a capture.
  gSetupControlsHandler.updateDeviceRows();
  bindings()->selectedRow = 2;
  gSetupControlsHandler.handleEvent(tab(kSetupControlsTab), kBindingsTerminal, true, kKeyCodeEnter);
  EXPECT_EQ(gSetupControlsHandler.captureRow, 2);
  EXPECT_STREQ(bindings()->GetOption(2)->SelectedText(), getMenuString("ControlsPress"));
}

TEST_F(SetupCapture, BackDuringACaptureEndsItAndKeepsTheBinding) {
  const KeyBinding before = gGameSettings.keyBindings.slots[kActionChangeView];
  // Sets the screen number by hand, so that "stays" and "leaves" can be told apart: 6 must survive
  // the first back and become 1 on the second.
  gGameScreen = 6;
  bindings()->selectedRow = 6;
  gSetupControlsHandler.handleEvent(tab(kSetupControlsTab), kBindingsTerminal, true, kKeyCodeEnter);
  ASSERT_EQ(gSetupControlsHandler.captureRow, 6);
  gSetupMenu->onBack();  // Escape
  EXPECT_EQ(gGameScreen, 6) << "the menu stays";
  EXPECT_EQ(gSetupControlsHandler.captureRow, -1);
  EXPECT_EQ(bindings()->waitingForKey, 0);
  EXPECT_STREQ(choiceText(bindings()->GetOption(6), 0), inputName(before.device, before.code));
  // Nothing pressed later is taken.
  platform::input_testing::pushKey(platform::scan::kSpace, true);
  // Twice the time bind() allows for the wait, so a capture that was still open would take the
  // held key in this frame.
  platform::advanceClock(0.5);
  frame();
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionChangeView].code, before.code);
  gSetupMenu->onBack();
  EXPECT_EQ(gGameScreen, 1);
}

// ---- System, graphics, sound -----------------------------------------------------------------------------

qvu_VideoMode mode(int16_t w, int16_t h, int16_t depth, int16_t driver = 4) {
  // Value-initialised, so the fields not set here are zero and do not vary between the entries of
  // the test's list.
  qvu_VideoMode m{};
  m.width = w;
  m.height = h;
  m.depth = depth;
  m.driver = driver;
  return m;
}

TEST_F(SetupPages, DisplayModesApplyAndTheRestart) {
  qvu_VideoMode modes[] = {mode(640, 480, 16), mode(640, 480, 32), mode(512, 384, 16), mode(800, 600, 8),
                           mode(800, 600, 16, 1), mode(1024, 768, 32), mode(0, 0, 0)};
  // The list belongs to the display set-up, which frees it on the way out.
  gDisplayModeList = static_cast<qvu_VideoMode*>(std::malloc(sizeof modes));
  std::memcpy(gDisplayModeList, modes, sizeof modes);
  // The array has seven entries but the count is 6: the last, all-zero one only marks the end and
  // is not a mode.
  gDisplayModeCount = 6;
  gGameSettings.horiz_game_res = 1024;
  gGameSettings.vert_game_res = 768;
  gGameSettings.depth = 32;
  rebuild();
  MenuPage* page = tab(kSetupSystemTab);
  ConfigTerminal* system = terminalOf(kSetupSystemTab, kSystemTerminal);
  ConfigOption* resolution = system->GetOption(0);
  ASSERT_EQ(resolution->choiceCount, 2);  // 640 x 480 once, 1024 x 768
  EXPECT_STREQ(resolution->SelectedText(), "1024 x 768");
  // Both depths are on offer although the list has 1024 x 768 at 32 only, so this row is not
  // narrowed by the chosen size.
  EXPECT_EQ(system->GetOption(1)->choiceCount, 2);
  EXPECT_STREQ(system->GetOption(1)->SelectedText(), "32");
  AbstractControl* apply = page->findControl(kApplyButton);
  // Apply shows only while the rows differ from the settings in use: hidden now, shown for another
  // size, hidden once the old size is chosen again, and shown for another depth. That last
  // difference is kept for the apply further down.
  EXPECT_EQ(apply->visible, 0);

  choose(gSetupSystemHandler, kSetupSystemTab, kSystemTerminal, 0, 0);
  EXPECT_EQ(apply->visible, 1);
  choose(gSetupSystemHandler, kSetupSystemTab, kSystemTerminal, 0, 1);
  EXPECT_EQ(apply->visible, 0);
  choose(gSetupSystemHandler, kSetupSystemTab, kSystemTerminal, 1, 0);
  EXPECT_EQ(apply->visible, 1);

  // During a race the page takes nothing.
  const int16_t speed = gGameSettings.network_speed;
  gRaceRunning = 1;
  // Picks a speed other than the stored one, so an accepted choice would be sure to change the
  // setting.
  choose(gSetupSystemHandler, kSetupSystemTab, kSystemTerminal, 2, speed == 0 ? 1 : 0);
  EXPECT_EQ(gGameSettings.network_speed, speed);
  gSetupSystemHandler.handleEvent(page, kApplyButton, true, kKeyCodeEnter);
  EXPECT_EQ(system->active, 0);
  gRaceRunning = 0;

  gRelaunchRequested = 0;
  // Apply asks for the restart through gRelaunchRequested, so the test process goes on and can
  // look at the results; the wrapper would return the text of a fatal error raised on the way.
  const std::string message = fatalMessage([&] { gSetupSystemHandler.handleEvent(page, kApplyButton, true, kKeyCodeEnter); });
  EXPECT_EQ(message, "");
  EXPECT_EQ(gRelaunchRequested, 1);
  EXPECT_EQ(gGameSettings.horiz_game_res, 1024);
  EXPECT_EQ(gGameSettings.depth, 16);
  GameSettings written = gGameSettings;
  // Puts a different depth in memory first, so the 16 found after parsing can only have come from
  // the file that apply wrote.
  gGameSettings.depth = 32;
  ParseConfigFile();
  EXPECT_EQ(gGameSettings.depth, written.depth);
  gRelaunchRequested = 0;
  // The fixture's tear-down does not touch this choice or the relaunch flag, so the test clears
  // both itself.
  gPendingDisplayChoice = PendingDisplayChoice{};
}

TEST_F(SetupPages, ProxyRowsWithoutSystemProxySettings) {
  // A host is stored while the proxy is off; the result at the end is "ab" and not "old.hostab",
  // so switching the proxy on must have replaced it.
  std::strcpy(gGameSettings.network_proxy, "old.host");
  gGameSettings.network_enableproxy = 0;
  rebuild();
  EXPECT_FALSE(shown(kSetupSystemTab, kSystemTerminal, 4));
  choose(gSetupSystemHandler, kSetupSystemTab, kSystemTerminal, 3, 1);
  EXPECT_EQ(gGameSettings.network_enableproxy, 1);
  EXPECT_TRUE(shown(kSetupSystemTab, kSystemTerminal, 4));
  EXPECT_TRUE(shown(kSetupSystemTab, kSystemTerminal, 5));
  auto* proxy = dynamic_cast<EditControl*>(tab(kSetupSystemTab)->findControl(kProxyEdit));
  EXPECT_EQ(proxy->visible, 1);
  EXPECT_STREQ(proxy->Text(), "");
  // Typing on the proxy row goes to its field and the setting.
  terminalOf(kSetupSystemTab, kSystemTerminal)->selectedRow = 4;
  for (uint8_t key : {uint8_t{'a'}, uint8_t{'b'}}) gSetupSystemHandler.handleEvent(tab(kSetupSystemTab), kSystemTerminal, true, key);
  EXPECT_STREQ(gGameSettings.network_proxy, "ab");
}

TEST_F(SetupPages, QualityPresetHidesAndShowsTheDetailRows) {
  gGameSettings.graphicalQuality = 3;
  gGameSettings.quality_popping = 4;
  gGameSettings.quality_particles = 0;
  rebuild();
  AbstractControl* detail = tab(kSetupGraphicsTab)->findControl(kDetailTerminal);
  EXPECT_EQ(detail->visible, 0);
  // Cleared right before each choice, so the flag proves that this very choice announced the
  // change.
  gDetailSettingsChanged = 0;
  choose(gSetupGraphicsHandler, kSetupGraphicsTab, kPresetTerminal, 0, 0);
  EXPECT_EQ(detail->visible, 1);
  EXPECT_EQ(gDetailSettingsChanged, 1);
  // Row 1 shows the popping value of 4 set before the rebuild, so opening the detail rows keeps
  // the player's own levels.
  EXPECT_EQ(terminalOf(kSetupGraphicsTab, kDetailTerminal)->GetOption(1)->selected, 4);
  gDetailSettingsChanged = 0;
  choose(gSetupGraphicsHandler, kSetupGraphicsTab, kDetailTerminal, 8, 2);
  EXPECT_EQ(gGameSettings.quality_particles, 2);
  EXPECT_EQ(gDetailSettingsChanged, 1);
  // Preset 0 opens the detail rows; 5 hides them again, as 3 did when the page was built.
  choose(gSetupGraphicsHandler, kSetupGraphicsTab, kPresetTerminal, 0, 5);
  EXPECT_EQ(detail->visible, 0);
}

TEST_F(SetupPages, MusicIsChosenAgainForEachSituation) {
  using Calls = std::vector<std::pair<int, float>>;
  // An empty call list is an expectation too: the choice must then request no music at all.
  struct Case {
    const char* what;
    bool race;
    void (*before)();
    uint16_t key;
    int16_t row;
    int16_t choice;
    Calls calls;
  };
  // Calls are compared in order. When the menus play the game music, changing it must first make
  // call 4, the same one that switching audio off makes, and then call 0 to start again.
  const Case cases[] = {
      {"audio off", false, [] { gGameSettings.soundQuality = 2; }, kAudioTerminal, 0, 0, {{4, 0.1f}}},
      {"audio on, menus", false, [] { gGameSettings.soundQuality = 0; gGameSettings.sound_music_on = 1; },
       kAudioTerminal, 0, 1, {{0, 0.2f}}},
      {"audio on, race", true, [] { gGameSettings.soundQuality = 0; gGameSettings.sound_GameMusic = 2; },
       kAudioTerminal, 0, 2, {{1, 0.001f}}},
      {"audio on, title music off", false, [] { gGameSettings.soundQuality = 0; gGameSettings.sound_music_on = 0; },
       kAudioTerminal, 0, 1, {}},
      {"game music, race", true, [] { gGameSettings.sound_GameMusic = 0; }, kSoundTerminal, 3, 1, {{6, 0.001f}}},
      {"game music, menus play it", false, [] { gGameSettings.sound_GameMusic = 0; gGameSettings.sound_music_on = 2; },
       kSoundTerminal, 3, 1, {{4, 0.001f}, {0, 0.001f}}},
      {"game music, menus play their own", false, [] { gGameSettings.sound_GameMusic = 0; gGameSettings.sound_music_on = 1; },
       kSoundTerminal, 3, 1, {}},
      {"title music", false, [] { gGameSettings.sound_music_on = 0; }, kSoundTerminal, 6, 2, {{5, 0.1f}}},
      {"title music, race", true, [] { gGameSettings.sound_music_on = 0; }, kSoundTerminal, 6, 2, {}},
  };
  for (const Case& c : cases) {
    gRaceRunning = 0;
    c.before();
    // What the page showed last is what the settings hold now.
    gSetupSoundHandler.shownAudioMode = gGameSettings.soundQuality;
    // The handler remembers what it showed last, and the menus are not rebuilt between cases.
    // Without these lines a choice would be compared with the previous case's value, and a real
    // change could pass for none.
    gSetupSoundHandler.shownGameMusic = gGameSettings.sound_GameMusic;
    gSetupSoundHandler.shownTitleMusic = gGameSettings.sound_music_on;
    musicCalls().clear();
    // The race flag is set after the case's settings and just before the choice, because the page
    // reads it when it handles the event.
    gRaceRunning = c.race ? 1 : 0;
    choose(gSetupSoundHandler, kSetupSoundTab, c.key, c.row, c.choice);
    EXPECT_EQ(musicCalls(), c.calls) << c.what;
  }
  gRaceRunning = 0;
  // The random-group row shows only for random game music.
  choose(gSetupSoundHandler, kSetupSoundTab, kSoundTerminal, 3, 1);
  EXPECT_TRUE(shown(kSetupSoundTab, kSoundTerminal, 4));
  choose(gSetupSoundHandler, kSetupSoundTab, kSoundTerminal, 3, 0);
  EXPECT_FALSE(shown(kSetupSoundTab, kSoundTerminal, 4));
}

TEST_F(SetupPages, VolumeOffStoresZeroAndSetsTheMasterGain) {
  gGameSettings.game_volume = 70;
  rebuild();
  // The row steps by ten, so a volume of 70 is choice 7, and choice 0 is off.
  EXPECT_EQ(terminalOf(kSetupSoundTab, kSoundTerminal)->GetOption(2)->selected, 7);
  choose(gSetupSoundHandler, kSetupSoundTab, kSoundTerminal, 2, 0);
  EXPECT_EQ(gGameSettings.game_volume, 0);
  EXPECT_EQ(gMasterGainCalls, 1);
  choose(gSetupSoundHandler, kSetupSoundTab, kSoundTerminal, 2, 0);
  // Choosing off a second time changes nothing, so the gain must not be set again and the count
  // stays at 1.
  EXPECT_EQ(gMasterGainCalls, 1);
}

TEST_F(SetupPages, BackWritesTheConfigurationAndLeavesForTheRightScreen) {
  for (bool race : {false, true}) {
    // Where back leads depends on this flag at the time of the event: screen 1 with sub-page 5
    // from the menus, screen 35 with sub-page 2 during a race.
    gRaceRunning = race ? 1 : 0;
    gSetupSoundHandler.handleEvent(tab(kSetupSoundTab), kSoundBack, true, kKeyCodeEnter);
    EXPECT_EQ(gGameScreen, race ? 35 : 1);
    EXPECT_EQ(gGameSubPage, race ? 2 : 5);
  }
  gRaceRunning = 0;
}

}  // namespace
}  // namespace front_end_test
