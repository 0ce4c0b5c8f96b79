// TEMPORARY STAND-IN for the sled set-up's updateHullBounds, which the body step calls after every
// frame. The sled set-up replaces this file; until then it does only what the collision queries rely
// on: the racer's box around its hull points' current world positions.
#pragma once

struct GameObject;

// Sets the racer's box (hullBox, in the collision nodes' order) from the current world positions of its
// hull points; a racer without hull points keeps its box.
void updateHullBounds(GameObject* racer);
