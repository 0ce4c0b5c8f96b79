/*
 * Carries each leg through one step in a fixed order. The extension left by the last contact is
 * applied first, then a segment from behind the mount to the leg's end is tested against the
 * terrain plane and nearby obstacles. The nearer hit becomes a depth past the surface, which is
 * weighed against the snow depth. That result either sets the extension directly or leaves the leg
 * to swing as a damped spring. The snow depth and last surface class are globals shared by all
 * springs.
 */
#include "game/sim/dynamic_spring.h"

#include <algorithm>

#include "game/settings/physics_tunables.h"
#include "game/world/collision_geometry.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_queries.h"
#include "game/world/terrain.h"

int32_t gLastSurfaceClass = 0;

namespace {

constexpr float kProbeLead = 100.0f;  // the probe starts this far above the mount

Vector3 along(const Vector3& from, const Vector3& axis, float length) {
  return Vector3::add(from, Vector3::scale(axis, length));
}

int32_t storedClass(int32_t surfaceClass) { return surfaceClass == 64 ? 16 : surfaceClass; }

}  // namespace

void accumulateVector3(Vector3& target, const Vector3& addend) { target = Vector3::add(target, addend); }

DynamicSpring::DynamicSpring(float springStiffness, const Vector3& mount, const Vector3& end, PhysicalObject* owner,
                             float springDamping, uint8_t tipFlag)
    : stiffness(springStiffness), damping(springDamping), upperMount(mount), lowerEnd(end), body(owner), tip(tipFlag) {
  const Vector3 d = Vector3::subtract(end, mount);
  restLength = d.length();
  // A mount and end at the same point give no direction, so a fixed -z axis avoids dividing by
  // zero.
  axis = restLength > 0.0f ? Vector3::scale(d, 1.0f / restLength) : Vector3{0.0f, 0.0f, -1.0f};
  rayStart = along(upperMount, axis, -kProbeLead);
  // The reset converts the mount, end and ray start to world space, so those and the body must be
  // set before it.
  reset();
  for (Vector3& corner : groundTriangle) corner = Vector3{};
  groundNormal = Vector3{};
  groundValid = 0;
}

Vector3 DynamicSpring::toWorld(const Vector3& local) const {
  Vector3 v = local;
  if (body != nullptr) body->localToWorld(v);
  return v;
}

void DynamicSpring::placeLowerEnd() {
  lowerEnd = along(upperMount, axis, restLength + extension);
  lowerEndWorld = toWorld(lowerEnd);
}

void DynamicSpring::reset() {
  extension = 0.0f;
  velocity = 0.0f;
  force = 0.0f;
  groundValid = 0;
  upperMountWorld = toWorld(upperMount);
  lowerEndWorld = toWorld(lowerEnd);
  rayStartWorld = toWorld(rayStart);
  inContact = 0;
  onFirmGround = 0;
  nextExtension = 0.0f;
  groundExtension = 0.0f;
  snowValue = 0.0f;
  sinkDepth = 0.0f;
  surfaceClass = 0;
  groundTestOn = 1.0f;
}

void DynamicSpring::setExtension(float newVelocity, float newExtension) {
  velocity = newVelocity;
  extension = newExtension;
  placeLowerEnd();
}

void DynamicSpring::step(float dt) {
  if (inContact != 0) {
    extension = nextExtension;
    lowerEnd = along(upperMount, axis, restLength + extension);
  }
  // A leg compressed on firm ground is probed at its full rest length, so the depth found below
  // counts from the uncompressed end.
  const float len = extension < 0.0f && onFirmGround != 0 ? restLength : restLength + extension;
  const Vector3 probeEnd = toWorld(along(upperMount, axis, len));
  upperMountWorld = toWorld(upperMount);
  rayStartWorld = toWorld(rayStart);
  lowerEndWorld = toWorld(lowerEnd);

  if (groundTestOn != 0.0f) {
    groundValid = terrainTriangleUnder(upperMountWorld, groundTriangle) ? 1 : 0;
    if (groundValid != 0) triangleUnitNormal(groundTriangle, &groundNormal);
  }

  float f = 0.0f;
  float s = 0.0f;
  bool hit = false;
  if (groundValid != 0 && segmentHitsTrianglePlane(groundTriangle, rayStartWorld, probeEnd, &f)) {
    hit = true;
    if (snow_map != 0) {
      float second = 0.0f;
      int32_t sampled = 0;
      sampleSnowMap(upperMountWorld.x, upperMountWorld.y, &snow_depth, &second, &sampled);
      gLastSurfaceClass = storedClass(sampled);
    }
    s = snow_depth;
    snowValue = s;
    surfaceClass = gLastSurfaceClass;
  }

  if (obstacles_collision != 0) {
    GameObject* racer = body != nullptr ? body->getOwner() : nullptr;
    float obstacleFraction = 0.0f;
    CollisionTriangle triangle{};
    // An obstacle wins only when it is nearer than the terrain hit. Its snow depth of 0 then makes
    // it firm ground.
    if (CollideSegmentWithNearbyObjects(rayStartWorld, probeEnd, &obstacleFraction, &racer, &triangle) &&
        (!hit || obstacleFraction < f)) {
      for (int c = 0; c < 3; ++c) groundTriangle[c] = triangleCorner(triangle, c);
      triangleUnitNormal(groundTriangle, &groundNormal);
      groundValid = 1;
      f = obstacleFraction;
      snowValue = 0.0f;
      s = 0.0f;
      hit = true;
    }
  }

  bool contact = false;
  if (!hit) {
    sinkFraction = 0.0f;
    sinkDepth = 0.0f;
    onFirmGround = 0;
  } else {
    // f is the hit's fraction of the probe, so d is the length past the surface: len 50 and f 0.8
    // give 150 * 0.2 = 30. Under 40 of snow the leg sinks to fraction 0.75; under 10 it stands
    // firm with 20 left over.
    float d = (len + kProbeLead) * (1.0f - f);
    if (d < s) {
      sinkFraction = d / s;
      sinkDepth = d;
      onFirmGround = 0;
    } else {
      d -= s;
      sinkFraction = 1.0f;
      sinkDepth = s;
      if (extension < 0.0f && onFirmGround != 0) {
        groundExtension = -d;
        // d counts from the rest length here. At extension -10, a d of 15 becomes 5 and the
        // extension ends at -15; a d of 6 means the leg is shorter than the ground requires, so it
        // relaxes freely.
        if (-extension <= d) {
          d += extension;
          contact = true;
        }
      } else {
        groundExtension = extension - d;
        contact = true;
      }
      onFirmGround = 1;
      if (contact) {
        inContact = 1;
        extension -= d;
        force = -stiffness * extension;
        velocity = force * dt;
        // Held back until the next step begins, so this step's lower end rests on the surface.
        nextExtension = extension + velocity * dt;
      }
    }
  }
  if (!contact) {
    inContact = 0;
    force = -stiffness * extension;
    // Velocity is updated before the extension that uses it; force keeps the spring part without
    // damping.
    velocity += (force - damping * velocity) * dt;
    extension += velocity * dt;
  }
  extension = std::clamp(extension, -max_amp, max_amp);
  groundExtension = std::clamp(groundExtension, -max_amp, max_amp);
  placeLowerEnd();
}
