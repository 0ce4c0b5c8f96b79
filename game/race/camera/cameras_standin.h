// TEMPORARY STAND-IN for the view side of the cameras that the producer and its scene cameras call
// before it is built: the session view choice with the forced-switch flag, the producer's label flag,
// the camera-key stamp and the start scene's end, the start runs' end, the feature paths'
// preparation, the intro curve, the camera keys, the chase cameras (four and the producer's) and the
// replay's look-ahead sample. The view selection, the camera paths and the chase cameras replace it.
// Until then each keeps only what the producer relies on: values are kept, no intro curve is built,
// the chase cameras stand behind their target at their distance and write only the view's position,
// and the look-ahead sample is the racer's current pose.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameObject;
struct SceneCamera;
struct TimedCurve;

extern int16_t gSessionView;
extern int16_t gSessionChaseIndex;
extern uint8_t gForcedViewSwitch;
extern uint8_t gProducerLabelFlag;
extern float gCameraKeyTime;
extern float gStartSceneEndTime;
// The racer's start run has no end time (0).
void resetStartRunEnd(GameObject* racer);
void prepareFeaturePaths();
// The producer's intro curve (none: nothing is built).
extern TimedCurve* gIntroCurve;
void buildIntroCurve();
// The camera keys on a scene camera (none are read).
void applyCameraKeys(SceneCamera* sceneCamera);

class ChaseCamera {
 public:
  Vector3 position;
  OrientedObject orientation;
  OrientedObject offset;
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

  // Target kept; the camera at the target's body, `distance` behind along its y axis and 100 up.
  void attach(GameObject* racer);
  // The view port's camera position at the stored position.
  void follow();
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
  void setHeadingOffset(float v) { offset.yaw = v; offset.dirty = 1; }
  void setTilt(float v) { offset.pitch = v; offset.dirty = 1; }
  void setRoll(float v) { offset.roll = v; offset.dirty = 1; }
  void setDistance(float v) { distance = v; }
};
inline constexpr int kChaseCameraCount = 4;
extern ChaseCamera gChaseCameras[kChaseCameraCount];
extern ChaseCamera gProducerChaseCamera;

// The first racer of the standings (RacerList::racerAt(1)): the head of the race order.
GameObject* standingsLeader();

// The racer's recorded pose `offset` seconds from now: its current pose (false without a body).
bool InterpolateReplaySample(GameObject* racer, float offset, Vector3* position, OrientedObject* orientation);
