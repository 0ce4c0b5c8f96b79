// The sound of a race: the opponents' looping engine sounds, the listener following the camera, gain
// fades, the start count-down cues and the sound mode switch. The rules of sound.h hold here too.
#pragma once

#include <cstdint>
#include <span>

#include "game/audio/sound.h"

// One racer as the engine sounds see it: fields of the racer record of the race session.
struct RacerSound {
  int slot = 0;             // racer slot 0 to 7; its engine sound is slot + 20
  bool local = false;       // the local racer has no engine sound of this kind
  float position[3] = {};   // world position
  float bodySpeed = 0;      // speed of the racer's body, units per second
  bool trackContact = true;
  bool onScriptedPath = false;
  int kind = 0;             // racers of kind 1 and 3 move by their target velocity
  float targetVelocity[3] = {};
  float bodyVelocity[3] = {};
  float smoothedVelocity[3] = {};  // kept in the racer record between frames; updated here
};

// The camera of the game's view port: position and its three engine angles (heading, elevation, roll).
struct ListenerCamera {
  float position[3] = {};
  uint16_t angles[3] = {};
};

// Race start and a sound mode switch: starts every other racer's engine sound (looping, gain 0.28,
// distances 1000 and 10000, distance scale 0.5, Doppler scale 3) and puts the listener far away.
void initRacerSounds3d(std::span<const RacerSound> racers);
// Every race frame: engine sound positions, pitch by speed, velocities approached over half a second.
void updateOpponentSounds(std::span<RacerSound> racers, float frameSeconds);
// Every race frame and every menu frame outside a race: the listener takes the camera's place,
// velocity (smoothed, zero unless `soundQuality` is 2) and orientation.
void update3dListener(const ListenerCamera& camera, float frameSeconds);
// Forget the previous camera (the next update takes no velocity from it); for tests and race starts.
void resetListenerState();
// The listener's orientation in whole degrees, as derived from the camera's angles.
void listenerDegrees(const ListenerCamera& camera, int degrees[3]);

// Applies `soundQuality` during a race when forced or when it changed since the last time: 0 stops all
// sounds; 1 makes every slot flat, 2 placed in the world; both restart the opponents' engine sounds.
void applySoundMode(bool force, std::span<const RacerSound> racers);

// Fades of slot gains over frame time (gFrameTime seconds).
void clearSoundFades();
void startSoundFade(SoundId id, float duration, float startGain, float endGain);
// Every race frame: a fade past its end stops its slot; otherwise the gain moves from start to end.
void updateSoundFades();
bool soundFadeActive(SoundId id);

// Start count-down cues, each once per race, by the time to the start in seconds (negative before it):
// above -3.5 the spoken cue (slot 43, when `voice_on` is set); above -2, above -1 and from 0 the HUD
// pop-ups 10, 11 and 12, or during replay playback the slots 54, 55 and 56. Nothing once the race is over.
void resetCountdownSounds();
void playStartCountdown(float timeToStart);

// Race-frame steps that change nothing heard.
void updateEngineSound();
void saveAllSoundGains();
const float* savedSoundGains();  // the 130 gains saveAllSoundGains copied
void emptySoundHook();
void emptySoundResetHook();
