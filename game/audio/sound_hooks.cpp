/*
 * Passes the sound code's questions on to the rest of the game through one shared table of
 * function pointers. Each function tests its pointer before calling it, and reads it anew every
 * time, so a hook set or cleared takes effect at the next question.
 */
#include "game/audio/sound_hooks.h"

#include "platform/clock.h"

SoundHooks gSoundHooks;

bool soundNoRaceView() { return gSoundHooks.noRaceView && gSoundHooks.noRaceView(); }
float soundFrameTime() {
  // startSoundFade stores end times from this source, so changing the hook during a fade shifts
  // its end.
  return gSoundHooks.frameTime ? gSoundHooks.frameTime() : platform::clockSecondsFloat();
}
bool soundReplayPlaying() { return gSoundHooks.replayPlaying && gSoundHooks.replayPlaying(); }
float soundReplaySoundResumeTime() {
  return gSoundHooks.replaySoundResumeTime ? gSoundHooks.replaySoundResumeTime() : 0.0f;
}
bool soundRaceRunning() { return gSoundHooks.raceRunning && gSoundHooks.raceRunning(); }
bool soundRaceOver() { return gSoundHooks.raceOver && gSoundHooks.raceOver(); }
int soundRaceStateWord() { return gSoundHooks.raceStateWord ? gSoundHooks.raceStateWord() : 0; }
bool soundLocalRacerFinished() { return gSoundHooks.localRacerFinished && gSoundHooks.localRacerFinished(); }
bool soundLocalRiderInState10() { return gSoundHooks.localRiderInState10 && gSoundHooks.localRiderInState10(); }
void soundSpawnCountdownPopup(const CountdownPopup& popup) {
  if (gSoundHooks.spawnCountdownPopup) gSoundHooks.spawnCountdownPopup(popup);
}

// A null name answers false without reaching the hook.
bool soundLevelListed(const char* name) { return gSoundHooks.levelListed != nullptr && name != nullptr && gSoundHooks.levelListed(name); }
