// The sled's drag: quadratic drag per body axis, applied at fixed points so that it also turns the
// body, and quadratic drag on each component of its spin. A sled pulled along its target state feels
// only vertical drag in the world frame.
#include <cmath>

#include "game/racer/game_object.h"
#include "game/sim/rider_state.h"
#include "game/sim/sled_body.h"

namespace {

constexpr float kGroundSideDrag = 0.09f;      // sideways drag coefficient with the track on the ground
constexpr float kGroundVerticalDrag = 0.03f;  // vertical drag coefficient with the track on the ground

enum Face { kPlusX = 0, kMinusX, kPlusY, kMinusY, kPlusZ, kMinusZ };

float& axisOf(Vector3& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

float unusedDragRatio(float, float b) {
  constexpr float kTop = 62915956.0f;
  constexpr float kKnee = 62916440.0f;
  return b < kKnee ? kTop / kKnee : kTop / b;
}

void PhysicalKVShipObject::setDefaultCoefficients() {
  constexpr float kLinear[6] = {0.013f, 0.013f, 0.01f, 0.01f, 0.012f, 0.012f};
  const Vector3 behind{0.0f, -24.0f, 0.0f};
  const Vector3 points[6] = {behind, behind, Vector3{}, Vector3{}, behind, behind};
  const Vector3 directions[6] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},  {0.0f, -1.0f, 0.0f},
                                 {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};
  for (int32_t i = 0; i < 6; ++i) {
    linearDrag[i] = kLinear[i];
    dragPoint[i] = points[i];
    dragDirection[i] = directions[i];
    angularDrag[i] = 100000.0f;
  }
}

void PhysicalKVShipObject::applyDragForces(float, float linearScale, float angularScale) {
  const GameObject* racer = owner;
  if (racer == nullptr) return;
  const bool onGround = racer->sim.trackContact != 0;
  if (racer->sim.followsTarget == 1 && !riderInStates6to9(racer)) {
    const float vz = velocity.z;
    if (vz > 0.0f) {
      force.z -= linearDrag[kPlusZ] * vz * vz;
    } else {
      force.z += linearDrag[kMinusZ] * vz * vz;
    }
    return;
  }
  for (int32_t axis = 0; axis < 3; ++axis) {
    const float v = axisOf(localVelocity, axis);
    const int32_t face = 2 * axis + (v > 0.0f ? 0 : 1);
    float c = linearDrag[face];
    if (axis == 0 && onGround) c = kGroundSideDrag;
    if (axis == 2 && onGround) c = kGroundVerticalDrag;
    if (axis != 2) c *= linearScale;
    const Vector3 f = Vector3::scale(dragDirection[face], c * v * v);
    localForce = Vector3::add(localForce, f);
    torque = Vector3::add(torque, Vector3::cross(dragPoint[face], f));
  }
  for (int32_t axis = 0; axis < 3; ++axis) {
    const float w = axisOf(angularVelocity, axis);
    if (w > 0.0f) {
      axisOf(torque, axis) -= angularScale * angularDrag[2 * axis] * w * w;
    } else {
      axisOf(torque, axis) += angularScale * angularDrag[2 * axis + 1] * w * w;
    }
  }
}
