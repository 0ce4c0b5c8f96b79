/*
 * Defines the race clock shared across the game, starting at zero.
 */
#include "game/race/game_clock.h"

float gGameClock = 0.0f;
