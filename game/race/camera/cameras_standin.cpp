// TEMPORARY STAND-IN: see cameras_standin.h.
#include "game/race/camera/cameras_standin.h"

#include "game/racer/game_object.h"
#include "game/world/pose_transform.h"

// The look-ahead offset has no parameter name because it plays no part; on a false return neither
// output is written.
bool InterpolateReplaySample(GameObject* racer, float, Vector3* position, OrientedObject* orientation) {
  if (racer == nullptr || racer->body == nullptr) return false;
  *position = racer->body->position;
  orientation->copy(*racer->body);
  return true;
}
