/*
 * Checks how effects are converted to SDL's haptic structures, and that tests can replace the
 * device opener. Strengths and gains run to 10000 and are scaled to SDL's 32767, with fractions
 * cut off, while times go from microseconds to milliseconds. The opener test then runs one effect
 * on a recording device and puts the real opener back.
 */
#include <gtest/gtest.h>

#include "platform/haptic.h"
#include "platform/haptic_recorder.h"
#include "platform/haptic_sdl.h"

namespace {

using platform::HapticEffect;
using platform::HapticEffectType;

TEST(HapticConversionTest, StrengthsAreScaledByTheEffectsGain) {
  HapticEffect spring;
  spring.type = HapticEffectType::Spring;
  spring.gain = 7000;
  spring.durationMicros = platform::kHapticInfinite;
  for (auto& c : spring.conditions) c.positiveCoefficient = c.negativeCoefficient = 3000;
  spring.conditions[1].positiveSaturation = 5000;
  spring.conditions[1].deadBand = 1000;
  SDL_HapticEffect s = platform::sdlHapticEffect(spring);
  EXPECT_EQ(s.type, SDL_HAPTIC_SPRING);
  // The infinite duration maps to SDL's own marker and isn't divided into milliseconds.
  EXPECT_EQ(s.condition.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(s.condition.right_coeff[0], 6881);  // 3000 of 10000 at 70 %
  EXPECT_EQ(s.condition.left_coeff[1], 6881);
  EXPECT_EQ(s.condition.right_sat[0], 0xFFFF);  // no saturation of its own: the full force
  // Saturation and dead band scale to 65535 and ignore the gain: 5000 gives 32767 and, below, 1000
  // gives 6553. With the 70 % gain they would be smaller.
  EXPECT_EQ(s.condition.right_sat[1], 32767);
  EXPECT_EQ(s.condition.deadband[1], 6553);

  HapticEffect jolt;
  jolt.type = HapticEffectType::ConstantForce;
  jolt.gain = 5000;
  jolt.magnitude = 10000;
  jolt.direction[0] = 9050;
  jolt.durationMicros = 100000;
  s = platform::sdlHapticEffect(jolt);
  EXPECT_EQ(s.type, SDL_HAPTIC_CONSTANT);
  // 10000 at 50 % is half of 32767, cut to 16383. The direction passes through unscaled.
  EXPECT_EQ(s.constant.level, 16383);
  EXPECT_EQ(s.constant.direction.type, SDL_HAPTIC_POLAR);
  EXPECT_EQ(s.constant.direction.dir[0], 9050);
  EXPECT_EQ(s.constant.length, 100u);
  jolt.magnitude = -30000;  // out of range: held at SDL's limit
  jolt.gain = 10000;
  EXPECT_EQ(platform::sdlHapticEffect(jolt).constant.level, -32767);

  HapticEffect sine;
  sine.type = HapticEffectType::Sine;
  sine.gain = 10000;
  sine.durationMicros = 1000000;
  sine.periodic = {8000, 3178, 0, 28575};
  s = platform::sdlHapticEffect(sine);
  EXPECT_EQ(s.type, SDL_HAPTIC_SINE);
  EXPECT_EQ(s.periodic.magnitude, 26213);
  // The offset is scaled like the magnitude: 3178 of 10000 is 10413. The period of 28575
  // microseconds is cut to 28 ms, not rounded to 29.
  EXPECT_EQ(s.periodic.offset, 10413);
  EXPECT_EQ(s.periodic.period, 28);
  EXPECT_EQ(s.periodic.length, 1000u);

  HapticEffect ramp;
  ramp.type = HapticEffectType::Ramp;
  ramp.gain = 2500;
  ramp.rampStart = 10000;
  ramp.rampEnd = -10000;
  ramp.durationMicros = 100000;
  s = platform::sdlHapticEffect(ramp);
  EXPECT_EQ(s.type, SDL_HAPTIC_RAMP);
  EXPECT_EQ(s.ramp.start, 8191);
  // A quarter of 32767 is 8191.75. Both ends are cut toward zero, so the negative one is -8191 and
  // not -8192.
  EXPECT_EQ(s.ramp.end, -8191);
  EXPECT_EQ(s.ramp.length, 100u);
}

TEST(HapticOpenerTest, TestsPutTheirOwnDeviceInPlace) {
  // The test keeps its own share of the record, so the counts can still be read once the device is
  // gone.
  auto record = std::make_shared<platform::HapticRecord>();
  platform::useRecordingHaptics(record);
  {
    auto device = platform::openJoystickHaptic();
    ASSERT_NE(device, nullptr);
    int id = device->createEffect(HapticEffect{});
    EXPECT_TRUE(device->startEffect(id));
    EXPECT_TRUE(device->isEffectPlaying(id));
    EXPECT_TRUE(device->stopEffect(id));
    EXPECT_FALSE(device->isEffectPlaying(id));
  }
  EXPECT_EQ(record->devicesOpened, 1);
  // The device was destroyed at the end of the block above, which is what counts as closing it.
  EXPECT_EQ(record->devicesClosed, 1);
  // The replacement holds for the whole process, so it must be undone before other tests open a
  // device.
  platform::useRecordingHaptics(nullptr);
  EXPECT_EQ(platform::openJoystickHaptic(), nullptr);  // the real one: no joystick is open
}

}  // namespace
