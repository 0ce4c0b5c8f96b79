// The state of the race being set up or run. The race's own values live in one context record, reset
// at every race start, so that nothing of one race reaches the next; the values other rooms read stay
// globals (gFrameStep in game/sim, gGameClock in the engine, gFrameTime, gRaceRunning and gMenuActive in
// game/shell, gRaceLapCount in game/settings, the racer containers in game/racer).
#pragma once

#include <cstdint>

#include "game/sim/sim_hooks.h"

struct GameObject;

struct RaceContext {
  float previousFrameTime = 0.0f;
  float raceStartTime = 0.0f;     // real time at which the race clock is 0
  float raceLoadedTime = 0.0f;    // real time at which InitNewGame finished
  uint8_t preStart = 0;           // the race has not started yet
  float scheduledStart = -1000.0f;  // the host's scheduled start; -1000 none
  uint8_t clockSynchronised = 0;  // a client's time synchronisation has enough samples
  uint8_t timeSyncHold = 0;       // no time-sync requests until 5 s after loading
  float timeSyncSendTime = 0.0f;
  uint8_t networkFlagA = 0;       // cleared with the pre-start phase
  uint8_t networkFlagB = 0;
  // Pause (outside network races).
  uint8_t paused = 0;
  float pauseDebounceTime = 0.0f;
  // Replay playback.
  float replayOffset = 0.0f;
  float replayKeyTime = 0.0f;
  float pendingStart[8] = {};
  // Damping factors of the frame: 0.92 and 0.75 to the power gFrameFactor.
  float damping92 = 1.0f;
  float damping75 = 1.0f;
  // Race over.
  uint8_t raceOver = 0;
  int16_t raceOverReason = 0;
  float raceOverTime = 0.0f;
  uint8_t raceFlagA = 0;
  uint8_t raceFlagB = 0;
  // Set from the race set-up until the race's start time is known, and again from the race being over
  // until the race end returns to the chat room: the network session answers no joins and no pings
  // while a race it runs has it set.
  uint8_t notRacing = 0;
  int32_t drawnRacerCount = 0;
  // Standings display.
  uint8_t standingsShown = 0;
  float standingsToggleTime = 0.0f;
  float standingsUntil = 0.0f;
  // World and set-up.
  uint8_t worldLoaded = 0;
  uint8_t particlesAllowed = 1;
  float menuInputBlockedUntil = 0.0f;
  int32_t racerCount = 1;
  int32_t lastRacerIndex = 0;
  GameObject* cameraTarget = nullptr;
  float cameraStartTime = 0.0f;
  // Online session and master server.
  float masterServerUpdateTime = 0.0f;
  uint8_t onlineSessionStarted = 0;
  uint8_t onlineReplyRead = 0;
  uint8_t onlineFlag3 = 0;
  float nextServerInfoClock = 60.0f;
  float hostListTime = 0.0f;
  uint8_t hostReturningToChat = 0;
  // Frame statistics.
  float renderSeconds = 0.0f;
  float stepSeconds = 0.0f;
  int32_t frames = 0;
  uint8_t skipBackdropCheck = 0;
  float backdropOffset = 0.0f;
};

extern RaceContext gRace;

// The race frame's step in 1/30-s ticks (gFrameStep x 30), gFrameFactor, lives in game/sim/sim_hooks.h.

// A dedicated host without the race view: no loading bar, no drawing.
bool raceDrawsNothing();
