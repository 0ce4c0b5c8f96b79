#include "game/world/world_hooks.h"

#include "game/racer/game_event_standin.h"
#include "platform/clock.h"

WorldHooks gWorldHooks;

void worldAdvanceProgressBar(int32_t units) {
  if (gWorldHooks.advanceProgressBar != nullptr) gWorldHooks.advanceProgressBar(units);
}

float worldFrameTime() { return gWorldHooks.frameTime != nullptr ? gWorldHooks.frameTime() : platform::clockSecondsFloat(); }

GameEvent* worldAllocGameEvent() {
  return gWorldHooks.allocGameEvent != nullptr ? gWorldHooks.allocGameEvent() : allocGameEventStandIn();
}

void worldPostGameEvent(GameEvent* event) {
  if (gWorldHooks.postGameEvent != nullptr) {
    gWorldHooks.postGameEvent(event);
  } else {
    postGameEventStandIn(event);
  }
}
