/*
 * Runs the force-feedback code against a recording haptic device and checks both what the device
 * holds and which calls reached it. A typical test builds the six effects through
 * startResistEffect, empties the call log, runs an operation and reads back the calls, the effects
 * and the playing set. State passes through globals: the effect table holds the device ids, the
 * enabled flag decides whether operations reach the device, and the strength scales them. The log
 * has to be emptied after a build, or its release, create and start entries would be counted too.
 * The last fixture covers a joystick that has no haptic device.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/support/input_fixture.h"

namespace {

using platform::HapticEffectType;
using Call = platform::HapticRecord::Call;

// Plugging in the joystick already builds the six effects. Emptying the log does not remove them,
// so a test starts with six effects on the device and no recorded calls.
class ForceFeedbackTest : public testing_support::InputDevicesTest {
 protected:
  void SetUp() override {
    InputDevicesTest::SetUp();
    stick = plugJoystick();
    ASSERT_TRUE(gJoystickDevice);
    ASSERT_EQ(gJoystickHasForceFeedback, 1);
    haptics->calls.clear();
  }
  std::unique_ptr<platform::input_testing::VirtualJoystick> stick;

  // Goes through the id now in the table, so it still finds the right effect after a rebuild has
  // replaced the ids.
  const platform::HapticEffect& onDevice(int n) { return haptics->effects.at(gForceFeedbackEffects[n].id); }
  std::vector<platform::HapticRecord::Entry> updates() { return haptics->callsOf(Call::Update); }
};

TEST_F(ForceFeedbackTest, TheSixEffectsAreCreatedInOrderAndTheSpringStarts) {
  // Opening the joystick built them; a rebuild releases those first.
  EXPECT_EQ(haptics->effects.size(), 6u);
  ASSERT_TRUE(startResistEffect());
  EXPECT_EQ(haptics->count(Call::Release), 6);
  EXPECT_EQ(haptics->effects.size(), 6u);
  // With the releases dropped, the log opens with the spring's create, so calls[1] at the end of
  // the test is the entry right after it.
  std::erase_if(haptics->calls, [](const auto& e) { return e.call == Call::Release; });
  EXPECT_EQ(gForceFeedbackEnabled, 1);
  auto creates = haptics->callsOf(Call::Create);
  ASSERT_EQ(creates.size(), 6u);
  // Order 0, 1, 3, 2, 5, 4: spring, constant, ramp, sine, sine, sine.
  const int order[] = {0, 1, 3, 2, 5, 4};
  // i is the creation position and order[i] the table slot: the third create (i = 2) must carry
  // the id of slot 3, the ramp.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(creates[i].id, gForceFeedbackEffects[order[i]].id) << i;
  EXPECT_EQ(onDevice(0).type, HapticEffectType::Spring);
  EXPECT_EQ(onDevice(0).conditions[0].positiveCoefficient, 3000);
  EXPECT_EQ(onDevice(0).conditions[1].negativeCoefficient, 3000);
  EXPECT_EQ(onDevice(0).durationMicros, platform::kHapticInfinite);
  EXPECT_EQ(onDevice(1).type, HapticEffectType::ConstantForce);
  EXPECT_EQ(onDevice(1).magnitude, 0);
  EXPECT_EQ(onDevice(2).type, HapticEffectType::Sine);
  EXPECT_EQ(onDevice(2).periodic.magnitude, 8000u);
  EXPECT_EQ(onDevice(2).periodic.offset, 3178);
  EXPECT_EQ(onDevice(2).periodic.periodMicros, 28575u);
  EXPECT_EQ(onDevice(2).durationMicros, 1000000u);
  EXPECT_EQ(onDevice(3).type, HapticEffectType::Ramp);
  EXPECT_EQ(onDevice(3).rampStart, 10000);
  EXPECT_EQ(onDevice(3).durationMicros, 100000u);
  EXPECT_EQ(onDevice(4).periodic.periodMicros, 500000u);
  EXPECT_EQ(onDevice(5).durationMicros, 500000u);
  // Only the spring plays, started once right after it was created.
  auto starts = haptics->callsOf(Call::Start);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].id, gForceFeedbackEffects[0].id);
  EXPECT_EQ(haptics->calls[1].call, Call::Start);
}

TEST_F(ForceFeedbackTest, GainsScaleWithTheStrength) {
  struct Case {
    float g;
    uint32_t gains[6];
  } cases[] = {
      {0.5f, {7000, 5000, 5000, 5000, 10000, 10000}},
      {0.25f, {5500, 2500, 2500, 2500, 5000, 5000}},
      {1.0f, {10000, 10000, 10000, 10000, 10000, 10000}},
      {0.0f, {4000, 0, 0, 0, 0, 0}},
  };
  // The expected gains follow three rules: slot 0 gets 4000 + 6000 g, slots 1 to 3 get 10000 g,
  // and slots 4 and 5 get 20000 g capped at 10000. For g = 0.25 that is 5500, 2500 and 5000; for 0
  // only the spring keeps a gain.
  for (const Case& c : cases) {
    gForceFeedbackEnabled = 1;
    setForceFeedbackGain(c.g);  // the options page: the strength, then a rebuild
    ASSERT_TRUE(startResistEffect());
    for (int n = 0; n < 6; ++n) EXPECT_EQ(onDevice(n).gain, c.gains[n]) << "g " << c.g << " effect " << n;
  }
  // The strength is kept only while force feedback is on.
  releaseForceFeedbackEffects();
  setForceFeedbackGain(0.9f);
  // The last case left the strength at 0, so an ignored 0.9 still reads 0.
  EXPECT_EQ(gForceFeedbackGain, 0.0f);
}

TEST_F(ForceFeedbackTest, MagnitudeIsScaledAndCappedAndUpdatedWithoutRestart) {
  // The constant force gets value x 4 x strength, capped at 10000: 5000 at 0.2 gives 4000, 5000 at
  // 1.0 would give 20000 and is cut, and 2499 at 1.0 gives 9996, just below the cap.
  struct Case {
    float g;
    int32_t value;
    int32_t magnitude;
  } cases[] = {{1.0f, 5000, 10000}, {0.2f, 5000, 4000}, {0.5f, 1000, 2000}, {1.0f, 2500, 10000}, {1.0f, 2499, 9996}};
  for (const Case& c : cases) {
    gForceFeedbackGain = c.g;
    ASSERT_TRUE(startResistEffect());
    haptics->calls.clear();
    setEffectMagnitude(kEffectImpact, c.value);
    EXPECT_EQ(onDevice(1).magnitude, c.magnitude) << c.g << " x " << c.value;
    ASSERT_EQ(haptics->calls.size(), 1u);
    EXPECT_EQ(haptics->calls[0].call, Call::Update);
    EXPECT_EQ(haptics->calls[0].changes, platform::kHapticChangeParameters);
  }
  // The spring takes the value as all four coefficients; the sines as their magnitude; the ramp not at all.
  gForceFeedbackGain = 1.0f;
  ASSERT_TRUE(startResistEffect());
  haptics->calls.clear();
  // At full strength the spring and the vibration take the number as it is. The factor of four
  // belongs to the impact effect, where 7500 would end at the cap.
  setEffectMagnitude(kEffectSpring, 7500);
  for (const auto& condition : onDevice(0).conditions) {
    EXPECT_EQ(condition.positiveCoefficient, 7500);
    EXPECT_EQ(condition.negativeCoefficient, 7500);
  }
  setEffectMagnitude(kEffectVibration, 1234);
  EXPECT_EQ(onDevice(4).periodic.magnitude, 1234u);
  setEffectMagnitude(kEffectRamp, 1234);
  EXPECT_EQ(onDevice(3).rampStart, 10000);
  // The spring and the vibration account for both updates, so the ramp call sent nothing.
  EXPECT_EQ(updates().size(), 2u);
  EXPECT_EQ(haptics->count(Call::Start), 0);
}

TEST_F(ForceFeedbackTest, ImpactJoltSequence) {
  ASSERT_TRUE(startResistEffect());
  haptics->calls.clear();
  // What the sled does on an impact: direction, magnitude, duration, then play if not playing.
  setEffectDirection(kEffectImpact, 90.5f);
  setEffectMagnitude(kEffectImpact, 1200);
  setEffectDuration(kEffectImpact, 100000);
  restartEffectIfStopped(kEffectImpact);
  auto u = updates();
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0].changes, platform::kHapticChangeDirection);
  // The device takes hundredths of a degree: 90.5 becomes 9050.
  EXPECT_EQ(u[0].effect.direction[0], 9050);
  // Each entry keeps the effect as it was at that call. The duration is only set two calls later,
  // so it is still infinite here.
  EXPECT_EQ(u[0].effect.durationMicros, platform::kHapticInfinite);
  EXPECT_EQ(u[1].changes, platform::kHapticChangeParameters);
  EXPECT_EQ(u[2].changes, platform::kHapticChangeDuration);
  EXPECT_EQ(onDevice(1).durationMicros, 100000u);
  EXPECT_EQ(onDevice(1).magnitude, 4800);
  EXPECT_EQ(haptics->count(Call::Start), 1);
  // Still playing: no second start.
  restartEffectIfStopped(kEffectImpact);
  EXPECT_EQ(haptics->count(Call::Start), 1);
  // Emptying the playing set acts as the effect having run out on the device, which is what allows
  // the second start.
  haptics->playing.clear();
  restartEffectIfStopped(kEffectImpact);
  EXPECT_EQ(haptics->count(Call::Start), 2);
  // Out-of-range indexes do nothing.
  haptics->calls.clear();
  // Valid indexes are 0 to 5, so 6 is the first one past the end.
  setEffectMagnitude(6, 100);
  setEffectDirection(-1, 10.0f);
  restartEffectIfStopped(99);
  EXPECT_TRUE(haptics->calls.empty());
}

TEST_F(ForceFeedbackTest, SwitchedOffReleasesAndLaterOperationsDoNothing) {
  ASSERT_TRUE(startResistEffect());
  gGameSettings.force_feedback = 0;
  haptics->calls.clear();
  // The setting is only looked at on a build: this call releases the six old effects, makes no new
  // ones and clears the enabled flag that the later operations depend on.
  EXPECT_FALSE(startResistEffect());
  EXPECT_EQ(gForceFeedbackEnabled, 0);
  EXPECT_EQ(haptics->count(Call::Release), 6);
  EXPECT_TRUE(haptics->effects.empty());
  haptics->calls.clear();
  setEffectMagnitude(kEffectSpring, 9000);
  setEffectDirection(kEffectImpact, 45.0f);
  setEffectDuration(kEffectImpact, 1000);
  restartEffectIfStopped(kEffectImpact);
  EXPECT_TRUE(haptics->calls.empty());
}

TEST_F(ForceFeedbackTest, RebuildingReleasesTheOldEffects) {
  ASSERT_TRUE(startResistEffect());
  haptics->calls.clear();
  ASSERT_TRUE(startResistEffect());
  EXPECT_EQ(haptics->count(Call::Release), 6);
  EXPECT_EQ(haptics->effects.size(), 6u);
  // Closing the joystick ends the effects and the device.
  releaseJoystickDevice();
  EXPECT_TRUE(haptics->effects.empty());
  // Equal counts show that no opened haptic device was left open.
  EXPECT_EQ(haptics->devicesClosed, haptics->devicesOpened);
  EXPECT_EQ(gJoystickHasForceFeedback, 0);
  EXPECT_FALSE(startResistEffect());  // no joystick
}

TEST_F(ForceFeedbackTest, RefusedEffectLeavesForceFeedbackOff) {
  // Attempts count from 0 in creation order, so 1 is the constant force, 2 the ramp, 0 the spring
  // and 5 the last sine. Only a refused constant force costs a second of the clock.
  struct Case {
    int failAt;  // creation attempt that the device refuses
    double wait;
  } cases[] = {{1, 1.0}, {2, 0.0}, {0, 0.0}, {5, 0.0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(startResistEffect());
    // The full build above has advanced the counter; it restarts here so that failAt counts within
    // the next build.
    haptics->creates = 0;
    haptics->failCreateAt = c.failAt;
    double before = platform::clockSeconds();
    EXPECT_FALSE(startResistEffect()) << c.failAt;
    EXPECT_DOUBLE_EQ(platform::clockSeconds() - before, c.wait) << c.failAt;
    EXPECT_EQ(gForceFeedbackEnabled, 0);
    EXPECT_EQ(haptics->effects.size(), static_cast<size_t>(c.failAt)) << "the effects made so far stay";
    haptics->calls.clear();
    setEffectMagnitude(kEffectSpring, 100);
    EXPECT_TRUE(haptics->calls.empty());
    // Refusals end here, or the full build that opens the next case could fail.
    haptics->failCreateAt = -1;
  }
}


class NoHapticsTest : public testing_support::InputDevicesTest {};

TEST_F(NoHapticsTest, JoystickWithoutForceFeedbackPlaysNothing) {
  // The opener has to be replaced before the joystick is plugged in, because opening the joystick
  // is what asks for the haptic device.
  platform::setHapticOpener([] { return std::unique_ptr<platform::HapticDevice>(); });
  auto stick = plugJoystick();
  ASSERT_TRUE(gJoystickDevice);
  EXPECT_EQ(gJoystickHasForceFeedback, 0);
  // Cleared first, so the 1 below must come from startResistEffect, which succeeds here with no
  // effects to build.
  gForceFeedbackEnabled = 0;
  EXPECT_TRUE(startResistEffect());
  EXPECT_EQ(gForceFeedbackEnabled, 1);
  setForceFeedbackGain(0.3f);
  // The flag is on, yet 0.3 is not taken: without a haptic device the strength stays at 1.
  EXPECT_EQ(gForceFeedbackGain, 1.0f);
  setEffectMagnitude(kEffectImpact, 5000);
  setEffectDirection(kEffectImpact, 10.0f);
  setEffectDuration(kEffectImpact, 100000);
  restartEffectIfStopped(kEffectImpact);
  releaseForceFeedbackEffects();
  EXPECT_EQ(gForceFeedbackEnabled, 0);
  // Without any joystick nothing fails either.
  releaseJoystickDevice();
  EXPECT_FALSE(startResistEffect());
  setEffectMagnitude(kEffectSpring, 5000);
  restartEffectIfStopped(kEffectSpring);
}

}  // namespace
