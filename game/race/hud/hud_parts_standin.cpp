// TEMPORARY STAND-IN: see hud_parts_standin.h.
#include "game/race/hud/hud_parts_standin.h"

float replayLengthSeconds() { return 0.0f; }
