// TEMPORARY STAND-IN: see race_parts_standin.h.
#include "game/race/race_parts_standin.h"

#include "game/racer/game_object.h"

int32_t (*gStuntScoreStandIn)(const GameObject* racer) = nullptr;

void localRacerHalfSecondTick(GameObject*) {}
void updateObjectSpeed(GameObject*) {}
void TagPlayerPartInstances(GameObject* racer, ObjectRegistryEntry* entry) {
  if (racer != nullptr) racer->instance.clientRef = reinterpret_cast<intptr_t>(entry);
}
int32_t riderStuntScore(const GameObject* racer) {
  return gStuntScoreStandIn != nullptr ? gStuntScoreStandIn(racer) : 0;
}
