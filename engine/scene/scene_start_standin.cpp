// TEMPORARY STAND-IN: see scene_start_standin.h.
#include "engine/scene/scene_start_standin.h"

#include "engine/core/errors.h"
#include "engine/core/memory.h"

int32_t gInstancePass = 0;
qv_ColorPort* DaColorPort = nullptr;

namespace {
void** gDirtyInstances = nullptr;
uint8_t gExplosionsStarted = 0;
}  // namespace

void qv_InitInstances(int32_t capacity) {
  QV_TRACE("qv_InitInstances");
  if (capacity < 0) capacity = 0;
  qv_NewBuffer(gDirtyInstances, sizeof(void*) * (static_cast<size_t>(capacity) + 1), "gDirtyInstances");
}

void qv_ExitInstances() {
  QV_TRACE("qv_ExitInstances");
  qv_ReleaseBuffer(gDirtyInstances, "gDirtyInstances");
}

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
