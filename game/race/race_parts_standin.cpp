// TEMPORARY STAND-IN: see race_parts_standin.h.
#include "game/race/race_parts_standin.h"

#include "game/racer/game_object.h"
#include "game/sim/sled_setup.h"

void placeSledOnStartLine(GameObject* racer, float x, float y, uint16_t heading) {
  if (racer == nullptr || racer->body == nullptr) return;
  // A full turn is 65536 heading units, so 16384 gives about 1.5708 radians, a quarter turn. The
  // set-up and the ground placement both take this same yaw.
  const float yaw = static_cast<float>(heading) * 6.2831853f / 65536.0f;
  const Vector3 position{x, y, 0.0f};
  SetupPlayerPhysics(racer, position, Vector3{yaw, 0.0f, 0.0f});
  OrientedObject orientation;
  orientation.yaw = yaw;
  orientation.dirty = 1;
  PlaceSledOnGround(racer, position, orientation, 1);
}

