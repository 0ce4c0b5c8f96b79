// TEMPORARY STAND-IN: see sled_tuning_standins.h.
#include "game/settings/sled_tuning_standins.h"

void RestoreBaseConstants() {}
void PropagateContactConstants() {}
