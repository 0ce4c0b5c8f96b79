/*
 * Builds small worlds whose objects land at chosen window positions, then renders them. A test
 * defines materials, places squares or sprites through shape() and instance(), and calls
 * renderFrame(). The fixture keeps the shapes and instances it creates, and the world and viewport
 * refer to each other's data by pointer, so these must stay in place until TearDown.
 */
#include "tests/engine/support/ogl_scene.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/system/engine_start.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/render_entry.h"
#include "engine/scene/visibility.h"

namespace ogl_testing {

// Corners run around the square in the x-z plane, facing along y, with side 2h. The marker dot
// ends the list.
std::vector<qv_Dot> squareDots(float h) {
  return {{-h, 0, -h, 0, 0}, {h, 0, -h, 0, 0}, {h, 0, h, 0, 0}, {-h, 0, h, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
}

// Two triangles, 0-1-2 and 0-2-3, share the diagonal. Each lists three u values, then three v
// values, then the dot indices, so corner 0 gets (0, 256) and corner 2 gets (256, 0) in both.
std::vector<qv_Prim> squarePrims(int32_t material) {
  return {qv_TexTri, 3, material, 0, 256, 256, 256, 256, 0, 0, 1, 2, kPrimListEnd,
          qv_TexTri, 3, material, 0, 256, 0, 256, 0, 0, 0, 2, 3, kPrimListEnd, kPrimStreamEnd};
}

// Inverts a projection centred on (320, 240) with a scale of 320. At depth y = 200, sx = 480 gives
// x = 100 and sy = 80 gives z = 100; z grows upwards while sy grows downwards.
float worldX(float sx, float y) { return (sx - 320.0f) * y / 320.0f; }
float worldZ(float sy, float y) { return (240.0f - sy) * y / 320.0f; }

void OpenGLSceneTest::adjustPrefs() {
  qv_AppPrefs.procPrimBufferSize = 204800;
  qv_AppPrefs.maxProjDots = 4000;
  qv_AppPrefs.maxVisShapes = 200;
  qv_AppPrefs.maxInstances = 200;
  qv_AppPrefs.maxProjPrims = 2000;
  qv_AppPrefs.maxMaterials = 64;
  qv_AppPrefs.collisionBufferSize = 0;
}

void OpenGLSceneTest::SetUp() {
  OpenGLTest::SetUp();
  // A failed ASSERT in the base only leaves the base function, so without this check the world
  // would be built on an engine that did not start.
  if (HasFatalFailure()) return;
  qv_InitWorld(&world_);
  qv_NewWorld(&world_);
  world_.ambientPercent = 0;
  qv_InitViewPort(&viewPort_);
  viewPort_.width = kWidth;
  viewPort_.height = kHeight;
  viewPort_.rowBytes = kWidth * 2;
  viewPort_.world = &world_;
  qv_NewViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  // Points the collector at the engine's table, so this has to come after the engine start.
  gVisibleInstances.items = gVisShapesTab;
  gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
}

// Shapes are released and the collector is detached first, while the engine is still running; the
// base call then shuts it down.
void OpenGLSceneTest::TearDown() {
  qv_ClearError();
  for (qv_Shape& s : shapes_) {
    if (s.state == kShapeCreated) qv_ReleaseShape(&s);
  }
  gVisibleInstances.items = nullptr;
  gVisibleInstances.capacity = 0;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
  OpenGLTest::TearDown();
}

// All the colour is in the emission; the other components are black.
void OpenGLSceneTest::material(int32_t id, Rgba emission, int16_t texture) {
  const uint8_t e[4] = {emission.r, emission.g, emission.b, emission.a};
  const uint8_t black[4] = {0, 0, 0, 255};
  ASSERT_TRUE(qv_NewMaterial(id));
  ASSERT_TRUE(qv_DefineMaterial(id, texture, e, black, black, black, "scene"));
}

qv_Shape* OpenGLSceneTest::shape(const std::vector<qv_Dot>& dots, const std::vector<qv_Prim>& prims, uint8_t flags,
                                  const std::vector<qv_SmoothNormal>& normals) {
  shapes_.emplace_back();
  qv_Shape* s = &shapes_.back();
  // The new element is cleared before initialisation, and the fields are set before qv_NewShapeExt
  // reads them.
  std::memset(s, 0, sizeof *s);
  qv_InitShape(s);
  std::vector<qv_Dot> d = dots;
  std::vector<qv_Prim> p = prims;
  s->dots = d.data();
  s->prims = p.data();
  std::vector<qv_SmoothNormal> n = normals;
  s->flags = flags;
  if (!n.empty()) {
    s->flags |= kShapeSmooth;
    s->smoothNormals = n.data();
  }
  EXPECT_TRUE(qv_NewShapeExt(s)) << gErrorCode;
  return s;
}

qv_Instance* OpenGLSceneTest::instance(qv_Shape* shape, float x, float y, float z) {
  instances_.emplace_back();
  qv_Instance* i = &instances_.back();
  std::memset(i, 0, sizeof *i);
  qv_InitInstance(i);
  i->shape = shape;
  i->pos.x = x;
  i->pos.y = y;
  i->pos.z = z;
  i->flags |= kInstanceDisplaceable;
  EXPECT_TRUE(qv_NewInstance(i));
  qv_AttachInstanceToWorld(&world_, i);
  EXPECT_EQ(gErrorCode, 0);
  drawn_.push_back(i);
  return i;
}

// A half side h spans h x 320 / y pixels: h = 10 at y = 200 reaches 16 pixels each way from (sx,
// sy).
qv_Instance* OpenGLSceneTest::square(int32_t m, float h, float sx, float sy, float y) {
  return instance(shape(squareDots(h), squarePrims(m)), worldX(sx, y), y, worldZ(sy, y));
}

qv_Instance* OpenGLSceneTest::sprite(int32_t m, float width, float height, float sx, float sy, float y) {
  std::vector<qv_Dot> dots = {{0, 0, 0, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
  qv_Prim w, h;
  // The primitive stream holds integers, so the float's bits are copied unchanged: 1.0 is stored
  // as 0x3F800000, where a conversion would store 1.
  std::memcpy(&w, &width, sizeof w);
  std::memcpy(&h, &height, sizeof h);
  std::vector<qv_Prim> prims = {qv_Sprite, 1, m, w, h, 0, kPrimListEnd, kPrimStreamEnd};
  return instance(shape(dots, prims), worldX(sx, y), y, worldZ(sy, y));
}

void OpenGLSceneTest::renderFrame() {
  ASSERT_EQ(gErrorCode, 0);
  // Skipped once the world is marked done, so a test can render several frames.
  if (!world_.done) qv_WorldDone(&world_);
  qv_RenderViewPort(&viewPort_);
}

}  // namespace ogl_testing
