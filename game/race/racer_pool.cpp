/*
 * Keeps the racer records and the chains and tables that lead to them, and runs their callbacks
 * each update. The player list, linked by next and prev, is the source: the slot table, the
 * registry entries and the race order are all built by walking it, so they must be rebuilt after
 * racers are added or removed. The race order has its own links, which sorting changes without
 * touching the player list. Level object marking and a few small helpers stand apart from this.
 */
#include "game/race/racer_pool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/race/race_hooks.h"
#include "game/racer/linked_list.h"
#include "game/sim/racer_frame_routines.h"
#include "game/race/race_setup.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/level_objects.h"
#include "platform/random.h"

char gModeNameA[32] = {};
char gModeNameB[32] = {};

namespace {
int32_t gCurrentObjectMask = 0;
}  // namespace

GameObject* allocRacerObject() {
  GameObject* racer = new (std::nothrow) GameObject;
  if (racer == nullptr) return nullptr;
  ++gRacerObjectsAllocated;
  ++gRacerObjectsAlive;
  racer->auxCallback = nullptr;
  return racer;
}

void freeRacerObject(GameObject* racer) {
  if (racer == nullptr) return;
  // The racer is not unlinked here, so it must already be out of the player list, the race order
  // and the slot table.
  delete racer;
  --gRacerObjectsAlive;
}

// The whole record is overwritten, list links included, so this must run before the racer is
// inserted into a list.
void initRacerObject(GameObject* racer) {
  if (racer == nullptr) return;
  // What the record owns outside itself (nearby roots, contact rings) was released by its teardown.
  *racer = GameObject{};
  racer->kind = kRacerUnassigned;
  racer->bestLap = kNoBestLap;
  racer->previousBestLap = 99999.1f;
}

void insertRacer(GameObject** head, GameObject* racer) { linkAtHead(head, racer); }
void removeRacer(GameObject** head, GameObject* racer) { unlink(head, racer); }
void freeRacerList(GameObject** head) { releaseList(head, freeRacerObject); }
bool racerInList(const GameObject* head, const GameObject* racer) { return inList(head, racer); }
int32_t countRacers(const GameObject* head) { return listLength(head); }
GameObject* lastRacer(GameObject* head) { return listTail(head); }

void updateGameObjects(GameObject* list) {
  const bool replay = gReplayPlaying != 0;
  for (GameObject* object = list; object != nullptr;) {
    // The successor and the kind are read before the callbacks run. The step callback may
    // therefore free its own object, as nothing reads it afterwards, but no callback may free the
    // successor.
    GameObject* next = object->next;
    const int32_t kind = object->kind;
    if (kind >= kRacerLocal && kind <= kRacerReplay) {
      if (!replay) localRacerHalfSecondTick(object);
      object->startFlagLastFrame = object->startControl;
    }
    if (object->auxCallback != nullptr) object->auxCallback(object);
    // In a replay only missiles still step; the other racers' update and step callbacks stay
    // silent, and local, network and computer racers just have their speed refreshed.
    if (!replay) {
      if (object->updateCallback != nullptr) object->updateCallback(object);
      if (object->stepCallback != nullptr) object->stepCallback(object);
    } else if (kind == kRacerMissile && object->stepCallback != nullptr) {
      object->stepCallback(object);
    }
    if (replay && (kind == kRacerLocal || kind == kRacerNetwork || kind == kRacerComputer)) {
      updateObjectSpeed(object);
    }
    object = next;
  }
}

void indexRacersBySlot() {
  for (GameObject*& entry : gRacersBySlot) entry = nullptr;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r->slot < kRacerSlotCount) gRacersBySlot[r->slot] = r;
  }
}

// The index is a running position, not the object's own slot: with three objects in list A, the
// first of list B lands at 3. Objects beyond the table's size are left out.
void indexObjectsBySlot() {
  for (GameObject*& entry : gObjectsBySlot) entry = nullptr;
  int32_t index = 0;
  for (GameObject* list : {gObjectListA, gObjectListB}) {
    for (GameObject* o = list; o != nullptr && index < kObjectsBySlotCount; o = o->next) gObjectsBySlot[index++] = o;
  }
}

void registerRacerObjects() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    r->drawnThisFrame = 0;
    ObjectRegistryEntry* entry = registerObject(kRegistryGameObject, r);
    r->registryEntry = entry;
    r->registryEntryCopy = entry;
    TagPlayerPartInstances(r, entry);
  }
}

void clearRacerDrawnFlags() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) r->drawnThisFrame = 0;
}

int32_t countDrawnRacers() {
  int32_t count = 0;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) count += r->drawnThisFrame != 0 ? 1 : 0;
  return count;
}

namespace {
void markObjectsByMask(int32_t mask) {
  // A repeated mask skips the walk, so objects loaded since the last marking keep their flags
  // unless forgetObjectMask runs first.
  if (gCurrentObjectMask == mask) return;
  for (LevelObject* o = gLevelObjects; o != nullptr; o = o->next) {
    const bool on = (static_cast<uint32_t>(o->instance.collisionGroups) & static_cast<uint32_t>(mask)) != 0;
    if (on) {
      o->instance.flags |= kInstanceActive;
    } else {
      o->instance.flags &= static_cast<uint8_t>(~kInstanceActive);
    }
  }
  gCurrentObjectMask = mask;
  gObjectVisibilityMask = mask;
}
}  // namespace

void markObjectsByMaskA() { markObjectsByMask(0x80); }
void markObjectsByMaskB() { markObjectsByMask(4); }
// Zero equals neither mask used above, so the next marking always walks the objects.
void forgetObjectMask() { gCurrentObjectMask = 0; }

void buildRaceOrderList() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    r->orderNext = r->next;
    r->orderPrev = r->prev;
  }
  gRaceOrder = gPlayerList;
}

namespace {

// Puts `r` directly in front of `p`, its predecessor in the race order.
void swapInFront(GameObject* r, GameObject* p) {
  // Both outer neighbours are read before any link changes: a, p, r, d becomes a, r, p, d.
  GameObject* before = p->orderPrev;
  GameObject* after = r->orderNext;
  if (before != nullptr) before->orderNext = r;
  r->orderPrev = before;
  r->orderNext = p;
  p->orderPrev = r;
  p->orderNext = after;
  if (after != nullptr) after->orderPrev = p;
  if (gRaceOrder == p) gRaceOrder = r;
}

// Laps decide first, then gates, then the earlier time at the last gate. A full tie returns false,
// so equal racers keep their places.
bool beats(const GameObject* r, const GameObject* p) {
  if (r->laps != p->laps) return r->laps > p->laps;
  if (r->nextGate != p->nextGate) return r->nextGate > p->nextGate;
  return r->lastGateTime < p->lastGateTime;
}

}  // namespace

// A racer only moves forward here; it drops back when those behind it are sorted past it.
void sortRacerIntoOrder(GameObject* racer) {
  if (racer == nullptr) return;
  while (racer->orderPrev != nullptr) {
    GameObject* p = racer->orderPrev;
    if (gRaceStyle != 0) {
      if (riderStuntScore(p) >= riderStuntScore(racer)) break;
    } else if (!beats(racer, p)) {
      break;
    }
    swapInFront(racer, p);
  }
  if (racer->orderPrev == nullptr) gRaceOrder = racer;
}

void moveRacerToOrderEnd(GameObject* racer) {
  if (racer == nullptr) return;
  // The walk stops at the first follower whose session slot is not in use, so such racers stay
  // behind this one.
  while (racer->orderNext != nullptr && raceNetSessionSlotInUse(racer->orderNext->slot)) {
    swapInFront(racer->orderNext, racer);
  }
}

bool racerHasNeighbour(const GameObject* racer) {
  if (racer == nullptr) return false;
  for (const GameObject* o = gPlayerList; o != nullptr; o = o->next) {
    if (o == racer) continue;
    // This tests a box, not a distance: a racer 49 away on all three axes counts, though it is
    // about 85 away.
    if (std::fabs(o->instance.pos.x - racer->instance.pos.x) < 50.0f &&
        std::fabs(o->instance.pos.y - racer->instance.pos.y) < 50.0f &&
        std::fabs(o->instance.pos.z - racer->instance.pos.z) < 50.0f) {
      return true;
    }
  }
  return false;
}

int16_t addCapped(int16_t value, int16_t add) {
  // Adding in 32 bits keeps the sum from wrapping before the cap: 990 + 20 is 1010 and becomes
  // 999.
  const int32_t sum = static_cast<int32_t>(value) + add;
  return static_cast<int16_t>(sum >= 1000 ? 999 : sum);
}

int32_t weighParts(const WeightedPart* list) {
  int32_t total = 0;
  for (const WeightedPart* p = list; p != nullptr; p = p->next) {
    // The type is its own weight, so types 1, 3 and 5 total 4.
    if (p->type >= 1 && p->type <= 3) total += p->type;
  }
  return total;
}

void storeModeNames() {
  std::strcpy(gModeNameA, "Score in ring");
  std::strcpy(gModeNameB, "Hold the ball");
}

void freeTwoBuffers(TwoBuffers* record) {
  if (record == nullptr) return;
  std::free(record->first);
  std::free(record->second);
  // Clearing the pointers makes a second call harmless; the record itself stays with the caller.
  record->first = nullptr;
  record->second = nullptr;
}

void warmUpHeap() {
  void* blocks[101] = {};
  // Sizes run from 1 to 10001 bytes. All 101 blocks are held before the first is freed, and each
  // draw also advances the game's random sequence.
  for (void*& block : blocks) block = std::malloc(static_cast<size_t>(platform::gameRandom() % 10001) + 1);
  for (void* block : blocks) std::free(block);
}
