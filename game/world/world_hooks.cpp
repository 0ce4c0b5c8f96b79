#include "game/world/world_hooks.h"

WorldHooks gWorldHooks;

void worldAdvanceProgressBar(int32_t units) {
  if (gWorldHooks.advanceProgressBar != nullptr) gWorldHooks.advanceProgressBar(units);
}
