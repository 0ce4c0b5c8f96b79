// The race frame (one per main-loop pass while a race runs): the time step, the race clock with its
// pre-start phase, countdown and pause, the network start, the race-over wind-down, the racers, the
// physics and the world systems, the view with its HUD, and the Escape key. Also the race teardown
// (releaseGameWorld) and the program-exit teardown (endGame).
#pragma once

#include <cstdint>
#include <vector>

#include "game/audio/sound_race.h"

// The world of a race is loaded (set by InitNewGame, cleared by releaseGameWorld).
extern uint8_t gRaceWorldLoaded;

void runGameFrame();
// The network start synchronisation, each frame of a network race while the pre-start phase lasts.
void waitForNetworkStart();
// The dedicated host's once-a-second refresh of its window's player list.
void updateHostPlayerList();
// The race's key readers (the slow step, space, pause and Escape to the in-race menu) take the presses
// made so far: keys pressed before a race do not act in it.
void restartRaceKeyReaders();
// On a dedicated host, the host window's request to end hosting or to exit (checked each race frame)
// leaves the network session and opens the menu.
void leaveOnEndHostRequest();
// Releases everything InitNewGame loaded; nothing when no world is loaded.
void releaseGameWorld();
// The race world, the teams and the shared game resources released; safe at any time (the fatal exit
// calls it).
void endGame();

// The racers as the engine sounds see them, in list order.
std::vector<RacerSound> raceRacerSounds();

// Keys the race frame reads (game scan codes): the pause key and the slow-step key.
inline constexpr int kPauseKey = 25;     // P
inline constexpr int kSlowStepKey = 24;  // O
