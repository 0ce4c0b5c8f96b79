// The engine collision module: the collector and its feeding, the gathering of a world's candidates,
// the position test with its bounding-sphere mode, the shape test and the pick.
#include "engine/scene/collision.h"

#include <cmath>
#include <cstring>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/geometry.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/collision_internal.h"
#include "engine/scene/explosion.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"
#include "engine/scene/world.h"
#include "engine/scene/pipeline_buffers.h"

using collision_detail::gQuery;
using collision_detail::kFlagPolygons;
using collision_detail::kNoDistance;

namespace collision_detail {

// One query's state, shared with the polygon test. Each test overwrites it, so queries cannot be
// nested or run from two threads at once.
Query gQuery{};

namespace {
// Points at the list's ending record, which the next append turns into a hit. It means nothing
// until ResetHits has run.
qv_CollisionHit* gHitNext = nullptr;  // where the next hit record goes
}  // namespace

// Must run after the last instance is collected: the list starts right behind the copies, so a
// copy added later would land on top of the first hit.
void ResetHits() {
  gHitNext = reinterpret_cast<qv_CollisionHit*>(gCollisionInstances.items + gCollisionInstances.count);
  const uint8_t* end = gCollisionBuffer + qv_AppPrefs.collisionBufferSize;
  if (reinterpret_cast<const uint8_t*>(gHitNext + 1) <= end) gHitNext->instance = nullptr;
}

qv_CollisionHit* AppendHit() {
  const uint8_t* end = gCollisionBuffer + qv_AppPrefs.collisionBufferSize;
  // Room for two records is required because the second one becomes the new end of the list.
  if (reinterpret_cast<const uint8_t*>(gHitNext + 2) > end) {
    qv_Error(qv_CollisionBufferOverflow);
    return nullptr;
  }
  qv_CollisionHit* hit = gHitNext++;
  std::memset(hit, 0, sizeof *hit);
  // Zero would be a valid polygon index, so a record starts as "no polygon"; the polygon test sets
  // the index afterwards.
  hit->poly = -1;
  // Ending the list again on each append lets it be walked at any moment, also after an append
  // that failed.
  gHitNext->instance = nullptr;
  return hit;
}

// Computed from the collector's count, so the address is right only while the count is the one the
// list was reset with.
qv_CollisionHit* FirstHit() {
  return reinterpret_cast<qv_CollisionHit*>(gCollisionInstances.items + gCollisionInstances.count);
}

}  // namespace collision_detail

namespace {

constexpr uint8_t kNotCollidable = 0x10;
// Shares the mask with the group bits. A mask of 0x7fffffff contains it, so a pick finds active
// instances only.
constexpr int32_t kMaskActiveOnly = 0x40000000;

bool collisionEnabled() { return gCollisionBuffer != nullptr && qv_AppPrefs.collisionBufferSize > 0; }

// Copies that fit both the preference and the buffer.
int32_t collectorCapacity() {
  // Whole copies only: a buffer with room for 50.7 instances takes 50, and with maxVisShapes at 30
  // the capacity is 30.
  const int64_t fit = static_cast<int64_t>(qv_AppPrefs.collisionBufferSize) / static_cast<int64_t>(sizeof(qv_Instance));
  const int64_t wanted = qv_AppPrefs.maxVisShapes > 0 ? qv_AppPrefs.maxVisShapes : 0;
  return static_cast<int32_t>(fit < wanted ? fit : wanted);
}

// The collector over the current collision buffer (emptied when it still points at another one).
void EnsureCollector() {
  // A changed preference alters the capacity even when the buffer's address stays the same, so
  // both are compared. Clearing discards what was fed so far.
  if (gCollisionInstances.items != reinterpret_cast<qv_Instance*>(gCollisionBuffer) ||
      gCollisionInstances.capacity != collectorCapacity()) {
    qv_ClearCollisionShapes();
  }
}

bool passesActiveRule(const qv_Instance& instance, int32_t mask) {
  return (mask & kMaskActiveOnly) == 0 || (instance.flags & kInstanceActive) != 0;
}

// With the world's group filter off, every instance passes whatever its groups are.
bool passesGroups(const qv_Instance& instance, int32_t mask, const qv_World* world) {
  return world->groupFilter == 0 || (instance.collisionGroups & mask) != 0;
}

// The instance's sphere overlaps the swept box on all three axes.
bool sphereInSweptBox(qv_Instance* instance) {
  const float r = qv_GetInstanceRadius(instance);
  const float* box = gQuery.box;
  const qv_Pos& p = instance->pos;
  return p.x + r >= box[kBoxXMin] && p.x - r <= box[kBoxXMax] && p.y + r >= box[kBoxYMin] &&
         p.y - r <= box[kBoxYMax] && p.z + r >= box[kBoxZMin] && p.z - r <= box[kBoxZMax];
}

// Bounds the whole movement of the sphere. Moving from x = 10 to x = 4 with radius 2 gives an x
// range of 2 to 12. It reads start, end and radius from gQuery, so those must be set first.
void computeSweptBox() {
  float* box = gQuery.box;
  const float r = gQuery.radius;
  auto axis = [&](int k, int lo, int hi) {
    const float a = gQuery.start[k];
    const float b = gQuery.end[k];
    box[lo] = (a < b ? a : b) - r;
    box[hi] = (a < b ? b : a) + r;
  };
  axis(0, kBoxXMin, kBoxXMax);
  axis(1, kBoxYMin, kBoxYMax);
  axis(2, kBoxZMin, kBoxZMax);
}

// The collector holds copies, so addresses cannot tell whether an entry stems from a given
// instance. The links, references and exact position are compared instead, which works as long as
// the instance has not changed since it was copied.
bool sameInstance(const qv_Instance& copy, const qv_Instance& instance) {
  return copy.shape == instance.shape && copy.name == instance.name && copy.next == instance.next &&
         copy.parent == instance.parent && copy.clientRef == instance.clientRef && copy.pos.x == instance.pos.x &&
         copy.pos.y == instance.pos.y && copy.pos.z == instance.pos.z;
}

// Takes out the first matching copy and stops, as the index and count are no longer those of the
// loop after a removal.
void RemoveSelfShape() {
  if (gQuery.excluded == nullptr) return;
  for (int32_t i = 0; i < gCollisionInstances.count; ++i) {
    if (sameInstance(gCollisionInstances.items[i], *gQuery.excluded)) {
      qv_RemoveCollected(&gCollisionInstances, i);
      return;
    }
  }
}

bool feedList(qv_Instance* first, const qv_World* world) {
  for (qv_Instance* i = first; i != nullptr; i = i->next) {
    // An instance linked to itself would keep this loop running for ever.
    QV_REQUIRE(i->next != i, qv_InstanceLinkInfiniteLoop, false);
    // Instances without a shape are passed over here because feeding one would raise an error and
    // end the whole gathering.
    if ((i->flags & kNotCollidable) != 0 || i->shape == nullptr) continue;
    if (!passesGroups(*i, gQuery.mask, world) || !passesActiveRule(*i, gQuery.mask)) continue;
    // Comes last of the filters and relies on the swept box computed at the start of the
    // gathering.
    if (!sphereInSweptBox(i)) continue;
    QV_CALL(qv_FeedCollisionShape(i), false);
  }
  return true;
}

bool FeedWorldShapesWithoutMap(qv_World* world) {
  QV_TRACE("FeedWorldShapesWithoutMap");
  QV_CALL(feedList(world->staticInstances, world), false);
  return feedList(world->dynamicInstances, world);
}

// Gathers candidates for one query from scratch: empties the collector, computes the box that
// feedList filters by, then collects through the lists or the 2D map. Generator shapes are added
// in both cases, and the moving instance is taken out at the end.
bool FeedWorldShapes(qv_World* world) {
  QV_TRACE("FeedWorldShapes");
  qv_ClearCollisionShapes();
  computeSweptBox();
  // The path is given in whole units, truncated toward zero: -3.7 becomes -3.
  const int32_t path[4] = {static_cast<int32_t>(gQuery.start[0]), static_cast<int32_t>(gQuery.start[1]),
                           static_cast<int32_t>(gQuery.end[0]), static_cast<int32_t>(gQuery.end[1])};
  // Rounded up so that the searched strip is not narrower than the sphere: a radius of 12.2 gives
  // 13.
  const int32_t halfWidth = static_cast<int32_t>(std::ceil(gQuery.radius));
  // A vertical movement has no extent in the map's plane, so the lists are walked instead of a
  // path.
  const bool sameColumn = gQuery.start[0] == gQuery.end[0] && gQuery.start[1] == gQuery.end[1];
  if (world->worldMap == nullptr || sameColumn || world->mapType == kWorldMapNone) {
    QV_CALL(FeedWorldShapesWithoutMap(world), false);
  } else if (world->mapType == kWorldMap2D) {
    QV_CALL(CollectShapesOnPath(world, path, halfWidth, gQuery.mask), false);
    QV_CALL(qv_CheckAllPointers(false), false);
    // The dynamic instances are still taken from their list when the map is used.
    QV_CALL(feedList(world->dynamicInstances, world), false);
  } else {
    qv_ErrorInt(qv_illegalWorldMapType, world->mapType);
    return false;
  }
  QV_CALL(CollectGeneratorShapesOnPath(world, path, halfWidth, gQuery.mask), false);
  QV_CALL(qv_CheckAllPointers(false), false);
  // Waits until every source has been collected, and must come before the hit list is placed
  // behind the copies.
  RemoveSelfShape();
  gCollisionInstances.cursor = 0;
  return true;
}

// Direction and length of the segment, reused for a repeated start-end pair.
void directionAndLength() {
  // The bytes are compared, not the values, so 0.0 and -0.0 count as different; that only costs a
  // new computation. Direction and length can be reused because nothing else here writes them.
  if (gQuery.cached && std::memcmp(gQuery.cachedStart, gQuery.start, sizeof gQuery.start) == 0 &&
      std::memcmp(gQuery.cachedEnd, gQuery.end, sizeof gQuery.end) == 0) {
    return;
  }
  float d[3] = {gQuery.end[0] - gQuery.start[0], gQuery.end[1] - gQuery.start[1], gQuery.end[2] - gQuery.start[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A zero length leaves a zero direction instead of dividing by zero; the caller then gives up on
  // the length.
  for (int k = 0; k < 3; ++k) gQuery.dir[k] = length > 0.0f ? d[k] / length : 0.0f;
  gQuery.length = length;
  std::memcpy(gQuery.cachedStart, gQuery.start, sizeof gQuery.start);
  std::memcpy(gQuery.cachedEnd, gQuery.end, sizeof gQuery.end);
  gQuery.cached = true;
}

void clearResult(qv_CollisionResult* result) {
  std::memset(result, 0, sizeof *result);
  result->polyHit.poly = -1;
}

// Bounding-sphere mode: the hit with the smallest distance.
bool DoSphericalCollision(qv_CollisionResult* result) {
  const qv_CollisionHit* best = nullptr;
  for (const qv_CollisionHit* h = collision_detail::FirstHit(); h->instance != nullptr; ++h) {
    // Examined records carry kNoDistance and are passed over. On equal distances the earlier
    // record wins, so the order of collection decides.
    if (h->distance < kNoDistance && (best == nullptr || h->distance < best->distance)) best = h;
  }
  if (best == nullptr) return false;
  result->hit = 1;
  result->instance = best->instance;
  result->pos = best->pos;
  result->distance = static_cast<int32_t>(best->distance);
  result->polyHit.distance = best->distance;
  for (int k = 0; k < 3; ++k) {
    // The point is the moving sphere's centre at that distance, not a point on the hit shape's
    // surface: from x = 5 along +x with distance 20 it is x = 25.
    result->polyHit.point[k] = gQuery.start[k] + gQuery.dir[k] * best->distance;
    result->start[k] = result->polyHit.point[k];
    result->direction[k] = gQuery.dir[k];
  }
  return true;
}

// Decides whether an instance gets a hit test, with the cheap box test before the segment test. On
// success projection holds its distance along the query. False can also mean that an error is
// pending, so the caller has to check.
bool candidate(qv_Instance* instance, int32_t* projection) {
  const float r = qv_GetInstanceRadius(instance);
  if (gErrorCode != 0) return false;
  const qv_Pos& p = instance->pos;
  const float* box = gQuery.box;
  // Repeated here because copies fed by the game in mode 1 have not been through feedList's box
  // filter.
  if (p.x + r < box[kBoxXMin] || p.x - r > box[kBoxXMax] || p.y + r < box[kBoxYMin] || p.y - r > box[kBoxYMax] ||
      p.z + r < box[kBoxZMin] || p.z - r > box[kBoxZMax]) {
    return false;
  }
  const float centre[3] = {p.x, p.y, p.z};
  // Two spheres are reduced to a point and one larger sphere: radii of 30 and 20 become a distance
  // of 50 from the segment.
  if (!qv_PointNearSegment(gQuery.start, centre, gQuery.dir, &gQuery.length, r + gQuery.radius, projection)) {
    return false;
  }
  // In mode 0 the groups were already applied while gathering; in mode 1 this is the first time
  // they are looked at.
  if (gQuery.world->collisionMode == 1 && !passesGroups(*instance, gQuery.mask, gQuery.world)) return false;
  if (!passesActiveRule(*instance, gQuery.mask)) return false;
  if (gQuery.world->explodingCollides == 0 && qv_IsShapeExploding(instance)) return false;
  return true;
}

// The common path of the three queries. It fills gQuery, gathers or reuses the candidates, records
// hits behind them, and picks the nearest valid one. The caller sets gQuery.excluded beforehand.
bool TestPosCollision(qv_World* world, const float start[3], const float end[3], int32_t mask, float radius,
                      qv_CollisionResult* result) {
  QV_REQUIRE_PTRS(false, world, start, end, result);
  QV_REQUIRE(collisionEnabled(), qv_CollisionNotEnabled, false);
  clearResult(result);
  // No movement means no direction to test along; the result stays cleared.
  if (start[0] == end[0] && start[1] == end[1] && start[2] == end[2]) return false;
  gQuery.world = world;
  std::memcpy(gQuery.start, start, sizeof gQuery.start);
  std::memcpy(gQuery.end, end, sizeof gQuery.end);
  gQuery.radius = radius;
  gQuery.mask = mask;
  if (world->collisionMode == 0) {
    QV_CALL(FeedWorldShapes(world), false);
  } else if (world->collisionMode == 1) {
    // Keeps the fed copies unless the buffer or its capacity changed, in which case there is
    // nothing left to test.
    EnsureCollector();
    gCollisionInstances.cursor = 0;
  } else {
    qv_ErrorInt(qv_illegalWorldCollisionMode, world->collisionMode);
    return false;
  }
  directionAndLength();
  // Points that differ by a tiny amount can still give length 0, because the squares underflow.
  if (gQuery.length == 0.0f) return false;
  // Bit 0 makes any polygon test recognisable: world flags of 2 become 3, while 0 keeps the
  // bounding-sphere test.
  gQuery.flags = world->collisionFlags != 0 ? (world->collisionFlags | kFlagPolygons) : 0;
  // Mode 1 skipped the gathering, so the box must be computed here; in mode 0 this gives the same
  // box again.
  computeSweptBox();

  collision_detail::ResetHits();
  bool found = false;
  for (int32_t i = 0; i < gCollisionInstances.count; ++i) {
    // Hits point at this copy, not at the world's instance, so they last only until the collector
    // is refilled.
    qv_Instance* instance = &gCollisionInstances.items[i];
    if ((instance->flags & kNotCollidable) != 0 || instance->shape == nullptr) continue;
    int32_t projection = 0;
    const bool near = candidate(instance, &projection);
    QV_RETURN_IF_ERROR(false);
    if (!near) continue;
    if (gQuery.flags == 0) {
      qv_CollisionHit* hit = collision_detail::AppendHit();
      if (hit == nullptr) return false;
      hit->instance = instance;
      hit->pos = instance->pos;
      hit->distance = static_cast<float>(projection);
    } else {
      QV_CALL(collision_detail::SendHitShapePolys(instance), false);
    }
  }
  found = gQuery.flags == 0 ? DoSphericalCollision(result) : collision_detail::DoSolidCollision(result);
  QV_RETURN_IF_ERROR(false);
  // Also set when nothing was hit, so a miss can be told from an early return, which leaves 0.
  result->pathLength = static_cast<int32_t>(gQuery.length);
  return found;
}

}  // namespace

// ---- collector ----

void qv_ClearCollisionShapes() {
  QV_TRACE("qv_ClearCollisionShapes");
  // Without a buffer the collector gets null and capacity 0, so no stale pointer stays behind.
  gCollisionInstances.items = collisionEnabled() ? reinterpret_cast<qv_Instance*>(gCollisionBuffer) : nullptr;
  gCollisionInstances.capacity = collisionEnabled() ? collectorCapacity() : 0;
  qv_ResetCollector(&gCollisionInstances, qv_MaxViewPortOrCollisionShapeOverflow);
}

bool qv_FeedCollisionShape(const qv_Instance* instance) {
  QV_TRACE("qv_FeedCollisionShape");
  QV_REQUIRE_PTRS(false, instance);
  QV_REQUIRE(collisionEnabled(), qv_CollisionNotEnabled, false);
  QV_REQUIRE(instance->state == kInstanceCreated || instance->state == kInstanceAttached, qv_InstanceWasntNewed,
             false);
  QV_REQUIRE(instance->shape != nullptr && instance->shape->dots != nullptr, qv_MissingDotsPtr, false);
  QV_REQUIRE(instance->shape->prims != nullptr, qv_MissingPrimsPtr, false);
  // Comes after the checks above: a malformed instance reports its error even if it carries the
  // not-collidable bit.
  if ((instance->flags & kNotCollidable) != 0) return true;
  EnsureCollector();
  qv_CollectInstance(&gCollisionInstances, instance);
  return gErrorCode == 0;
}

int32_t qv_CountCollisionShapes() { return gCollisionInstances.count; }

const qv_CollisionHit* qv_CollisionHits() { return collision_detail::FirstHit(); }
const float* qv_CollisionSweptBox() { return gQuery.box; }

// ---- queries ----

bool qv_TestPosCollision(qv_World* world, const float start[3], const float end[3], int32_t groupMask, float radius,
                         qv_CollisionResult* result) {
  QV_TRACE("qv_TestPosCollision");
  // A plain position test leaves nobody out.
  gQuery.excluded = nullptr;
  return TestPosCollision(world, start, end, groupMask, radius, result);
}

bool qv_TestShapeCollision(qv_World* world, qv_Instance* instance, const float target[3], int32_t groupMask,
                           float extraRadius, qv_CollisionResult* result) {
  QV_TRACE("qv_TestShapeCollision");
  QV_REQUIRE_PTRS(false, world, instance, target, result);
  QV_REQUIRE(collisionEnabled(), qv_CollisionNotEnabled, false);
  float radius = 0.0f;
  QV_CALL(radius = qv_GetInstanceRadius(instance), false);
  const float start[3] = {instance->pos.x, instance->pos.y, instance->pos.z};
  // Set only around the test, so that a later query does not leave this instance out.
  gQuery.excluded = instance;
  const bool hit = TestPosCollision(world, start, target, groupMask, radius + extraRadius, result);
  gQuery.excluded = nullptr;
  return hit;
}

bool qv_PickShape(qv_ViewPort* viewPort, int32_t x, int32_t y, float depth, qv_CollisionResult* result) {
  QV_TRACE("qv_PickShape");
  QV_REQUIRE_PTRS(false, viewPort, result);
  QV_REQUIRE(collisionEnabled(), qv_CollisionNotEnabled, false);
  qv_World* world = viewPort->world;
  QV_REQUIRE(world != nullptr, qv_MissingWorld, false);
  QV_CALL(qv_SetViewPortGlobals(viewPort), false);
  // In these two line modes the software renderer's work rows are half as many as the screen's, so
  // screen row 200 becomes work row 100.
  if (qv_AppPrefs.rendererKind == qv_kRendererSoftware && (viewPort->lineMode == 1 || viewPort->lineMode == 2)) {
    y /= 2;
  }
  // The aspects are percentages, 50 giving 0.5; an unset 0 counts as 1 to keep the divisions below
  // valid.
  const float ax = viewPort->workAspectX != 0 ? viewPort->workAspectX * 0.01f : 1.0f;
  const float ay = viewPort->workAspectY != 0 ? viewPort->workAspectY * 0.01f : 1.0f;
  const float sx = static_cast<float>(x - viewPort->workCenterX) / ax;
  // Screen y grows downward and the camera's z upward, hence the swapped operands.
  const float sz = static_cast<float>(viewPort->workCenterY - y) / ay;
  const float focal = viewPort->focal != 0.0f ? viewPort->focal : 1.0f;
  const float nearDepth = viewPort->hither;
  const float farDepth = viewPort->hither + depth;
  // Undoes the perspective at a chosen depth, with y as the viewing axis. A point 80 pixels right
  // of the centre, with focal 400 and depth 10, lies at x = 80 * 10 / 400 = 2.
  const float nearLocal[3] = {sx * nearDepth / focal, nearDepth, sz * nearDepth / focal};
  const float farLocal[3] = {sx * farDepth / focal, farDepth, sz * farDepth / focal};
  float nearWorld[3];
  float farWorld[3];
  QV_CALL(qv_LocalToWorldPoint(nearLocal, &viewPort->camera, nearWorld), false);
  QV_CALL(qv_LocalToWorldPoint(farLocal, &viewPort->camera, farWorld), false);

  // The world's own settings are saved because the shared test reads them from the world. Nothing
  // may return between here and the restoring lines, or the world would keep the pick's settings.
  const int16_t mode = world->collisionMode;
  const int16_t flags = world->collisionFlags;
  const uint8_t groups = world->groupFilter;
  world->collisionMode = 0;
  world->collisionFlags = kFlagPolygons;
  world->groupFilter = 0;
  gQuery.excluded = nullptr;
  // Radius 0 makes the movement a plain ray, and the full mask goes with the group filter switched
  // off above.
  const bool hit = TestPosCollision(world, nearWorld, farWorld, 0x7fffffff, 0.0f, result);
  world->collisionMode = mode;
  world->collisionFlags = flags;
  world->groupFilter = groups;
  return hit;
}
