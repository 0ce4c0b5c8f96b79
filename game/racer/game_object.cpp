#include "game/racer/game_object.h"

#include <cstdlib>
#include <cstring>

bool reserveNearbyList(GameObject* racer, int32_t capacity) {
  if (racer == nullptr) return false;
  if (capacity <= racer->nearbyCapacity) return true;
  void* grown = std::realloc(racer->nearby, sizeof(CollisionBoxNode*) * static_cast<size_t>(capacity));
  if (grown == nullptr) return false;
  racer->nearby = static_cast<CollisionBoxNode**>(grown);
  racer->nearbyCapacity = capacity;
  return true;
}

void releaseNearbyList(GameObject* racer) {
  if (racer == nullptr) return;
  std::free(racer->nearby);
  racer->nearby = nullptr;
  racer->nearbyCount = 0;
  racer->nearbyCapacity = 0;
}
