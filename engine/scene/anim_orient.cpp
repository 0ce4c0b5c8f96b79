// Orientation helpers of the skeletal animation.
#include "engine/scene/anim_orient.h"

#include <cmath>

namespace {

// Converts directions into yaw, pitch and roll and solves the joint position of a two-segment
// chain. anim_LookAtAngles builds an orthogonal basis from a forward and an up vector and hands it
// to anim_MatrixToAngles, which stores the angles. The solver returns segment vectors and touches
// no orientation. Functions that change angles also set the dirty flag, because they write the
// fields directly. This limit is compared with squared lengths, not lengths.
constexpr float kTiny = 1e-35f;

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross3(const float a[3], const float b[3], float out[3]) {
  // The results wait in locals so that out may be the same array as a or b.
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Normalises in place; a vector too short to normalise becomes zero. Returns false then.
bool normalise3(float v[3]) {
  const float squared = dot3(v, v);
  // The negated test also turns a NaN length into the zero vector, which a plain less-than would
  // let through.
  if (!(squared >= kTiny)) {
    v[0] = v[1] = v[2] = 0.0f;
    return false;
  }
  const float length = std::sqrt(squared);
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
  return true;
}

}  // namespace

void anim_MatrixToAngles(const float basis[9], OrientedObject* orientation) {
  if (basis == nullptr || orientation == nullptr) return;
  float sine = basis[7];
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  if (sine > 1.0f) sine = 1.0f;
  if (sine < -1.0f) sine = -1.0f;
  orientation->pitch = std::asin(sine);
  orientation->yaw = std::atan2(-basis[1], basis[4]);
  orientation->roll = std::atan2(-basis[6], basis[8]);
  orientation->dirty = 1;
}

bool anim_LookAtAngles(const float forward[3], const float up[3], OrientedObject* orientation) {
  if (forward == nullptr || orientation == nullptr) return false;
  float y[3] = {forward[0], forward[1], forward[2]};
  if (!(dot3(y, y) >= kTiny)) return false;
  normalise3(y);
  float u[3] = {0.0f, 1.0f, 0.0f};
  if (up != nullptr && dot3(up, up) >= kTiny) {
    u[0] = up[0];
    u[1] = up[1];
    u[2] = up[2];
  }
  float x[3];
  cross3(u, y, x);
  normalise3(x);
  float z[3];
  cross3(x, y, z);
  normalise3(z);
  // Columns x, y, z of the rotation, written as rows of three.
  const float basis[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  anim_MatrixToAngles(basis, orientation);
  return true;
}

void anim_TwoBoneSolve(const float start[3], const float target[3], const float hint[3], float l1, float l2,
                       float firstSegment[3], float secondSegment[3]) {
  if (start == nullptr || target == nullptr || firstSegment == nullptr || secondSegment == nullptr) return;
  float direction[3] = {target[0] - start[0], target[1] - start[1], target[2] - start[2]};
  const float b = std::sqrt(dot3(direction, direction));
  float across[3] = {0.0f, 0.0f, 1.0f};
  if (hint != nullptr) {
    across[0] = hint[0];
    across[1] = hint[1];
    across[2] = hint[2];
  }
  if (!normalise3(direction)) {
    // The target sits on the start: fold the chain back along the hint.
    normalise3(across);
    for (int i = 0; i < 3; ++i) {
      firstSegment[i] = across[i] * l1;
      secondSegment[i] = -across[i] * l1;
    }
    return;
  }
  // The hint's part across the start-target direction.
  const float along = dot3(across, direction);
  for (int i = 0; i < 3; ++i) across[i] -= along * direction[i];
  normalise3(across);
  float a = 0.0f;  // the joint's distance along the direction
  float h = 0.0f;  // and across it
  if (b >= l1 + l2 || b <= std::fabs(l1 - l2)) {
    // No triangle exists here, so h stays 0 and the joint lies on the line. The first segment
    // keeps length l1, but the second simply ends at the target: l1 = 3, l2 = 1, b = 1 puts the
    // joint at 3 and makes the second segment 2 long, pointing back.
    a = b >= l1 + l2 ? l1 : (l1 >= l2 ? l1 : -l1);
  } else {
    // With l1 = l2 = 5 and b = 8, a = 64 / 16 = 4 and h = sqrt(25 - 16) = 3. b can't be 0 here,
    // since it exceeds the difference of the lengths.
    a = (l1 * l1 - l2 * l2 + b * b) / (2.0f * b);
    const float squared = l1 * l1 - a * a;
    h = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  }
  for (int i = 0; i < 3; ++i) {
    const float joint = start[i] + direction[i] * a + across[i] * h;
    firstSegment[i] = joint - start[i];
    secondSegment[i] = target[i] - joint;
  }
}

void anim_ScaleAngles(OrientedObject* orientation, float f1, float f2, float f3) {
  if (orientation == nullptr) return;
  orientation->yaw *= f1;
  orientation->pitch *= f2;
  orientation->roll *= f3;
  orientation->dirty = 1;
}

void anim_MatrixTimesVectorInPlace(const float m[9], float v[3]) {
  if (m == nullptr || v == nullptr) return;
  matrix3TimesVector(m, v[0], v[1], v[2], &v[0], &v[1], &v[2]);
}
