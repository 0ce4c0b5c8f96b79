// TEMPORARY STAND-IN for the software renderer's video layer (the memory surface presented through
// the platform layer), which the software renderer's issue builds. It keeps the lock flag only:
// locking answers the previous state, presenting does nothing and answers 0.
#include "engine/soft/soft_video.h"

namespace {
uint8_t gLocked = 0;
}

uint8_t qvu_VRAMAccess(uint8_t wantedState) {
  uint8_t previous = gLocked;
  gLocked = wantedState != 0 ? 1 : 0;
  return previous;
}

int32_t qvu_SwapScreenBuffer(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
