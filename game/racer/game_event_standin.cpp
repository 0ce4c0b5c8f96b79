// TEMPORARY STAND-IN: see game_event_standin.h.
#include "game/racer/game_event_standin.h"

std::vector<GameEvent> gPostedGameEventsStandIn;

namespace {

constexpr int kPool = 64;
GameEvent gPool[kPool];
int gNext = 0;

}  // namespace

GameEvent* allocGameEventStandIn() {
  GameEvent* event = &gPool[gNext];
  // Slot 63 wraps to 0; a reused record keeps its old contents until the caller resets it.
  gNext = (gNext + 1) % kPool;
  return event;
}

void postGameEventStandIn(GameEvent* event) {
  // Copied, so reusing the pool slot cannot alter it.
  if (event != nullptr) gPostedGameEventsStandIn.push_back(*event);
}
