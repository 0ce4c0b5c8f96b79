/*
 * Defines the shared racer lists and slot tables, and manages two buffers that hang off a racer:
 * the nearby list and the contact rings of its hull points. The nearby list only grows until it is
 * released, while the rings are rebuilt from nothing on each allocation. Both releases leave null
 * pointers and zero capacities, so they can be repeated.
 */
#include "game/racer/game_object.h"

#include <cstdlib>
#include <cstring>
#include <new>

GameObject* gRacerSlots = nullptr;
GameObject* gPlayerList = nullptr;
GameObject* gLocalPlayer = nullptr;
GameObject gHostSpareRacer;
GameObject* gRaceOrder = nullptr;
GameObject* gRacersBySlot[kRacerSlotCount] = {};
GameObject* gObjectsBySlot[kObjectsBySlotCount] = {};
GameObject* gObjectListA = nullptr;
GameObject* gObjectListB = nullptr;
int32_t gRacerObjectsAllocated = 0;
int32_t gRacerObjectsAlive = 0;

bool reserveNearbyList(GameObject* racer, int32_t capacity) {
  if (racer == nullptr) return false;
  if (capacity <= racer->nearbyCapacity) return true;
  void* grown = std::realloc(racer->nearby, sizeof(CollisionBoxNode*) * static_cast<size_t>(capacity));
  if (grown == nullptr) return false;
  // Stored only after the null test: a failed realloc leaves the old block valid and still owned
  // by the racer.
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

bool allocateContactRings(GameObject* racer, int16_t capacity) {
  if (racer == nullptr) return false;
  // Also nulls every ring pointer, so the release after a failure halfway through deletes only
  // rings made in this call.
  releaseContactRings(racer);
  if (capacity < 1 || racer->sim.hullPoints == nullptr) return false;
  for (int32_t i = 0; i < racer->sim.hullPointCount; ++i) {
    HullPoint& point = racer->sim.hullPoints[i];
    point.contacts = new (std::nothrow) RememberedContact[static_cast<size_t>(capacity)];
    if (point.contacts == nullptr) {
      releaseContactRings(racer);
      return false;
    }
    for (int16_t k = 0; k < capacity; ++k) {
      RememberedContact& entry = point.contacts[k];
      for (int c = 0; c < 3; ++c) {
        const float v = static_cast<float>(c);
        entry.triangle[c] = Vector3{v, v, v};
      }
    }
    point.contactWrite = 0;
  }
  racer->sim.contactRingCapacity = capacity;
  return true;
}

void releaseContactRings(GameObject* racer) {
  if (racer == nullptr) return;
  // Walks the current hull points, so it must run before that array or its count is replaced, or
  // the rings leak.
  for (int32_t i = 0; racer->sim.hullPoints != nullptr && i < racer->sim.hullPointCount; ++i) {
    delete[] racer->sim.hullPoints[i].contacts;
    racer->sim.hullPoints[i].contacts = nullptr;
    racer->sim.hullPoints[i].contactWrite = 0;
  }
  racer->sim.contactRingCapacity = 0;
}
