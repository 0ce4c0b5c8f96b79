// The part of the simulation's seam that only the physics debug pages use: what they show of the race
// above the simulation (the race's speed text port they print into, the race frame's timings, the
// current camera's readings), in one table the owners fill. An empty hook answers as its comment says.
#pragma once

#include <cstdint>

struct qv_TextPort;

// The race frame's timing: the last frame's sub-step, dynamics, effects and total times (microseconds)
// and the render and terrain shares of the frame (percent).
struct PhysicsFrameTimings {
  float subStepMicros = 0.0f;
  float dynamicsMicros = 0.0f;
  float effectsMicros = 0.0f;
  float totalMicros = 0.0f;
  float renderShare = 0.0f;
  float terrainShare = 0.0f;
};

// The current camera: its id, distance, stability, the angles alpha and beta (radians), the beta link.
struct PhysicsCameraReadings {
  int32_t id = 0;
  float distance = 0.0f;
  float stability = 0.0f;
  float alpha = 0.0f;
  float beta = 0.0f;
  float betaLink = 0.0f;
};

struct SimPageHooks {
  // The race's speed text port; empty: none (the pages' text-port calls then fail).
  qv_TextPort* (*speedTextPort)() = nullptr;
  // The race frame's timings; empty: all 0 (false).
  bool (*frameTimings)(PhysicsFrameTimings* out) = nullptr;
  // The current camera's readings; empty: all 0 (false).
  bool (*cameraReadings)(PhysicsCameraReadings* out) = nullptr;
};

extern SimPageHooks gSimPageHooks;

qv_TextPort* simSpeedTextPort();
bool simFrameTimings(PhysicsFrameTimings* out);
bool simCameraReadings(PhysicsCameraReadings* out);
