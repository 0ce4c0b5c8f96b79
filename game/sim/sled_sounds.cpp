/*
 * Turns the state of one sled into its sounds: spring contact, impact peaks, track speed and
 * throttle go in, and calls to start, stop, fade or retune numbered sounds come out. The engine
 * part has two branches, stopped and running; bumps, studs and revving are handled after either.
 * The throttle state is stored on the racer at the end, so that the next call can tell a fresh
 * press or release from a held one. The impact peaks are those gathered by stepSuspension since
 * readControls last set them to -1, so the sounds must be played between the two.
 */
#include "game/sim/sled_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/audio/sound.h"
#include "game/audio/sound_race.h"
#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "platform/random.h"

// Replaced whenever the cruise loop starts by the speed at that moment, but at least 100, which
// keeps the division in the cruise pitch well away from zero.
float gCruisePitchReference = 200.0f;
uint8_t gBrakeSoundOn = 0;
float gNextBumpTime = 0.0f;
uint8_t gEngineStopPlayed = 1;

namespace {

// The impact gain: rising from 0.3 at `low` to 1 at `low + span`, times 0.98; 0.98 from 3000 on.
float impactGain(float x, float low, float span) {
  // With low 300 and span 2700, an impact of 1650 gives (1350 * 0.7 / 2700 + 0.3) * 0.98 = 0.637.
  return x < 3000.0f ? ((x - low) * 0.7f / span + 0.3f) * 0.98f : 0.98f;
}

// The callers ask for the fade again on every frame, so the steady test decides whether a new one
// is started.
void fadeOutWhenSteady(SoundId id, float seconds, float from) {
  if (isSoundPlayingSteady(id)) startSoundFade(id, seconds, from, 0.0f);
}

// The snow under the track by the middle track spring's surface class.
int32_t snowSoundOf(int32_t surfaceClass) {
  if (surfaceClass == 4 || surfaceClass == 5 || surfaceClass == 11) return kSledSnowDeep;
  if (surfaceClass == 2 || surfaceClass == 3) return kSledSnowSoft;
  // Classes not named above land here, as does the 0 passed when there is no middle spring.
  return kSledSnowHard;
}

}  // namespace

void PhysicalKVShipObject::playSledSounds(float dt) {
  GameObject* racer = getOwner();
  if (racer == nullptr) return;
  const float now = simFrameTime();
  const DynamicSpring* middle = springs[6];
  const float s6 = middle != nullptr ? middle->snowValue : 0.0f;
  float e = maxImpactLeft;
  if (maxImpactRight > e) e = maxImpactRight;
  if (maxImpactTrack > e) e = maxImpactTrack;
  // A track running backwards counts as standing still, so it falls under the idle and belt limits
  // of 2.
  const float k = std::max(track.speed * 3.6f, 0.0f);
  const float sink = springs[2] != nullptr ? springs[2]->sinkDepth : 0.0f;
  // Engine gain drops as the sled sinks: 1 at depth 0, 0.825 at 25, and 0.65 from 50 on.
  const float c = 0.65f + 0.35f * (1.0f - std::clamp(sink / 50.0f, 0.0f, 1.0f));
  const Vector3 v = localVelocity;
  const int32_t state = riderState(racer);

  // 1. Impacts.
  if (s6 < 15.0f) {
    // The playing test keeps a run of hits from restarting a sound that has not finished. At the
    // threshold of 300 the gain starts near 0.294.
    if (maxImpactLeft > 300.0f && !isSoundPlaying(kSledImpactLeft)) {
      playSoundAt(kSledImpactLeft, false, impactGain(maxImpactLeft, 300.0f, 2700.0f), -1.0f);
    }
    if (maxImpactRight > 300.0f && !isSoundPlaying(kSledImpactRight)) {
      playSoundAt(kSledImpactRight, false, impactGain(maxImpactRight, 300.0f, 2700.0f), 1.0f);
    }
    if (maxImpactTrack > 300.0f && !isSoundPlaying(kSledImpactTrack)) {
      playSound(kSledImpactTrack, false, impactGain(maxImpactTrack, 300.0f, 2700.0f), 0);
    }
  } else if (e > 500.0f && !isSoundPlaying(kSledDeepImpact)) {
    playSoundAt(kSledDeepImpact, false, impactGain(maxImpactRight, 500.0f, 2500.0f), 1.0f);
  }

  // State 9 stops the engine at once, state 10 only three seconds after the finish: with a finish
  // stamp of 60 it still runs at 62.9 and is off at 63.
  const bool engineOff = (state == 10 && !(racer->finishTimeStamp + 3.0f > now)) || state == 9;
  // Stays false while the engine is off, so a throttle held when it runs again counts as a new
  // press.
  bool accelerating = false;
  if (engineOff) {
    // 2. The engine stops.
    for (SoundId id : {kSledAccelerate, kSledHighRevs, kSledSnowHard, kSledSnowSoft, kSledSnowDeep, kSledBelt}) {
      stopSound(id);
    }
    fadeOutWhenSteady(kSledBrake, 0.5f, 0.14f);
    stopSound(kSledIdle);
    fadeOutWhenSteady(kSledCruiseOld, 0.5f, var_vol * 0.525f);
    fadeOutWhenSteady(kSledCruise, 0.5f, var_vol * 0.525f);
    // The latch gives one stop sound per placement of the sled. State 9 neither plays it nor sets
    // the latch.
    if (gEngineStopPlayed == 0 && state != 9) {
      playSound(kSledEngineStop, false, var_vol * 0.7f, 0);
      gEngineStopPlayed = 1;
    }
  } else {
    // 3. The engine runs.
    accelerating = racer->controls.throttle * 400.0f > k;
    const bool before = racer->engineAccelerating != 0;
    const float driveGain = var_vol * c * 0.7f;
    if (accelerating && !before) {
      playSound(kSledAccelerate, false, driveGain, 0);
      setSoundPitch(kSledHighRevs, var_e_pitch);
      racer->engineReleaseTimer = -1.0f;
      // Enters the sound further in for a higher throttle level. On the move it skips at least to
      // 0.4: level 0.1 starts at 0.4 when k is 30, but at 0.1 from a standstill.
      setSoundTime(kSledAccelerate, k > 5.0f && track.throttleLevel < 0.4f ? 0.4f : track.throttleLevel);
      stopSound(kSledCruise);
      stopSound(kSledCruiseOld);
      stopSound(kSledHighRevs);
    } else if (accelerating) {
      // The looping high revs take over once the acceleration sound has reached 3.8 or ended.
      if (!isSoundPlaying(kSledHighRevs) &&
          (getSoundTime(kSledAccelerate) >= 3.8f || !isSoundPlaying(kSledAccelerate))) {
        playSound(kSledHighRevs, true, driveGain, 0);
        stopSound(kSledAccelerate);
        setSoundPitch(kSledHighRevs, var_e_pitch);
      }
      if (isSoundPlaying(kSledHighRevs)) setSoundGain(kSledHighRevs, driveGain);
    } else if (before) {
      // The first frame after a release only arms the fade of step 5; the cruise loop can start
      // from the next frame on.
      racer->engineReleaseTimer = 0.2f;
    } else if (k <= 2.0f) {
      fadeOutWhenSteady(kSledCruiseOld, 0.5f, var_vol * 0.525f);
      fadeOutWhenSteady(kSledCruise, 0.5f, var_vol * c * 0.525f);
    } else {
      if (!isSoundPlaying(kSledCruise) &&
          (!isSoundPlaying(kSledCruiseOld) || getSoundTime(kSledCruiseOld) >= 4.0f)) {
        playSound(kSledCruise, true, var_vol * c * 0.525f, 0);
        gCruisePitchReference = std::max(k, 100.0f);
        stopSound(kSledCruiseOld);
      }
      // The pitch moves from var_s_pitch at 2 towards var_e_pitch. If the loop began at 50 the
      // reference is 100, and var_e_pitch is reached at 102.
      setSoundPitch(kSledCruise, (k - 2.0f) * (var_e_pitch - var_s_pitch) / gCruisePitchReference + var_s_pitch);
      setSoundGain(kSledCruise, var_vol * c * 0.525f);
    }

    // 4. The engine's load in its pitch.
    float load = 0.0f;
    for (int32_t i = 2; i <= 6; ++i) {
      const DynamicSpring* s = springs[i];
      if (s != nullptr && s->onFirmGround != 0 && s->groundExtension < 0.0f) load += -s->groundExtension;
    }
    // Total compression of springs 2 to 6 on firm ground: 25 gives 0.5, and 50 or more gives 0,
    // which takes the full 0.03 off the pitch sum.
    const float l = std::clamp(1.0f - load / 50.0f, 0.0f, 1.0f);
    const float sp = std::min(k / 140.0f, 1.0f);
    // Ranges from 0.9 * 0.85 = 0.765, loaded at rest without throttle, to 1.03, unloaded at 140 or
    // faster with throttle level 1.
    const float pitch = (sp * 0.1f + l * 0.03f + 0.9f) * (track.throttleLevel * 0.15f + 0.85f);
    if (isSoundPlaying(kSledHighRevs)) {
      setSoundPitch(kSledHighRevs, pitch);
    } else if (isSoundPlaying(kSledAccelerate)) {
      setSoundPitch(kSledAccelerate, pitch);
    }

    // 5. The release after the throttle drops.
    if (racer->engineReleaseTimer > 0.0f) {
      // Falls in a line over 0.2 s, so 0.1 left means half gain. A new press sets the timer to -1
      // and thereby cancels the fade.
      const float gain = var_vol * (racer->engineReleaseTimer / 0.2f) * c * 0.7f;
      setSoundGain(isSoundPlaying(kSledHighRevs) ? kSledHighRevs : kSledAccelerate, gain);
      racer->engineReleaseTimer -= dt;
      if (racer->engineReleaseTimer <= 0.0f) {
        stopSound(kSledHighRevs);
        stopSound(kSledAccelerate);
      }
    } else {
      setSoundGain(kSledHighRevs, driveGain);
      setSoundGain(kSledAccelerate, driveGain);
    }

    // 6. Idle.
    if (!accelerating && !isSoundPlayingSteady(kSledCruise)) {
      if (!isSoundPlaying(kSledIdle)) playSound(kSledIdle, true, var_vol * c * 0.98f, 0);
    } else {
      stopSound(kSledIdle);
    }

    // 7. The brake.
    if (!isSoundPlaying(kSledTrackImpact) && !isSoundPlaying(kSledIdle)) {
      if (racer->controls.brake != 0) {
        // The latch makes a held brake sound once. It is cleared only by a release seen in this
        // branch, so idling with the brake held does not rearm it.
        if (gBrakeSoundOn == 0 && !isSoundPlayingSteady(kSledBrake)) playSound(kSledBrake, false, 0.14f, 0);
        gBrakeSoundOn = 1;
      } else {
        fadeOutWhenSteady(kSledBrake, 0.1f, 0.14f);
        gBrakeSoundOn = 0;
      }
    } else {
      fadeOutWhenSteady(kSledBrake, 0.5f, 0.14f);
    }

    // 8. The belt, the snow under it and the bumps.
    if (k > 2.0f) {
      if (!isSoundPlaying(kSledBelt)) playSound(kSledBelt, true, track_vol * 0.7f, 0);
      setSoundGain(kSledBelt, track_vol * 0.7f);
      setSoundPitch(kSledBelt, k < 200.0f ? (track_e_pitch - track_s_pitch) * k / 200.0f + track_s_pitch : track_e_pitch);
    } else {
      stopSound(kSledBelt);
    }
    const int32_t snow = snowSoundOf(middle != nullptr ? middle->surfaceClass : 0);
    if (middle != nullptr && middle->onFirmGround != 0 && s6 < 20.0f) {
      const float base = snow == kSledSnowSoft ? 0.28f : snow == kSledSnowDeep ? 0.21f : 0.665f;
      // Loudness grows with speed up to 100: on hard snow a speed of 50 gives 0.5 * 0.665 =
      // 0.3325.
      const float gain = std::min(k / 100.0f, 1.0f) * base;
      if (!isSoundPlaying(snow)) {
        playSound(snow, true, gain, 0);
      } else {
        setSoundGain(snow, gain);
      }
      // Sideways slip raises the pitch: 694.4 gives 1.5, and from 1388.9 on it stays at 2.
      setSoundPitch(snow, std::min(std::fabs(v.x) / 1388.8889f + 1.0f, 2.0f));
      for (SoundId other : {kSledSnowHard, kSledSnowSoft, kSledSnowDeep}) {
        if (other != snow) stopSound(other);
      }
    } else {
      for (SoundId id : {kSledSnowHard, kSledSnowSoft, kSledSnowDeep}) stopSound(id);
    }
    if (s6 < 30.0f && e > 800.0f && now > gNextBumpTime) {
      int32_t i = static_cast<int32_t>(static_cast<float>(platform::gameRandom()) * 5.0f / 32767.0f);
      // A random value of exactly 32767 yields 5, one past the five bump sounds.
      if (i == 5) i = 4;
      // Moving the time on also keeps step 9 from adding a second bump in this frame.
      gNextBumpTime = now + platform::gameRandomUnit() * 0.12f;
      playSoundAt(kSledBump + i, false, std::clamp(((e - 800.0f) * 0.5f / 1700.0f + 0.5f) * 0.7f, 0.0f, 1.0f), 0.0f);
      if (isSoundPlaying(86)) stopSound(86);
    }
  }

  // 9. Hard bumps.
  if (s6 < 30.0f && e > 500.0f && now > gNextBumpTime) {
    const int32_t i = static_cast<int32_t>(static_cast<float>(platform::gameRandom()) * 10.0f / 32767.0f);
    gNextBumpTime = now + platform::gameRandomUnit() * 0.2f + 0.2f;
    const float gain = std::clamp(((e - 300.0f) * 0.5f / 1700.0f + 0.5f) * 0.7f, 0.0f, 1.0f);
    // Draws 0 to 3 pick sound 78, 4 to 8 pick 79 and 9 picks 80; 10 needs the top random value, so
    // 81 is very rare.
    const SoundId sound = i == 9 ? 80 : i == 10 ? 81 : i < 4 ? 78 : 79;
    playSoundAt(sound, false, gain, 0.0f);
  }

  // 10. Studs on hard ground.
  const float speed = std::sqrt(Vector3::dot(v, v));
  if (racer->sim.trackContact != 0 && speed > 500.0f && now - gScrapeSoundTime > 0.1f && springs[0] != nullptr &&
      springs[0]->surfaceClass == 3) {
    // The stamp may lie up to 0.3 s ahead and the test adds 0.1, so stud sounds come 0.1 to 0.4 s
    // apart.
    gScrapeSoundTime = now + platform::gameRandomUnit() * 0.3f;
    int32_t i = static_cast<int32_t>(static_cast<float>(platform::gameRandom()) * 4.0f / 32767.0f);
    if (i == 4) i = 3;
    playSoundAt(kSledStuds + i, false, 0.7f, 0.0f);
    setSoundPitch(kSledStuds + i, 1.245f);
  }

  // 11. Revving in the last seconds of the countdown and while the rider waits in state 9.
  const bool countdown = gGameClock > -3.0f && gGameClock < 0.0f;
  const bool waiting = state == 9 && racer->rider != nullptr && racer->rider->stateMachine != nullptr &&
                       racer->rider->stateMachine->timeInState() > 1.5f;
  // The chance follows the frame time, about one rev in two seconds at any frame rate: a step of
  // 0.02 gives 1 percent.
  if ((countdown || waiting) && platform::gameRandomUnit() < gFrameStep * 0.5f) playSound(kSledRev, false, 0.28f, 0);

  // 12.
  racer->engineAccelerating = accelerating ? 1 : 0;
}
