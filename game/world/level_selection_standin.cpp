// TEMPORARY STAND-IN: see level_selection_standin.h.
#include "game/world/level_selection_standin.h"

uint8_t gPreLevelFlag = 0;
