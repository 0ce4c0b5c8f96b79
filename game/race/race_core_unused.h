// Routines of the race core that no path of the game calls: a text squeeze and wrap, a bit-stream
// form of the checkpoint gates, a store that sends events to the host again after one and two
// seconds, and three racer steps (out of view, explosion start, the respawn phase countdown).
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct BitStream;
class CheckPointList;
struct GameEvent;
struct GameObject;

// Line ends become blanks, double blanks shrink to one, then the text is wrapped at `width` by
// turning the last blank before each limit into a line end. False (and "Error, found no space" written
// over the text, as far as the text reaches) when a line has no blank to break at.
bool squeezeText(char* text, int32_t width);

// The checkpoint gates' stream form: 16 header pairs (the first 16 gates' x and y, 0 past the last
// gate), then up to 46 gates' x and y; each value + 25000 in 18 bits.
inline constexpr int32_t kStreamHeaderPairs = 16;
inline constexpr int32_t kStreamGateLimit = 46;
void writeCheckpointsToStream(const CheckPointList& list, BitStream* stream);
// The 16 header pairs read back as positions (z 0).
void readCheckpointPairs(BitStream* stream, Vector3 out[kStreamHeaderPairs]);
// A new checkpoint list of 40 gates from the 16 pairs: gate i at pair i facing pair i + 1, 1200 wide.
CheckPointList* readCheckpointsFromStream(BitStream* stream);

// Ten event copies, each sent to the host again one and two seconds of race time after its own.
struct DelayedEventStore {
  struct Entry {
    GameEvent* copy = nullptr;
    int32_t sends = 0;  // repeats done: 0, 1; the entry is free again after the second
  };
  Entry entries[10];
};
// Keeps a copy of the event in a free entry; false when all ten are taken or memory is out.
bool storeDelayedEvent(DelayedEventStore* store, const GameEvent& event);
// Sends each copy whose race time (the poster's gFrameTime) lies 1 s, then 2 s, before `now` to the
// host again (a fresh record through the queue's host path); returns the number sent.
int32_t sendDelayedEvents(DelayedEventStore* store, float now);
void clearDelayedEvents(DelayedEventStore* store);

// Lifts the racer's instance 10000 units and clears its rotation.
void takeRacerOutOfView(GameObject* racer);
// Starts the racer's shape exploding.
void startRacerExplosion(GameObject* racer);
// One step of the respawn phase counter: down by one, not below 0.
int16_t stepRespawnPhase(int16_t counter);
