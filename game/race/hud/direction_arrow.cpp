// The direction arrow (see direction_arrow.h).
#include "game/race/hud/direction_arrow.h"

#include <cmath>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"
#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/shell/engine_setup.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/checkpoints.h"
#include "game/world/pose_transform.h"
#include "game/world/sled_models.h"
#include "game/world/terrain.h"

// Shows an arrow in front of the camera that points the local player to the next gate.
// createDirectionArrow must come first; updateDirectionArrow then hides the arrow or takes the aim
// point from directionArrowAim and sets rotation and position from it and the camera. Until the
// start is passed, the last gate is the target.
qv_Instance* gDirectionArrow = nullptr;
uint8_t gDirectionArrowStartPassed = 0;

namespace {

constexpr float kPi = 3.14159f;
// Kept from creation because destroyDirectionArrow has to hand them back.
qv_SplitShape* gArrowShapes = nullptr;
int32_t gArrowShapeCount = 0;

// A half turn is 32768 units: 1.5708 gives about 16384, and -1.5708 wraps to about 49152. The step
// through int32_t is needed because converting a negative float straight to an unsigned type is
// undefined.
uint16_t toEngineAngle(float radians) {
  return static_cast<uint16_t>(static_cast<int32_t>(radians * 32768.0f / kPi));
}

// Reading the angle as signed gives -pi to pi: 49152 becomes -16384, about -1.5708.
float toRadians(uint16_t angle) { return static_cast<float>(static_cast<int16_t>(angle)) * kPi / 32768.0f; }

// A vector without a horizontal part stays zero instead of being divided by zero.
Vector3 flatUnit(Vector3 v) {
  v.z = 0.0f;
  const float n = std::sqrt(v.x * v.x + v.y * v.y);
  if (n > 0.0f) {
    v.x /= n;
    v.y /= n;
  }
  return v;
}

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void createDirectionArrow() {
  // Releases an earlier arrow first, so creating twice does not leak one.
  destroyDirectionArrow();
  gDirectionArrow = new qv_Instance{};
  CreateGameObjectInstance(gDirectionArrow, 1, &gGameWorld, &gArrowShapes, &gArrowShapeCount);
  if (gDirectionArrow->shape != nullptr) {
    gDirectionArrow->shape->depthMode = 2;
    gDirectionArrow->shape->depthValue = -35;
  }
  resetDirectionArrowGuide();
}

void resetDirectionArrowGuide() { gDirectionArrowStartPassed = 0; }

void destroyDirectionArrow() {
  if (gDirectionArrow == nullptr) return;
  deallocateGameObjectInstance(gDirectionArrow, &gGameWorld, gArrowShapes, gArrowShapeCount);
  delete gDirectionArrow;
  gDirectionArrow = nullptr;
  gArrowShapes = nullptr;
  gArrowShapeCount = 0;
}

// Aims at the point of the gate line nearest the player, not at its centre. With the gate at (0,
// 0), heading 0 and width 600, a player at (-1000, 450) has d = 450, cut to 300, so the aim is (0,
// 300).
Vector3 directionArrowAim(const Vector3& position, int32_t gate) {
  Vector3 c;
  gCheckPointList->getPosition(&c, gate);
  const float w = gCheckPointList->getWidth(gate) / 2.0f;
  const float heading = gCheckPointList->getHeading(gate);
  // The gate's axis: (0, 1, 0) turned by the heading.
  const Vector3 axis{-std::sin(heading), std::cos(heading), 0.0f};
  const Vector3 offset{position.x - c.x, position.y - c.y, position.z - c.z};
  float d = dot(axis, offset);
  if (d < -w) d = -w;
  if (d > w) d = w;
  Vector3 aim{c.x + d * axis.x, c.y + d * axis.y, c.z};
  aim.z = terrainHeightUnder(aim) + 100.0f;
  return aim;
}

void updateDirectionArrow() {
  GameObject* me = gLocalPlayer;
  if (gDirectionArrow == nullptr || me == nullptr || gCheckPointList == nullptr) return;
  const int32_t gates = gCheckPointList->getCount();
  // Runs before the visibility test, so the start is noticed even while the arrow is hidden; it
  // stays set until the guide is reset.
  if (gDirectionArrowStartPassed == 0 && gates > 0 &&
      (me->laps != 0 || me->nextGate != 0 || gCheckPointList->isCrossed(me, gates - 1))) {
    gDirectionArrowStartPassed = 1;
  }
  const int32_t setting = gGameSettings.show_direction_arrow;
  const bool shown = gReplayPlaying == 0 && setting != 0 && gRaceStyle == 0 && gRace.preStart == 0 &&
                     !riderInState10(me) && me->finished == 0 && gates > 0 && me->body != nullptr;
  if (!shown) {
    gDirectionArrow->flags = static_cast<uint8_t>(gDirectionArrow->flags & ~1u);
    return;
  }
  int32_t gate = gDirectionArrowStartPassed != 0 ? me->nextGate : gates - 1;
  // `shown` guarantees at least one gate, so this fallback is a valid index.
  if (gate < 0 || gate >= gates) gate = gates - 1;
  const Vector3& p = me->body->position;
  const Vector3 aim = directionArrowAim(p, gate);

  OrientedObject a;
  a.setFromPoints(p.x, p.y, p.z, aim.x, aim.y, aim.z);
  const qv_Pos& eye = gGameViewPort.camera;
  OrientedObject camera;
  camera.setAngles(toRadians(eye.angles[0]), toRadians(eye.angles[1]) + (setting == 2 ? 0.7854f : 0.0f),
                   toRadians(eye.angles[2]));
  Vector3 up{0.0f, 0.0f, 1.0f};
  camera.toWorld(up);
  Vector3 forward{0.0f, 1.0f, 0.0f}, side{1.0f, 0.0f, 0.0f};
  a.toWorld(forward);
  a.toWorld(side);
  forward = flatUnit(forward);
  side = flatUnit(side);
  OrientedObject arrow;
  // Tilts the arrow into the plane at right angles to the camera's up vector while keeping its yaw
  // to the target. For up (0, 0.5, 0.866) and forward (0, 1, 0) the pitch is atan(-0.577), about
  // -30 degrees; a level camera gives 0. A zero up.z would divide by zero, so a quarter turn is
  // used.
  arrow.setAngles(a.yaw, up.z == 0.0f ? 1.5708f : std::atan(-dot(forward, up) / up.z),
                  up.z == 0.0f ? 1.5708f : std::atan(dot(side, up) / up.z));
  arrow.wrap();
  qv_SetInstanceRot(gDirectionArrow, toEngineAngle(arrow.yaw), toEngineAngle(arrow.pitch), toEngineAngle(arrow.roll));
  // Works on a copy, so the viewport's camera stays where it is.
  qv_Pos place = eye;
  qv_MovePosRelative(&place, 0.0f, 100.0f, setting == 2 ? 45.0f : -30.0f);
  qv_SetInstancePos(gDirectionArrow, place.x, place.y, place.z);
  gDirectionArrow->flags = static_cast<uint8_t>(gDirectionArrow->flags | 1u);
}
