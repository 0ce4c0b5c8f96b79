// Force-feedback effects on the joystick: a centring spring whose stiffness the suspension sets, a
// directional jolt for impacts and periodic vibrations. Six effects with their parameters in a fixed
// table; small operations change one parameter of one effect by its index.
//
// Every operation except startResistEffect and releaseForceFeedbackEffects does nothing unless the
// joystick has force feedback (gJoystickHasForceFeedback) and effects are enabled
// (gForceFeedbackEnabled), so callers never test for a device. Failures of the device are not
// reported: an effect then does not play or keeps its old parameters.
#pragma once

#include <cstdint>

#include "platform/haptic.h"

constexpr int kForceFeedbackEffectCount = 6;

// Effect indexes and what drives them.
enum ForceFeedbackEffectIndex : int16_t {
  kEffectSpring = 0,     // centring; started when created
  kEffectImpact = 1,     // constant force: the jolt of an impact
  kEffectSine = 2,       // created, not driven
  kEffectRamp = 3,       // created, not driven
  kEffectVibration = 4,  // sine; the blast ring restarts it
  kEffectVibration2 = 5, // created, not driven
};

struct ForceFeedbackEffect {
  int id = -1;  // the effect on the device; -1 while it does not exist
  platform::HapticEffect params;
};

extern ForceFeedbackEffect gForceFeedbackEffects[kForceFeedbackEffectCount];
extern float gForceFeedbackGain;  // strength factor, starts at 1.0

// Opens the force-feedback device of the open joystick; true when it has one. Called when the
// joystick is opened; detachForceFeedbackDevice when it is closed.
bool attachForceFeedbackDevice();
void detachForceFeedbackDevice();

// (Re)builds the six effects. Without a joystick: false. A joystick without force feedback: effects
// count as enabled (nothing will play) and true. Otherwise the old effects are released; with the
// force_feedback setting off: false; else the effects are created in the order 0, 1, 3, 2, 5, 4 with
// the spring started at once, and true. A refused effect ends it with false (after a second's wait
// when it was the impact effect), leaving force feedback off.
bool startResistEffect();
// Releases every effect on the device and clears gForceFeedbackEnabled.
void releaseForceFeedbackEffects();

// Stores the strength factor for the effects created afterwards (when force feedback is on).
void setForceFeedbackGain(float gain);
// Direction of effect n in degrees (the effect becomes endless); updated without a restart.
void setEffectDirection(int16_t n, float degrees);
// Effect 0: the four spring coefficients; effect 1: the force, value x gain x 4, at most 10000;
// effects 2, 4, 5: the periodic magnitude; effect 3: nothing. Updated without a restart.
void setEffectMagnitude(int16_t n, int32_t value);
// Duration of effect n in microseconds, updated without a restart.
void setEffectDuration(int16_t n, uint32_t micros);
// Starts effect n once when it is not playing.
void restartEffectIfStopped(int16_t n);

// ---- Operations nothing in the game calls ---------------------------------------------------------------

// The open joystick has a force-feedback device.
bool hasForceFeedback();
// Stops effect n.
void stopEffect(int16_t n);
// The period of a periodic effect (2, 4 or 5) in microseconds, updated without a restart; nothing for
// the others, which have no period.
void setEffectPeriod(int16_t n, uint32_t micros);
// The start and end force of the ramp effect (3), updated without a restart; nothing for the others.
void setRampForce(int16_t n, int32_t start, int32_t end);
// Stops and releases effect n, fills its entry with its starting parameters again (effect 4 with a
// period of 348 000 us), creates it anew and starts it when it is the spring (0).
void recreateEffect(int16_t n);
// The release of one created effect that releaseForceFeedbackEffects applies to every effect, and a
// second copy of it.
void releaseEffectCallback(ForceFeedbackEffect& effect);
void releaseEffectCallbackCopy(ForceFeedbackEffect& effect);
