// TEMPORARY STAND-IN: see sled_sound_standin.h.
#include "game/sim/sled_sound_standin.h"

uint8_t gEngineStopPlayed = 1;
float gNextBumpTime = 0.0f;
