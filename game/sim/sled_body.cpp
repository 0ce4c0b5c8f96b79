/*
 * Builds a sled's rigid body around nine springs hung from a fixed mount table, and turns contacts
 * into impulses on it. The constructor sizes the springs from the rider's data, then loads the
 * drag table that the forces of each sub-step read. A contact is measured in body axes, reduced to
 * the share of approach speed to remove, and passed to the rigid body as a linear and an angular
 * part.
 */
#include "game/sim/sled_body.h"

#include <cmath>
#include <new>

#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/rider_data.h"

float gFeedbackNextTime = 0.0f;
float gFeedbackLastStrength = 0.0f;
float gScrapeSoundTime = 0.0f;

namespace {

constexpr float kSpringStiffness = 200.01f;
constexpr float kSpringDamping = 8.0f;

// The spring's ends lie at c + h and c - h, with h the rider's half-travel: c = -31 and h = 10
// give ends at -21 and -41.
struct SpringMount {
  float x, y, c;
  bool ski;
  uint8_t tip;
};

// Row order is the spring index used elsewhere: kMiddleTrackSpring is row 6, and the feedback
// reads rows 0, 1, 7 and 8 as skis.
constexpr SpringMount kSpringTable[kSledSpringCount] = {
    {-51.31104f, 70.24139f, -30.999813f, true, 0},      // left ski
    {51.31104f, 70.24139f, -30.999813f, true, 0},       // right ski
    {17.9675f, -41.601646f, -31.28524399f, false, 0},   // track, front right
    {-17.9675f, -41.601646f, -31.28524399f, false, 0},  // track, front left
    {17.9675f, -125.031815f, -31.27868462f, false, 0},  // track, rear right
    {-17.9675f, -125.031815f, -31.27868462f, false, 0}, // track, rear left
    {0.0f, -83.0f, -31.0f, false, 0},                   // track, middle
    {-51.31104f, 120.24139f, -30.999813f, true, 1},     // left ski tip
    {51.31104f, 120.24139f, -30.999813f, true, 1},      // right ski tip
};

}  // namespace

PhysicalKVShipObject::PhysicalKVShipObject(float bodyMass, Vector3 bodyInertia, int32_t childSlots, int32_t modes,
                                           GameObject* racer)
    : PhysicalObject(bodyMass, bodyInertia, childSlots, modes) {
  setOwner(racer);
  const RiderData defaults;
  // A body without a racer or rider still gets its springs, sized by a default RiderData.
  const RiderData& rider = racer != nullptr && racer->rider != nullptr ? *racer->rider : defaults;
  for (int32_t i = 0; i < kSledSpringCount; ++i) {
    const SpringMount& m = kSpringTable[i];
    const float h = m.ski ? rider.springScale : rider.rearScale;
    const Vector3 upper{m.x, m.y, m.c + h};
    const Vector3 lower{m.x, m.y, m.c - h};
    springs[i] = new (std::nothrow) DynamicSpring(kSpringStiffness, upper, lower, this, kSpringDamping, m.tip);
  }
  setDefaultCoefficients();
}

PhysicalKVShipObject::~PhysicalKVShipObject() {
  for (DynamicSpring*& spring : springs) {
    delete spring;
    spring = nullptr;
  }
}

bool PhysicalKVShipObject::applyContactImpulse(const Vector3& point, const Vector3& surfaceNormal, float factor,
                                               float* speedOut, uint8_t softStart) {
  Vector3 n = surfaceNormal;
  orientation().toLocal(n);
  float a = Vector3::dot(pointVelocity(point), n);
  *speedOut = a;
  if (a > 0.0f) return false;
  a = std::fabs(a);
  *speedOut = a;
  if (softStart != 0) {
    if (a < snow_damp_min_speed) return false;
    // With a maximum of 400, a speed of 100 counts as 25; at 400 the curve meets the plain speed,
    // so there is no jump.
    if (a < snow_damp_max_speed) *speedOut = a / snow_damp_max_speed * a;
  }
  const float j = factor * *speedOut / impulseResponse(point, n);
  const Vector3 impulse = Vector3::scale(n, j);
  Vector3 world = impulse;
  orientation().toWorld(world);
  // The angular part is taken from the body-frame impulse, the linear part from its world copy, so
  // both versions are kept.
  const Vector3 angular = Vector3::cross(point, impulse);
  applyForceAtPoint(world.x, world.y, world.z, angular.x, angular.y, angular.z);
  return true;
}

void PhysicalKVShipObject::presetSpringCompression() {
  for (DynamicSpring* spring : springs) {
    if (spring != nullptr) spring->setExtension(0.0f, -6.0f);
  }
}

bool PhysicalKVShipObject::pointMovesIntoSurface(const Vector3& point, const Vector3& normal) const {
  Vector3 u = pointVelocity(point);
  if (owner != nullptr) u.z -= 10.0f * static_cast<float>(owner->sim.engineValue);
  return Vector3::dot(u, normal) < 0.0f;
}

float PhysicalKVShipObject::perpendicularLength(const Vector3& v, const Vector3& direction) {
  // The direction must have unit length: (3, 4, 0) along (0, 1, 0) loses (0, 4, 0) and gives 3.
  const Vector3 across = Vector3::subtract(v, Vector3::scale(direction, Vector3::dot(v, direction)));
  return across.length();
}

// The slightest compression already gives start_impact, and a compression of max_amp gives
// end_impact; the result is not capped beyond that.
float springImpactScale(const DynamicSpring* spring) {
  const float x = spring->extension;
  if (x >= 0.0f) return 0.0f;
  return (end_impact - start_impact) * std::fabs(x / max_amp) + start_impact;
}
