/*
 * Holds the shared race lap count, three until something overwrites it.
 */
#include "game/settings/race_lap_count.h"

int16_t gRaceLapCount = 3;
