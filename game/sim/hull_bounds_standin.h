// TEMPORARY STAND-IN for the sled set-up's updateHullBounds, which the body step calls after every
// frame. The sled set-up replaces this file; until then the racer's box is left as it is.
#pragma once

struct GameObject;

// Sets the racer's box from the current world positions of its hull points (here: nothing).
void updateHullBounds(GameObject* racer);
