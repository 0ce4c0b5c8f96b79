// Collision responses: a position bounced or slid off what a collision test hit.
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/prefs.h"
#include "engine/scene/collision.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/pipeline_buffers.h"

namespace {

// Buffer and size preference are tested before the two pointers. Callers test this first in an ||
// chain, so result->hit is read only once result is known to be non-null.
bool responseReady(const void* result, const void* out) {
  QV_REQUIRE(gCollisionBuffer != nullptr && qv_AppPrefs.collisionBufferSize > 0, qv_CollisionNotEnabled, false);
  QV_REQUIRE_PTRS(false, result, out);
  return true;
}

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The motion left after the hit.
float remaining(const qv_CollisionResult* result) {
  // A path of 10 with the hit at 7 leaves 3. A hit at or past the path's end leaves 0, so callers
  // never step backwards along the new direction.
  const float t = static_cast<float>(result->pathLength - result->distance);
  return t > 0.0f ? t : 0.0f;
}

void bounceDirection(qv_CollisionResult* result) {
  // The bounce is computed once per result and shared by both bounce functions. Code that refills
  // a result must clear bounceValid, or the old direction is used again.
  if (result->bounceValid != 0) return;
  const float* d = result->direction;
  const float* n = result->polyHit.normal;
  const float k = 2.0f * dot3(d, n);
  // Reflection d - 2(d.n)n, which needs a unit normal: d = (0.6, -0.8, 0) on n = (0, 1, 0) gives k
  // = -1.6 and (0.6, 0.8, 0). Both vectors must be in the same frame, since only the reflected
  // vector is turned by the result's angles.
  for (int i = 0; i < 3; ++i) result->bounce[i] = d[i] - k * n[i];
  qv_RotateVectorByAngles(result->pos.angles[0], result->pos.angles[1], result->pos.angles[2], result->bounce);
  result->bounceValid = 1;
}

}  // namespace

void qv_BounceCollidedPos(qv_CollisionResult* result, float point[3]) {
  QV_TRACE("qv_BounceCollidedPos");
  if (!responseReady(result, point) || result->hit == 0) return;
  bounceDirection(result);
  const float t = remaining(result);
  for (int i = 0; i < 3; ++i) point[i] = result->start[i] + t * result->bounce[i];
}

void qv_MovePosWithBouncingIntertia(qv_CollisionResult* result, qv_Pos* position, float speed, float inertia) {
  QV_TRACE("qv_MovePosWithBouncingIntertia");
  if (!responseReady(result, position) || result->hit == 0) return;
  bounceDirection(result);
  float forward[3] = {0.0f, speed, 0.0f};
  qv_RotateVectorByAngles(position->angles[0], position->angles[1], position->angles[2], forward);
  // The step is added to the current position and ignores the remaining path length. The forward
  // part follows the position's own angles, the bounce part those stored in the result.
  position->x += forward[0] + inertia * result->bounce[0];
  position->y += forward[1] + inertia * result->bounce[1];
  position->z += forward[2] + inertia * result->bounce[2];
}

void qv_SlideCollidedPos(qv_CollisionResult* result, qv_Pos* position, bool keepLength, bool setAngles) {
  QV_TRACE("qv_SlideCollidedPos");
  if (!responseReady(result, position) || result->hit == 0) return;
  const float* d = result->direction;
  const float* n = result->polyHit.normal;
  const float k = dot3(d, n);
  // Removing the part along the normal leaves the motion in the surface: (0.6, -0.8, 0) on (0, 1,
  // 0) becomes (0.6, 0, 0). With keepLength that 0.6 also shortens the step; otherwise s is
  // normalised first.
  float s[3] = {d[0] - k * n[0], d[1] - k * n[1], d[2] - k * n[2]};
  if (!keepLength) qv_Normalize3f(&s[0], &s[1], &s[2]);
  qv_RotateVectorByAngles(result->pos.angles[0], result->pos.angles[1], result->pos.angles[2], s);
  for (int i = 0; i < 3; ++i) result->slide[i] = s[i];
  result->slideValid = 1;
  const float t = remaining(result);
  position->x = result->start[0] + t * s[0];
  position->y = result->start[1] + t * s[1];
  position->z = result->start[2] + t * s[2];
  if (setAngles) qv_VectToAng(s[0], s[1], s[2], position);
}
