// TEMPORARY STAND-IN for the collision meshes' object creation (the game's own collision objects
// and box trees). The collision meshes replace this file. Until then every level object "gets" its
// collision object: coCreateObject succeeds, builds nothing and only counts its calls.
#pragma once

#include <cstdint>

struct qv_Instance;

// Builds the collision mesh of the instance's shape; `box` is passed and not used.
bool coCreateObject(qv_Instance* instance, int32_t kind, const float* box);
// Calls since the last reset (tests).
int32_t coCreateObjectCalls();
void resetCollisionStandIn();
