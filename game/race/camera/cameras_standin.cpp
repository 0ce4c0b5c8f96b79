// TEMPORARY STAND-IN: see cameras_standin.h.
#include "game/race/camera/cameras_standin.h"

#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/world/pose_transform.h"

int16_t gSessionView = -1;
int16_t gSessionChaseIndex = -1;
uint8_t gForcedViewSwitch = 0;
uint8_t gProducerLabelFlag = 0;
float gCameraKeyTime = 0.0f;
float gStartSceneEndTime = 0.0f;
TimedCurve* gIntroCurve = nullptr;
ChaseCamera gChaseCameras[kChaseCameraCount];
ChaseCamera gProducerChaseCamera;

void resetStartRunEnd(GameObject*) {}
void prepareFeaturePaths() {}
void buildIntroCurve() {}
void applyCameraKeys(SceneCamera*) {}

void ChaseCamera::attach(GameObject* racer) {
  target = racer;
  if (racer == nullptr || racer->body == nullptr) return;
  Vector3 behind{0.0f, -distance, 0.0f};
  racer->body->toWorld(behind);
  position = Vector3::add(racer->body->position, behind);
  position.z += 100.0f;
}

void ChaseCamera::follow() {
  gGameViewPort.camera.x = position.x;
  gGameViewPort.camera.y = position.y;
  gGameViewPort.camera.z = position.z;
}

Vector3 ChaseCamera::offsetFromTarget() const {
  Vector3 p = position;
  if (target != nullptr && target->body != nullptr) target->body->worldToLocal(p);
  return p;
}

GameObject* standingsLeader() { return gRaceOrder; }

bool InterpolateReplaySample(GameObject* racer, float, Vector3* position, OrientedObject* orientation) {
  if (racer == nullptr || racer->body == nullptr) return false;
  *position = racer->body->position;
  orientation->copy(*racer->body);
  return true;
}
