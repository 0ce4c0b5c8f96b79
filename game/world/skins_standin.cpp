// TEMPORARY STAND-IN: see skins_standin.h.
#include "game/world/skins_standin.h"

int32_t gSkinsAppliedStandIn = 0;

void applyRiderSkin(GameObject*, const char*, int32_t, int32_t) { ++gSkinsAppliedStandIn; }

// Hands choice back, so a caller storing the result keeps its set; skin and alpha have no effect.
int32_t applySledSkin(GameObject*, int32_t, int32_t choice, int32_t) {
  ++gSkinsAppliedStandIn;
  return choice;
}
