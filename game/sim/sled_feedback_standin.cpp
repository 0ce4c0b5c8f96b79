// TEMPORARY STAND-IN for the sled's feedback after the step (spray, impact rumble, the ski, track and
// handlebar pose values, the rider's lean and the racer's drawn pose). The racer visuals issue replaces
// this file. Until then the post-step poses the rider with the body's pose and zero pose inputs (no
// suspension travel, tilt, handlebar or lean), and keeps that pose as the racer's paused pose.
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_pose.h"
#include "game/sim/sled_body.h"

void PhysicalKVShipObject::updateAfterStep(float) {
  GameObject* racer = getOwner();
  if (racer == nullptr) return;
  racer->storedPosition = position;
  racer->storedOrientation.copy(orientation());
  for (float& v : racer->storedValues) v = 0.0f;
  updateRiderPose(racer, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, position, orientation(),
                  &gGameViewPort.camera);
}
