// TEMPORARY STAND-IN: see scene_start_standin.h.
#include "engine/scene/scene_start_standin.h"

#include "engine/base/errors.h"

namespace {
// Start and stop must alternate: a second start in a row reports 1000, a stop without a start
// reports 1001, and neither changes the flag.
uint8_t gExplosionsStarted = 0;
}  // namespace

void qv_InitExplosionBuffer(int32_t) {
  QV_TRACE("qv_InitExplosionBuffer");
  QV_REQUIRE(gExplosionsStarted == 0, qv_ExplosionsAlreadyInitialized, );
  gExplosionsStarted = 1;
}

void qv_ExitExplosionBuffer() {
  QV_TRACE("qv_ExitExplosionBuffer");
  QV_REQUIRE(gExplosionsStarted != 0, qv_ExplosionsWerentInitialized, );
  gExplosionsStarted = 0;
}
