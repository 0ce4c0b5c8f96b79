// The view frustum and the visible-instance list: instance by instance, through the 2D world map,
// and from the generators.
#include "engine/scene/visibility.h"

#include <cmath>
#include <vector>

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/base/prefs.h"
#include "engine/scene/generator.h"
#include "engine/scene/instance.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/shape_ops.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "engine/scene/world_map.h"

namespace {

// The view port whose visibility is being computed (qv_StaticShapeVisible tests against it).
const qv_ViewPort* gVisibilityViewPort = nullptr;

// The raster handed to generators.
int32_t gGeneratorRaster[2 * kFatRasterMaxRows];

// Camera space to world: turned by the camera's angles, moved by its position.
void toWorld(const qv_Pos& camera, float x, float y, float z, float out[3]) {
  qv_RotateVectorCopy(camera.angles[0], camera.angles[1], camera.angles[2], x, y, z, out);
  out[0] += camera.x;
  out[1] += camera.y;
  out[2] += camera.z;
}

void setPlane(float plane[4], const float p1[3], const float p2[3], const float p3[3]) {
  qv_Plane p;
  qv_PlaneFromPoints(&p, p1, p2, p3);
  plane[0] = p.nx;
  plane[1] = p.ny;
  plane[2] = p.nz;
  plane[3] = p.d;
}

// The eight corners' x and y truncated, absolute or relative to an origin.
void cornerDots(const qv_ViewPort* viewPort, int32_t originX, int32_t originY, int32_t dots[16]) {
  for (int i = 0; i < 8; ++i) {
    const double x = static_cast<double>(viewPort->frustumCorners[i][0]) - originX;
    const double y = static_cast<double>(viewPort->frustumCorners[i][1]) - originY;
    dots[2 * i] = static_cast<int32_t>(std::fmax(std::fmin(x, 2.0e9), -2.0e9));
    dots[2 * i + 1] = static_cast<int32_t>(std::fmax(std::fmin(y, 2.0e9), -2.0e9));
  }
}

// An up-to-date radius before an instance is copied.
void refreshRadius(qv_Instance* instance) {
  if ((instance->flags & kInstanceRadiusStale) != 0 ||
      (instance->shape != nullptr && (instance->shape->flags & kShapeChanged) != 0)) {
    qv_GetInstanceRadius(instance);
  }
}

bool drawable(const qv_Instance* instance) {
  return (instance->flags & kInstanceActive) != 0 && (instance->flags & kInstanceNoShape) == 0 &&
         instance->shape != nullptr;
}

// Instance by instance (SelectVisibleShapes2).
void selectVisible(const qv_ViewPort* viewPort, qv_Instance* list) {
  for (qv_Instance* i = list; i != nullptr; i = i->next) {
    QV_REQUIRE(i->next != i, qv_InstanceLinkInfiniteLoop, );
    i->flags &= static_cast<uint8_t>(~kInstanceDirty);
    if (!drawable(i)) continue;
    ++qv_Statistics.dynamicShapeVisibilityTests;
    QV_CALL(refreshRadius(i), );
    if (!qv_SphereVisible(viewPort, i, viewPort->sizeCulling != 0)) continue;
    QV_CALL(qv_CollectInstance(&gVisibleInstances, i), );
  }
}

// Every active instance with a shape (SelectAllShapes2).
void selectAll(qv_Instance* list) {
  for (qv_Instance* i = list; i != nullptr; i = i->next) {
    QV_REQUIRE(i->next != i, qv_InstanceLinkInfiniteLoop, );
    i->flags &= static_cast<uint8_t>(~kInstanceDirty);
    if (!drawable(i)) continue;
    QV_CALL(refreshRadius(i), );
    QV_CALL(qv_CollectInstance(&gVisibleInstances, i), );
  }
}

// The instances of the raster's cells, each once (Send2DMapVerticalShapeList), in cell order. With
// `capacity` >= 0 the walk stops once that many are gathered and reports the overflow code, as a
// collector of that capacity would.
bool gatherCells(qv_WorldMap* map, int32_t firstRow, int32_t rowCount, bool activeOnly, int32_t capacity,
                 int16_t overflowError, std::vector<qv_Instance*>& out) {
  out.clear();
  ++gInstancePass;
  for (int32_t k = 0; k < rowCount; ++k) {
    const int32_t row = firstRow + k;
    const int32_t first = map->rasterizedMap[2 * k];
    const int32_t last = map->rasterizedMap[2 * k + 1];
    if (first < 0) continue;
    for (int32_t col = first; col <= last; ++col) {
      QV_REQUIRE_INT(row >= 0 && row < map->vBlocks && col < map->hBlocks, qv_SendOneShapeMapOverflow, row, false);
      for (qv_MapNode* n = map->gridPtr[static_cast<int64_t>(row) * map->hBlocks + col]; n != nullptr; n = n->next) {
        qv_Instance* i = n->instance;
        if (i->processStamp == gInstancePass) continue;
        i->processStamp = gInstancePass;
        if ((i->flags & kInstanceNoShape) != 0 || i->shape == nullptr) continue;
        if (activeOnly && (i->flags & kInstanceActive) == 0) continue;
        QV_CALL(refreshRadius(i), false);
        if (capacity >= 0 && static_cast<int64_t>(out.size()) >= capacity) {
          qv_Error(overflowError);  // no room at all
          return false;
        }
        out.push_back(i);
        if (capacity >= 0 && static_cast<int64_t>(out.size()) == capacity) {
          qv_Error(overflowError);  // the record that fills the last slot is kept
          return false;
        }
      }
    }
  }
  return true;
}

// Copies the gathered records into the collector (which has room for them: gatherCells stopped at
// its capacity).
void append(qv_InstanceCollector* collector, const std::vector<qv_Instance*>& records) {
  if (collector->items == nullptr) return;
  for (qv_Instance* i : records) {
    if (collector->count >= collector->capacity) return;
    collector->items[collector->count++] = *i;
  }
}

// The cells' instances straight into a collector.
void collectCells(qv_WorldMap* map, int32_t firstRow, int32_t rowCount, qv_InstanceCollector* collector) {
  static std::vector<qv_Instance*> gathered;
  gatherCells(map, firstRow, rowCount, false, collector->capacity - collector->count, collector->overflowError,
              gathered);
  append(collector, gathered);
}

// Through the map (SelectShapes): the cells' instances are gathered, then each is tested; one that
// fails is replaced by the last one gathered, which is tested in its place. The test runs on the
// gathered pointers and only the survivors are copied, in the order that procedure leaves them.
void selectThroughMap(const qv_ViewPort* viewPort, qv_WorldMap* map) {
  static std::vector<qv_Instance*> gathered;
  int32_t dots[16];
  cornerDots(viewPort, map->originX, map->originY, dots);
  int32_t firstRow = 0;
  int32_t rowCount = 0;
  QV_CALL(RasterizeFrustumOnMap(dots, 8, map->rasterizedMap, map->rowStart, map->rowLimit, true, map->hBlocks,
                                map->blockSize, map->blockShift, &firstRow, &rowCount), );
  qv_InstanceCollector& list = gVisibleInstances;
  if (!gatherCells(map, firstRow, rowCount, true, list.capacity - list.count, list.overflowError, gathered)) {
    append(&list, gathered);  // stopped on a full list: it holds what was gathered, untested
    return;
  }
  const bool sizeCulling = viewPort->sizeCulling != 0;
  size_t count = gathered.size();
  for (size_t i = 0; i < count;) {
    if (qv_SphereVisible(viewPort, gathered[i], sizeCulling)) {
      ++i;
    } else {
      gathered[i] = gathered[--count];
    }
  }
  for (size_t i = 0; i < count; ++i) list.items[list.count++] = *gathered[i];
}

// One generator call (DoGenCall): the frustum outline (8 corner dots) or the widened path onto the
// generator's own grid, unclipped.
void callGenerator(qv_Generator* copy, const int32_t* dotsOrPath, bool collision, int32_t halfWidth) {
  int32_t firstRow = 0;
  int32_t rowCount = 0;
  if (collision) {
    QV_CALL(RasterizeLineOnMap(dotsOrPath, halfWidth, gGeneratorRaster, 0, 0, false, 0, copy->blockSize,
                               copy->blockShift, &firstRow, &rowCount), );
  } else {
    QV_CALL(RasterizeFrustumOnMap(dotsOrPath, 8, gGeneratorRaster, 0, 0, false, 0, copy->blockSize,
                                  copy->blockShift, &firstRow, &rowCount), );
  }
  copy->raster = gGeneratorRaster;
  copy->firstRow = firstRow;
  copy->rowCount = rowCount;
  QV_REQUIRE(copy->proc != nullptr, qv_MissingGeneratorProcPtr, );
  copy->proc(copy);
}

void selectWithGenerators(const qv_ViewPort* viewPort, qv_World* world) {
  int32_t dots[16];
  cornerDots(viewPort, 0, 0, dots);
  for (qv_Generator* g = world->generators; g != nullptr; g = g->next) {
    QV_REQUIRE(g->next != g, qv_InstanceLinkInfiniteLoop, );
    if (g->active == 0) continue;
    qv_Generator copy = *g;
    copy.collector = &gVisibleInstances;
    QV_CALL(callGenerator(&copy, dots, false, 0), );
  }
}

// Drops the collision records whose groups miss the mask (or, with bit 30 of the mask, that are
// inactive), the last record taking each one's place.
void removeBadGroups(int32_t mask) {
  for (int32_t i = 0; i < gCollisionInstances.count;) {
    const qv_Instance& r = gCollisionInstances.items[i];
    const bool bad = (r.collisionGroups & mask) == 0 || ((mask & (1 << 30)) != 0 && (r.flags & kInstanceActive) == 0);
    if (bad) {
      qv_RemoveCollected(&gCollisionInstances, i);
    } else {
      ++i;
    }
  }
}

}  // namespace

bool qv_SphereVisible(const qv_ViewPort* viewPort, const qv_Instance* instance, bool sizeCulling) {
  const float x = instance->pos.x;
  const float y = instance->pos.y;
  const float z = instance->pos.z;
  const float r = instance->radius;
  const float* box = viewPort->frustumBox;
  if (x + r < box[kBoxXMin] || x - r > box[kBoxXMax] || z + r < box[kBoxZMin] || z - r > box[kBoxZMax] ||
      y + r < box[kBoxYMin] || y - r > box[kBoxYMax]) {
    return false;
  }
  for (const float* p : viewPort->frustumPlanes) {
    if (p[0] * x + p[1] * y + p[2] * z + p[3] > r) return false;
  }
  if (sizeCulling) {
    // Depth along the viewing direction: +y turned by the camera's first two angles.
    const qv_Angle a1 = viewPort->camera.angles[0];
    const qv_Angle a2 = viewPort->camera.angles[1];
    const float fx = -qv_Sin(a1) * qv_Cos(a2);
    const float fy = qv_Cos(a1) * qv_Cos(a2);
    const float fz = qv_Sin(a2);
    const float depth = (x - viewPort->camera.x) * fx + (y - viewPort->camera.y) * fy + (z - viewPort->camera.z) * fz;
    const float pixels = static_cast<float>(viewPort->minPixelSize + instance->sizeBias);
    if (depth >= viewPort->hither && depth * pixels >= 2.0f * r * viewPort->projScale) return false;
  }
  return true;
}

bool qv_StaticShapeVisible(const qv_Instance* instance, bool sizeCulling) {
  QV_TRACE("qv_StaticShapeVisible");
  QV_REQUIRE_PTRS(false, instance, gVisibilityViewPort);
  return qv_SphereVisible(gVisibilityViewPort, instance, sizeCulling);
}

void qv_CalcViewFrustum(qv_ViewPort* viewPort) {
  QV_TRACE("qv_CalcViewFrustum");
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->world != nullptr, qv_MissingWorld, );
  if (viewPort->frustumCulling == 0) return;
  QV_CALL(qv_SetViewPortGlobals(viewPort), );
  gVisibilityViewPort = viewPort;

  const int32_t cx = viewPort->workCenterX;
  const int32_t cy = viewPort->workCenterY;
  const int32_t ax = viewPort->workAspectX != 0 ? viewPort->workAspectX : 1;
  const int32_t ay = viewPort->workAspectY != 0 ? viewPort->workAspectY : 1;
  const int32_t w = viewPort->workWidth;
  const int32_t h = viewPort->workHeight;
  const float focal = viewPort->focal;
  // Screen corners at depth focal (left-top, right-top, right-bottom, left-bottom).
  const float left = static_cast<float>(-cx * 100 / ax);
  const float right = static_cast<float>((w - cx) * 100 / ax);
  const float top = static_cast<float>(cy * 100 / ay);
  const float bottom = static_cast<float>((cy - h) * 100 / ay);
  const float screen[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};

  const qv_Pos& camera = viewPort->camera;
  const float eye[3] = {camera.x, camera.y, camera.z};
  float screenWorld[4][3];
  const float nearScale = focal != 0.0f ? viewPort->hither / focal : 0.0f;
  const float farScale = focal != 0.0f ? viewPort->yon / focal : 0.0f;
  for (int i = 0; i < 4; ++i) {
    toWorld(camera, screen[i][0], focal, screen[i][1], screenWorld[i]);
    toWorld(camera, screen[i][0] * nearScale, viewPort->hither, screen[i][1] * nearScale, viewPort->frustumCorners[i]);
    toWorld(camera, screen[i][0] * farScale, viewPort->yon, screen[i][1] * farScale, viewPort->frustumCorners[4 + i]);
  }
  enum { kLT = 0, kRT = 1, kRB = 2, kLB = 3 };
  setPlane(viewPort->frustumPlanes[0], eye, screenWorld[kLT], screenWorld[kLB]);  // left
  setPlane(viewPort->frustumPlanes[1], eye, screenWorld[kRB], screenWorld[kRT]);  // right
  setPlane(viewPort->frustumPlanes[2], eye, screenWorld[kRT], screenWorld[kLT]);  // top
  setPlane(viewPort->frustumPlanes[3], eye, screenWorld[kLB], screenWorld[kRB]);  // bottom
  float far0[3];
  float far1[3];
  float far2[3];
  toWorld(camera, 0.0f, viewPort->yon, 0.0f, far0);
  toWorld(camera, -128.0f, viewPort->yon, 128.0f, far1);
  toWorld(camera, 128.0f, viewPort->yon, 128.0f, far2);
  setPlane(viewPort->frustumPlanes[4], far0, far1, far2);

  float* box = viewPort->frustumBox;
  qv_EmptyBBox(box);
  for (const float* c : viewPort->frustumCorners) {
    box[kBoxXMin] = std::fmin(box[kBoxXMin], c[0]);
    box[kBoxXMax] = std::fmax(box[kBoxXMax], c[0]);
    box[kBoxYMin] = std::fmin(box[kBoxYMin], c[1]);
    box[kBoxYMax] = std::fmax(box[kBoxYMax], c[1]);
    box[kBoxZMin] = std::fmin(box[kBoxZMin], c[2]);
    box[kBoxZMax] = std::fmax(box[kBoxZMax], c[2]);
  }
}

void qv_CalcViewPortVisibility(qv_ViewPort* viewPort) {
  QV_TRACE("qv_CalcViewPortVisibility");
  QV_REQUIRE_PTRS(, viewPort);
  qv_World* world = viewPort->world;
  QV_REQUIRE(world != nullptr, qv_MissingWorld, );
  QV_REQUIRE(!(world->mapType == kWorldMap2D && world->done == 0), qv_WorldWasntDone, );
  gVisibilityViewPort = viewPort;

  gVisibleInstances.items = gVisShapesTab;
  gVisibleInstances.capacity = gVisShapesTab != nullptr ? qv_AppPrefs.maxVisShapes : 0;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);

  if (viewPort->frustumCulling != 0) {
    if (world->done != 0 && world->worldMap != nullptr) {
      QV_REQUIRE_INT(world->mapType == kWorldMap2D, qv_illegalWorldMapType, world->mapType, );
      QV_CALL(selectThroughMap(viewPort, world->worldMap), );
    } else {
      QV_CALL(selectVisible(viewPort, world->staticInstances), );
    }
    QV_CALL(selectVisible(viewPort, world->dynamicInstances), );
  } else {
    QV_CALL(selectAll(world->staticInstances), );
    QV_CALL(selectAll(world->dynamicInstances), );
  }
  QV_CALL(selectWithGenerators(viewPort, world), );
  gVisibleInstances.cursor = 0;
}

void CollectShapesOnPath(qv_World* world, const int32_t path[4], int32_t halfWidth, int32_t groupMask) {
  QV_TRACE("CollectShapesOnPath");
  QV_REQUIRE_PTRS(, world, path);
  qv_ResetCollector(&gCollisionInstances, gCollisionInstances.overflowError);
  qv_WorldMap* map = world->worldMap;
  QV_REQUIRE(map != nullptr, qv_CollectNeeds2DWorldMap, );
  int32_t firstRow = 0;
  int32_t rowCount = 0;
  QV_CALL(RasterizeLineOn2DWorldMap(world, path, halfWidth, &firstRow, &rowCount), );
  QV_CALL(collectCells(map, firstRow, rowCount, &gCollisionInstances), );
  gCollisionInstances.cursor = 0;
  if (world->groupFilter != 0) removeBadGroups(groupMask);
}

void CollectGeneratorShapesOnPath(qv_World* world, const int32_t path[4], int32_t halfWidth, int32_t groupMask) {
  QV_TRACE("CollectGeneratorShapesOnPath");
  QV_REQUIRE_PTRS(, world, path);
  for (qv_Generator* g = world->generators; g != nullptr; g = g->next) {
    QV_REQUIRE(g->next != g, qv_InstanceLinkInfiniteLoop, );
    if (g->active == 0) continue;
    if (world->groupFilter != 0 && (g->groupMask & groupMask) == 0) continue;
    qv_Generator copy = *g;
    copy.collector = &gCollisionInstances;
    QV_CALL(callGenerator(&copy, path, true, halfWidth), );
  }
  if (world->groupFilter != 0) removeBadGroups(groupMask);
}
