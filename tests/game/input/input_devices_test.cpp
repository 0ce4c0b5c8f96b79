#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/input/keyboard_layouts.h"
#include "tests/game/support/input_fixture.h"

namespace {

namespace it = platform::input_testing;
using platform::JoystickKind;

class InputSetupTest : public testing_support::InputDevicesTest {
 protected:
  void TearDown() override {
    sticks.clear();
    InputDevicesTest::TearDown();
  }
  std::vector<std::unique_ptr<it::VirtualJoystick>> sticks;
  void attach(JoystickKind kind, const std::string& name) {
    sticks.push_back(std::make_unique<it::VirtualJoystick>(kind, 3, 32, name));
  }
};

TEST_F(InputSetupTest, StartUpListsJoysticksAndOpensTheLast) {
  releaseInputDevices();
  attach(JoystickKind::Gamepad, "Pad");
  attach(JoystickKind::Wheel, "Wheel");
  gGameSettings.steering_control_type = 0;
  ASSERT_TRUE(initKeyboardDevice());
  EXPECT_TRUE(gKeyboardDevice);
  EXPECT_TRUE(gMouseDevice);
  ASSERT_EQ(gJoystickList.count, 2);
  EXPECT_EQ(gJoystickList.entries[0].name, "Pad");
  EXPECT_TRUE(gJoystickDevice);
  EXPECT_EQ(gJoystickIsWheel, 1);
  EXPECT_TRUE(isWheelDevice());
  EXPECT_EQ(gJoystickHasForceFeedback, 1);
  EXPECT_EQ(gForceFeedbackEnabled, 0);  // steering is not by joystick
  EXPECT_EQ(gKeyboardLayout, kLayoutOther);  // no keyboard map headless
  EXPECT_STREQ(gKeyNames[30], "a");

  // The configuration names the pad: it is opened instead.
  gGameSettings.steering_control_type = 2;
  reopenJoystick();
  EXPECT_TRUE(gJoystickDevice);
  EXPECT_EQ(platform::openJoystickInfo().name, "Pad");
  EXPECT_EQ(gJoystickIsWheel, 0);
  EXPECT_EQ(gForceFeedbackEnabled, 1);

  // Keyboard or mouse steering opens none; a missing entry falls back to the keyboard.
  gGameSettings.steering_control_type = 1;
  reopenJoystick();
  EXPECT_FALSE(gJoystickDevice);
  EXPECT_EQ(gGameSettings.steering_control_type, 1);
  gGameSettings.steering_control_type = 5;
  reopenJoystick();
  EXPECT_FALSE(gJoystickDevice);
  EXPECT_EQ(gGameSettings.steering_control_type, 0);
}

TEST_F(InputSetupTest, NoJoystickAtAll) {
  releaseInputDevices();
  ASSERT_TRUE(initKeyboardDevice());
  EXPECT_EQ(gJoystickList.count, 0);
  EXPECT_FALSE(gJoystickDevice);
  gGameSettings.steering_control_type = 2;
  reopenJoystick();
  EXPECT_EQ(gGameSettings.steering_control_type, 0);
  platform::JoystickDeviceState state;
  EXPECT_FALSE(readJoystickDeviceState(&state));
}

TEST_F(InputSetupTest, JoystickGoneBeforeItIsOpenedLeavesItClosed) {
  releaseInputDevices();
  attach(JoystickKind::Wheel, "Wheel");
  ASSERT_TRUE(initKeyboardDevice());
  ASSERT_EQ(gJoystickList.count, 1);
  sticks.clear();  // unplugged after the listing
  gGameSettings.steering_control_type = 2;
  reopenJoystick();
  EXPECT_FALSE(gJoystickDevice);
  EXPECT_EQ(gJoystickHasForceFeedback, 0);
  EXPECT_EQ(gGameSettings.steering_control_type, 2);  // the player's choice stays
  updateNow();  // the race goes on
  EXPECT_EQ(controls.steer, 127);
}

TEST_F(InputSetupTest, FrontEndMouseReaderReportsReleases) {
  it::pushMouseMotion(5, -7);
  it::pushMouseWheel(-1);
  it::pushMouseButton(1, true);
  MouseState mouse;
  readMouseState(&mouse);
  EXPECT_EQ(mouse.dx, 5);
  EXPECT_EQ(mouse.dy, -7);
  EXPECT_EQ(mouse.dz, -120);
  EXPECT_EQ(mouse.down[0], 1);
  EXPECT_EQ(mouse.released[0], 0);
  readMouseState(&mouse);
  EXPECT_EQ(mouse.down[0], 1);
  EXPECT_EQ(mouse.dx, 0);
  it::pushMouseButton(1, false);
  readMouseState(&mouse);
  EXPECT_EQ(mouse.down[0], 0);
  EXPECT_EQ(mouse.released[0], 1);
  readMouseState(&mouse);
  EXPECT_EQ(mouse.released[0], 0);

  // A dedicated host without the race view, and a missing mouse, read a cleared state.
  it::pushMouseButton(3, true);
  gDedicatedHost = 1;
  readMouseState(&mouse);
  EXPECT_EQ(mouse.down[1], 0);
  gDedicatedHost = 0;
  platform::setMousePresent(false);
  it::pushMouseMotion(9, 9);
  readMouseState(&mouse);
  EXPECT_EQ(mouse.dx, 0);
  EXPECT_EQ(mouse.down[1], 0);
}

// Every click counts once, however the press and release fall between the front end's reads: each step
// pushes its button changes (true down, false up), then reads; clicks completed together are handed out
// one per read, and each press shows as pressed at exactly one read.
TEST_F(InputSetupTest, FrontEndMouseReaderCountsEveryClickOnce) {
  struct Read {
    std::vector<bool> pushed;
    int down, released, pressed;  // pressed: the read shows a press no read showed before
  };
  struct Case {
    const char* what;
    std::vector<Read> reads;
  };
  const Case cases[] = {
      {"held across reads", {{{true}, 1, 0, 1}, {{}, 1, 0, 0}, {{false}, 0, 1, 0}, {{}, 0, 0, 0}}},
      {"pressed and let go between two reads", {{{true, false}, 1, 1, 1}, {{}, 0, 0, 0}}},
      {"two quick clicks between two reads", {{{true, false, true, false}, 1, 1, 1}, {{}, 1, 1, 1}, {{}, 0, 0, 0}}},
      {"a hold let go, then a quick click",
       {{{true}, 1, 0, 1}, {{false, true, false}, 0, 1, 0}, {{}, 1, 1, 1}, {{}, 0, 0, 0}}},
      {"let go and pressed again", {{{true}, 1, 0, 1}, {{false, true}, 1, 1, 1}, {{false}, 0, 1, 0}, {{}, 0, 0, 0}}},
      {"a quick click, then a hold between two reads",
       {{{true, false, true}, 1, 1, 1}, {{}, 1, 0, 1}, {{false}, 0, 1, 0}, {{}, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(initMouseDevice());
    MouseState mouse;
    for (size_t r = 0; r < c.reads.size(); ++r) {
      for (bool down : c.reads[r].pushed) it::pushMouseButton(1, down);
      readMouseState(&mouse);
      EXPECT_EQ(mouse.down[0], c.reads[r].down) << "read " << r;
      EXPECT_EQ(mouse.released[0], c.reads[r].released) << "read " << r;
      EXPECT_EQ(mouse.pressed[0], c.reads[r].pressed) << "read " << r;
      EXPECT_EQ(mouse.released[1], 0) << "read " << r;
    }
  }
}

}  // namespace
