// The sound of a race: opponents' engine sounds, the listener, fades, count-down cues, sound mode.
#include "game/audio/sound_race.h"

#include <algorithm>
#include <cmath>

#include "game/settings/game_settings.h"
#include "game/audio/sound_hooks.h"
#include "game/audio/sound_internal.h"
#include "engine/base/clamped_ratio.h"
#include "platform/audio.h"

namespace {

constexpr int kEngineSoundBase = 20;   // racer slot n plays slot 20 + n
constexpr float kSmoothingTime = 0.5f;  // velocities approach their target over half a second
constexpr float kFullPitchSpeed = 3611.1113f;
// Per axis, in game units per second: at 100 units to the metre about 41.7 m/s, or 150 km/h. It
// keeps a camera jump from being heard as an enormous speed.
constexpr float kListenerSpeedLimit = 4166.667f;

// There is one fade per slot, and a new one overwrites the old. `endTime` is on the clock of
// soundFrameTime.
struct SoundFade {
  float duration = 0;
  float endTime = 0;
  float startGain = 0;
  float endGain = 0;
  bool active = false;
};
SoundFade gSoundFades[kSoundSlotCount];

// While `haveCamera` is false there is no earlier position to measure a speed from, so `camera`
// must not be used.
struct ListenerState {
  bool haveCamera = false;
  float camera[3] = {};
  float velocity[3] = {};
};
ListenerState gListener;

// Entry 0 is the voice and 1 to 3 are the count-down steps. Each is set once its cue is handled
// and stays set until resetCountdownSounds, since playStartCountdown is called repeatedly.
uint8_t gCountdownCues[4] = {};
int gSoundModeApplied = -1;  // the `soundQuality` applied last; -1 none yet
float gSavedSoundGains[kSoundSlotCount] = {};

bool validSlot(SoundId id) { return id >= 0 && id < kSoundSlotCount; }

// The engine's rotation R(a1, a2, a3) = Rz(a1) Rx(a2) Ry(a3) applied to v, with angles in degrees.
void rotate(const int degrees[3], const float v[3], float out[3]) {
  const double toRadians = 3.14159265358979323846 / 180.0;
  double s1 = std::sin(degrees[0] * toRadians), c1 = std::cos(degrees[0] * toRadians);
  double s2 = std::sin(degrees[1] * toRadians), c2 = std::cos(degrees[1] * toRadians);
  double s3 = std::sin(degrees[2] * toRadians), c3 = std::cos(degrees[2] * toRadians);
  // Stored row by row. With all angles 0 it is the identity; with only the first angle at 90,
  // forward (0, 1, 0) becomes (-1, 0, 0), a turn to the left.
  const double m[9] = {c1 * c3 - s1 * s2 * s3, -s1 * c2, c1 * s3 + s1 * s2 * c3,
                       s1 * c3 + c1 * s2 * s3, c1 * c2,  s1 * s3 - c1 * s2 * c3,
                       -c2 * s3,               s2,       c2 * c3};
  for (int r = 0; r < 3; ++r) {
    // Each row reads all of `v` after earlier rows have been written, so `out` must not be the
    // same array as `v`.
    out[r] = static_cast<float>(m[3 * r] * v[0] + m[3 * r + 1] * v[1] + m[3 * r + 2] * v[2]);
  }
}

}  // namespace

namespace sound_internal {
void forgetAppliedMode() { gSoundModeApplied = -1; }
}  // namespace sound_internal

// ---- Opponents ----------------------------------------------------------------------------------------

void initRacerSounds3d(std::span<const RacerSound> racers) {
  if (sound_internal::inactive()) return;
  platform::setAudioListenerPosition({100000, 10000, 0});
  // Without this the first update would measure a speed from the last camera of the previous race.
  gListener = ListenerState{};
  for (const RacerSound& racer : racers) {
    if (racer.local) continue;
    // Racer slot 3 uses sound slot 23; updateOpponentSounds must compute the same number.
    SoundId id = racer.slot + kEngineSoundBase;
    playSound3d(id, true, 0.28f);
    setSoundMinMaxDistance(id, 1000, 10000);
    setSoundDistanceModelScale(id, 0.5f);
    setSoundDopplerScale(id, 3.0f);
    setSoundSourceVector(id, 200, 200, 200);
  }
}

void updateOpponentSounds(std::span<RacerSound> racers, float frameSeconds) {
  if (sound_internal::inactive()) return;
  // The part of the remaining gap closed in this frame: a share of 0.1 moves a velocity of 0 with
  // target 1000 to 100, and the next frame to 190.
  float share = ClampedRatio(&kSmoothingTime, frameSeconds);
  for (RacerSound& racer : racers) {
    if (racer.local) continue;
    SoundId id = racer.slot + kEngineSoundBase;
    setSoundPosition(id, racer.position[0], racer.position[1], racer.position[2]);
    // Pitch runs from 0.7 at rest to 1.0 at full speed, so half speed gives 0.85. The factor for
    // lost track contact comes after the clamp, giving 0.8755 here and at most 1.03.
    float pitch = 0.7f + 0.3f * std::clamp(racer.bodySpeed / kFullPitchSpeed, 0.0f, 1.0f);
    if (!racer.trackContact) pitch *= 1.03f;
    setSoundPitch(id, pitch);
    const float* target = (racer.kind == 1 || racer.kind == 3) ? racer.targetVelocity : racer.bodyVelocity;
    for (int axis = 0; axis < 3; ++axis) {
      if (racer.onScriptedPath) {
        // Clearing the stored value, not just the one handed on, makes the velocity build up from
        // zero again when the racer leaves the scripted path.
        racer.smoothedVelocity[axis] = 0;
      } else {
        racer.smoothedVelocity[axis] += (target[axis] - racer.smoothedVelocity[axis]) * share;
      }
    }
    setSoundVelocity(id, racer.smoothedVelocity[0], racer.smoothedVelocity[1], racer.smoothedVelocity[2]);
  }
}

// ---- Listener -----------------------------------------------------------------------------------------

void listenerDegrees(const ListenerCamera& camera, int degrees[3]) {
  for (int i = 0; i < 3; ++i) {
    int32_t angle = static_cast<int16_t>(camera.angles[i]);
    // A full turn is 65536 steps. The 91 lifts values just short of a whole degree: 182 steps give
    // 1, not 0. Because of the truncation 16384 gives 90 but -16384 gives -89; results stay within
    // -179 to 179.
    degrees[i] = ((angle * 360 + 91) / 65536) % 360;  // both divisions truncate toward zero
  }
}

// The next update then only records the camera position and leaves the velocity at zero, so a jump
// to a new place is not heard as movement.
void resetListenerState() { gListener = ListenerState{}; }

void update3dListener(const ListenerCamera& camera, float frameSeconds) {
  if (sound_internal::inactive() || gGameSettings.soundQuality == 0) return;
  platform::beginAudioFrame();
  const float* pos = camera.position;
  platform::setAudioListenerPosition(sound_internal::toAudio(pos[0], pos[1], pos[2]));
  // A frame of no length would divide by zero below; the velocity then keeps its last value.
  if (gListener.haveCamera && frameSeconds > 0) {
    float share = ClampedRatio(&kSmoothingTime, frameSeconds);
    for (int axis = 0; axis < 3; ++axis) {
      // A move of 50 units in 0.02 s is 2500 units per second and passes the limit; a move of 200
      // units would be 10000 and is cut to 4166.667.
      float speed = (pos[axis] - gListener.camera[axis]) / frameSeconds;
      speed = std::clamp(speed, -kListenerSpeedLimit, kListenerSpeedLimit);
      gListener.velocity[axis] += (speed - gListener.velocity[axis]) * share;
    }
  }
  const float* v = gListener.velocity;
  // Smoothing runs in the other modes too and only the value handed on is zero, so a switch to 2
  // continues from a current velocity.
  platform::setAudioListenerVelocity(gGameSettings.soundQuality == 2 ? sound_internal::toAudio(v[0], v[1], v[2])
                                                                     : platform::AudioVec{});
  std::copy(pos, pos + 3, gListener.camera);
  gListener.haveCamera = true;

  int degrees[3];
  listenerDegrees(camera, degrees);
  const float forwardAxis[3] = {0, 1, 0};  // the camera looks along its y axis, z up
  const float upAxis[3] = {0, 0, 1};
  float forward[3], up[3];
  rotate(degrees, forwardAxis, forward);
  rotate(degrees, upAxis, up);
  platform::setAudioListenerOrientation(sound_internal::toAudio(forward[0], forward[1], forward[2]),
                                        sound_internal::toAudio(up[0], up[1], up[2]));
  platform::endAudioFrame();
}

// ---- Sound mode ---------------------------------------------------------------------------------------

void applySoundMode(bool force, std::span<const RacerSound> racers) {
  // Outside a race the mode is not recorded either, so a change made in the menus is still noticed
  // by the first call during a race.
  if (sound_internal::inactive() || !soundRaceRunning()) return;
  int mode = gGameSettings.soundQuality;
  if (!force && mode == gSoundModeApplied) return;
  gSoundModeApplied = mode;
  if (mode == 0) {
    stopAllSounds();
    return;
  }
  // This has to come before initRacerSounds3d: playSound3d sets the engine slots to placed, and
  // running this loop afterwards could turn them flat again.
  for (SoundId id = 0; id < kSoundSlotCount; ++id) {
    if (auto e = sound_internal::emitter(id)) platform::emitterSetFlat(e, mode != 2);
  }
  initRacerSounds3d(racers);
}

// ---- Fades --------------------------------------------------------------------------------------------

void clearSoundFades() {
  // The sounds are not stopped; they play on at the gain their fade last set.
  for (SoundFade& fade : gSoundFades) fade = SoundFade{};
}

// The gain itself is first changed by the next updateSoundFades, not here.
void startSoundFade(SoundId id, float duration, float startGain, float endGain) {
  if (sound_internal::inactive() || !validSlot(id)) return;
  SoundFade& fade = gSoundFades[id];
  fade.duration = duration;
  fade.endTime = soundFrameTime() + duration;
  fade.startGain = startGain;
  fade.endGain = endGain;
  fade.active = true;
}

void updateSoundFades() {
  if (sound_internal::inactive()) return;
  float now = soundFrameTime();
  for (SoundId id = 0; id < kSoundSlotCount; ++id) {
    SoundFade& fade = gSoundFades[id];
    if (!fade.active) continue;
    // Written as a negation so that a zero, negative or NaN duration ends the fade before the
    // division below. The sound is stopped whatever the end gain, so a fade to 0.5 also ends in
    // silence.
    if (now > fade.endTime || !(fade.duration > 0)) {
      stopSound(id);
      fade.active = false;
    } else {
      // Computed from the time left, so uneven frames add no error: from 0.8 to 0 over 2 s, with
      // 0.5 s left, the gain is 0.8 x 0.5 / 2 = 0.2.
      setSoundGain(id, fade.endGain + (fade.startGain - fade.endGain) * (fade.endTime - now) / fade.duration);
    }
  }
}

bool soundFadeActive(SoundId id) { return validSlot(id) && gSoundFades[id].active; }

// ---- Count-down ---------------------------------------------------------------------------------------

void resetCountdownSounds() { std::fill(std::begin(gCountdownCues), std::end(gCountdownCues), 0); }

void playStartCountdown(float timeToStart) {
  if (sound_internal::inactive() || soundRaceOver()) return;
  bool replay = soundReplayPlaying();
  if (!gCountdownCues[0] && timeToStart > -3.5f) {
    // Marked even with the voice off, so switching it on during the count-down does not play the
    // cue late.
    gCountdownCues[0] = 1;
    if (gGameSettings.voice_on) playSound(43, false, 0.98f, 0);
  }
  const float thresholds[3] = {-2.0f, -1.0f, 0.0f};
  for (int cue = 1; cue <= 3; ++cue) {
    // The time runs up towards 0. Cues 1 and 2 need it past -2 and -1, while cue 3 fires at
    // exactly 0. A first call at -0.5 handles cues 0, 1 and 2 together.
    bool reached = cue == 3 ? timeToStart >= 0 : timeToStart > thresholds[cue - 1];
    if (gCountdownCues[cue] || !reached) continue;
    gCountdownCues[cue] = 1;
    // A replay plays slots 54 to 56 directly; otherwise a pop-up numbered 10 to 12 is spawned
    // instead.
    if (replay) {
      playSound(53 + cue, false, 0.98f, 0);
    } else {
      CountdownPopup popup{9 + cue,
                           static_cast<float>(gGameSettings.horiz_game_res / 2),
                           static_cast<float>(gGameSettings.vert_game_res / 3),
                           {80, 20, 16, 4, 1, 0.8f}};
      soundSpawnCountdownPopup(popup);
    }
  }
}

// ---- Steps that change nothing heard ------------------------------------------------------------------

void updateEngineSound() {}

// Empty slots are stored as 0, and so is every slot on a host without the race view.
void saveAllSoundGains() {
  for (SoundId id = 0; id < kSoundSlotCount; ++id) gSavedSoundGains[id] = getSoundGain(id);
}

// Points at the shared array of kSoundSlotCount values, which the next saveAllSoundGains
// overwrites.
const float* savedSoundGains() { return gSavedSoundGains; }

void emptySoundHook() {}
void emptySoundResetHook() {}
