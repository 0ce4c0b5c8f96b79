// The polygon test of the collision module: the query moved into an instance's frame, the cross-hair
// coding of box corners and dots against the query's bands, probe segments, plane crossings as hit
// records, and the examination of the nearest hits (inside test, vertex test, material alpha, texel).
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/engine_distance.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_dispatch.h"
#include "engine/data/texture_table.h"
#include "engine/scene/collision_internal.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/texture_gradient.h"
#include "engine/scene/world.h"

namespace collision_detail {

namespace {

// The query in the frame of the instance being tested.
struct LocalQuery {
  float start[3];
  float dir[3];
  float length;
  // Converts distances found in the instance's frame: a world length of 100 that is 50 locally
  // gives 2.
  float toWorld;  // world units per local unit along the query
  int dominant;   // axis of the direction's largest component
  int other[2];   // the two remaining axes
  float band;     // half-width of the bands (the radius; 1 for 0)
  float radius;   // the query radius in local units
};

// Moves a world point to the instance's origin, divides by the scale, then turns it back by the
// angles. A scale of 0 counts as 1. Indexing from pos.x relies on x, y and z lying next to each
// other.
void toLocal(const qv_Instance& instance, const float world[3], float out[3]) {
  for (int k = 0; k < 3; ++k) {
    const float s = instance.scale[k] != 0.0f ? instance.scale[k] : 1.0f;
    out[k] = (world[k] - (&instance.pos.x)[k]) / s;
  }
  qv_UnrotateVectorByAngles(instance.pos.angles[0], instance.pos.angles[1], instance.pos.angles[2], &out[0], &out[1],
                            &out[2]);
}

// Transforms both end points and measures direction and length anew, since scaling changes them. A
// world length of 100 at scale 2 is 50 here, so a world radius of 10 becomes 5. False when the
// local length is 0.
bool makeLocalQuery(const qv_Instance& instance, LocalQuery* q) {
  float end[3];
  toLocal(instance, gQuery.start, q->start);
  toLocal(instance, gQuery.end, end);
  float d[3] = {end[0] - q->start[0], end[1] - q->start[1], end[2] - q->start[2]};
  q->length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (q->length == 0.0f) return false;
  for (int k = 0; k < 3; ++k) q->dir[k] = d[k] / q->length;
  q->toWorld = gQuery.length / q->length;
  q->radius = gQuery.radius / q->toWorld;
  // A zero radius would leave a band without width, so the coarse test uses 1; the crossing test
  // still uses the real radius.
  q->band = q->radius != 0.0f ? q->radius : 1.0f;
  q->dominant = 0;
  for (int k = 1; k < 3; ++k) {
    // The largest component of a unit direction cannot be 0, which keeps the length in bandCode
    // above 0.
    if (std::fabs(q->dir[k]) > std::fabs(q->dir[q->dominant])) q->dominant = k;
  }
  q->other[0] = (q->dominant + 1) % 3;
  q->other[1] = (q->dominant + 2) % 3;
  return true;
}

// The code of a point in one plane (dominant axis, `axis`) against the band around the line through
// `origin` along the query direction: 1 below, 2 above, 3 inside.
int32_t bandCode(const LocalQuery& q, const float origin[3], const float p[3], int axis) {
  const int d = q.dominant;
  const float len = std::sqrt(q.dir[d] * q.dir[d] + q.dir[axis] * q.dir[axis]);
  const float nd = q.dir[d] / len;
  const float na = q.dir[axis] / len;
  // Signed distance from the line within this plane. For a query along +y the x offset itself is
  // the result: with band 5, a point 8 to the right gives code 2, one 8 to the left gives 1. A
  // query against the axis swaps the two for all points alike.
  const float side = (p[axis] - origin[axis]) * nd - (p[d] - origin[d]) * na;
  if (side < -q.band) return 1;
  if (side > q.band) return 2;
  return 3;
}

// The first plane's code goes into the high byte and the second's into the low one, so codes of
// several points can be combined with a single OR.
int32_t crossHairCode(const LocalQuery& q, const float origin[3], const float p[3]) {
  return (bandCode(q, origin, p, q.other[0]) << 8) | bandCode(q, origin, p, q.other[1]);
}

// Reached when, in both planes, the points lie inside the band or on both sides of it: 0x101 |
// 0x202 = 0x303. Anything less means that they all lie beyond the same edge of a band, so the line
// cannot pass between them.
constexpr int32_t kAllBands = 0x303;

// A coarse test that saves coding all dots of a shape the segment misses. False is also returned
// on an error, so the caller checks gErrorCode.
bool TestInstBBoxOnCrossHair(qv_Instance* instance, const LocalQuery& q, const float origin[3]) {
  float box[6];
  qv_GetInstanceBoundingBox(instance, box, false, false);
  if (gErrorCode != 0) return false;
  int32_t code = 0;
  for (int c = 0; c < 8; ++c) {
    // The three bits of c choose the corner: c = 5 takes x max, y min and z max.
    const float p[3] = {box[(c & 1) ? kBoxXMax : kBoxXMin], box[(c & 2) ? kBoxYMax : kBoxYMin],
                        box[(c & 4) ? kBoxZMax : kBoxZMin]};
    code |= crossHairCode(q, origin, p);
    if (code == kAllBands) return true;
  }
  return false;
}

// The two side directions of the local query.
void sideDirections(const LocalQuery& q, float side1[3], float side2[3]) {
  const float h = std::sqrt(q.dir[0] * q.dir[0] + q.dir[1] * q.dir[1]);
  if (h > 0.0f) {
    side1[0] = q.dir[1] / h;
    side1[1] = -q.dir[0] / h;
    side1[2] = 0.0f;
  } else {
    side1[0] = 1.0f;
    side1[1] = 0.0f;
    side1[2] = 0.0f;
  }
  // The cross product of the direction and side1, of unit length because both are unit vectors at
  // right angles. A query along +y has side1 (1, 0, 0) and side2 (0, 0, -1).
  side2[0] = q.dir[1] * side1[2] - q.dir[2] * side1[1];
  side2[1] = q.dir[2] * side1[0] - q.dir[0] * side1[2];
  side2[2] = q.dir[0] * side1[1] - q.dir[1] * side1[0];
}

// One segment (the query or a probe, `offset` from it) against the instance's polygons.
bool sendSegment(qv_Instance* instance, const LocalQuery& q, const float offset[3], bool probe,
                 std::vector<int32_t>& codes) {
  float origin[3];
  for (int k = 0; k < 3; ++k) origin[k] = q.start[k] + offset[k];
  // Missing the box is no failure: true lets the remaining probes go on, false is kept for errors.
  if (!TestInstBBoxOnCrossHair(instance, q, origin)) return gErrorCode == 0;
  const qv_Shape* shape = instance->shape;
  const int32_t dotCount = qv_CountDots_LL(shape->dots);
  // The caller's vector is reused for each segment, so its codes must be reset for this origin.
  codes.assign(static_cast<size_t>(dotCount), 0);
  for (int32_t i = 0; i < dotCount; ++i) codes[static_cast<size_t>(i)] = crossHairCode(q, origin, &shape->dots[i].x);

  int32_t index = 0;
  // The index counts every primitive, also the skipped ones, because polyPlanes and the reported
  // polygon number follow the stream's order.
  for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd; ++index) {
    const qv_Prim* list = p + primHeaderLength(p[0]);
    int32_t code = 0;
    int32_t n = 0;
    for (; list[n] != kPrimListEnd; ++n) {
      if (list[n] >= 0 && list[n] < dotCount) code |= codes[static_cast<size_t>(list[n])];
    }
    const qv_Prim* prim = p;
    // Advances past the list's end mark before any of the tests below can skip to the next
    // primitive.
    p = list + n + 1;
    // Passing the codes only means that the line may cross the polygon; the exact inside test
    // waits until the hit is examined. Fewer than three dots span no plane.
    if (code != kAllBands || shape->polyPlanes == nullptr || n < 3) continue;
    const qv_PolyPlane& plane = shape->polyPlanes[index];
    const float n3[3] = {plane.nx, plane.ny, plane.nz};
    const float denom = n3[0] * q.dir[0] + n3[1] * q.dir[1] + n3[2] * q.dir[2];
    if (denom >= 0.0f) continue;  // a back face, or parallel to the query
    // Solves n . (origin + t * dir) + d = 0. With normal (0, -1, 0), d = 100 and a query from the
    // origin along +y, t = -100 / -1 = 100.
    const float t = -(n3[0] * origin[0] + n3[1] * origin[1] + n3[2] * origin[2] + plane.d) / denom;
    if (t < 0.0f || t > q.length + q.radius) continue;
    qv_CollisionHit* hit = AppendHit();
    if (hit == nullptr) return false;
    hit->instance = instance;
    hit->pos = instance->pos;
    // For that crossing at 100 and a radius of 10, the query's own record gets 90 and a probe's
    // gets 100.
    hit->distance = probe ? t : t - q.radius;
    hit->poly = index;
    hit->prim = prim;
    for (int k = 0; k < 3; ++k) {
      hit->point[k] = origin[k] + q.dir[k] * t;
      hit->normal[k] = n3[k];
    }
    hit->planeOffset = plane.d;
  }
  return true;
}

// Point in polygon by edge crossings in the plane's two minor axes, with `margin` around the edges.
bool insidePolygon(const qv_Dot* dots, const qv_Prim* list, const float normal[3], const float p[3], float margin) {
  const qv_PolyPlane plane{0, normal[0], normal[1], normal[2], 0.0f};
  int16_t a = 0;
  int16_t b = 0;
  uint8_t flipped = 0;
  // Picks the two axes the polygon is flattened onto, so that it does not collapse to a line.
  qv_GetBest2DProjIndices(&plane, &a, &b, &flipped);
  int32_t n = 0;
  while (list[n] != kPrimListEnd) ++n;
  bool inside = false;
  float nearest2 = kNoDistance;
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    const float* pi = &dots[list[i]].x;
    const float* pj = &dots[list[j]].x;
    // The strict comparison on both ends counts a vertex shared by two edges once. It also skips
    // edges level in b, so the division below never meets a zero.
    if ((pi[b] > p[b]) != (pj[b] > p[b])) {
      const float x = pj[a] + (p[b] - pj[b]) * (pi[a] - pj[a]) / (pi[b] - pj[b]);
      if (p[a] < x) inside = !inside;
    }
    // Distance to the edge, for the margin.
    const float ex = pi[a] - pj[a];
    const float ey = pi[b] - pj[b];
    const float len2 = ex * ex + ey * ey;
    // Position of the nearest point along the edge, limited to its ends by the next line. Two
    // equal dots give a zero length and use the dot itself.
    float s = len2 > 0.0f ? ((p[a] - pj[a]) * ex + (p[b] - pj[b]) * ey) / len2 : 0.0f;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    const float dx = p[a] - (pj[a] + s * ex);
    const float dy = p[b] - (pj[b] + s * ey);
    if (dx * dx + dy * dy < nearest2) nearest2 = dx * dx + dy * dy;
  }
  // Compared as squares to avoid the root. The distance is the flattened one, which can be shorter
  // than the distance in the polygon's plane.
  return inside || nearest2 <= margin * margin;
}

// The polygon's vertices against the query: the nearest within the radius of the segment, as distance.
bool vertexHit(const qv_Dot* dots, const qv_Prim* list, const LocalQuery& q, float* distance) {
  bool found = false;
  for (const qv_Prim* v = list; *v != kPrimListEnd; ++v) {
    int32_t projection = 0;
    // The projection comes back as a whole number, so a vertex distance loses its fraction.
    if (qv_PointNearSegment(q.start, &dots[*v].x, q.dir, &q.length, q.radius, &projection)) {
      const float d = static_cast<float>(projection);
      if (!found || d < *distance) *distance = d;
      found = true;
    }
  }
  return found;
}

// The colour at the hit: the material's emission, or its texture's texel with the material's alpha.
bool hitColour(const qv_Instance* instance, const qv_CollisionHit& hit, uint8_t colour[4]) {
  const int32_t material = hit.prim[2] & kPrimMaterialMask;
  const qv_Material& m = gMaterialTab[material];
  const qv_World* world = gQuery.world;
  if (m.texture < 0) {
    std::memcpy(colour, m.emission, 4);
    return true;
  }
  const qv_TextureSlot& slot = gTextureTab[m.texture];
  // When neither texels are wanted nor the texture has alpha, the hit counts as opaque black and
  // the texture is not read.
  if (world->texelCollision == 0 && slot.alpha == 0) {
    colour[0] = colour[1] = colour[2] = 0;
    colour[3] = 255;
    return true;
  }
  float u = 0.0f;
  float v = 0.0f;
  const qv_PolyPlane plane{0, hit.normal[0], hit.normal[1], hit.normal[2], hit.planeOffset};
  QV_CALL(qv_GetDotUV(instance->shape->dots, hit.prim, &plane, hit.point, &u, &v), false);
  const int32_t w = slot.width > 0 ? slot.width : 1;
  const int32_t h = slot.height > 0 ? slot.height : 1;
  // 256 units of u span the texture once: u = 128 at width 64 gives texel 32. Coordinates beyond
  // that wrap around.
  int32_t x = static_cast<int32_t>(std::floor(u * static_cast<float>(w) / 256.0f)) % w;
  int32_t y = static_cast<int32_t>(std::floor(v * static_cast<float>(h) / 256.0f)) % h;
  // The remainder keeps the sign of a negative coordinate: -1 at width 64 stays -1 and becomes 63
  // here.
  if (x < 0) x += w;
  if (y < 0) y += h;
  QV_CALL(qv_GetTexel(m.texture, x, y, colour), false);
  // Scales the texel's alpha by the material's: 200 with an emissionAlpha of 128 gives 100.
  colour[3] = static_cast<uint8_t>(colour[3] * m.emissionAlpha / 256);
  return true;
}

// Examines one hit record (marking it examined): true when it counts.
bool TestOnePolyCollision(qv_CollisionHit* hit, const LocalQuery& q) {
  QV_TRACE("TestOnePolyCollision");
  float hitDistance = hit->distance;
  // Taking the record out of the search before any test ensures that DoSolidCollision's loop comes
  // to an end; the distance is put back only if the hit counts.
  hit->distance = kNoDistance;  // examined, whatever the outcome
  qv_Instance* instance = hit->instance;
  const qv_Shape* shape = instance->shape;
  const qv_Prim* list = hit->prim + primHeaderLength(hit->prim[0]);
  if (!insidePolygon(shape->dots, list, hit->normal, hit->point, qv_AppPrefs.collisionTolerance)) {
    // A touched vertex replaces the plane's distance with its own, so the reported distance then
    // belongs to the vertex.
    if ((gQuery.flags & kFlagVertices) == 0 || !vertexHit(shape->dots, list, q, &hitDistance)) return false;
  }
  const int32_t material = hit->prim[2] & kPrimMaterialMask;
  if (material >= qv_GetMaterialCount() || gMaterialTab[material].inUse == 0) return false;
  // A material with emission alpha 0 lets the query pass, whether or not the world asks for alpha.
  if (gMaterialTab[material].emission[3] == 0) return false;
  const qv_World* world = gQuery.world;
  if (world->texelCollision != 0 || world->minCollisionAlpha != 0) {
    if (!hitColour(instance, *hit, hit->colour)) return false;
    if (world->minCollisionAlpha != 0 && hit->colour[3] < world->minCollisionAlpha) return false;
  }
  hit->distance = hitDistance;
  return true;
}

}  // namespace

// Tests the query itself first, then the probes chosen by the flags. An instance without geometry,
// or with a query of no local length, yields no hits but still true; false means that an error is
// pending.
bool SendHitShapePolys(qv_Instance* instance) {
  QV_TRACE("SendHitShapePolys");
  const qv_Shape* shape = instance->shape;
  if (shape == nullptr || shape->dots == nullptr || shape->prims == nullptr) return true;
  LocalQuery q;
  if (!makeLocalQuery(*instance, &q)) return true;
  std::vector<int32_t> codes;
  const float none[3] = {0.0f, 0.0f, 0.0f};
  if (!sendSegment(instance, q, none, false, codes)) return false;

  float s1[3];
  float s2[3];
  sideDirections(q, s1, s2);
  const float r = q.radius;
  std::vector<std::array<float, 2>> offsets;
  // Each pair holds the amounts along the first and second side direction, already in local units.
  if (gQuery.flags & kFlagProbeSide1) offsets.insert(offsets.end(), {{-r, 0.0f}, {r, 0.0f}});
  if (gQuery.flags & kFlagProbeSide2) offsets.insert(offsets.end(), {{0.0f, -r}, {0.0f, r}});
  if (gQuery.flags & kFlagProbeDiagonal) {
    // Puts the diagonal probes on the sphere's rim: radius 10 gives about 7.07 along each side,
    // which is 10 from the centre.
    const float d = kDiagonal * r;
    offsets.insert(offsets.end(), {{-d, -d}, {d, -d}, {d, d}, {-d, d}});
  }
  if (gQuery.flags & kFlagProbeHalf) {
    const float h = 0.5f * r;
    offsets.insert(offsets.end(), {{-h, 0.0f}, {h, 0.0f}, {0.0f, -h}, {0.0f, h}});
  }
  for (const auto& o : offsets) {
    const float offset[3] = {o[0] * s1[0] + o[1] * s2[0], o[0] * s1[1] + o[1] * s2[1], o[0] * s1[2] + o[1] * s2[2]};
    if (!sendSegment(instance, q, offset, true, codes)) return false;
  }
  return true;
}

// Takes the nearest record, examines it, and goes on to the next if it fails. The costly inside
// and colour tests thus run only until one hit counts, and not for the farther records.
bool DoSolidCollision(qv_CollisionResult* result) {
  QV_TRACE("DoSolidCollision");
  while (true) {
    qv_CollisionHit* best = nullptr;
    for (qv_CollisionHit* h = FirstHit(); h->instance != nullptr; ++h) {
      if (h->distance < kNoDistance && (best == nullptr || h->distance < best->distance)) best = h;
    }
    if (best == nullptr) return false;
    // Records may come from different instances and do not keep their local query, so it is built
    // again from the same gQuery.
    LocalQuery q;
    if (!makeLocalQuery(*best->instance, &q)) {
      // Without this mark the same record would be picked again for ever.
      best->distance = kNoDistance;
      continue;
    }
    const bool counts = TestOnePolyCollision(best, q);
    QV_RETURN_IF_ERROR(false);
    if (!counts) continue;

    float distance = best->distance;
    // A probe may cross a plane up to one radius beyond the end: with length 100 and radius 10, a
    // crossing at 105 is reported as 100.
    if (distance > q.length) distance = q.length;
    if (distance < -q.radius) distance = -q.radius;
    const float worldDistance = distance * q.toWorld;
    result->hit = 1;
    result->instance = best->instance;
    result->pos = best->pos;
    result->distance = static_cast<int32_t>(worldDistance);
    qv_CollisionPolyHit& block = result->polyHit;
    block.poly = static_cast<int16_t>(best->poly);
    block.distance = worldDistance;
    block.planeOffset = best->planeOffset;
    std::memcpy(block.colour, best->colour, 4);
    for (int k = 0; k < 3; ++k) {
      // The contact point is computed in world units from the world query, while the crossing
      // point and normal stay in the instance's frame.
      block.point[k] = gQuery.start[k] + gQuery.dir[k] * worldDistance;
      block.localPoint[k] = best->point[k];
      block.normal[k] = best->normal[k];
      result->start[k] = block.point[k];
      result->direction[k] = q.dir[k];
    }
    return true;
  }
}

}  // namespace collision_detail
