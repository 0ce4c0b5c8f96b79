#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/game/support/input_fixture.h"

namespace {

using testing_support::axisAt;
namespace it = platform::input_testing;

class BindingCaptureTest : public testing_support::InputDevicesTest {
 protected:
  // The capture runs on the controls page: the menu has the focus.
  void SetUp() override {
    InputDevicesTest::SetUp();
    menuActive = true;
  }
  char name[kInputNameSize] = {};
  const KeyBinding& slot(int n) { return gGameSettings.keyBindings.slots[n]; }
  bool capture(int n) {
    std::memset(name, 'x', sizeof name);
    return captureControlBinding(n, name);
  }
};

TEST_F(BindingCaptureTest, KeysAreCapturedByTheLowestCodeDown) {
  EXPECT_FALSE(capture(kActionFire));  // nothing pressed
  press(37);                            // "k"
  ASSERT_TRUE(capture(kActionFire));
  EXPECT_EQ(slot(kActionFire).device, kDeviceKeyboard);
  EXPECT_EQ(slot(kActionFire).code, 37);
  EXPECT_STREQ(name, "k");
  press(200);  // a higher code held as well: the lowest wins
  ASSERT_TRUE(capture(kActionTurnLeft));
  EXPECT_EQ(slot(kActionTurnLeft).code, 37);
  release(37);
  ASSERT_TRUE(capture(kActionTurnLeft));
  EXPECT_EQ(slot(kActionTurnLeft).code, 200);
  EXPECT_STREQ(name, gKeyNames[200]);
  release(200);
  // Keys above 220 are not captured.
  press(221);
  EXPECT_FALSE(capture(kActionTurnLeft));
  EXPECT_EQ(slot(kActionTurnLeft).code, 200);
}

TEST_F(BindingCaptureTest, EscapeKeepsTheBindingAndConfirmsIt) {
  bindSlot(gGameSettings.keyBindings, kActionRoll, kDeviceMouse, 2);
  press(1);
  ASSERT_TRUE(capture(kActionRoll));
  EXPECT_EQ(slot(kActionRoll).device, kDeviceMouse);
  EXPECT_EQ(slot(kActionRoll).code, 2);
  EXPECT_STREQ(name, gMouseButtonNames[2]);
}

TEST_F(BindingCaptureTest, MouseButtonWinsOverAKeyAndIsWaitedFor) {
  press(30);
  it::pushMouseButton(3, true);  // the right button
  double before = platform::clockSeconds();
  ASSERT_TRUE(capture(kActionFire));
  EXPECT_EQ(slot(kActionFire).device, kDeviceMouse);
  EXPECT_EQ(slot(kActionFire).code, 1);
  EXPECT_STREQ(name, gMouseButtonNames[1]);
  // The button was never let go here: the wait gives up after five seconds of the clock.
  EXPECT_NEAR(platform::clockSeconds() - before, 5.0, 0.01);
  // A button already up does not wait.
  it::pushMouseButton(3, false);
  release(30);
  before = platform::clockSeconds();
  EXPECT_FALSE(capture(kActionFire));
  EXPECT_EQ(platform::clockSeconds(), before);
}

TEST_F(BindingCaptureTest, JoystickButtonsAndAxes) {
  auto stick = plugJoystick();
  ASSERT_EQ(readJoystickAxes(), 127);
  stick->setButton(4, true);
  press(30);  // the joystick step comes last and wins
  ASSERT_TRUE(capture(kActionFire));
  EXPECT_EQ(slot(kActionFire).device, kDeviceJoystick);
  EXPECT_EQ(slot(kActionFire).code, 4);
  EXPECT_STREQ(name, gJoystickInputNames[4]);
  release(30);
  stick->setButton(4, false);

  // Axes count only for accelerate and brake, and only when moved more than 100 from the reference.
  stick->setAxis(1, axisAt(0));
  EXPECT_FALSE(capture(kActionFire));
  ASSERT_TRUE(capture(kActionAccelerate));
  EXPECT_EQ(slot(kActionAccelerate).code, kJoystickPedalsInput);
  EXPECT_STREQ(name, gJoystickInputNames[kJoystickPedalsInput]);
  EXPECT_TRUE(isAcceleratePedalBound());
  EXPECT_FALSE(isBrakePedalBound());
  EXPECT_EQ(gCapturePedalsReference, 0);
  EXPECT_FALSE(capture(kActionAccelerate));  // the new position is the reference now

  stick->setAxis(1, axisAt(200));  // 200 from the reference
  stick->setAxis(2, axisAt(10));   // the throttle axis moved too; the pedals step comes later and wins
  ASSERT_TRUE(capture(kActionBrake));
  EXPECT_EQ(slot(kActionBrake).code, kJoystickPedalsInput);
  EXPECT_TRUE(isBrakePedalBound());
  EXPECT_EQ(gThrottleAxisBound, 1);
  EXPECT_EQ(gCaptureThrottleReference, 10);

  stick->setAxis(2, axisAt(250));
  ASSERT_TRUE(capture(kActionBrake));
  EXPECT_EQ(slot(kActionBrake).code, kJoystickThrottleInput);
  EXPECT_STREQ(name, gJoystickInputNames[kJoystickThrottleInput]);

  // A small move is not enough.
  ASSERT_EQ(readJoystickAxes(), gCapturePedalsReference);
  stick->setAxis(2, axisAt(170));
  EXPECT_FALSE(capture(kActionBrake));
}

TEST_F(BindingCaptureTest, NothingWithoutInput) {
  releaseInputDevices();
  press(30);
  EXPECT_FALSE(capture(kActionFire));
  EXPECT_EQ(readJoystickAxes(), 127);
  EXPECT_EQ(gCapturePedalsReference, 127);
  EXPECT_EQ(gCaptureThrottleReference, 127);
}

}  // namespace
