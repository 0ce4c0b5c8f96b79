#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gl_window.h"
#include "platform/haptic.h"
#include "platform/input.h"
#include "platform/input_testing.h"

namespace {

namespace it = platform::input_testing;
using platform::kKeyDown;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::initInput());
    it::flushEvents();
    platform::clearKeyboardState();
    platform::MouseDeviceState drained;
    platform::readMouseDevice(&drained);
  }
  void TearDown() override {
    it::flushEvents();
    platform::setMousePresent(true);
    platform::shutdownInput();
  }
  static std::vector<uint8_t> keys() {
    std::vector<uint8_t> state(platform::kKeyStateCount);
    EXPECT_TRUE(platform::readKeyboardState(state.data()));
    return state;
  }
};

TEST_F(InputTest, KeysKeepTheGamesScanCodesThroughTheFixedTable) {
  struct Case {
    int scanCode;
    const char* what;
  } cases[] = {{1, "Escape"}, {2, "1"}, {11, "0"}, {16, "q"}, {21, "y"}, {28, "Enter"}, {30, "a"},
               {42, "left Shift"}, {44, "z"}, {54, "right Shift"}, {56, "left Alt"}, {57, "Space"},
               {70, "Scroll Lock"}, {82, "numpad 0"}, {86, "<>"}, {88, "F12"}, {156, "numpad Enter"},
               {184, "right Alt"}, {200, "up"}, {203, "left"}, {205, "right"}, {208, "down"},
               {211, "Delete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int sdl = platform::sdlScancodeFromScanCode(c.scanCode);
    ASSERT_NE(sdl, 0);
    EXPECT_EQ(platform::scanCodeFromSdl(sdl), c.scanCode);
    it::pushKey(c.scanCode, true);
    std::vector<uint8_t> down = keys();
    EXPECT_EQ(down[c.scanCode], kKeyDown);
    for (int other = 0; other < platform::kKeyStateCount; ++other) {
      if (other != c.scanCode) {
        ASSERT_EQ(down[other], 0) << other;
      }
    }
    it::pushKey(c.scanCode, false);
    EXPECT_EQ(keys()[c.scanCode], 0);
  }
  // Keys the game has no code for change nothing, and unknown codes map to nothing.
  EXPECT_EQ(platform::scanCodeFromSdl(0), 0);
  EXPECT_EQ(platform::scanCodeFromSdl(100000), 0);
  EXPECT_EQ(platform::sdlScancodeFromScanCode(0), 0);
  EXPECT_EQ(platform::sdlScancodeFromScanCode(255), 0);
}

TEST_F(InputTest, SeveralKeysAreHeldAtOnceAndReleasedOneByOne) {
  it::pushKey(203, true);
  it::pushKey(205, true);
  it::pushKey(45, true);
  std::vector<uint8_t> state = keys();
  EXPECT_EQ(state[203], kKeyDown);
  EXPECT_EQ(state[205], kKeyDown);
  EXPECT_EQ(state[45], kKeyDown);
  it::pushKey(203, false);
  state = keys();
  EXPECT_EQ(state[203], 0);
  EXPECT_EQ(state[205], kKeyDown);
  it::flushEvents();  // draining SDL's queue elsewhere loses nothing
  EXPECT_EQ(keys()[45], kKeyDown);
}

// Each reader takes every press once, however short: a key that went down and up before the reader's
// read reads down once for it, whichever other readers took that press before or read in between; a
// held key reads down at every read; the plain state shows only what is held now.
TEST_F(InputTest, EachReaderTakesEveryPressOnceAndAHeldKeyReadsHeld) {
  const int enter = platform::scan::kEnter, escape = platform::scan::kEscape;
  platform::KeyPressReader first, second;
  auto read = [](platform::KeyPressReader& reader, int key, uint8_t* pressed = nullptr) {
    std::vector<uint8_t> state(platform::kKeyStateCount), fresh(platform::kKeyStateCount);
    EXPECT_TRUE(platform::readKeyboardState(state.data(), reader, fresh.data()));
    if (pressed) *pressed = fresh[key];
    return state[key];
  };
  it::pushKey(enter, true);
  it::pushKey(enter, false);
  EXPECT_EQ(keys()[enter], 0) << "the plain state: up now";
  uint8_t pressed = 0;
  EXPECT_EQ(read(first, enter, &pressed), kKeyDown);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(read(first, enter), 0) << "taken";
  EXPECT_EQ(read(second, enter), kKeyDown) << "the other reader still gets it";
  bool fresh = false;
  platform::KeyPressReader third;
  EXPECT_TRUE(platform::readKey(enter, third, &fresh));
  EXPECT_TRUE(fresh);
  EXPECT_FALSE(platform::readKey(enter, third, &fresh));
  // Held: down at every read, pressed only at the first; the system's repeat is no new press.
  it::pushKey(escape, true);
  EXPECT_EQ(read(first, escape, &pressed), kKeyDown);
  EXPECT_EQ(pressed, 1);
  it::pushKey(escape, true);
  EXPECT_EQ(read(first, escape, &pressed), kKeyDown);
  EXPECT_EQ(pressed, 0);
  it::pushKey(escape, false);
  EXPECT_EQ(read(first, escape), 0);
  // Let go and pressed again between two reads of a reader that saw it held: a new press.
  it::pushKey(escape, true);
  EXPECT_TRUE(platform::readKey(escape, third, &fresh));
  it::pushKey(escape, false);
  it::pushKey(escape, true);
  EXPECT_TRUE(platform::readKey(escape, third, &fresh));
  EXPECT_TRUE(fresh);
  it::pushKey(escape, false);
  // A restarted reader takes the presses made so far; clearing the keyboard forgets the presses no
  // reader took, and a key pressed after the clear counts.
  it::pushKey(enter, true);
  it::pushKey(enter, false);
  platform::restartKeyReader(first);
  EXPECT_EQ(read(first, enter), 0);
  platform::clearKeyboardState();
  EXPECT_EQ(read(second, enter), 0);
  it::pushKey(enter, true);
  it::pushKey(enter, false);
  EXPECT_EQ(read(second, enter), kKeyDown);
  EXPECT_EQ(read(first, enter), kKeyDown);
}

TEST_F(InputTest, TypedPressesComeInOrderOneAtATimeWithTheModifiersHeldAtEach) {
  namespace scan = platform::scan;
  const int h = 35, e = 18, l = 38, o = 24;
  platform::KeyPressQueueReader typing;
  platform::restartKeyPressQueue(typing);
  auto next = [&typing](std::vector<int>* down = nullptr) {
    std::vector<uint8_t> state(platform::kKeyStateCount, 0xff);
    const bool taken = platform::takeNextKeyPress(typing, state.data());
    std::vector<int> held;
    for (int code = 0; code < platform::kKeyStateCount; ++code) {
      if (state[code] == kKeyDown) held.push_back(code);
      else EXPECT_EQ(state[code], 0) << code;
    }
    if (down) *down = held;
    return taken;
  };
  // "hEllo" typed between two reads: Shift makes no entry of its own, the system's repeat of a held
  // key none either.
  auto tap = [](int key) {
    it::pushKey(key, true);
    it::pushKey(key, false);
  };
  tap(h);
  it::pushKey(scan::kLeftShift, true);
  tap(e);
  it::pushKey(scan::kLeftShift, false);
  it::pushKey(l, true);
  it::pushKey(l, true);
  it::pushKey(l, false);
  tap(l);
  tap(o);
  std::vector<int> down;
  const std::vector<std::vector<int>> expected = {{h}, {e, scan::kLeftShift}, {l}, {l}, {o}};
  for (const auto& want : expected) {
    ASSERT_TRUE(next(&down));
    EXPECT_EQ(down, want);
  }
  EXPECT_FALSE(next());
  // A press keeps the modifiers held when it went down, not those held when it is taken.
  it::pushKey(scan::kRightShift, true);
  it::pushKey(e, true);
  it::pushKey(e, false);
  it::pushKey(scan::kRightShift, false);
  it::pushKey(scan::kRightAlt, true);
  it::pushKey(o, true);
  it::pushKey(o, false);
  ASSERT_TRUE(next(&down));
  EXPECT_EQ(down, (std::vector<int>{e, scan::kRightShift}));
  ASSERT_TRUE(next(&down));
  EXPECT_EQ(down, (std::vector<int>{o, scan::kRightAlt}));
  it::pushKey(scan::kRightAlt, false);
  // A restart and a clear drop what waits; only the newest presses are kept.
  it::pushKey(h, true);
  it::pushKey(h, false);
  platform::restartKeyPressQueue(typing);
  EXPECT_FALSE(next());
  it::pushKey(h, true);
  it::pushKey(h, false);
  platform::clearKeyboardState();
  EXPECT_FALSE(next());
  for (int i = 0; i < platform::kKeyPressQueueLength + 5; ++i) tap(i < 5 ? h : o);
  int taken = 0;
  while (next(&down)) {
    EXPECT_EQ(down, std::vector<int>{o});
    ++taken;
  }
  EXPECT_EQ(taken, platform::kKeyPressQueueLength);
}

TEST_F(InputTest, MouseGivesMovementSinceTheLastReadAndItsFourButtons) {
  it::pushMouseMotion(40, -5);
  it::pushMouseMotion(3, 2);
  it::pushMouseWheel(2);
  platform::MouseDeviceState mouse;
  ASSERT_TRUE(platform::readMouseDevice(&mouse));
  EXPECT_EQ(mouse.dx, 43);
  EXPECT_EQ(mouse.dy, -3);
  EXPECT_EQ(mouse.dz, 240);
  ASSERT_TRUE(platform::readMouseDevice(&mouse));
  EXPECT_EQ(mouse.dx, 0);
  EXPECT_EQ(mouse.dy, 0);
  EXPECT_EQ(mouse.dz, 0);

  // SDL numbers left 1, middle 2, right 3, side 4 and 5; the game's order is left, right, middle, side.
  struct Case {
    int sdlButton;
    int gameButton;
  } cases[] = {{1, 0}, {3, 1}, {2, 2}, {4, 3}, {5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdlButton);
    EXPECT_EQ(platform::mouseButtonFromSdl(c.sdlButton), c.gameButton);
    it::pushMouseButton(c.sdlButton, true);
    ASSERT_TRUE(platform::readMouseDevice(&mouse));
    for (int b = 0; b < platform::kMouseButtons; ++b) {
      EXPECT_EQ(mouse.buttons[b], b == c.gameButton ? kKeyDown : 0) << b;
    }
    it::pushMouseButton(c.sdlButton, false);
    ASSERT_TRUE(platform::readMouseDevice(&mouse));
    for (uint8_t b : mouse.buttons) EXPECT_EQ(b, 0);
  }
}

// Presses are counted as they come, so that a press and its release between two reads is not lost;
// a read takes the count. A button already down does not count again.
TEST_F(InputTest, MousePressesSinceTheLastReadAreCounted) {
  platform::MouseDeviceState mouse;
  it::pushMouseButton(1, true);
  it::pushMouseButton(1, false);
  it::pushMouseButton(1, true);
  it::pushMouseButton(1, false);
  it::pushMouseButton(3, true);
  it::pushMouseButton(3, true);
  ASSERT_TRUE(platform::readMouseDevice(&mouse));
  EXPECT_EQ(mouse.buttons[0], 0);
  EXPECT_EQ(mouse.presses[0], 2);
  EXPECT_EQ(mouse.buttons[1], kKeyDown);
  EXPECT_EQ(mouse.presses[1], 1);
  EXPECT_EQ(mouse.presses[2], 0);
  ASSERT_TRUE(platform::readMouseDevice(&mouse));
  EXPECT_EQ(mouse.presses[0], 0);
  EXPECT_EQ(mouse.presses[1], 0);
  EXPECT_EQ(mouse.buttons[1], kKeyDown);
  // Taking the mouse away forgets the presses not read.
  it::pushMouseButton(3, false);
  it::pushMouseButton(1, true);
  platform::setMousePresent(false);
  platform::setMousePresent(true);
  ASSERT_TRUE(platform::readMouseDevice(&mouse));
  EXPECT_EQ(mouse.presses[0], 0);
}

TEST_F(InputTest, MissingMouseReadsAsClearedState) {
  it::pushMouseMotion(10, 10);
  it::pushMouseButton(1, true);
  platform::setMousePresent(false);
  platform::MouseDeviceState mouse;
  mouse.dx = 99;
  EXPECT_FALSE(platform::readMouseDevice(&mouse));
  EXPECT_EQ(mouse.dx, 0);
  EXPECT_EQ(mouse.buttons[0], 0);
  EXPECT_FALSE(platform::isMousePresent());
  platform::shutdownInput();
  EXPECT_FALSE(platform::readMouseDevice(&mouse));
  std::vector<uint8_t> state(platform::kKeyStateCount, 1);
  EXPECT_FALSE(platform::readKeyboardState(state.data()));
  EXPECT_EQ(state[0], 0);
}

TEST(JoystickAxisTest, ScalesToTheGamesRangeWithTheDeadZone) {
  struct Case {
    int16_t value;
    int deadZone;
    int expected;
  } cases[] = {
      {-32768, 255, 0},   {32767, 255, 255}, {0, 255, 127},   {800, 255, 127},  {-800, 255, 127},
      {-16384, 255, 65},  {16384, 255, 190}, {0, 0, 127},     {32767, 0, 255},  {-32768, 0, 0},
      {-16384, 0, 64},    {900, 0, 131},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::scaleJoystickAxis(c.value, c.deadZone), c.expected) << c.value << " dz " << c.deadZone;
  }
}

TEST_F(InputTest, VirtualJoystickIsListedOpenedAndRead) {
  it::VirtualJoystick wheel(platform::JoystickKind::Wheel, 3, 32, "Test Wheel");
  it::VirtualJoystick pad(platform::JoystickKind::Gamepad, 2, 8, "Test Pad");
  ASSERT_TRUE(wheel.attached());
  std::vector<platform::JoystickInfo> list = platform::listJoysticks();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Test Wheel");
  EXPECT_TRUE(list[0].wheel);
  EXPECT_EQ(list[1].name, "Test Pad");
  EXPECT_FALSE(list[1].wheel);

  ASSERT_TRUE(platform::openJoystick(list[0]));
  EXPECT_TRUE(platform::isJoystickOpen());
  EXPECT_EQ(platform::openJoystickInfo().name, "Test Wheel");
  platform::JoystickDeviceState state;
  ASSERT_TRUE(platform::readJoystickDevice(&state));
  EXPECT_EQ(state.x, 127);
  EXPECT_EQ(state.y, 127);
  EXPECT_EQ(state.z, 127);

  wheel.setAxis(0, -32768);
  wheel.setAxis(1, 32767);
  wheel.setAxis(2, -32768);
  wheel.setButton(0, true);
  wheel.setButton(31, true);
  ASSERT_TRUE(platform::readJoystickDevice(&state));
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 255);
  EXPECT_EQ(state.z, 0);
  for (int b = 0; b < platform::kJoystickButtonCount; ++b) {
    EXPECT_EQ(state.buttons[b], (b == 0 || b == 31) ? kKeyDown : 0) << b;
  }

  // The second joystick has two axes and eight buttons: Z rests at the centre, the rest reads up.
  ASSERT_TRUE(platform::openJoystick(list[1]));
  pad.setAxis(0, 32767);
  pad.setButton(7, true);
  ASSERT_TRUE(platform::readJoystickDevice(&state));
  EXPECT_EQ(state.x, 255);
  EXPECT_EQ(state.z, 127);
  EXPECT_EQ(state.buttons[7], kKeyDown);
  EXPECT_EQ(state.buttons[8], 0);
}

TEST_F(InputTest, UnpluggedJoystickGivesNoInput) {
  auto stick = std::make_unique<it::VirtualJoystick>(platform::JoystickKind::FlightStick, 3, 32, "Stick");
  std::vector<platform::JoystickInfo> list = platform::listJoysticks();
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(platform::openJoystick(list[0]));
  stick->setAxis(0, 32767);
  stick->setButton(3, true);
  platform::JoystickDeviceState state;
  ASSERT_TRUE(platform::readJoystickDevice(&state));
  EXPECT_EQ(state.x, 255);
  stick->detach();
  for (int read = 0; read < 3; ++read) {
    EXPECT_FALSE(platform::readJoystickDevice(&state));
    EXPECT_EQ(state.x, 127);
    EXPECT_EQ(state.buttons[3], 0);
  }
  EXPECT_TRUE(platform::listJoysticks().empty());
  // Opening what is gone fails quietly.
  EXPECT_FALSE(platform::openJoystick(list[0]));
  EXPECT_FALSE(platform::isJoystickOpen());
  EXPECT_FALSE(platform::readJoystickDevice(&state));
}

TEST_F(InputTest, ListHoldsAtMostSixteenJoysticks) {
  std::vector<std::unique_ptr<it::VirtualJoystick>> sticks;
  for (int i = 0; i < 18; ++i) {
    sticks.push_back(std::make_unique<it::VirtualJoystick>(platform::JoystickKind::Gamepad, 2, 4,
                                                           "Pad " + std::to_string(i)));
  }
  std::vector<platform::JoystickInfo> list = platform::listJoysticks();
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list[15].name, "Pad 15");
}

TEST_F(InputTest, JoysticksWithoutForceFeedbackOpenNoHapticDevice) {
  EXPECT_EQ(platform::openJoystickHaptic(), nullptr);  // no joystick open
  it::VirtualJoystick stick(platform::JoystickKind::Wheel, 3, 32, "Wheel");
  ASSERT_TRUE(platform::openJoystick(platform::listJoysticks().at(0)));
  EXPECT_EQ(platform::openJoystickHaptic(), nullptr);  // virtual joysticks have no haptics
}

TEST_F(InputTest, KeyboardMapTellsWhatAKeyTypes) {
  ASSERT_TRUE(platform::initVideo());
  // The offscreen driver keeps SDL's default (US) map.
  EXPECT_EQ(platform::keyCharacter(30), static_cast<uint32_t>('a'));
  EXPECT_EQ(platform::keyCharacter(21), static_cast<uint32_t>('y'));
  EXPECT_EQ(platform::keyCharacter(39), static_cast<uint32_t>(';'));
  EXPECT_EQ(platform::keyCharacter(200), 0u);  // an arrow types nothing
  EXPECT_EQ(platform::keyCharacter(0), 0u);
  platform::shutdownVideo();
}

}  // namespace
