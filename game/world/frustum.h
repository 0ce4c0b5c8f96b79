// The game's own view frustum, gViewFrustum, beside the engine's: planes built from the main view
// port's camera, against which the terrain tiles, the scenery, the snowfall, the sled views and every
// instance of the engine's visible-shape scan are tested as boxes or cubes.
//
// Camera space: x right, y forward (the view direction), z up. The four corner directions are
// (-w, F, -h), (w, F, -h), (w, F, h), (-w, F, h) with w and h the view's width and height in pixels
// and F = w / (2 tan(fov / 2)). setFromCamera recomputes them from the view port it is given on every
// call, so a field of view or view size that changes between frames is followed (init alone would
// keep those of the first race).
//
// Tests answer -1 (not set up), 2 (inside), 3 (outside) or 4 (crossing). There is no near plane:
// nothing is culled for being closer than the near distance.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

struct qv_ViewPort;

inline constexpr int32_t kFrustumNotSetUp = -1;
inline constexpr int32_t kFrustumAlreadySetUp = -2;
inline constexpr int32_t kFrustumInside = 2;
inline constexpr int32_t kFrustumOutside = 3;
inline constexpr int32_t kFrustumCrossing = 4;

// A plane with a unit normal pointing out of the frustum: q lies outside when normal . q - d > 0.
struct FrustumPlane {
  Vector3 normal;
  float d = 0.0f;

  // normal = normalise((p1 - p0) x (p2 - p0)); d = normal . p0.
  void setFromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2);
  void setFromNormalAndPoint(const Vector3& n, const Vector3& point);
  void copy(const FrustumPlane& other);
};

class Frustum {
 public:
  Vector3 cameraPosition;
  Vector3 viewDirection;
  uint8_t valid = 0;
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  Vector3 nearCorners[4];
  Vector3 farCorners[4];
  Vector3 cornerDirections[4];
  // The four side planes, the fourth a second time, and the far plane, tested in this order.
  FrustumPlane planes[6];

  // -2 and nothing changed when already set up; otherwise keeps the view port's distances, size and
  // camera position, the corner directions and the view direction, sets the valid flag and returns 0.
  // The planes are made by setFromCamera.
  int32_t init(qv_ViewPort viewPort);
  // -1 when not set up; otherwise recomputes the corner directions (current field of view and size)
  // and the planes for the view port's current camera, and returns 0.
  int32_t setFromCamera(qv_ViewPort viewPort);
  // Clears the valid flag and runs init.
  int32_t reinit(qv_ViewPort viewPort);

  int32_t classifyBox(const Vector3& minimum, const Vector3& maximum) const;
  int32_t classifyCube(float halfSize, float x, float y, float z) const;
  // One plane against eight box corners (in the box-corner order): 3 outside, 4 crossing, 2 inside;
  // -1 when not set up.
  int32_t planeBox(const FrustumPlane& plane, const Vector3 corners[8]) const;

 private:
  void setCornerDirections(const qv_ViewPort& viewPort);
  int32_t classifyCorners(const Vector3 corners[8]) const;
};

extern Frustum gViewFrustum;

// The eight corners of a box in the order the tests take them: (x1,y1,z1), (x0,y1,z1), (x0,y0,z1),
// (x1,y0,z1), (x1,y1,z0), (x0,y1,z0), (x0,y0,z0), (x1,y0,z0).
void frustumBoxCorners(const Vector3& minimum, const Vector3& maximum, Vector3 corners[8]);
