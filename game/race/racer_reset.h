// A racer's place in the race outside the normal flow of laps: the whole race restarted from the
// countdown (the in-race menu's restart), every racer put into its start state, one racer sent back to
// its start sequence after its death, and a racer taken out of the race for good (a kind-4 game event).
#pragma once

#include <cstdint>

struct GameObject;

// Restarts the running race from the countdown without reloading: limits, race progress, run
// recorders, clock at -6 s, race-over state, cameras, events, replay recording, HUD and team scores.
void resetRacersForRace();
// startPlayerRespawn for every racer of gPlayerList.
void respawnAllRacers();
// Kinds 0-3: callbacks cleared but the speed update, camera values 0, energy 100; then, every kind,
// the racer is reset in the camera system.
void startPlayerRespawn(GameObject* racer);
// The racer's death at race time `time`: the respawn's changes for kinds 0-3, controls to neutral,
// and its start sequence from time + 4 s (in a replay already past that, only heldAtStart cleared).
void startPlayerDeath(GameObject* racer, float time);
// Takes the racer out of the race: nothing in a network race once its session slot is free; targets
// on it dropped; during a replay only marked absent and stopped; otherwise its engine sound stopped,
// unlinked from gPlayerList (once), the racer count lowered, its body out of the physics list, moved
// behind the racers still in the session, the host's resends to it dropped and its session slot freed.
void removePlayerObject(GameObject* racer);
