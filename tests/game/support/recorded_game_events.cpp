#include "tests/game/support/recorded_game_events.h"

#include "game/world/world_hooks.h"

std::vector<GameEvent> gRecordedGameEvents;

namespace {

constexpr int kPool = 64;
GameEvent gPool[kPool];
int gNext = 0;

// A record from the pool, the oldest reused when all are out; never none.
GameEvent* allocRecordedEvent() {
  GameEvent* event = &gPool[gNext];
  gNext = (gNext + 1) % kPool;
  return event;
}

void recordPostedEvent(GameEvent* event) {
  if (event != nullptr) gRecordedGameEvents.push_back(*event);
}

}  // namespace

void installRecordedGameEvents() {
  gWorldHooks.allocGameEvent = allocRecordedEvent;
  gWorldHooks.postGameEvent = recordPostedEvent;
  gRecordedGameEvents.clear();
}
