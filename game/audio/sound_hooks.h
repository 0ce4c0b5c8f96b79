// What the sound, music and commentator code asks of the rest of the game: the main loop's frame
// time, the race session's replay and race state, the HUD's pop-ups and the local racer (the race
// clock is read from gGameClock itself). The owners
// of that state (the program shell, the race session, the rider) fill these in when they start; an
// empty hook answers false, 0 or nothing, so the sound code runs on its own in tests and before those
// parts exist.
#pragma once

// A count-down pop-up for the HUD (HudPopups::spawn): its number and where and how it shows.
struct CountdownPopup {
  int number;          // 10, 11 or 12
  float x, y;          // screen width / 2, screen height / 3
  float values[6];     // 80, 20, 16, 4, 1, 0.8
};

struct SoundHooks {
  bool (*noRaceView)() = nullptr;              // a dedicated host without the race view
  float (*frameTime)() = nullptr;              // gFrameTime, seconds; empty: the clock service
  bool (*replayPlaying)() = nullptr;           // gReplayPlaying
  float (*replaySoundResumeTime)() = nullptr;  // gReplaySoundResumeTime
  bool (*raceRunning)() = nullptr;             // a race is running
  bool (*raceOver)() = nullptr;                // gRaceOver
  int (*raceStateWord)() = nullptr;            // gRaceStateWord
  bool (*localRacerFinished)() = nullptr;      // gLocalPlayer has finished
  bool (*localRiderInState10)() = nullptr;     // the local rider's FSMRider::isState10
  void (*spawnCountdownPopup)(const CountdownPopup& popup) = nullptr;  // HudPopups::spawn
  bool (*levelListed)(const char* name) = nullptr;  // the level table lists the name (empty: false)
};

extern SoundHooks gSoundHooks;

// The hooks, each answered as its comment says when empty.
bool soundNoRaceView();
float soundFrameTime();
bool soundReplayPlaying();
float soundReplaySoundResumeTime();
bool soundRaceRunning();
bool soundRaceOver();
int soundRaceStateWord();
bool soundLocalRacerFinished();
bool soundLocalRiderInState10();
void soundSpawnCountdownPopup(const CountdownPopup& popup);
bool soundLevelListed(const char* name);
