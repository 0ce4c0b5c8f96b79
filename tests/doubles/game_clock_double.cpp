// The race session's game clock, for engine tests (the game defines it in game/race).
#include "engine/core/game_hooks.h"

float gGameClock = 0.0f;
