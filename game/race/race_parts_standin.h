// TEMPORARY STAND-IN for the simulation's racer helpers that the race session calls before their
// issues build them (the start-line placement through the sled set-up). Each moves to
// game/sim with its real code. Until then each does the least the race relies on.
#pragma once

#include <cstdint>

struct GameObject;

// Puts the racer's sled on the ground at the position with the heading (engine angle units), through
// the sled set-up (SetupPlayerPhysics, then PlaceSledOnGround dropping it 40 units above the ground).
void placeSledOnStartLine(GameObject* racer, float x, float y, uint16_t heading);
