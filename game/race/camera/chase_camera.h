// The chase cameras: four cameras behind a racer at preset distances (very close, close, medium, far)
// that turn smoothly toward an orientation taken from the followed sled, plus a fifth the producer
// uses for some shots; their presets, the camera keys that adjust the camera in use, and the crash
// view that keeps the cameras' world heading while the local rider crashes.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameObject;
struct SceneCamera;

class ChaseCamera {
 public:
  Vector3 position;
  OrientedObject orientation;
  OrientedObject offset;  // yaw: the heading offset, pitch: the downward tilt, roll: the roll
  float headingLag = 0.0f;
  float pitchLag = 0.0f;
  float rollLag = 0.0f;
  uint8_t snapHeading = 0;
  uint8_t snapPitch = 0;
  uint8_t snapRoll = 0;
  uint8_t pitchFollowsSled = 0;
  uint8_t headingFollowsSled = 1;
  uint8_t lookBack = 1;
  float distance = 0.0f;
  GameObject* target = nullptr;

  // Sets the target and places the camera behind it at once.
  void attach(GameObject* racer);
  // One frame: turns toward the wanted orientation, stands behind the target and writes the game view
  // port's camera position and angles.
  void follow();
  // The heading offset becomes the current heading.
  void keepHeading();
  // The camera position in the target body's frame (zero without a target body).
  Vector3 offsetFromTarget() const;

  void setSnapHeading(uint8_t v) { snapHeading = v; }
  void setSnapPitch(uint8_t v) { snapPitch = v; }
  void setSnapRoll(uint8_t v) { snapRoll = v; }
  void setPitchFollowsSled(uint8_t v) { pitchFollowsSled = v; }
  void setHeadingFollowsSled(uint8_t v) { headingFollowsSled = v; }
  void setLookBack(uint8_t v) { lookBack = v; }
  void setHeadingLag(float v) { headingLag = v; }
  void setPitchLag(float v) { pitchLag = v; }
  void setRollLag(float v) { rollLag = v; }
  void setHeadingOffset(float v) {
    offset.yaw = v;
    offset.dirty = 1;
  }
  void setTilt(float v) {
    offset.pitch = v;
    offset.dirty = 1;
  }
  void setRoll(float v) {
    offset.roll = v;
    offset.dirty = 1;
  }
  void setDistance(float v) { distance = v; }
};

inline constexpr int kChaseCameraCount = 4;

extern ChaseCamera gChaseCameras[kChaseCameraCount];
extern ChaseCamera gProducerChaseCamera;
// The presets by chase index, changed by the camera keys, restored by the reset key and at race set-up.
extern float gChasePresetTilt[kChaseCameraCount];
extern float gChasePresetDistance[kChaseCameraCount];
extern float gChasePresetHeadingOffset[kChaseCameraCount];
extern float gChasePresetHeadingLag[kChaseCameraCount];
extern uint8_t gChasePresetPitchFollows[kChaseCameraCount];
// The crash view's saved heading offsets and pitch-follows flags, and its flag (1.0 while on).
extern float gChaseSavedHeadingOffset[kChaseCameraCount];
extern uint8_t gChaseSavedPitchFollows[kChaseCameraCount];
extern float gCrashViewFlag;
// The scene camera the chase procedure's camera keys adjust.
extern SceneCamera gChaseSceneCamera;
// Next time the camera keys (and the spectator key) may act.
extern float gCameraKeyTime;

// The preset of `index` back to its table values, then into that camera.
void applyChasePreset(int32_t index);
// Snaps, roll and roll lag to their start values; attached to the spectated racer.
void resetChaseCamera(int32_t index);
// The chase-scene camera on the local racer, then the camera of the current chase index from its
// preset, attached to the spectated racer.
void initChaseCameras();
// The camera keys on the current chase index's preset and on `sceneCamera` (may be none).
void applyCameraKeys(SceneCamera* sceneCamera);
// The chase procedure: the camera keys, then the current chase camera's follow.
void updateChaseView();
// The crash view on and off (the local rider's crash state).
void startCrashCameras(GameObject* racer);
void endCrashCameras(GameObject* racer);
