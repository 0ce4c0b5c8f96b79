/*
 * Forwards calls through one global table of function pointers, testing each pointer at every
 * call, so a hook may be set or cleared at run time.
 */
#include "game/world/world_hooks.h"

#include "platform/clock.h"

WorldHooks gWorldHooks;

void worldAdvanceProgressBar(int32_t units) {
  if (gWorldHooks.advanceProgressBar != nullptr) gWorldHooks.advanceProgressBar(units);
}

float worldFrameTime() { return gWorldHooks.frameTime != nullptr ? gWorldHooks.frameTime() : platform::clockSecondsFloat(); }

GameEvent* worldAllocGameEvent() {
  return gWorldHooks.allocGameEvent != nullptr ? gWorldHooks.allocGameEvent() : nullptr;
}

void worldPostGameEvent(GameEvent* event) {
  if (gWorldHooks.postGameEvent != nullptr && event != nullptr) gWorldHooks.postGameEvent(event);
}
