// Test fixture for the input devices: the platform's input layer fed by pushed SDL events and virtual
// joysticks, the configuration at its defaults with the sample texts' input names, the manual clock,
// force feedback recorded, and a control block standing for the local racer's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/input/binding_capture.h"
#include "game/settings/config_file.h"
#include "game/input/force_feedback.h"
#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "game/input/input_hooks.h"
#include "game/input/keyboard_chars.h"
#include "game/input/racer_controls.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/haptic_recorder.h"
#include "platform/input_testing.h"
#include "tests/game/support/sample_texts.h"

namespace testing_support {

namespace input_testing = platform::input_testing;

class InputDevicesTest : public ::testing::Test {
 protected:
  static inline RacerControls controls;
  static inline bool chatOpen = false;
  static inline bool menuActive = false;
  static inline bool dialogOpen = false;
  static inline bool replayPlaying = false;
  static inline bool viewKeysActive = false;
  static inline bool keepsThrottle = false;
  static inline float frameDelta = 1.0f / 60.0f;
  static inline int screenshots = 0;

  std::shared_ptr<platform::HapticRecord> haptics = std::make_shared<platform::HapticRecord>();

  void SetUp() override {
    gDedicatedHost = gRenderAnyway = 0;
    loadSampleTexts();
    gGameSettings = GameSettings{};
    SetConfigDefaults();
    clearThrottleBinding();
    clearPedalBindings();
    platform::useRecordingHaptics(haptics);
    platform::setManualClock(true);
    ASSERT_TRUE(openKeyboardDevice());
    input_testing::flushEvents();
    platform::clearKeyboardState();
    ASSERT_TRUE(initMouseDevice());
    platform::MouseDeviceState drained;
    readMouseDeviceState(&drained);
    gForceFeedbackEnabled = 1;
    gForceFeedbackGain = 1.0f;
    resetKeyboardChars();
    resetRacerControlCadence();
    controls = RacerControls{};
    chatOpen = menuActive = dialogOpen = replayPlaying = viewKeysActive = keepsThrottle = false;
    frameDelta = 1.0f / 60.0f;
    screenshots = 0;
    gInputHooks = InputHooks{};
    gInputHooks.localControls = [] { return &controls; };
    gInputHooks.chatLineOpen = [] { return chatOpen; };
    gInputHooks.menuActive = [] { return menuActive; };
    gInputHooks.dialogOpen = [] { return dialogOpen; };
    gInputHooks.replayPlaying = [] { return replayPlaying; };
    gInputHooks.viewKeysActive = [] { return viewKeysActive; };
    gInputHooks.keepsThrottleAndBrake = [] { return keepsThrottle; };
    gInputHooks.raceFrameDelta = [] { return frameDelta; };
    gInputHooks.takeScreenshot = [] { ++screenshots; };
  }

  void TearDown() override {
    releaseInputDevices();
    platform::useRecordingHaptics(nullptr);
    gInputHooks = InputHooks{};
    resetKeyboardChars();
    resetRacerControlCadence();
    platform::setManualClock(false);
    gJoystickList = JoystickList{};
  }

  // A virtual joystick listed and opened as the game's joystick (the last one listed).
  std::unique_ptr<input_testing::VirtualJoystick> plugJoystick(platform::JoystickKind kind = platform::JoystickKind::Wheel,
                                                               int axes = 3, int buttons = 32) {
    auto stick = std::make_unique<input_testing::VirtualJoystick>(kind, axes, buttons, "Test Joystick");
    createJoystickDevice(-1);
    return stick;
  }

  static void press(int key) { input_testing::pushKey(key, true); }
  static void release(int key) { input_testing::pushKey(key, false); }

  // One control update that runs whatever the cadence (a frame long enough to reach it).
  static RacerControls& updateNow() {
    const float delta = frameDelta;
    frameDelta = 1.0f;
    updateRacerControls();
    frameDelta = delta;
    return controls;
  }
};

// SDL's axis value for a position 0 ... 255 of the game's scale.
inline int16_t axisAt(int position) {
  if (position <= 0) return -32768;
  if (position >= 255) return 32767;
  return static_cast<int16_t>((position - 127.5) / 127.5 * 32767.0);
}

}  // namespace testing_support
