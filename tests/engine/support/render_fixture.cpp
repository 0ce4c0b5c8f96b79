/*
 * Runs rendering tests against a real engine whose renderer is replaced by the test back end.
 * SetUp starts the engine, then builds the colour port, world and view port that every test
 * shares, and points gVisibleInstances at the engine's table. A test builds materials, shapes,
 * instances and lights, chooses what is visible with setVisible, and calls generate, which returns
 * the head of a processed-primitive list. The free functions at the end turn that list into
 * vectors, text and colours that are easy to compare. TearDown undoes the set-up and leaves
 * preferences, doubles and error state reset for the next test.
 */
#include "tests/engine/support/render_fixture.h"

#include <cstring>
#include <string>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/visibility.h"
#include "engine/soft/soft_color_port.h"
#include "tests/engine/support/mesh_recorder.h"
#include "tests/doubles/game_doubles.h"

namespace render_test {

void RenderTest::SetUp() {
  game_doubles::resetGameDoubles();
  qv_ClearError();
  qv_UseTestBackEnd(rendererKind());
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = rendererKind();
  prefs.procPrimBufferSize = 2048000;
  prefs.maxProjDots = 40000;
  prefs.maxVisShapes = 10000;
  prefs.maxInstances = 4000;
  prefs.maxShapeDots = 5000;
  prefs.maxShapePrims = 4000;
  prefs.maxProjPrims = 15000;
  prefs.maxMaterials = 64;
  prefs.collisionBufferSize = 0;
  // Runs after the defaults are filled in and before they are handed to the engine, so a derived
  // fixture can override any of them.
  adjustPrefs(prefs);
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  test_support::resetMeshRecorder();  // the test back end has no rasterizer buffers
  qv_ReleaseAllMaterials();
  qv_ReleaseAllTextures();

  qv_InitColorPort(&colorPort_);
  colorPort_.depth = 16;
  ASSERT_TRUE(qv_NewColorPort(&colorPort_));
  qv_SetColorPort(&colorPort_);

  qv_InitWorld(&world_);
  qv_NewWorld(&world_);
  world_.ambientPercent = 0;

  // Two bytes per pixel: 640 * 480 * 2 = 614400 bytes, which matches the rowBytes of 1280 below. A
  // change of size or depth has to touch both.
  image_.assign(640 * 480 * 2, 0);
  qv_InitViewPort(&viewPort_);
  viewPort_.imageBuffer = image_.data();
  viewPort_.width = 640;
  viewPort_.height = 480;
  viewPort_.rowBytes = 1280;
  viewPort_.world = &world_;
  qv_NewViewPort(&viewPort_);
  ASSERT_EQ(gErrorCode, 0);
  // The collector borrows the engine's table, so its capacity must equal the maxVisShapes the
  // engine was started with.
  gVisibleInstances.items = gVisShapesTab;
  gVisibleInstances.capacity = qv_AppPrefs.maxVisShapes;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
}

void RenderTest::TearDown() {
  qv_ClearError();
  for (qv_Shape& s : shapes_) {
    // A test may have released a shape itself or failed to create it, so only shapes still in the
    // created state are released.
    if (s.state == kShapeCreated) qv_ReleaseShape(&s);
  }
  if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
  // Detached before the engine exits, so the global list keeps no pointer into the engine's table
  // between tests.
  gVisibleInstances.items = nullptr;
  gVisibleInstances.capacity = 0;
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
  qv_ClearError();
  if (qv_IsInitialized()) qv_ExitQARV();
  qv_SetBackEndProcs(rendererKind(), nullptr);
  qv_ResetAppPrefs();
  game_doubles::resetGameDoubles();
  qv_ClearError();
}

// An ASSERT failure here returns only from this helper; the calling test carries on with its next
// statement.
void RenderTest::material(int32_t id, int16_t texture, Rgba emission, Rgba ambient, Rgba diffuse, Rgba specular) {
  if (texture >= 0 && !qv_IsTextureActive(texture)) {
    ASSERT_TRUE(qv_NewTexture(texture));
  }
  const uint8_t e[4] = {emission.r, emission.g, emission.b, emission.a};
  const uint8_t a[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
  const uint8_t d[4] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
  const uint8_t s[4] = {specular.r, specular.g, specular.b, specular.a};
  ASSERT_TRUE(qv_NewMaterial(id));
  ASSERT_TRUE(qv_DefineMaterial(id, texture, e, a, d, s, "render test"));
}

qv_Shape* RenderTest::shape(const std::vector<qv_Dot>& dots, const std::vector<qv_Prim>& prims, uint8_t flags,
                            const std::vector<qv_SmoothNormal>& normals) {
  // A deque keeps its elements in place when it grows at the end, so pointers returned earlier
  // stay valid. The instances and lights rely on this too.
  shapes_.emplace_back();
  qv_Shape* s = &shapes_.back();
  std::memset(s, 0, sizeof *s);
  qv_InitShape(s);
  std::vector<qv_Dot> d = dots;
  std::vector<qv_Prim> p = prims;
  std::vector<qv_SmoothNormal> n = normals;
  s->dots = d.data();
  s->prims = p.data();
  s->flags = flags;
  if (!n.empty()) s->smoothNormals = n.data();
  EXPECT_TRUE(qv_NewShapeExt(s));
  return s;
}

qv_Instance* RenderTest::instance(qv_Shape* shape, float x, float y, float z, uint8_t extraFlags) {
  instances_.emplace_back();
  qv_Instance* i = &instances_.back();
  std::memset(i, 0, sizeof *i);
  qv_InitInstance(i);
  i->shape = shape;
  i->pos.x = x;
  i->pos.y = y;
  i->pos.z = z;
  i->flags |= extraFlags;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(qv_NewInstance(i));
  return i;
}

qv_LightSource* RenderTest::light(int16_t kind, float x, float y, float z, Rgba diffuse, Rgba ambient) {
  lights_.emplace_back();
  qv_LightSource* l = &lights_.back();
  std::memset(l, 0, sizeof *l);
  qv_InitLightSource(l);
  l->kind = kind;
  l->pos.x = x;
  l->pos.y = y;
  l->pos.z = z;
  // Only red, green and blue are taken; the alpha of both colours is ignored.
  l->diffuse[0] = diffuse.r, l->diffuse[1] = diffuse.g, l->diffuse[2] = diffuse.b;
  l->ambient[0] = ambient.r, l->ambient[1] = ambient.g, l->ambient[2] = ambient.b;
  qv_NewLightSource(l);
  qv_AttachLightSourceToWorld(&world_, l);
  EXPECT_EQ(gErrorCode, 0);
  return l;
}

void RenderTest::setVisible(std::initializer_list<qv_Instance*> instances) {
  // The explicit vector selects the other overload; passing the list on as it is would call this
  // function again without end.
  setVisible(std::vector<qv_Instance*>(instances));
}

void RenderTest::setVisible(const std::vector<qv_Instance*>& instances) {
  qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
  for (qv_Instance* i : instances) ASSERT_TRUE(qv_CollectInstance(&gVisibleInstances, i));
}

qv_ProcNode* RenderTest::generate() {
  qv_SetViewPortGlobals(&viewPort_);
  return qv_GenerateProjectedPrimitives(&viewPort_);
}

// Stops after the end node, at a null link, or once 1000001 nodes are gathered, so a list that
// loops back on itself still ends. A null list gives an empty vector.
std::vector<qv_ProcNode*> walk(qv_ProcNode* list) {
  std::vector<qv_ProcNode*> nodes;
  for (qv_ProcNode* n = list; n != nullptr; n = n->next) {
    nodes.push_back(n);
    if (n->tag == kProcTagEnd || nodes.size() > 1000000) break;
  }
  return nodes;
}

std::string tags(qv_ProcNode* list) {
  std::string text;
  for (qv_ProcNode* n : walk(list)) {
    if (!text.empty()) text += ' ';
    // A tag packs four characters with the first in the top byte: 0x55505249 gives 'U', 'P', 'R',
    // 'I'.
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((n->tag >> shift) & 0xFF);
  }
  return text;
}

std::vector<qv_ProcUniPrim*> prims(qv_ProcNode* list) {
  std::vector<qv_ProcUniPrim*> out;
  for (qv_ProcNode* n : walk(list)) {
    if (n->tag == kProcTagPrim) out.push_back(reinterpret_cast<qv_ProcUniPrim*>(n));
  }
  return out;
}

Rgba colorOf(qv_ProcUniPrim* prim) {
  const uint8_t* c = qv_ProcPrimColor(prim);
  return Rgba{c[0], c[1], c[2], c[3]};
}

Rgba vertexColorOf(qv_ProcUniPrim* prim, int vertex) {
  const uint8_t* c = qv_ProcPrimVertex(prim, vertex)->color;
  return Rgba{c[0], c[1], c[2], c[3]};
}

std::vector<qv_Dot> squareDots(float h) {
  // The corners run bottom left, bottom right, top right, top left as seen from -y. The fifth dot
  // is only the end marker.
  return {{-h, 0, -h, 0, 0}, {h, 0, -h, 0, 0}, {h, 0, h, 0, 0}, {-h, 0, h, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
}

std::vector<qv_Prim> squarePrims(int32_t material) {
  // Each triangle is type, vertex count, material, three u, three v, three dot indices and the
  // list end. Dots 0 and 2 get (0, 0) and (256, 256) in both triangles, so the texture runs across
  // the diagonal without a seam.
  return {qv_TexTri, 3, material, 0, 256, 256, 0, 0, 256, 0, 1, 2, kPrimListEnd,
          qv_TexTri, 3, material, 0, 256, 0, 0, 256, 256, 0, 2, 3, kPrimListEnd, kPrimStreamEnd};
}

}  // namespace render_test
