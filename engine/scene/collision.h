// The engine's collision queries against the shapes of a world: a sphere moving along a segment
// (start, end, radius) tested against the world's instances by their bounding spheres or polygon by
// polygon, the same test for an instance moving to a new position, and the pick of the shape under a
// screen point. The game keeps its own collision; it starts the engine with a collision buffer size of
// 0, with which every query reports 1103 and answers false.
//
// Storage: the collision buffer (gCollisionBuffer, collisionBufferSize bytes) holds the collected
// instance copies at its start and the hit list after them. The collector holds at most maxVisShapes
// copies and never more than fit the buffer (each copy takes sizeof(qv_Instance) bytes); filling it
// reports 222. A hit record appended when less than the room of two records is left before the
// buffer's end reports 1101; nothing is written past the end.
//
// World settings (qv_World): collisionMode 0 gathers the world's instances for every query, 1 uses the
// instances fed with qv_FeedCollisionShape (else 1102); mapType 0 gathers without the 2D map, 1 through
// it (else 304); collisionFlags 0 selects the bounding-sphere test, any other value the polygon test,
// with probe segments for bits 2, 4, 8 and 16 and the vertex test for bit 64; groupFilter; texelCollision,
// minCollisionAlpha and explodingCollides.
//
// The polygon test, decided here:
// - Probe segments run parallel to the query, offset perpendicular to it. The first side direction is
//   the query direction turned about the z axis by a quarter turn clockwise seen from above (the x axis
//   for a vertical query); the second is perpendicular to the query and the first. Bit 2: offsets of
//   minus and plus radius along the first side; bit 4: along the second; bit 8: four diagonal offsets of
//   0.70710677 x radius along both; bit 16: four offsets of half the radius along each side, one way and
//   the other.
// - A polygon counts only from its front: the query must move against its normal (back faces and
//   planes parallel to the query are passed through).
// - The query's distance to a polygon is where its line crosses the plane less the radius (the sphere's
//   front touches the plane); a probe's is where the probe crosses the plane. A crossing counts when it
//   lies between 0 and the path length plus the radius.
// - Inside test: the crossing point is inside the polygon by counting edge crossings in the two axes of
//   the plane other than its dominant one; a point outside but within collisionTolerance of an edge
//   counts as inside.
// - Distances are measured in the hit instance's frame (the query moved there and divided by its scale)
//   and brought back to world units.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct qv_Instance;
struct qv_World;
struct qv_ViewPort;

// The polygon-hit block of a result.
struct qv_CollisionPolyHit {
  int16_t poly;           // the hit polygon's index in its shape; -1 for none (a sphere hit)
  float point[3];         // the contact point: where the query's centre is when it touches (world)
  float localPoint[3];    // the crossing point on the polygon, in the instance's frame
  float normal[3];        // the polygon's unit normal, in the instance's frame
  float planeOffset;      // its plane's offset (normal . p + offset = 0)
  float distance;         // along the query, in world units, from -radius to the path length
  uint8_t colour[4];      // the colour at the crossing (read when the world asks for texels or alpha)
};

// The caller's result record. A test clears it first (hit 0, the block zeroed, its polygon -1).
struct qv_CollisionResult {
  uint8_t hit;
  qv_Instance* instance;  // the collected copy of the hit instance (its name, shape and clientRef are
                          // the instance's); valid until the next query
  qv_Pos pos;             // the hit instance's position record
  qv_CollisionPolyHit polyHit;
  int32_t distance;       // to the hit, truncated
  int32_t pathLength;     // of the query, truncated
  // What the collision responses read:
  float start[3];         // where the motion after the hit starts: the contact point
  float direction[3];     // the query's unit direction in the hit instance's frame
  float bounce[3];        // cached bounce direction (world)
  uint8_t bounceValid;
  float slide[3];         // cached slide direction (world)
  uint8_t slideValid;
};

// A record of the hit list (104 bytes in the stored design; its layout here is this record).
struct qv_CollisionHit {
  qv_Instance* instance;  // null ends the list
  qv_Pos pos;
  float distance;         // along the query (instance frame units for polygon hits); 1.8e38 once examined
  int32_t poly;           // -1 for a sphere hit
  const int32_t* prim;    // the polygon's primitive
  float point[3];         // the crossing point (instance frame)
  float normal[3];
  float planeOffset;
  uint8_t colour[4];
};

// ---- The collector ----------------------------------------------------------------------------------

// Empties the collector (count and read index 0) with its capacity and overflow code 222.
void qv_ClearCollisionShapes();
// Appends a copy of a created or attached instance (213) with dots (210) and primitives (211), unless
// it carries the not-collidable bit 0x10; 222 when the copy fills the collector. False on error.
bool qv_FeedCollisionShape(const qv_Instance* instance);
// The collector's count (the copies of the last gathering or feeding).
int32_t qv_CountCollisionShapes();

// ---- Queries ------------------------------------------------------------------------------------------

// A sphere of `radius` moving from start to end, against the world's instances whose groups share a
// bit with `groupMask` (in mode 1, or when the world filters groups); with bit 0x40000000 only active
// ones. True with the result filled when something is hit.
bool qv_TestPosCollision(qv_World* world, const float start[3], const float end[3], int32_t groupMask, float radius,
                         qv_CollisionResult* result);
// The instance moving from its position to `target` with its bounding radius plus `extraRadius`; the
// instance itself is no candidate.
bool qv_TestShapeCollision(qv_World* world, qv_Instance* instance, const float target[3], int32_t groupMask,
                           float extraRadius, qv_CollisionResult* result);
// The shape under the screen point (x, y) of the view port, looked for from the near distance to the
// near distance plus `depth`, polygon by polygon; the world's collision mode, flags and group switch
// are restored afterwards.
bool qv_PickShape(qv_ViewPort* viewPort, int32_t x, int32_t y, float depth, qv_CollisionResult* result);

// ---- Steps (exposed for tests) ------------------------------------------------------------------------

// The first hit record of the last query (the list ends at a record whose instance is null).
const qv_CollisionHit* qv_CollisionHits();
// The query's swept box, from the last query (x-min, x-max, z-min, z-max, y-min, y-max).
const float* qv_CollisionSweptBox();

// ---- Collision responses ------------------------------------------------------------------------------
// All three need the collision buffer (1103) and their pointers (106); without a hit they write nothing.
// t = max(0, path length - distance) is the motion left after the hit.

// point = start + t x bounce, bounce = d - 2 (d . n) n turned by the hit instance's angles (cached).
void qv_BounceCollidedPos(qv_CollisionResult* result, float point[3]);
// position += R(position's angles) (0, speed, 0) + inertia x bounce.
void qv_MovePosWithBouncingIntertia(qv_CollisionResult* result, qv_Pos* position, float speed, float inertia);
// slide = d - (d . n) n, unit length unless keepLength, turned by the hit instance's angles and cached;
// position = start + t x slide; with setAngles the position's angles point along the slide.
void qv_SlideCollidedPos(qv_CollisionResult* result, qv_Pos* position, bool keepLength, bool setAngles);
