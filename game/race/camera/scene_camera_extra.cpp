// Small helpers of the scene cameras that no scene uses.
#include "game/race/camera/scene_camera_extra.h"

#include <algorithm>
#include <cmath>

#include "game/race/camera/scene_camera.h"
#include "game/sim/angles.h"

float sceneSign(float value) {
  if (value > 0.0f) return 1.0f;
  if (value < 0.0f) return -1.0f;
  return 0.0f;
}

void turnAnglesToward(int16_t angles[3], const int16_t targets[3], int32_t maxStep) {
  // Treating a negative maxStep as 0 keeps the bounds of std::clamp in order, so the angles then
  // stay where they are.
  const int32_t limit = std::max(maxStep, 0);
  for (int i = 0; i < 3; ++i) {
    const int32_t step = std::clamp(angleDiff16(targets[i], angles[i]), -limit, limit);
    // The sum is narrowed to 16 bits so that an angle wraps at the half turn: 32760 plus a step of
    // 20 is stored as -32756.
    angles[i] = static_cast<int16_t>(static_cast<uint16_t>(angles[i] + step));
  }
}

Vector3 vectorFromFloats(const float in[3]) { return Vector3{in[0], in[1], in[2]}; }

void vectorToFloats(const Vector3& in, float out[3]) {
  out[0] = in.x;
  out[1] = in.y;
  out[2] = in.z;
}

namespace {
// Pitch comes first and heading second, and swapping them changes the result. With no pitch, a
// heading of a quarter turn takes (0, 1, 0) to (-1, 0, 0).
Vector3 turn(const Vector3& v, float heading, float pitch) {
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const Vector3 p{v.x, v.y * cp - v.z * sp, v.y * sp + v.z * cp};
  const float ch = std::cos(heading), sh = std::sin(heading);
  return Vector3{p.x * ch - p.y * sh, p.x * sh + p.y * ch, p.z};
}
}  // namespace

Vector3 turnTwiceAndAdd(const Vector3& v, float heading1, float pitch1, float heading2, float pitch2,
                        const Vector3& base) {
  return Vector3::add(turn(turn(v, heading1, pitch1), heading2, pitch2), base);
}

void followIntegrateEuler(SceneCamera* camera, const Vector3& goal, float dt) {
  const Vector3 p{camera->position.x, camera->position.y, camera->position.z};
  Vector3 v = Vector3::add(camera->velocity, Vector3::scale(Vector3::subtract(goal, p), camera->gains[0] * dt));
  // Raising the gain to the power dt makes the damping independent of the frame rate: with 0.05,
  // two steps of half a second each keep about 0.224 of the speed, together the same 0.05 as one
  // whole second. The position then moves with the already damped velocity.
  v = Vector3::scale(v, std::pow(camera->gains[2], dt));
  camera->velocity = v;
  camera->position.x += v.x * dt;
  camera->position.y += v.y * dt;
  camera->position.z += v.z * dt;
}

void followIntegrateApproach(SceneCamera* camera, const Vector3& goal, float dt) {
  const Vector3 p{camera->position.x, camera->position.y, camera->position.z};
  // The share stays below 1 for moderate steps, so the camera closes in without overshooting: a
  // gain of 3 over 1/60 s covers about 4.9% of the way.
  const float share = 1.0f - std::exp(-camera->gains[1] * dt);
  const Vector3 move = Vector3::scale(Vector3::subtract(goal, p), share);
  // The previous velocity has no influence here. A dt of 0 gives no move and a zero velocity
  // instead of a division by zero.
  camera->velocity = dt > 0.0f ? Vector3::scale(move, 1.0f / dt) : Vector3{};
  camera->position.x += move.x;
  camera->position.y += move.y;
  camera->position.z += move.z;
}
