// TEMPORARY STAND-IN: see hull_bounds_standin.h.
#include "game/sim/hull_bounds_standin.h"

void updateHullBounds(GameObject*) {}
