#include <gtest/gtest.h>

#include <vector>

#include "tests/game/support/input_fixture.h"

namespace {

using testing_support::axisAt;
namespace it = platform::input_testing;

class RacerControlsTest : public testing_support::InputDevicesTest {};

TEST_F(RacerControlsTest, UpdatesAtMostOncePer30MillisecondsOfRaceTimeAndTheAxesHoldInBetween) {
  // A sentinel in the block shows whether an update ran (it resets the stunt byte).
  auto ranAfter = [&](float delta) {
    frameDelta = delta;
    controls.trick = 5;
    updateRacerControls();
    return controls.trick == 0;
  };
  std::vector<bool> ran;
  for (int frame = 0; frame < 9; ++frame) ran.push_back(ranAfter(1.0f / 60.0f));
  // 0.0167, then 0.0333 (reached: the second frame updates) and so on: every 1/30 s.
  EXPECT_EQ(ran, (std::vector<bool>{false, true, false, true, false, true, false, true, false}));
  EXPECT_TRUE(ranAfter(0.1f));  // a long frame updates at once
  EXPECT_TRUE(ranAfter(0.1f));
  // Every 1/30 s of race time at the usual frame rates: every frame at 30, every 8th at 240.
  for (const int rate : {30, 60, 120, 240}) {
    resetRacerControlCadence();
    int updates = 0;
    for (int frame = 0; frame < rate; ++frame) updates += ranAfter(1.0f / static_cast<float>(rate)) ? 1 : 0;
    EXPECT_EQ(updates, 30) << rate << " frames a second";
  }

  // Between two updates the axes hold what the last update read, though the race frame centres them
  // after every frame it draws: a held key steers on every frame, a key let go stops at the next update.
  press(203);  // turn left
  press(208);  // lean back
  while (!ranAfter(1.0f / 240.0f)) {
  }
  for (int frame = 0; frame < 6; ++frame) {
    controls.steer = controls.pitch = controls.roll = 127;
    EXPECT_FALSE(ranAfter(1.0f / 240.0f)) << "frame " << frame;
    EXPECT_EQ(controls.steer, 255) << "frame " << frame;
    EXPECT_EQ(controls.pitch, 0) << "frame " << frame;
  }
  release(203);
  release(208);
  EXPECT_FALSE(ranAfter(1.0f / 240.0f));
  EXPECT_EQ(controls.steer, 255);
  EXPECT_TRUE(ranAfter(1.0f / 240.0f));
  EXPECT_EQ(controls.steer, 127);
  EXPECT_EQ(controls.pitch, 127);
  controls.steer = 30;
  EXPECT_FALSE(ranAfter(1.0f / 240.0f));
  EXPECT_EQ(controls.steer, 127);
  // A new race starts with the axes centred.
  press(203);
  updateNow();
  resetRacerControlCadence();
  EXPECT_FALSE(ranAfter(1.0f / 240.0f));
  EXPECT_EQ(controls.steer, 127);
  release(203);

  // While the chat line is open or a menu is active every frame updates.
  chatOpen = true;
  for (int frame = 0; frame < 4; ++frame) EXPECT_TRUE(ranAfter(0.001f));
  chatOpen = false;
  menuActive = true;
  for (int frame = 0; frame < 4; ++frame) EXPECT_TRUE(ranAfter(0.001f));
  menuActive = false;

  // Outside a race there is no control block and nothing happens.
  gInputHooks.localControls = nullptr;
  updateNow();
}

// Behind the in-race menu or a question over a network race (the race runs on), the arrows, Enter and
// the pointer work the menu: neither the keys nor mouse steering ride the sled; a joystick does. Once
// the menu closes, what is still held rides at the next update.
TEST_F(RacerControlsTest, NothingButAJoystickRidesBehindAnOpenMenuOrQuestion) {
  auto stick = plugJoystick();
  const struct {
    const char* what;
    bool* flag;
    int32_t steering;  // 0 keyboard, 1 mouse, 2 joystick
    int steerBehind;   // the steer the open menu leaves
    int steerAfter;    // and the first update after it closes (-1: the mouse's, right of centre)
  } cases[] = {{"menu, keys", &menuActive, 0, 127, 255},      {"question, keys", &dialogOpen, 0, 127, 255},
               {"menu, mouse", &menuActive, 1, 127, -1},      {"question, mouse", &dialogOpen, 1, 127, -1},
               {"menu, joystick", &menuActive, 2, 0, 0}};
  for (const auto& c : cases) {
    for (const float rate : {30.0f, 120.0f}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(static_cast<int>(rate)) + " frames a second");
      gGameSettings.steering_control_type = c.steering;
      frameDelta = 1.0f / rate;
      resetRacerControlCadence();
      *c.flag = true;
      press(203);  // turn left
      press(200);  // lean forward
      press(45);   // throttle
      stick->setAxis(0, axisAt(255));  // full right
      for (int frame = 0; frame < static_cast<int>(rate) / 10; ++frame) {
        it::pushMouseMotion(-40, 0);
        updateRacerControls();
        EXPECT_EQ(controls.steer, c.steerBehind) << "frame " << frame;
        if (c.steering != 2) {
          EXPECT_EQ(controls.pitch, 127) << "frame " << frame;
        }
        EXPECT_EQ(controls.throttle, 0.0f) << "frame " << frame;
      }
      *c.flag = false;
      it::pushMouseMotion(-40, 0);
      RacerControls& after = updateNow();
      if (c.steerAfter >= 0) {
        EXPECT_EQ(after.steer, c.steerAfter);
      } else {
        EXPECT_GT(after.steer, 127);
      }
      if (c.steering != 1) {
        EXPECT_EQ(after.pitch, 255);
      }
      EXPECT_EQ(after.throttle, 1.0f);
      release(203);
      release(200);
      release(45);
      stick->setAxis(0, axisAt(127));
      platform::MouseDeviceState drained;
      readMouseDeviceState(&drained);
      updateNow();
    }
  }
}

TEST_F(RacerControlsTest, KeyboardDrivesWithTheDefaultKeys) {
  struct Case {
    int32_t steering;
    std::vector<int> keys;
    int steer, pitch;
    float throttle;
    int brake;
  } cases[] = {
      {0, {}, 127, 127, 0, 0},
      {0, {203}, 255, 127, 0, 0},
      {0, {205}, 0, 127, 0, 0},
      {0, {203, 205}, 0, 127, 0, 0},  // both arrows: the turn_right rule comes later
      {0, {200}, 127, 255, 0, 0},
      {0, {208}, 127, 0, 0, 0},
      {0, {200, 208}, 127, 255, 0, 0},
      {0, {45}, 127, 127, 1, 0},
      {0, {44, 203}, 255, 127, 0, 1},
      {1, {203, 200}, 127, 127, 0, 0},  // mouse steering: the keyboard neither turns nor leans
      {1, {45}, 127, 127, 1, 0},
      {2, {203, 208}, 127, 0, 0, 0},    // joystick steering: the keyboard leans but does not turn
  };
  for (const Case& c : cases) {
    gGameSettings.steering_control_type = c.steering;
    for (int key : c.keys) press(key);
    RacerControls& r = updateNow();
    std::string what = "steering " + std::to_string(c.steering);
    for (int key : c.keys) what += " key " + std::to_string(key);
    EXPECT_EQ(r.steer, c.steer) << what;
    EXPECT_EQ(r.pitch, c.pitch) << what;
    EXPECT_EQ(r.throttle, c.throttle) << what;
    EXPECT_EQ(r.brake, c.brake) << what;
    for (int key : c.keys) release(key);
  }
}

TEST_F(RacerControlsTest, FullDeflectionValuesComeFromTheBlock) {
  controls.steerLeftValue = 190;
  controls.steerRightValue = 63;
  controls.leanBackValue = 25;
  controls.leanForwardValue = 228;
  press(203);
  press(208);
  RacerControls& r = updateNow();
  EXPECT_EQ(r.steer, 190);
  EXPECT_EQ(r.pitch, 25);
  release(203);
  release(208);
  press(205);
  press(200);
  updateNow();
  EXPECT_EQ(r.steer, 63);
  EXPECT_EQ(r.pitch, 228);
}

TEST_F(RacerControlsTest, FlagSlotsActionBytesAndCameraKeys) {
  struct Case {
    int key;
    int actionByte;  // -1: a named byte of the block
  } cases[] = {{31, kRacerActionNextWeapon}, {30, kRacerActionPrevWeapon}, {33, kRacerActionChangeTarget},
               {28, kRacerActionTalk},        {2, kRacerActionFirstWeapon},  {10, kRacerActionFirstWeapon + 8},
               {78, kRacerActionFirstCamera}, {156, kRacerActionFirstCamera + 11}, {59, kRacerActionFirstFastChat},
               {68, kRacerActionFirstFastChat + 9}};
  for (const Case& c : cases) {
    press(c.key);
    RacerControls& r = updateNow();
    for (int i = 0; i < kRacerActionCount; ++i) EXPECT_EQ(r.actions[i], i == c.actionByte ? 1 : 0) << c.key << " byte " << i;
    for (int i = 0; i < kCameraKeyCount; ++i) {
      EXPECT_EQ(gCameraKeys[i], r.actions[kRacerActionFirstCamera + i]) << c.key;
    }
    release(c.key);
  }
  // Control is both superboost and trick2 by default.
  press(29);
  press(46);  // roll
  press(57);  // fire
  press(20);  // rotate
  press(47);  // change view
  press(42);  // trick
  press(19);  // restart
  RacerControls& r = updateNow();
  EXPECT_EQ(r.actions[kRacerActionSuperboost], 1);
  EXPECT_EQ(r.trick2, 1);
  EXPECT_EQ(r.roll, 255);
  EXPECT_EQ(r.fire, 1);
  EXPECT_EQ(r.rotate, 1);
  EXPECT_EQ(r.changeView, 1);
  EXPECT_EQ(r.trick, 1);
  EXPECT_EQ(r.restart, 1);
  for (int key : {29, 46, 57, 20, 47, 42, 19}) release(key);
  updateNow();
  EXPECT_EQ(r.roll, 127);
  EXPECT_EQ(r.fire + r.rotate + r.changeView + r.trick + r.trick2 + r.restart, 0);
}

TEST_F(RacerControlsTest, WhatTheResetKeeps) {
  // During a replay fire keeps its value and F1 ... F7 set the view keys.
  controls.fire = 1;
  replayPlaying = true;
  press(60);
  RacerControls& r = updateNow();
  EXPECT_EQ(r.fire, 1);
  EXPECT_EQ(gViewKeys[1], 1);
  EXPECT_EQ(gViewKeys[0], 0);
  release(60);
  updateNow();
  EXPECT_EQ(gViewKeys[1], 0);
  replayPlaying = false;
  updateNow();
  EXPECT_EQ(r.fire, 0);
  // Outside replays and view-key mode F1 ... F7 leave the view keys alone.
  gViewKeys[3] = 1;
  updateNow();
  EXPECT_EQ(gViewKeys[3], 1);
  viewKeysActive = true;
  updateNow();
  EXPECT_EQ(gViewKeys[3], 0);
  viewKeysActive = false;

  // A racer of the fourth kind, or a rider in state 10, keeps throttle and brake.
  controls.throttle = 0.7f;
  controls.brake = 1;
  keepsThrottle = true;
  updateNow();
  EXPECT_FLOAT_EQ(r.throttle, 0.7f);
  EXPECT_EQ(r.brake, 1);
  keepsThrottle = false;
  updateNow();
  EXPECT_EQ(r.throttle, 0.0f);
  EXPECT_EQ(r.brake, 0);
}

TEST_F(RacerControlsTest, ScreenshotKeyTakesAScreenshotAtEveryUpdate) {
  press(70);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(updateNow().actions[kRacerActionScreenshot], 1);
  EXPECT_GE(screenshots, 3);
  release(70);
  EXPECT_EQ(updateNow().actions[kRacerActionScreenshot], 0);
}

TEST_F(RacerControlsTest, ChatLineSuppressesDrivingKeysWhileTyping) {
  chatOpen = true;
  press(203);  // an arrow types nothing and still steers
  EXPECT_EQ(updateNow().steer, 255);
  press(45);  // "x" is both accelerate and a letter: the whole keyboard step pauses
  RacerControls& r = updateNow();
  EXPECT_EQ(r.steer, 127);
  EXPECT_EQ(r.throttle, 0.0f);
  uint8_t code = 0;
  ASSERT_TRUE(getPolledTypedChar(&code));  // the typed letter went to the chat line
  EXPECT_EQ(code, 'x');
  release(45);
  EXPECT_EQ(updateNow().steer, 255);
  chatOpen = false;
  press(45);
  EXPECT_EQ(updateNow().throttle, 1.0f);
}

TEST_F(RacerControlsTest, MouseMovementSteersAtItsSensitivity) {
  gGameSettings.steering_control_type = 1;
  struct Case {
    float sensitivity;
    bool pilot;
    int dx, dy;
    int steer, pitch;
  } cases[] = {
      {2.0f, true, 40, 0, 47, 127},   {2.0f, true, 100, 0, 0, 127},   {2.0f, true, -40, 0, 207, 127},
      {2.0f, true, -100, 0, 255, 127}, {2.0f, true, 0, 20, 127, 87},  {2.0f, false, 0, 20, 127, 167},
      {0.5f, true, 41, -41, 106, 147}, {2.0f, true, 0, 0, 127, 127},
  };
  for (const Case& c : cases) {
    gGameSettings.mouse_sensitivity = c.sensitivity;
    gGameSettings.pilot_controls = c.pilot ? 1 : 0;
    it::pushMouseMotion(c.dx, c.dy);
    RacerControls& r = updateNow();
    EXPECT_EQ(r.steer, c.steer) << c.dx << "," << c.dy << " s " << c.sensitivity;
    EXPECT_EQ(r.pitch, c.pitch) << c.dx << "," << c.dy << " s " << c.sensitivity;
  }
}

TEST_F(RacerControlsTest, MouseButtonsDriveTheirBindings) {
  gGameSettings.steering_control_type = 1;
  KeyBindings& b = gGameSettings.keyBindings;
  bindSlot(b, kActionAccelerate, kDeviceMouse, 0);
  bindSlot(b, kActionTurnLeft, kDeviceMouse, 1);
  it::pushMouseMotion(-40, 0);  // turn_right is still a movement rule and decides
  it::pushMouseButton(1, true);  // left: accelerate
  it::pushMouseButton(3, true);  // right: turn left
  RacerControls& r = updateNow();
  EXPECT_EQ(r.throttle, 1.0f);
  EXPECT_EQ(r.steer, 207);
  // With both turns on buttons, movement no longer steers.
  bindSlot(b, kActionTurnRight, kDeviceMouse, 2);
  it::pushMouseMotion(-40, 0);
  updateNow();
  EXPECT_EQ(r.steer, 255);
  it::pushMouseButton(2, true);
  updateNow();
  EXPECT_EQ(r.steer, 0);
  // Keyboard bindings still act through the keyboard step.
  it::pushMouseButton(1, false);
  press(46);
  EXPECT_EQ(updateNow().roll, 255);
  // Without a mouse the step is left out.
  release(46);
  platform::setMousePresent(false);
  it::pushMouseMotion(100, 0);
  EXPECT_EQ(updateNow().steer, 127);
}

TEST_F(RacerControlsTest, JoystickAxesAndPedals) {
  auto stick = plugJoystick();
  ASSERT_TRUE(gJoystickDevice);
  gGameSettings.steering_control_type = 2;
  KeyBindings& b = gGameSettings.keyBindings;

  struct Case {
    int x;
    int steer;
  } steering[] = {{0, 255}, {255, 0}, {127, 128}};
  for (const Case& c : steering) {
    stick->setAxis(0, axisAt(c.x));
    EXPECT_EQ(updateNow().steer, c.steer) << c.x;
  }
  stick->setAxis(0, axisAt(127));

  // Accelerate and brake on the pedals axis.
  bindSlot(b, kActionAccelerate, kDeviceJoystick, kJoystickPedalsInput);
  bindSlot(b, kActionBrake, kDeviceJoystick, kJoystickPedalsInput);
  setAcceleratePedalBinding(true);
  setBrakePedalBinding(true);
  struct Pedal {
    int y;
    float throttle;
    int brake;
  } pedals[] = {{0, 1.0f, 0}, {255, 0.0f, 1}, {127, 0.0f, 0}, {64, 0.5f, 0}, {170, 0.0f, 1}, {140, 0.0f, 0}};
  for (const Pedal& p : pedals) {
    stick->setAxis(1, axisAt(p.y));
    RacerControls& r = updateNow();
    EXPECT_NEAR(r.throttle, p.throttle, 0.03f) << "Y " << p.y;  // the dead zone moves Y a little
    EXPECT_EQ(r.brake, p.brake) << "Y " << p.y;
    EXPECT_EQ(r.pitch, 127) << "Y " << p.y;  // the pedals do not lean
  }

  // Without pedal bindings Y leans: forward when pushed (pilot controls set), reversed when clear.
  clearPedalBindings();
  setDefaultKeyBindings(b);
  stick->setAxis(1, axisAt(0));
  EXPECT_EQ(updateNow().pitch, 255);
  stick->setAxis(1, axisAt(255));
  EXPECT_EQ(updateNow().pitch, 0);
  gGameSettings.pilot_controls = 0;
  EXPECT_EQ(updateNow().pitch, 255);
  gGameSettings.pilot_controls = 1;
  stick->setAxis(1, axisAt(127));

  // The throttle axis.
  bindSlot(b, kActionAccelerate, kDeviceJoystick, kJoystickThrottleInput);
  gThrottleAxisBound = 1;
  stick->setAxis(2, axisAt(0));
  EXPECT_FLOAT_EQ(updateNow().throttle, 1.0f);
  stick->setAxis(2, axisAt(255));
  EXPECT_FLOAT_EQ(updateNow().throttle, 0.0f);

  // Buttons: fire on button 3; a slot on input 32 (no button) never fires.
  bindSlot(b, kActionFire, kDeviceJoystick, 3);
  bindSlot(b, kActionRotate, kDeviceJoystick, kJoystickThrottleInput);
  stick->setButton(3, true);
  RacerControls& r = updateNow();
  EXPECT_EQ(r.fire, 1);
  EXPECT_EQ(r.rotate, 0);
  // Turning on buttons.
  bindSlot(b, kActionTurnLeft, kDeviceJoystick, 5);
  bindSlot(b, kActionTurnRight, kDeviceJoystick, 6);
  stick->setAxis(0, axisAt(0));
  EXPECT_EQ(updateNow().steer, 127);
  stick->setButton(5, true);
  EXPECT_EQ(updateNow().steer, 255);
  stick->setButton(6, true);
  EXPECT_EQ(updateNow().steer, 0);
}

TEST_F(RacerControlsTest, UnpluggedJoystickGivesNoInputAndTheRaceGoesOn) {
  auto stick = plugJoystick();
  gGameSettings.steering_control_type = 2;
  bindSlot(gGameSettings.keyBindings, kActionFire, kDeviceJoystick, 0);
  stick->setAxis(0, axisAt(0));
  stick->setButton(0, true);
  RacerControls& r = updateNow();
  EXPECT_EQ(r.steer, 255);
  EXPECT_EQ(r.fire, 1);

  stick->detach();
  for (int frame = 0; frame < 10; ++frame) {
    frameDelta = 0.02f;
    updateRacerControls();
  }
  EXPECT_EQ(r.steer, 127);
  EXPECT_EQ(r.fire, 0);
  // The keyboard still drives, force feedback does nothing, and capture reads no joystick.
  press(45);
  press(200);
  updateNow();
  EXPECT_EQ(r.throttle, 1.0f);
  EXPECT_EQ(r.pitch, 255);
  setEffectMagnitude(kEffectImpact, 5000);
  restartEffectIfStopped(kEffectImpact);
  release(45);
  release(200);
  EXPECT_EQ(readJoystickAxes(), 127);
  char name[kInputNameSize];
  startBindingCapture();  // begun after the keys were let go: their presses are not bound
  EXPECT_FALSE(captureControlBinding(kActionFire, name));
}

}  // namespace
