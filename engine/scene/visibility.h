// Visibility: the view frustum of a view port and the list of instances that may appear in it.
//
// Each frame the render entry computes the frustum (qv_CalcViewFrustum) and fills gVisibleInstances
// (qv_CalcViewPortVisibility): dynamic instances are tested one by one; static ones are collected
// through the world's 2D map (world_map.h), once each, and then tested; the generators add their own
// copies. The per-instance test puts the bounding sphere (position, radius) against the frustum's box
// and its five planes, and optionally drops instances whose projected size is too small.
#pragma once

#include <cstdint>

#include "engine/scene/instance_collector.h"

struct qv_ViewPort;
struct qv_Instance;
struct qv_World;

// The visible-instance collector: every visibility pass points it at the engine start's visible-shape
// table gVisShapesTab (capacity the preference maxVisShapes; the table has two records more) with
// overflow error 222. Its records are valid until the next visibility pass.
extern qv_InstanceCollector gVisibleInstances;
// The collision collector of the map's collision queries: the engine collision module points its
// items and capacity at its own storage (without, nothing is collected).
extern qv_InstanceCollector gCollisionInstances;

// Computes frustumBox, frustumPlanes and frustumCorners of the view port's camera (400 without a
// world; nothing when frustumCulling is off).
void qv_CalcViewFrustum(qv_ViewPort* viewPort);
// Fills gVisibleInstances for the view port (302 for a mapped world that is not done, 304 for an
// unknown map type) and calls the world's active generators; the cursor ends at 0.
void qv_CalcViewPortVisibility(qv_ViewPort* viewPort);
// True when the instance's bounding sphere may be seen by the current view port (the one whose
// visibility is being computed): box and planes, and with `sizeCulling` the size test.
bool qv_StaticShapeVisible(const qv_Instance* instance, bool sizeCulling);
// The same test against a given view port (its frustum computed).
bool qv_SphereVisible(const qv_ViewPort* viewPort, const qv_Instance* instance, bool sizeCulling);

// Collision queries over the map (used by the engine collision module): the static instances of the
// cells along the widened path, once each, into gCollisionInstances; then the generators'.
void CollectShapesOnPath(qv_World* world, const int32_t path[4], int32_t halfWidth, int32_t groupMask);
void CollectGeneratorShapesOnPath(qv_World* world, const int32_t path[4], int32_t halfWidth,
                                  int32_t groupMask);
// Rewind, next record (the overflow error when none is left), and whether the cursor reached the end.
void qv_ResetCollisionShapes();
qv_Instance* qv_NextCollisionShape();
bool qv_CollisionShapesDone();
