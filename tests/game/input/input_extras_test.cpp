// The input operations nothing in the game calls: the force-feedback extras on the recording device,
// acquiring a device again and releasing only the keyboard.
#include <gtest/gtest.h>

#include "game/settings/key_bindings.h"
#include "tests/game/support/input_fixture.h"

namespace {

using Call = platform::HapticRecord::Call;

// Starts each test with the six effects built, the spring playing and an empty call log.
class ForceFeedbackExtras : public testing_support::InputDevicesTest {
 protected:
  void SetUp() override {
    InputDevicesTest::SetUp();
    stick = plugJoystick();
    ASSERT_EQ(gJoystickHasForceFeedback, 1);
    haptics->calls.clear();
  }
  std::unique_ptr<platform::input_testing::VirtualJoystick> stick;
  // Reads the table's id at the time of the call, so after a recreate it returns the new effect.
  const platform::HapticEffect& onDevice(int n) { return haptics->effects.at(gForceFeedbackEffects[n].id); }
};

TEST_F(ForceFeedbackExtras, RecreatingEffectFourGivesItTheShorterPeriod) {
  EXPECT_TRUE(hasForceFeedback());
  // Saved now because recreating replaces the id in the table, and the release below must name the
  // old one.
  const int oldId = gForceFeedbackEffects[kEffectVibration].id;
  ASSERT_GE(oldId, 0);
  recreateEffect(kEffectVibration);
  // The order matters: the old effect is stopped and released before its replacement is created,
  // so the device never holds seven.
  ASSERT_EQ(haptics->calls.size(), 3u);
  EXPECT_EQ(haptics->calls[0].call, Call::Stop);
  EXPECT_EQ(haptics->calls[1].call, Call::Release);
  EXPECT_EQ(haptics->calls[1].id, oldId);
  EXPECT_EQ(haptics->calls[2].call, Call::Create);
  const platform::HapticEffect& vibration = onDevice(kEffectVibration);
  // The ordinary build gives this effect a period of 500000 microseconds; only recreating it
  // yields 348000.
  EXPECT_EQ(vibration.periodic.periodMicros, 348000u);
  EXPECT_EQ(vibration.periodic.magnitude, 10000u);
  EXPECT_EQ(vibration.durationMicros, 500000u);
  EXPECT_EQ(haptics->playing.count(gForceFeedbackEffects[kEffectVibration].id), 0u);  // not started

  // The spring is started again; the others keep their own starting parameters.
  haptics->calls.clear();
  recreateEffect(kEffectSpring);
  EXPECT_EQ(haptics->count(Call::Start), 1);
  EXPECT_EQ(haptics->playing.count(gForceFeedbackEffects[kEffectSpring].id), 1u);
  recreateEffect(kEffectVibration2);
  EXPECT_EQ(onDevice(kEffectVibration2).periodic.periodMicros, 500000u);
  // Three recreations and still six effects: each one released its predecessor.
  EXPECT_EQ(haptics->effects.size(), 6u);
}

TEST_F(ForceFeedbackExtras, PeriodRampAndStopTouchOnlyTheEffectsThatHaveThem) {
  setEffectPeriod(kEffectSine, 40000);
  EXPECT_EQ(onDevice(kEffectSine).periodic.periodMicros, 40000u);
  setRampForce(kEffectRamp, -2000, 6000);
  // The two ends of the ramp are signed, so a ramp may pass through zero and change direction.
  EXPECT_EQ(onDevice(kEffectRamp).rampStart, -2000);
  EXPECT_EQ(onDevice(kEffectRamp).rampEnd, 6000);
  const auto updates = haptics->callsOf(Call::Update);
  ASSERT_EQ(updates.size(), 2u);
  for (const auto& u : updates) EXPECT_EQ(u.changes, platform::kHapticChangeParameters);
  // A period for the spring or a ramp for a sine is no parameter of theirs.
  setEffectPeriod(kEffectSpring, 1000);
  setRampForce(kEffectSine, 1, 2);
  // The count is still the two updates from above, so the mismatched calls were dropped before the
  // device.
  EXPECT_EQ(haptics->count(Call::Update), 2);

  // The build started the spring. Checking that first makes its absence after stopEffect
  // meaningful.
  ASSERT_EQ(haptics->playing.count(gForceFeedbackEffects[kEffectSpring].id), 1u);
  stopEffect(kEffectSpring);
  EXPECT_EQ(haptics->playing.count(gForceFeedbackEffects[kEffectSpring].id), 0u);

  // With effects switched off nothing reaches the device.
  haptics->calls.clear();
  // Only the flag changes; the effects stay on the device, so it is the flag alone that holds
  // these four calls back.
  gForceFeedbackEnabled = 0;
  setEffectPeriod(kEffectSine, 1);
  setRampForce(kEffectRamp, 1, 2);
  stopEffect(kEffectImpact);
  recreateEffect(kEffectVibration);
  EXPECT_TRUE(haptics->calls.empty());
}

TEST_F(ForceFeedbackExtras, BothReleaseCallbacksReleaseOneEffect) {
  // Both ids are read beforehand, since a release overwrites the id in the table.
  const int first = gForceFeedbackEffects[kEffectSine].id;
  const int second = gForceFeedbackEffects[kEffectRamp].id;
  releaseEffectCallback(gForceFeedbackEffects[kEffectSine]);
  releaseEffectCallbackCopy(gForceFeedbackEffects[kEffectRamp]);
  const auto releases = haptics->callsOf(Call::Release);
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[0].id, first);
  EXPECT_EQ(releases[1].id, second);
  // An id of -1 marks a slot without an effect, which is how a repeated release knows there is
  // nothing to do.
  EXPECT_EQ(gForceFeedbackEffects[kEffectSine].id, -1);
  EXPECT_EQ(gForceFeedbackEffects[kEffectRamp].id, -1);
  // A released effect is not released twice.
  releaseEffectCallbackCopy(gForceFeedbackEffects[kEffectRamp]);
  EXPECT_EQ(haptics->count(Call::Release), 2);
}

using DeviceExtras = testing_support::InputDevicesTest;

TEST_F(DeviceExtras, AcquiringAlwaysSucceedsForACreatedDevice) {
  EXPECT_TRUE(gDirectInput);
  EXPECT_TRUE(isDeviceAcquired(kDeviceKeyboard));
  // The result tells whether the device exists, not whether it is now acquired: giving the
  // keyboard up also returns true, and isDeviceAcquired shows the actual state.
  EXPECT_TRUE(reacquireDevice(false, kDeviceKeyboard));
  EXPECT_FALSE(isDeviceAcquired(kDeviceKeyboard));
  EXPECT_TRUE(reacquireDevice(true, kDeviceKeyboard));
  EXPECT_TRUE(isDeviceAcquired(kDeviceKeyboard));
  EXPECT_TRUE(reacquireDevice(true, kDeviceMouse));
  // No joystick was created, and 7 is no device.
  EXPECT_FALSE(reacquireDevice(true, kDeviceJoystick));
  EXPECT_FALSE(reacquireDevice(true, 7));
}

TEST_F(DeviceExtras, ReleasingTheKeyboardKeepsTheMouseWorking) {
  press(platform::scan::kEnter);
  uint8_t keys[platform::kKeyStateCount];
  platform::KeyPressReader reader;
  ASSERT_TRUE(readKeyboardDevice(keys, reader));
  // This also fills the buffer with a held key, so the 0 expected after the release proves that a
  // failed read clears it and leaves no key stuck down.
  EXPECT_EQ(keys[platform::scan::kEnter], platform::kKeyDown);
  releaseKeyboardDevice();
  EXPECT_FALSE(gKeyboardDevice);
  // gDirectInput goes together with the keyboard, although the input layer beneath keeps running
  // for the mouse.
  EXPECT_FALSE(gDirectInput);
  EXPECT_FALSE(readKeyboardDevice(keys, reader));
  EXPECT_EQ(keys[platform::scan::kEnter], 0);
  // The mouse still uses the input layer.
  EXPECT_TRUE(gMouseDevice);
  EXPECT_TRUE(platform::isInputStarted());
  platform::MouseDeviceState mouse;
  EXPECT_TRUE(readMouseDeviceState(&mouse));
  // Without mouse and joystick the layer stops with the keyboard.
  releaseInputDevices();
  // Opens the keyboard alone, leaving it as the only user of the input layer, so its release has
  // to stop the layer.
  ASSERT_TRUE(openKeyboardDevice());
  releaseKeyboardDevice();
  EXPECT_FALSE(platform::isInputStarted());
}

}  // namespace
