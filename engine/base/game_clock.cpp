/*
 * Defines the shared session clock, zero until something moves it.
 */
#include "engine/base/game_clock.h"

float gGameClock = 0.0f;
