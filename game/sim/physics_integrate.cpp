// The sub-step integrator of a rigid body (semi-implicit: velocity first, then position and Euler
// angles from the new rates) and the impulses.
#include <cmath>

#include "game/racer/game_object.h"
#include "game/sim/angles.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/sim_hooks.h"

namespace {

constexpr float kSubStepRemainder = 0.0001f;

float clampTo(float v, float limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

Vector3 clampEach(const Vector3& v, float limit) {
  return Vector3{clampTo(v.x, limit), clampTo(v.y, limit), clampTo(v.z, limit)};
}

}  // namespace

bool bodyFrozenByReplay(const GameObject* racer) {
  if (gReplayPlaying == 0) return false;
  return racer == nullptr || (racer->heldAtStart == 0 && racer->inReplay == 0);
}

bool racerCollisionsOn(const GameObject* racer) { return racer != nullptr && racer->sim.collisionsOn != 0; }

void PhysicalObject::integrateSubSteps(float T, bool afterContact) {
  // A contact at the very start of a collision step leaves no time to integrate; a sub-step of no
  // length would hand the forces a zero step to divide by.
  if (!(T > 0.0f)) return;
  const float n = static_cast<float>(maxSubSteps);
  float L = subStepLength;
  if (T / L > n) {
    // A body that keeps its sub-step length takes more sub-steps on a long step rather than longer
    // ones: the local sled's stiff suspension and snow contact integrate alike only in short steps, and
    // in sub-steps of a quarter frame its ride would depend on the frame rate.
    L = keepsSubStepLength != 0 ? T / std::ceil(T / L) : T / n;
  }
  do {
    const float h = T > L ? L : T;
    clearForces();
    computeForces(h);
    integrate(h, afterContact);
    T -= h;
  } while (T > kSubStepRemainder);
}

void PhysicalObject::integrate(float h, bool /*afterContact*/) {
  if (bodyFrozenByReplay(owner)) return;
  OrientedObject& o = orientation();

  Vector3 turned = localForce;
  o.toWorld(turned);
  force = Vector3{force.x + turned.x, force.y + turned.y, force.z + turned.z};
  lastForce = force;

  velocity = clampEach(Vector3{velocity.x + h * force.x / mass, velocity.y + h * force.y / mass,
                               velocity.z + h * force.z / mass},
                       maxSpeed);

  const float w1 = angularVelocity.x, w2 = angularVelocity.y, w3 = angularVelocity.z;
  const float i1 = inertia.x, i2 = inertia.y, i3 = inertia.z;
  Vector3 w;
  w.x = w1 + h * ((i2 - i3) * w2 * w3 + torque.x) / i1;
  w.y = w2 + h * ((i3 - i1) * w1 * w3 + torque.y) / i2;
  w.z = w3 + h * ((i1 - i2) * w1 * w2 + torque.z) / i3;
  angularVelocity = clampEach(w, maxAngularSpeed);

  // The remembered contacts answer with the velocity in body axes as it now stands (without them
  // the body-axes velocity is only needed once the turn is done).
  if (racerCollisionsOn(owner)) {
    localVelocity = velocity;
    o.toLocal(localVelocity);
    retestRememberedContacts();
  }

  position = Vector3{position.x + h * velocity.x, position.y + h * velocity.y, position.z + h * velocity.z};

  // Euler angles from the body rates.
  if (o.dirty) o.updateMatrix();
  const float aw1 = angularVelocity.x, aw2 = angularVelocity.y, aw3 = angularVelocity.z;
  float yaw = o.yaw, pitch = o.pitch, roll = o.roll;
  pitch += h * (o.cosines[2] * aw1 + o.sines[2] * aw3);
  foldPitchRadians(yaw, pitch, roll);
  const float sinPitch = std::sin(pitch), cosPitch = std::cos(pitch);
  const float sinRoll = std::sin(roll), cosRoll = std::cos(roll);
  const float r0 = (cosRoll * aw3 - sinRoll * aw1) / cosPitch;
  yaw += h * r0;
  roll += h * (aw2 - sinPitch * r0);
  o.yaw = wrapHalfTurnRadians(yaw);
  o.pitch = pitch;
  o.roll = wrapHalfTurnRadians(roll);
  o.dirty = 1;

  localVelocity = velocity;
  o.toLocal(localVelocity);
  integratedOrientation.copy(o);
}

void PhysicalObject::applyForceAtPoint(float jx, float jy, float jz, float lx, float ly, float lz) {
  if (bodyFrozenByReplay(owner)) return;
  velocity = clampEach(Vector3{velocity.x + jx / mass, velocity.y + jy / mass, velocity.z + jz / mass}, maxSpeed);
  angularVelocity = clampEach(
      Vector3{angularVelocity.x + lx / inertia.x, angularVelocity.y + ly / inertia.y, angularVelocity.z + lz / inertia.z},
      maxAngularSpeed);
  localVelocity = velocity;
  orientation().toLocal(localVelocity);
}

void PhysicalObject::applyImpulseAtPoint(const Vector3& impulse, const Vector3& point) {
  Vector3 j = impulse;
  orientation().toWorld(j);
  if (gImpulseUpDamping != 0 && j.z > 0.0f) j.z *= 0.1f;
  const Vector3 weights = weightsOf(racerContactMode(this));
  const Vector3 l = Vector3::cross(point, impulse);
  applyForceAtPoint(j.x, j.y, j.z, l.x * weights.x, l.y * weights.y, l.z * weights.z);
}

Vector3 PhysicalObject::pointVelocity(const Vector3& point) const {
  return Vector3::add(localVelocity, Vector3::cross(angularVelocity, point));
}

float PhysicalObject::impulseResponse(const Vector3& point, const Vector3& d) const {
  const Vector3 a = Vector3::cross(point, d);
  const Vector3 turn{a.x / inertia.x, a.y / inertia.y, a.z / inertia.z};
  return 1.0f / mass + Vector3::dot(d, Vector3::cross(turn, point));
}
