// TEMPORARY STAND-IN: see level_info_standin.h.
#include "game/world/level_info_standin.h"

bool readLevelInfo() { return true; }
