// The race core's routines that nothing calls.
#include "game/race/race_core_unused.h"

#include <cstring>

#include "engine/scene/explosion.h"
#include "game/race/game_event_queue.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/world/checkpoints.h"

namespace {

constexpr uint32_t kStreamOffset = 25000;
constexpr int16_t kStreamBits = 18;

// The fraction is cut off, then the offset makes the value non-negative: -1234.5 becomes -1234 and
// is written as 23766. 18 bits hold up to 262143, so coordinates from -25000 to 237143 keep their
// value.
void writeCoordinate(float value, BitStream* stream) {
  BitStreamWrite(kStreamBits, static_cast<uint32_t>(static_cast<int32_t>(value) + static_cast<int32_t>(kStreamOffset)),
                 stream);
}

}  // namespace

bool squeezeText(char* text, int32_t width) {
  if (text == nullptr) return false;
  // Line ends to blanks, runs of blanks to one.
  size_t out = 0;
  // Works in place: the write position never passes the read position. Blanks are compared with
  // the text already written, so a blank next to a line end also shrinks to one; a single leading
  // blank stays.
  for (size_t in = 0; text[in] != '\0'; ++in) {
    char c = text[in] == '\n' || text[in] == '\r' ? ' ' : text[in];
    if (c == ' ' && out > 0 && text[out - 1] == ' ') continue;
    text[out++] = c;
  }
  text[out] = '\0';
  // Without a positive width no wrapping is possible, and only an empty text counts as a success.
  if (width <= 0) return out == 0;
  // Wrap: the last blank within each line's limit becomes a line end.
  size_t lineStart = 0;
  // "ab cd ef" at width 5 finds the blank at index 5 and becomes "ab cd" and "ef"; the two
  // characters left end the loop.
  while (out - lineStart > static_cast<size_t>(width)) {
    size_t p = lineStart + static_cast<size_t>(width);
    while (p > lineStart && text[p] != ' ') --p;
    if (text[p] != ' ') {
      static const char kError[] = "Error, found no space";
      const size_t n = out < sizeof kError - 1 ? out : sizeof kError - 1;
      std::memcpy(text, kError, n);
      return false;
    }
    text[p] = '\n';
    lineStart = p + 1;
  }
  return true;
}

// No gate count is written, so the length depends on the list: 20 gates give 32 header values and
// 40 more, 72 x 18 = 1296 bits.
void writeCheckpointsToStream(const CheckPointList& list, BitStream* stream) {
  const int32_t count = list.getCount();
  Vector3 p;
  for (int32_t i = 0; i < kStreamHeaderPairs; ++i) {
    if (i < count) {
      list.getPosition(&p, i);
    } else {
      p = Vector3{};
    }
    writeCoordinate(p.x, stream);
    writeCoordinate(p.y, stream);
  }
  for (int32_t i = 0; i < count && i < kStreamGateLimit; ++i) {
    list.getPosition(&p, i);
    writeCoordinate(p.x, stream);
    writeCoordinate(p.y, stream);
  }
}

void readCheckpointPairs(BitStream* stream, Vector3 out[kStreamHeaderPairs]) {
  for (int32_t i = 0; i < kStreamHeaderPairs; ++i) {
    uint32_t x = 0;
    uint32_t y = 0;
    BitStreamRead(kStreamBits, &x, stream);
    BitStreamRead(kStreamBits, &y, stream);
    // Both sides are made signed first; an unsigned 23766 - 25000 would wrap round instead of
    // giving -1234.
    out[i] = Vector3{static_cast<float>(static_cast<int32_t>(x) - static_cast<int32_t>(kStreamOffset)),
                     static_cast<float>(static_cast<int32_t>(y) - static_cast<int32_t>(kStreamOffset)), 0.0f};
  }
}

// The caller owns the returned list.
CheckPointList* readCheckpointsFromStream(BitStream* stream) {
  Vector3 pairs[kStreamHeaderPairs];
  readCheckpointPairs(stream, pairs);
  auto* list = new CheckPointList(40);
  for (int32_t i = 0; i < kStreamHeaderPairs; ++i) {
    // The remainder closes the ring: gate 15 faces pair 0.
    list->addGate(pairs[i], pairs[(i + 1) % kStreamHeaderPairs], 1200.0f);
  }
  return list;
}

// The store owns the copy until its second send or clearDelayedEvents deletes it.
bool storeDelayedEvent(DelayedEventStore* store, const GameEvent& event) {
  if (store == nullptr) return false;
  for (DelayedEventStore::Entry& e : store->entries) {
    if (e.copy != nullptr) continue;
    e.copy = new GameEvent(event);
    e.sends = 0;
    return true;
  }
  return false;
}

int32_t sendDelayedEvents(DelayedEventStore* store, float now) {
  if (store == nullptr) return 0;
  int32_t sent = 0;
  for (DelayedEventStore::Entry& e : store->entries) {
    // An event of race time 12 is due at 13 and at 14. Each entry is visited once per call, so a
    // late call sends it once and leaves the second repeat to the next call.
    if (e.copy == nullptr || now < e.copy->raceTime + static_cast<float>(e.sends + 1)) continue;
    GameEventNode* node = allocGameEvent();
    if (node == nullptr) break;  // the pool is exhausted: try again next time
    *node->event = *e.copy;
    sendGameEventToHost(node);
    ++sent;
    if (++e.sends >= 2) {
      delete e.copy;
      e.copy = nullptr;
      e.sends = 0;
    }
  }
  return sent;
}

void clearDelayedEvents(DelayedEventStore* store) {
  if (store == nullptr) return;
  for (DelayedEventStore::Entry& e : store->entries) {
    delete e.copy;
    e = DelayedEventStore::Entry{};
  }
}

void takeRacerOutOfView(GameObject* racer) {
  if (racer == nullptr) return;
  // Added to the present height, so a second call lifts it another 10000.
  racer->instance.pos.z += 10000.0f;
  racer->instance.pos.angles[0] = racer->instance.pos.angles[1] = racer->instance.pos.angles[2] = 0;
}

void startRacerExplosion(GameObject* racer) {
  if (racer != nullptr) qv_StartShapeExplosion(&racer->instance);
}

int16_t stepRespawnPhase(int16_t counter) { return counter > 0 ? static_cast<int16_t>(counter - 1) : 0; }
