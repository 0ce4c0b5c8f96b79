// Force feedback on the open joystick, behind an interface of ours. The real device plays effects
// through SDL's haptic API; tests use the recording device of haptic_recorder.h, since no virtual
// haptic device exists.
//
// Effects are described the way the game keeps them: strengths 0 ... 10000, a gain 0 ... 10000 per
// effect (applied here by scaling the effect's strengths, as SDL has only one gain per device),
// durations and periods in microseconds, directions in hundredths of a degree (0 from ahead,
// 9000 from the right).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

enum class HapticEffectType : uint8_t { Spring, ConstantForce, Sine, Ramp };

constexpr uint32_t kHapticInfinite = 0xFFFFFFFFu;  // a duration that never ends

struct HapticCondition {
  int32_t offset = 0;
  int32_t positiveCoefficient = 0;  // -10000 ... 10000
  int32_t negativeCoefficient = 0;
  uint32_t positiveSaturation = 0;  // 0 ... 10000; 0 means no limit of its own
  uint32_t negativeSaturation = 0;
  int32_t deadBand = 0;             // 0 ... 10000
};

struct HapticPeriodic {
  uint32_t magnitude = 0;  // 0 ... 10000
  int32_t offset = 0;      // -10000 ... 10000
  uint32_t phase = 0;      // hundredths of a degree
  uint32_t periodMicros = 0;
};

struct HapticEffect {
  HapticEffectType type = HapticEffectType::ConstantForce;
  uint32_t durationMicros = kHapticInfinite;
  uint32_t gain = 10000;
  int32_t direction[2] = {0, 0};       // the first in hundredths of a degree, the second 0
  HapticCondition conditions[2];       // spring: X then Y
  int32_t magnitude = 0;               // constant force, -10000 ... 10000
  HapticPeriodic periodic;             // sine
  int32_t rampStart = 0;               // ramp, -10000 ... 10000
  int32_t rampEnd = 0;
};

// Which part of an effect an update changes.
enum HapticChange : uint32_t {
  kHapticChangeDirection = 1u << 0,
  kHapticChangeParameters = 1u << 1,  // the type's own parameters
  kHapticChangeDuration = 1u << 2,
};

class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  // Creates an effect (not playing). Its id, or -1 when the device refuses it.
  virtual int createEffect(const HapticEffect& effect) = 0;
  // Hands the whole effect over again with the changed parts marked; a playing effect keeps playing
  // and is not restarted.
  virtual bool updateEffect(int id, const HapticEffect& effect, uint32_t changes) = 0;
  // Plays the effect once (an infinite effect plays until stopped or released).
  virtual bool startEffect(int id) = 0;
  virtual bool stopEffect(int id) = 0;
  // Whether it is playing; a device that cannot tell answers false.
  virtual bool isEffectPlaying(int id) = 0;
  virtual void releaseEffect(int id) = 0;
};

// The force-feedback device of the open joystick (platform/input.h), or null when it has none.
std::unique_ptr<HapticDevice> openJoystickHaptic();

// Tests put a device of their own in place of the joystick's (null restores the real one).
using HapticOpener = std::function<std::unique_ptr<HapticDevice>()>;
void setHapticOpener(HapticOpener opener);

}  // namespace platform
