// TEMPORARY STAND-IN: see collision_standin.h.
#include "game/world/collision_standin.h"

namespace {
int32_t gCalls = 0;
}

// A null instance succeeds and counts like any other, since no argument is looked at.
bool coCreateObject(qv_Instance*, int32_t, const float*) {
  ++gCalls;
  return true;
}

int32_t coCreateObjectCalls() { return gCalls; }
void resetCollisionStandIn() { gCalls = 0; }
