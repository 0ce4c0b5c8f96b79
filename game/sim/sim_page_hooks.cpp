/*
 * Guards the debug pages' hooks against null; the two reading functions zero *out first, so it
 * holds defined values even when they return false.
 */
#include "game/sim/sim_page_hooks.h"

SimPageHooks gSimPageHooks;

qv_TextPort* simSpeedTextPort() {
  return gSimPageHooks.speedTextPort != nullptr ? gSimPageHooks.speedTextPort() : nullptr;
}

bool simFrameTimings(PhysicsFrameTimings* out) {
  *out = PhysicsFrameTimings{};
  return gSimPageHooks.frameTimings != nullptr && gSimPageHooks.frameTimings(out);
}

bool simCameraReadings(PhysicsCameraReadings* out) {
  *out = PhysicsCameraReadings{};
  return gSimPageHooks.cameraReadings != nullptr && gSimPageHooks.cameraReadings(out);
}
