/*
 * Builds culling planes from a view port's camera and tests axis-aligned boxes against them. init
 * has to succeed first; it keeps the camera data but makes no planes, so setFromCamera must follow
 * it, and run again whenever the camera changes, before a test means anything. That call turns the
 * corner directions into world space, cuts them with the near and far planes to get eight corners,
 * and spans the side planes through the camera. The tests reduce a cube to a box and a box to
 * eight corners, then ask the planes in turn about two of those corners.
 */
#include "game/world/frustum.h"

#include <cmath>

#include "engine/scene/shape_ops.h"
#include "engine/scene/viewport.h"

Frustum gViewFrustum;

namespace {

// A vector turned by the camera's three angles.
Vector3 turned(const qv_ViewPort& viewPort, const Vector3& v) {
  float w[3] = {v.x, v.y, v.z};
  qv_RotateVectorByAngles(viewPort.camera.angles[0], viewPort.camera.angles[1], viewPort.camera.angles[2], w);
  Vector3 r;
  r.set(w[0], w[1], w[2]);
  return r;
}

Vector3 cameraOf(const qv_ViewPort& viewPort) {
  Vector3 c;
  c.set(viewPort.camera.x, viewPort.camera.y, viewPort.camera.z);
  return c;
}

// The nearest and farthest corner by the signs of the normal's components (x, y, z; positive only
// when above 0).
constexpr int kNearestCorner[8] = {6, 2, 5, 1, 7, 3, 4, 0};
// Both tables index the order of frustumBoxCorners, so the three must change together. Entries at
// the same index are opposite corners: index 0, a normal positive on all axes, gives 6 (all low)
// as nearest and 0 (all high) as farthest.
constexpr int kFarthestCorner[8] = {0, 4, 3, 7, 1, 5, 2, 6};

}  // namespace

void FrustumPlane::setFromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  Vector3 n = Vector3::cross(Vector3::subtract(p1, p0), Vector3::subtract(p2, p0));
  const float length = n.length();
  // Three points on one line leave the normal zero and so d zero; planeBox then finds no corner
  // above 0 and the plane rejects nothing.
  if (length > 0.0f) n = Vector3::scale(n, 1.0f / length);
  normal = n;
  d = Vector3::dot(normal, p0);
}

void FrustumPlane::setFromNormalAndPoint(const Vector3& n, const Vector3& point) {
  normal = n;
  d = Vector3::dot(normal, point);
}

void FrustumPlane::copy(const FrustumPlane& other) {
  normal = other.normal;
  d = other.d;
}

void frustumBoxCorners(const Vector3& lo, const Vector3& hi, Vector3 c[8]) {
  c[0].set(hi.x, hi.y, hi.z);
  c[1].set(lo.x, hi.y, hi.z);
  c[2].set(lo.x, lo.y, hi.z);
  c[3].set(hi.x, lo.y, hi.z);
  c[4].set(hi.x, hi.y, lo.z);
  c[5].set(lo.x, hi.y, lo.z);
  c[6].set(lo.x, lo.y, lo.z);
  c[7].set(hi.x, lo.y, lo.z);
}

void Frustum::setCornerDirections(const qv_ViewPort& viewPort) {
  screenWidth = viewPort.width;
  screenHeight = viewPort.height;
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  // Angles run 65536 to the full turn. A field of view of 16384 is 90 degrees, so a width of 640
  // gives f = 640 / (2 x 1) = 320.
  const float fov = static_cast<float>(viewPort.fieldOfView) * (6.2831853f / 65536.0f);
  const float f = w / (2.0f * std::tan(fov / 2.0f));
  cornerDirections[0].set(-w, f, -h);
  cornerDirections[1].set(w, f, -h);
  cornerDirections[2].set(w, f, h);
  cornerDirections[3].set(-w, f, h);
}

int32_t Frustum::init(qv_ViewPort viewPort) {
  if (valid) return kFrustumAlreadySetUp;
  nearDistance = viewPort.hither;
  farDistance = viewPort.yon;
  cameraPosition = cameraOf(viewPort);
  setCornerDirections(viewPort);
  Vector3 forward;
  forward.set(0.0f, 1.0f, 0.0f);
  viewDirection = turned(viewPort, forward);
  valid = 1;
  return 0;
}

int32_t Frustum::reinit(qv_ViewPort viewPort) {
  // Clearing the flag is what lets init past its guard. The planes keep their former values until
  // the next setFromCamera.
  valid = 0;
  return init(viewPort);
}

int32_t Frustum::setFromCamera(qv_ViewPort viewPort) {
  if (!valid) return kFrustumNotSetUp;
  setCornerDirections(viewPort);
  cameraPosition = cameraOf(viewPort);
  nearDistance = viewPort.hither;
  farDistance = viewPort.yon;
  Vector3 forward;
  forward.set(0.0f, 1.0f, 0.0f);
  viewDirection = turned(viewPort, forward);

  const Vector3 nearPoint = Vector3::add(cameraPosition, Vector3::scale(viewDirection, nearDistance));
  const Vector3 farPoint = Vector3::add(cameraPosition, Vector3::scale(viewDirection, farDistance));
  FrustumPlane farPlane;
  farPlane.setFromNormalAndPoint(viewDirection, farPoint);
  FrustumPlane nearPlane;
  nearPlane.setFromNormalAndPoint(Vector3::scale(viewDirection, -1.0f), nearPoint);

  for (int i = 0; i < 4; ++i) {
    const Vector3 r = turned(viewPort, cornerDirections[i]);
    const float nearDot = Vector3::dot(nearPlane.normal, r);
    if (nearDot != 0.0f) {
      // The ray from the camera along r meets the plane at t = distance / forward length of r; the
      // reversed normal cancels out of the quotient. With a near distance of 10 and f = 320, t is
      // 1/32 and a w of 640 puts the corner 20 units to the side. A ray parallel to the plane
      // would divide by zero, so its corner keeps the old value.
      const float t = (nearPlane.d - Vector3::dot(nearPlane.normal, cameraPosition)) / nearDot;
      nearCorners[i] = Vector3::add(cameraPosition, Vector3::scale(r, t));
    }
    const float farDot = Vector3::dot(farPlane.normal, r);
    if (farDot != 0.0f) {
      const float t = (farPlane.d - Vector3::dot(farPlane.normal, cameraPosition)) / farDot;
      farCorners[i] = Vector3::add(cameraPosition, Vector3::scale(r, t));
    }
  }
  // Taking the camera first and the corners in this order makes the normals point outward. The
  // near distance must be above 0: at 0 the near corners fall on the camera and the side planes
  // lose their normals.
  for (int i = 0; i < 3; ++i) planes[i].setFromPoints(cameraPosition, nearCorners[i], nearCorners[i + 1]);
  planes[3].setFromPoints(cameraPosition, nearCorners[3], farCorners[0]);
  planes[4].setFromPoints(cameraPosition, nearCorners[3], nearCorners[0]);
  planes[5].copy(farPlane);
  return 0;
}

int32_t Frustum::planeBox(const FrustumPlane& plane, const Vector3 corners[8]) const {
  if (!valid) return kFrustumNotSetUp;
  // Two corners settle the test. For normal (1, 0, 0) and d = 10 the index is 3: a box from x = 8
  // to 12 gives -2 and then 2, so it crosses, while one from 11 to 12 is already outside at its
  // nearest corner. Touching the plane does not count as outside.
  const int signs = (plane.normal.x > 0.0f ? 0 : 4) | (plane.normal.y > 0.0f ? 0 : 2) | (plane.normal.z > 0.0f ? 0 : 1);
  const Vector3& nearest = corners[kNearestCorner[signs]];
  const Vector3& farthest = corners[kFarthestCorner[signs]];
  if (Vector3::dot(plane.normal, nearest) - plane.d > 0.0f) return kFrustumOutside;
  if (Vector3::dot(plane.normal, farthest) - plane.d > 0.0f) return kFrustumCrossing;
  return kFrustumInside;
}

int32_t Frustum::classifyCorners(const Vector3 corners[8]) const {
  bool crossing = false;
  for (const FrustumPlane& plane : planes) {
    const int32_t result = planeBox(plane, corners);
    // One plane with the whole box beyond it is enough to reject. Crossing means only that no
    // single plane rejected the box: a large one past an edge of the frustum can still get it.
    if (result == kFrustumOutside) return kFrustumOutside;
    if (result == kFrustumCrossing) crossing = true;
  }
  return crossing ? kFrustumCrossing : kFrustumInside;
}

int32_t Frustum::classifyBox(const Vector3& minimum, const Vector3& maximum) const {
  if (!valid) return kFrustumNotSetUp;
  Vector3 corners[8];
  frustumBoxCorners(minimum, maximum, corners);
  return classifyCorners(corners);
}

int32_t Frustum::classifyCube(float halfSize, float x, float y, float z) const {
  if (!valid) return kFrustumNotSetUp;
  Vector3 lo;
  Vector3 hi;
  lo.set(x - halfSize, y - halfSize, z - halfSize);
  hi.set(x + halfSize, y + halfSize, z + halfSize);
  return classifyBox(lo, hi);
}
