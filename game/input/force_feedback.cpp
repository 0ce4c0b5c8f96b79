/*
 * Keeps a table of six joystick effects and mirrors each one on the haptic device.
 * attachForceFeedbackDevice must open the device before startResistEffect can fill the table and
 * create the effects. After that the setters look an entry up through liveEffect, change its
 * stored parameters and send the device just the kind of change made. Releasing goes through the
 * device too, so effects have to go before it is closed. gForceFeedbackEnabled gates the
 * operations on live effects, while an id of -1 marks an entry with nothing on the device.
 */
#include "game/input/force_feedback.h"

#include <memory>

#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "platform/clock.h"

ForceFeedbackEffect gForceFeedbackEffects[kForceFeedbackEffectCount];
float gForceFeedbackGain = 1.0f;

namespace {

constexpr int32_t kMaxForce = 10000;
constexpr int kCreationOrder[kForceFeedbackEffectCount] = {0, 1, 3, 2, 5, 4};

std::unique_ptr<platform::HapticDevice>& device() {
  static std::unique_ptr<platform::HapticDevice> haptic;
  return haptic;
}

// Turns a factor into ten-thousandths, dropping the fraction: 0.25 gives 2500, 1.0 gives 10000.
uint32_t gainOf(float factor) { return static_cast<uint32_t>(factor * 10000.0f); }

// The table entry of an effect with its starting parameters at gain g.
platform::HapticEffect defaultEffect(int n, float g) {
  using platform::HapticEffectType;
  platform::HapticEffect e;
  switch (n) {
    case kEffectSpring:
      e.type = HapticEffectType::Spring;
      e.durationMicros = platform::kHapticInfinite;
      // The spring keeps a floor of strength: a factor of 0 still gives 4000, and 1.0 gives 10000.
      e.gain = gainOf(0.6f * g + 0.4f);
      for (platform::HapticCondition& c : e.conditions) {
        c.positiveCoefficient = 3000;
        c.negativeCoefficient = 3000;
      }
      break;
    case kEffectImpact:
      e.type = HapticEffectType::ConstantForce;
      e.durationMicros = platform::kHapticInfinite;
      e.gain = gainOf(g);
      // Without force until setEffectMagnitude supplies one.
      e.magnitude = 0;
      break;
    case kEffectSine:
      e.type = HapticEffectType::Sine;
      e.durationMicros = 1000000;
      e.gain = gainOf(g);
      e.periodic = {8000, 3178, 0, 28575};
      break;
    case kEffectRamp:
      e.type = HapticEffectType::Ramp;
      e.durationMicros = 100000;
      e.gain = gainOf(g);
      e.rampStart = 10000;
      e.rampEnd = 10000;
      break;
    default:  // the two vibrations
      e.type = HapticEffectType::Sine;
      e.durationMicros = 500000;
      // Vibrations reach full gain at half strength: 0.25 gives 5000, and from 0.5 on the value is
      // held at 10000, where doubling 0.8 would give 16000.
      e.gain = g >= 0.5f ? 10000u : gainOf(g * 2.0f);
      e.periodic = {10000, 0, 0, 500000};
      break;
  }
  return e;
}

// The effect n when operations may touch it, else null.
ForceFeedbackEffect* liveEffect(int16_t n) {
  if (!gJoystickHasForceFeedback || !gForceFeedbackEnabled || !device()) return nullptr;
  if (n < 0 || n >= kForceFeedbackEffectCount) return nullptr;
  ForceFeedbackEffect& effect = gForceFeedbackEffects[n];
  return effect.id < 0 ? nullptr : &effect;
}

void update(ForceFeedbackEffect& effect, uint32_t change) {
  device()->updateEffect(effect.id, effect.params, change);
}

void releaseEffectsOnDevice() {
  // Entries with id -1 are skipped, so a repeated release does no harm.
  for (ForceFeedbackEffect& effect : gForceFeedbackEffects) releaseEffectCallback(effect);
}

// Force feedback is present and enabled.
bool effectsAllowed() { return gJoystickHasForceFeedback && gForceFeedbackEnabled && device(); }

constexpr uint32_t kRecreatedVibrationPeriod = 348000;

}  // namespace

bool attachForceFeedbackDevice() {
  // Table ids belong to the device that issued them, so the effects of an earlier device must be
  // released before it is replaced here.
  device() = platform::openJoystickHaptic();
  return device() != nullptr;
}

void detachForceFeedbackDevice() {
  // Must come before the reset: once the device is gone, releaseEffectCallback only clears the
  // ids.
  releaseEffectsOnDevice();
  device().reset();
}

bool startResistEffect() {
  // Effects left from an earlier start are released, not forgotten on the device.
  releaseEffectsOnDevice();
  for (int n = 0; n < kForceFeedbackEffectCount; ++n) gForceFeedbackEffects[n] = ForceFeedbackEffect{};
  if (!gJoystickDevice) return false;
  if (!gJoystickHasForceFeedback || !device()) {
    gForceFeedbackEnabled = 1;
    return true;
  }
  // The table is already empty here; what counts is that gForceFeedbackEnabled is cleared, so each
  // false return below leaves effects off.
  releaseForceFeedbackEffects();
  if (!gGameSettings.force_feedback) return false;
  for (int n : kCreationOrder) {
    ForceFeedbackEffect& effect = gForceFeedbackEffects[n];
    effect.params = defaultEffect(n, gForceFeedbackGain);
    effect.id = device()->createEffect(effect.params);
    // Effects created before the refused one stay on the device, but liveEffect hides them while
    // effects are off; the next start or the detach releases them.
    if (effect.id < 0) {
      if (n == kEffectImpact) platform::sleepSeconds(1.0);
      return false;
    }
    if (n == kEffectSpring) device()->startEffect(effect.id);
  }
  gForceFeedbackEnabled = 1;
  return true;
}

void releaseForceFeedbackEffects() {
  if (gJoystickHasForceFeedback) releaseEffectsOnDevice();
  gForceFeedbackEnabled = 0;
}

void setForceFeedbackGain(float gain) {
  // A factor given while effects are off is dropped. Otherwise setEffectMagnitude uses it at the
  // next impact, while gains already set on effects stay until those are created again.
  if (gJoystickHasForceFeedback && gForceFeedbackEnabled) gForceFeedbackGain = gain;
}

void setEffectDirection(int16_t n, float degrees) {
  ForceFeedbackEffect* effect = liveEffect(n);
  if (!effect) return;
  // The device takes hundredths of a degree: 90 becomes 9000.
  effect->params.direction[0] = static_cast<int32_t>(degrees * 100.0f);
  effect->params.durationMicros = platform::kHapticInfinite;
  update(*effect, platform::kHapticChangeDirection);
}

void setEffectMagnitude(int16_t n, int32_t value) {
  ForceFeedbackEffect* effect = liveEffect(n);
  if (!effect) return;
  platform::HapticEffect& p = effect->params;
  switch (n) {
    case kEffectSpring:
      for (platform::HapticCondition& c : p.conditions) {
        c.positiveCoefficient = value;
        c.negativeCoefficient = value;
      }
      break;
    case kEffectImpact: {
      // At gain 1.0 a value of 2000 gives 8000, and 3000 gives 12000, which is cut to 10000.
      int32_t force = static_cast<int32_t>(static_cast<float>(value) * gForceFeedbackGain * 4.0f);
      p.magnitude = force > kMaxForce ? kMaxForce : force;
      break;
    }
    case kEffectRamp:
      return;
    default:
      // The magnitude is unsigned, so a negative value would wrap to a huge one without the cut to
      // 0.
      p.periodic.magnitude = static_cast<uint32_t>(value < 0 ? 0 : value);
      break;
  }
  update(*effect, platform::kHapticChangeParameters);
}

void setEffectDuration(int16_t n, uint32_t micros) {
  ForceFeedbackEffect* effect = liveEffect(n);
  if (!effect) return;
  effect->params.durationMicros = micros;
  update(*effect, platform::kHapticChangeDuration);
}

void restartEffectIfStopped(int16_t n) {
  ForceFeedbackEffect* effect = liveEffect(n);
  if (!effect) return;
  // An effect still playing runs on undisturbed, so this can be called repeatedly.
  if (!device()->isEffectPlaying(effect->id)) device()->startEffect(effect->id);
}

void releaseEffectCallback(ForceFeedbackEffect& effect) {
  if (effect.id >= 0 && device()) device()->releaseEffect(effect.id);
  effect.id = -1;
}

void releaseEffectCallbackCopy(ForceFeedbackEffect& effect) {
  if (effect.id >= 0 && device()) device()->releaseEffect(effect.id);
  effect.id = -1;
}

bool hasForceFeedback() { return gJoystickDevice && device() != nullptr; }

void stopEffect(int16_t n) {
  ForceFeedbackEffect* effect = liveEffect(n);
  if (effect) device()->stopEffect(effect->id);
}

void setEffectPeriod(int16_t n, uint32_t micros) {
  ForceFeedbackEffect* effect = liveEffect(n);
  // Tests the stored type, not the index, so the spring, impact and ramp entries fall out here.
  if (!effect || effect->params.type != platform::HapticEffectType::Sine) return;
  effect->params.periodic.periodMicros = micros;
  update(*effect, platform::kHapticChangeParameters);
}

void setRampForce(int16_t n, int32_t start, int32_t end) {
  ForceFeedbackEffect* effect = liveEffect(n);
  if (!effect || effect->params.type != platform::HapticEffectType::Ramp) return;
  effect->params.rampStart = start;
  effect->params.rampEnd = end;
  update(*effect, platform::kHapticChangeParameters);
}

void recreateEffect(int16_t n) {
  // liveEffect is not used because an entry whose creation failed, with id -1, may be built again
  // here.
  if (!effectsAllowed() || n < 0 || n >= kForceFeedbackEffectCount) return;
  ForceFeedbackEffect& effect = gForceFeedbackEffects[n];
  if (effect.id >= 0) device()->stopEffect(effect.id);
  releaseEffectCallback(effect);
  // Direction, magnitude and duration set since creation are lost; the gain is worked out from the
  // current factor.
  effect.params = defaultEffect(n, gForceFeedbackGain);
  if (n == kEffectVibration) effect.params.periodic.periodMicros = kRecreatedVibrationPeriod;
  effect.id = device()->createEffect(effect.params);
  if (effect.id >= 0 && n == kEffectSpring) device()->startEffect(effect.id);
}
