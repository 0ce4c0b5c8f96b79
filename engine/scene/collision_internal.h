// What the collision module's files share: the query state and the hit list.
#pragma once

#include <cstdint>

#include "engine/scene/collision.h"

namespace collision_detail {

inline constexpr float kNoDistance = 1.8e38f;
inline constexpr float kDiagonal = 0.70710677f;

// Query flag bits (the world's collision flags, bit 0 added for any polygon test).
inline constexpr int32_t kFlagPolygons = 1;
inline constexpr int32_t kFlagProbeSide1 = 2;
inline constexpr int32_t kFlagProbeSide2 = 4;
inline constexpr int32_t kFlagProbeDiagonal = 8;
inline constexpr int32_t kFlagProbeHalf = 16;
inline constexpr int32_t kFlagVertices = 64;

struct Query {
  qv_World* world;
  float start[3];
  float end[3];
  float radius;
  float dir[3];         // unit direction
  float length;         // of the segment
  float box[6];         // swept box
  int32_t flags;
  int32_t mask;
  const qv_Instance* excluded;
  // The last start-end pair and its direction and length.
  bool cached;
  float cachedStart[3];
  float cachedEnd[3];
};

extern Query gQuery;

// Hit list: reset to just after the collected copies; append (1101 when less than two records' room
// is left; the list stays ended).
void ResetHits();
qv_CollisionHit* AppendHit();
qv_CollisionHit* FirstHit();

// Polygon mode: the instance's polygons crossed by the query and its probes become hit records.
bool SendHitShapePolys(qv_Instance* instance);
// Examines the nearest unexamined polygon hits until one passes; fills the result. False when none.
bool DoSolidCollision(qv_CollisionResult* result);

}  // namespace collision_detail
