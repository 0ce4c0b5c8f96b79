/*
 * Turns the game's force-feedback effects into SDL haptic effects and plays them on the open
 * joystick. Opening asks an installable opener first: when one is set, its device is handed out;
 * otherwise the joystick is checked and wrapped in a device object that owns SDL's handle.
 * Creating and updating run the effect through the same conversion, which folds the effect's gain
 * into its strengths, so the device's own gain is set to full where it has one.
 */
#include "platform/haptic.h"

#include <SDL.h>

#include <algorithm>

#include "platform/haptic_sdl.h"
#include "platform/input_internal.h"

namespace platform {
namespace {

HapticOpener& opener() {
  static HapticOpener installed;
  return installed;
}

// A strength of the game's scale (10000 full) at a gain (10000 full) on SDL's signed scale.
Sint16 level(int64_t value, uint32_t gain) {
  // The sum runs in 64 bits and cuts toward zero at each division: a strength of 5000 at gain 5000
  // gives 16383, then 8191. A gain above 10000 counts as full.
  int64_t scaled = value * 32767 / 10000 * std::min<uint32_t>(gain, 10000) / 10000;
  return static_cast<Sint16>(std::clamp<int64_t>(scaled, -32767, 32767));
}

// Has no negative side: a value below 0 ends as 0, and 2500 at full gain becomes 16383.
Uint16 unsignedLevel(int64_t value, uint32_t gain) {
  int64_t scaled = value * 65535 / 10000 * std::min<uint32_t>(gain, 10000) / 10000;
  return static_cast<Uint16>(std::clamp<int64_t>(scaled, 0, 65535));
}

Uint32 milliseconds(uint32_t micros) {
  // The endless marker has to be caught before the division, which would turn it into 4294967 ms,
  // a little over 71 minutes. Finite times lose their fraction, so 999 microseconds become 0.
  return micros == kHapticInfinite ? SDL_HAPTIC_INFINITY : micros / 1000;
}

SDL_HapticDirection polar(const HapticEffect& effect) {
  SDL_HapticDirection direction{};
  direction.type = SDL_HAPTIC_POLAR;
  direction.dir[0] = effect.direction[0];
  return direction;
}

}  // namespace

SDL_HapticEffect sdlHapticEffect(const HapticEffect& effect) {
  SDL_HapticEffect out{};
  switch (effect.type) {
    case HapticEffectType::Spring: {
      out.type = SDL_HAPTIC_SPRING;
      SDL_HapticCondition& c = out.condition;
      c.direction = polar(effect);
      c.length = milliseconds(effect.durationMicros);
      for (int axis = 0; axis < 2; ++axis) {
        const HapticCondition& in = effect.conditions[axis];
        c.right_coeff[axis] = level(in.positiveCoefficient, effect.gain);
        c.left_coeff[axis] = level(in.negativeCoefficient, effect.gain);
        // A saturation of 0 sets no limit of its own: the full force.
        c.right_sat[axis] = in.positiveSaturation == 0 ? 0xFFFF : unsignedLevel(in.positiveSaturation, 10000);
        c.left_sat[axis] = in.negativeSaturation == 0 ? 0xFFFF : unsignedLevel(in.negativeSaturation, 10000);
        // The dead band and centre are positions, not strengths, so the effect's gain leaves them
        // alone.
        c.deadband[axis] = unsignedLevel(in.deadBand, 10000);
        c.center[axis] = level(in.offset, 10000);
      }
      break;
    }
    case HapticEffectType::ConstantForce:
      out.type = SDL_HAPTIC_CONSTANT;
      out.constant.direction = polar(effect);
      out.constant.length = milliseconds(effect.durationMicros);
      out.constant.level = level(effect.magnitude, effect.gain);
      break;
    case HapticEffectType::Sine:
      out.type = SDL_HAPTIC_SINE;
      out.periodic.direction = polar(effect);
      out.periodic.length = milliseconds(effect.durationMicros);
      // SDL keeps the period in 16 bits, so longer ones stop at 65535 ms instead of wrapping
      // round.
      out.periodic.period = static_cast<Uint16>(std::min<uint32_t>(effect.periodic.periodMicros / 1000, 0xFFFF));
      out.periodic.magnitude = level(effect.periodic.magnitude, effect.gain);
      out.periodic.offset = level(effect.periodic.offset, effect.gain);
      out.periodic.phase = static_cast<Uint16>(effect.periodic.phase % 36000);
      break;
    case HapticEffectType::Ramp:
      out.type = SDL_HAPTIC_RAMP;
      out.ramp.direction = polar(effect);
      out.ramp.length = milliseconds(effect.durationMicros);
      out.ramp.start = level(effect.rampStart, effect.gain);
      out.ramp.end = level(effect.rampEnd, effect.gain);
      break;
  }
  return out;
}

namespace {

class SdlHapticDevice : public HapticDevice {
 public:
  explicit SdlHapticDevice(SDL_Haptic* haptic) : haptic_(haptic), features_(SDL_HapticQuery(haptic)) {
    if (features_ & SDL_HAPTIC_GAIN) SDL_HapticSetGain(haptic_, 100);
    if (features_ & SDL_HAPTIC_AUTOCENTER) SDL_HapticSetAutocenter(haptic_, 0);  // the spring centres
  }
  // SDL expects a haptic device to be closed before the joystick it was opened from, so this
  // object has to go first.
  ~SdlHapticDevice() override { SDL_HapticClose(haptic_); }

  int createEffect(const HapticEffect& effect) override {
    SDL_HapticEffect data = sdlHapticEffect(effect);
    return SDL_HapticNewEffect(haptic_, &data);
  }
  // The change mask is not used, since SDL takes the whole effect. The type must stay the one
  // given at creation, as SDL cannot change it.
  bool updateEffect(int id, const HapticEffect& effect, uint32_t) override {
    SDL_HapticEffect data = sdlHapticEffect(effect);
    return SDL_HapticUpdateEffect(haptic_, id, &data) == 0;
  }
  bool startEffect(int id) override { return SDL_HapticRunEffect(haptic_, id, 1) == 0; }
  bool stopEffect(int id) override { return SDL_HapticStopEffect(haptic_, id) == 0; }
  bool isEffectPlaying(int id) override {
    if (!(features_ & SDL_HAPTIC_STATUS)) return false;
    return SDL_HapticGetEffectStatus(haptic_, id) == 1;
  }
  void releaseEffect(int id) override { SDL_HapticDestroyEffect(haptic_, id); }

 private:
  SDL_Haptic* haptic_;
  unsigned int features_;
};

}  // namespace

std::unique_ptr<HapticDevice> openJoystickHaptic() {
  if (opener()) return opener()();
  auto* joystick = static_cast<SDL_Joystick*>(openSdlJoystick());
  if (!joystick || !hapticSubsystemStarted()) return nullptr;
  if (SDL_JoystickIsHaptic(joystick) != 1) return nullptr;
  SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
  if (!haptic) return nullptr;
  return std::make_unique<SdlHapticDevice>(haptic);
}

// Affects later openings only; a device already handed out stays in use.
void setHapticOpener(HapticOpener installed) { opener() = std::move(installed); }

}  // namespace platform
