// TEMPORARY STAND-IN: see race_systems_standin.h.
#include "game/world/race_systems_standin.h"

namespace {
int32_t gSystemsAlive = 0;
bool gParticles = false;
}  // namespace

void createRaceWorldSystems() { gSystemsAlive = 4; }
void addRacerToWorldSystems(GameObject*) {}
void updateRaceWorldSystems(bool) {}
void releaseRaceWorldSystems() { gSystemsAlive = 0; }
int32_t raceWorldSystemsAlive() { return gSystemsAlive + (gParticles ? 1 : 0); }
void InitParticleSystem() { gParticles = true; }
void updateParticleEmitters() {}
void placeParticleInstances() {}
bool removeParticleSystem() {
  gParticles = false;
  return true;
}
void UpdateGlowQuads() {}
void freeGlowQuads() {}
void buildOccludingShapeList() {}
