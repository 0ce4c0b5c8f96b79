// The racer records' operations: the counted allocator, defaults, the list operations of the racer
// list and the race order, the per-frame walk over the racers' callbacks, the tables by slot, the
// object registry's racer entries, and the level objects' view masks.
#pragma once

#include <cstdint>

#include "game/racer/game_object.h"

// A new heap record (counted, auxCallback cleared, the rest the record's defaults); only the missile
// path uses it. Null when memory is out.
GameObject* allocRacerObject();
// Frees a record of allocRacerObject (null ignored).
void freeRacerObject(GameObject* racer);
// The defaults: kind 5, bestLap 99999.9, previousBestLap 99999.1, everything else zero or null, the
// control and simulation blocks at their own defaults.
void initRacerObject(GameObject* racer);

// The list operations: insert at the head (nothing for null); unlink, moving the head on when the
// record was the head (nothing for null or an empty list); free every record of a list of allocated
// records; membership, count and last record (the last three called by nothing).
void insertRacer(GameObject** head, GameObject* racer);
void removeRacer(GameObject** head, GameObject* racer);
void freeRacerList(GameObject** head);
bool racerInList(const GameObject* head, const GameObject* racer);
int32_t countRacers(const GameObject* head);
GameObject* lastRacer(GameObject* head);

// The per-frame walk (successor read before the callbacks, so a callback may unlink its record).
void updateGameObjects(GameObject* list);

// gRacersBySlot from gPlayerList (all eight cleared first); gObjectsBySlot from the two further lists.
void indexRacersBySlot();
void indexObjectsBySlot();

// Every racer: drawnThisFrame cleared, registered with kind 2, the entry kept twice, its part
// instances tagged with the entry.
void registerRacerObjects();
void clearRacerDrawnFlags();
// The number of racers with drawnThisFrame set.
int32_t countDrawnRacers();

// Bit 0 of every level object's instance flags from bit 7 (A) or bit 2 (B) of the object's own flags;
// nothing when the mask (0x80, 4) is already current.
void markObjectsByMaskA();
void markObjectsByMaskB();
// Forgets the current mask (the next mark runs whatever it is); each race set-up starts so.
void forgetObjectMask();

// The race order: a copy of gPlayerList; a racer moved forward past those it now beats; a removed
// racer moved behind those still in the session.
void buildRaceOrderList();
void sortRacerIntoOrder(GameObject* racer);
void moveRacerToOrderEnd(GameObject* racer);

// Routines no path of the game calls.
// Another racer within 50 units on all three axes.
bool racerHasNeighbour(const GameObject* racer);
// Adds to a counter, held at 999 from 1000 up.
int16_t addCapped(int16_t value, int16_t add);
// Counts a list of linked sub-objects: type 1 weighs 1, type 2 weighs 2, type 3 weighs 3.
struct WeightedPart {
  WeightedPart* next;
  int32_t type;
};
int32_t weighParts(const WeightedPart* list);
// The two mode-name texts.
extern char gModeNameA[32];
extern char gModeNameB[32];
void storeModeNames();
// A small record of two buffers, freed together.
struct TwoBuffers {
  void* first;
  void* second;
};
void freeTwoBuffers(TwoBuffers* record);
// Allocates and frees 101 blocks of random size up to 10001 bytes.
void warmUpHeap();
