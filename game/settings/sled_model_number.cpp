/*
 * Holds the shared one-based sled model number, initially the first model.
 */
#include "game/settings/sled_model_number.h"

int32_t gSledModelNumber = 1;
