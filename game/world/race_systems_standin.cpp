// TEMPORARY STAND-IN: see race_systems_standin.h.
#include "game/world/race_systems_standin.h"

#include "game/world/particles.h"

namespace {
int32_t gSystemsAlive = 0;
}  // namespace

void createRaceWorldSystems() { gSystemsAlive = 4; }
void addRacerToWorldSystems(GameObject*) {}
void updateRaceWorldSystems(bool) {}
void releaseRaceWorldSystems() { gSystemsAlive = 0; }
int32_t raceWorldSystemsAlive() { return gSystemsAlive + (particleSystemBuilt() ? 1 : 0); }
