// TEMPORARY STAND-IN for the level selection's pre-level flag (the second number of key 0 of a
// venue's pre-level info, which hides the backdrop and clears the weather). The level selection with
// its front-end scene replaces this file. Until then the flag is 0: every venue shows its backdrop.
#pragma once

#include <cstdint>

extern uint8_t gPreLevelFlag;
