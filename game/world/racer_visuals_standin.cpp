// TEMPORARY STAND-IN: see racer_visuals_standin.h.
#include "game/world/racer_visuals_standin.h"

int32_t gTrackMarkResets = 0;

void animateTrackBelt(qv_Instance*, float) {}

// Counts every call, whichever racer is passed.
void resetSledTrackMarks(GameObject*) { ++gTrackMarkResets; }
