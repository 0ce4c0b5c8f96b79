/*
 * Turns a racer's slot and next gate index into places for a sled: a start point, the gate behind
 * the racer, a sideways offset along that gate, and the snow height at a point. The point and
 * heading from checkpointBeforeNext are what gatePutBackLane expects as gate and heading. No state
 * is kept here, so a result holds only for the gate list, start paths and player list at the time
 * of the call.
 */
#include "game/sim/rider_course.h"

#include <algorithm>
#include <cmath>

#include "game/racer/game_object.h"
#include "game/world/camera_path_tables.h"
#include "game/world/checkpoints.h"
#include "game/world/terrain.h"

bool riderStartPoint(const GameObject* racer, Vector3* point, float* heading) {
  *point = Vector3{};
  *heading = 0.0f;
  if (racer == nullptr || racer->slot >= kStartPathCount) return false;
  const CameraPath& path = gStartPaths[racer->slot];
  if (path.count <= 0 || path.count > kCameraPathPoints) return false;
  const CameraPathPoint& first = path.points[0];
  const CameraPathPoint& last = path.points[path.count - 1];
  *point = Vector3{last.x, last.y, last.z};
  // The heading of the direction from the first to the last point (0 along +y, growing to the left).
  *heading = std::atan2(-(last.x - first.x), last.y - first.y);
  return true;
}

// Unlike riderStartPoint, a false return leaves both outputs as the caller had them.
bool checkpointBeforeNext(const GameObject* racer, Vector3* point, float* heading) {
  if (racer == nullptr || gCheckPointList == nullptr) return false;
  const int32_t count = gCheckPointList->getCount();
  if (count <= 0) return false;
  // The gates form a ring: with 12 gates, nextGate 0 gives -1 and then 11.
  int32_t n = racer->nextGate - 1;
  if (n < 0) n += count;
  if (n >= count) n = count - 1;
  gCheckPointList->getPosition(point, n);
  *heading = gCheckPointList->getHeading(n);
  return true;
}

Vector3 gatePutBackLane(const GameObject* racer, const Vector3& gate, float heading) {
  constexpr float kLane = 150.0f;
  constexpr float kInsideEnds = 100.0f;
  constexpr float kClearOf = 250.0f;
  constexpr int32_t kLanes = 8;
  if (racer == nullptr || gCheckPointList == nullptr || gCheckPointList->getCount() <= 0) return Vector3{};
  const int32_t count = gCheckPointList->getCount();
  // Must pick the same gate as checkpointBeforeNext, or the width would belong to another gate
  // than the point.
  int32_t n = racer->nextGate - 1;
  if (n < 0) n += count;
  if (n >= count) n = count - 1;
  // A gate 500 wide leaves 150 to each side; at 200 or less, every lane falls on the middle.
  const float room = std::fmax(gCheckPointList->getWidth(n) / 2.0f - kInsideEnds, 0.0f);
  auto laneOffset = [&](int32_t k) {
    // k = 0, 1, 2, 3, 4 gives 0, 1, -1, 2, -2 lanes.
    const float lanes = static_cast<float>((k + 1) / 2) * (k % 2 == 1 ? 1.0f : -1.0f);
    const float across = std::clamp(lanes * kLane, -room, room);
    return Vector3{std::cos(heading) * across, std::sin(heading) * across, 0.0f};
  };
  auto clear = [&](const Vector3& offset) {
    for (const GameObject* other = gPlayerList; other != nullptr; other = other->next) {
      if (other == racer || other->body == nullptr) continue;
      const Vector3& p = other->body->position;
      if (std::hypot(p.x - gate.x - offset.x, p.y - gate.y - offset.y) < kClearOf) return false;
    }
    return true;
  };
  const int32_t own = static_cast<int32_t>(racer->slot % kLanes);
  for (int32_t i = 0; i < kLanes; ++i) {
    const Vector3 offset = laneOffset((own + i) % kLanes);
    if (clear(offset)) return offset;
  }
  // With all eight lanes taken, the racer gets its own one regardless.
  return laneOffset(own);
}

float snowSurfaceHeightAt(float x, float y) {
  float depth = 0.0f, second = 0.0f;
  int32_t surfaceClass = 0;
  sampleSnowMap(x, y, &depth, &second, &surfaceClass);
  return terrainHeightAt(x, y) - depth;
}
