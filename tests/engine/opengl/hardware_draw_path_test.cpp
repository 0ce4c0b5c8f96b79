#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/opengl/opengl_mesh.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/visibility.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/tesselator.h"
#include "tests/engine/support/ogl_scene.h"

namespace {

using namespace ogl_testing;

// What the hardware draw path asked of its draw procedures.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<float> drawnDepths;  // the depth word of each primitive drawn
};
Recorder gRecorder;

void recMeshStart(qv_ProcShapeNode*, qv_MeshState* state) {
  gRecorder.calls.push_back("mesh");
  *state = qv_MeshState{0, 0};
}
void recMeshRestore(const qv_MeshState*) {}
void recSmoothReset() { gRecorder.calls.push_back("smooth"); }
void recMaterial(int32_t m, bool alphaPass, bool) {
  gRecorder.calls.push_back((alphaPass ? "alpha material " : "material ") + std::to_string(m));
}
void recPrim(qv_ProcUniPrim* node) {
  gRecorder.calls.push_back("prim " + std::to_string(node->prim[2] & kPrimMaterialMask));
  gRecorder.drawnDepths.push_back(node->depth);
}
void recFlush() { gRecorder.calls.push_back("flush"); }

class HardwareDrawPathTest : public OpenGLSceneTest {
 protected:
  void SetUp() override {
    OpenGLSceneTest::SetUp();
    if (HasFatalFailure()) return;
    gRecorder = Recorder{};
  }
  void TearDown() override {
    qv_OGL_InstallDrawProcs();
    OpenGLSceneTest::TearDown();
  }
  // The frame's primitives generated, then both passes through the recording procedures.
  void drawRecorded() {
    qv_CheckViewPortChanged(&viewPort_);
    qv_SetViewPortGlobals(&viewPort_);
    ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
    qv_ResetCollector(&gVisibleInstances, qv_MaxViewPortOrCollisionShapeOverflow);
    for (qv_Instance* i : drawn_) ASSERT_TRUE(qv_CollectInstance(&gVisibleInstances, i));
    ASSERT_NE(qv_GenerateProjectedPrimitives(&viewPort_), nullptr) << gErrorCode;
    gHardwareDrawProcs = qv_HardwareDrawProcs{recMeshStart, recMeshRestore, recSmoothReset, recMaterial, recPrim,
                                              recPrim,      recPrim,        recPrim,        recFlush};
    qv_DrawSolidPrimitives(gAlphaPrimCount);
    ASSERT_EQ(gErrorCode, 0);
    gRecorder.calls.push_back("--");
    qv_DrawAlphaPrimitives();
    ASSERT_EQ(gErrorCode, 0);
  }
  int16_t texture(int16_t id) {
    EXPECT_TRUE(qv_NewTexture(id));
    Picture picture = solid(4, 4, 1, 2, 3);
    EXPECT_TRUE(qv_DefineTexture(id, picture.pixels.data(), 4, 4, 4, 8, picture.palette.data(), 256, "T", 0));
    return id;
  }
};

TEST_F(HardwareDrawPathTest, OpaqueChainsGoByTexture) {
  material(10, {255, 255, 255, 255}, texture(7));
  material(11, {255, 255, 255, 255}, -1);
  material(12, {255, 255, 255, 255}, texture(3));
  square(10, 5, 100, 100, 100);
  square(11, 5, 200, 100, 100);
  square(12, 5, 300, 100, 100);
  drawRecorded();
  EXPECT_EQ(gRecorder.calls,
            (std::vector<std::string>{"material 11", "mesh", "prim 11", "prim 11", "flush", "material 12", "mesh",
                                      "prim 12", "prim 12", "flush", "material 10", "mesh", "prim 10", "prim 10",
                                      "flush", "--"}));
}

TEST_F(HardwareDrawPathTest, TranslucentPrimitivesAreDrawnFarToNear) {
  material(20, {255, 0, 0, 128});
  material(21, {0, 255, 0, 128});
  material(22, {0, 0, 255, 128});
  square(20, 5, 100, 100, 100);  // mean depth 100
  square(21, 5, 300, 100, 500);  // 500: drawn first
  // A primitive of alpha 0 (the top byte of its material word full) is neither drawn nor listed.
  std::vector<qv_Prim> invisible = squarePrims(20);
  invisible[2] |= static_cast<int32_t>(0xFF000000u);
  invisible[15] |= static_cast<int32_t>(0xFF000000u);
  instance(shape(squareDots(5), invisible), worldX(400, 100), 100, worldZ(100, 100));
  // A shape of depth mode 1 and depth value 300 sorts at 300 wherever it lies.
  qv_Instance* fixed = square(22, 5, 500, 100, 50);
  fixed->shape->depthMode = 1;
  fixed->shape->depthValue = 300;
  drawRecorded();
  EXPECT_EQ(gAlphaListCount, 6);  // the invisible shape's mesh is formatted, its primitives not listed
  EXPECT_EQ(gRecorder.calls,
            (std::vector<std::string>{"mesh", "mesh", "mesh", "mesh", "--", "alpha material 21", "prim 21", "prim 21",
                                      "flush", "alpha material 22", "prim 22", "prim 22", "flush",
                                      "alpha material 20", "prim 20", "prim 20", "flush"}));
  ASSERT_EQ(gRecorder.drawnDepths.size(), 6u);
  EXPECT_FLOAT_EQ(gRecorder.drawnDepths[0], 500.0f);
  EXPECT_FLOAT_EQ(gRecorder.drawnDepths[2], 300.0f);
  EXPECT_FLOAT_EQ(gRecorder.drawnDepths[5], 100.0f);
}

// ---- Mesh formatting and bursts, on hand-made nodes ----------------------------------------------------

class OpenGLMeshTest : public OpenGLSceneTest {
 protected:
  void SetUp() override {
    OpenGLSceneTest::SetUp();
    if (HasFatalFailure()) return;
    qv_SetViewPortGlobals(&viewPort_);
    ASSERT_TRUE(qv_InitRasterizer(&viewPort_));
    material(1, {255, 255, 255, 255});
    qv_OpenGL_SetMaterial(1, false, false);
    ASSERT_EQ(gErrorCode, 0);
  }
  std::vector<uint32_t> indices() const {
    return std::vector<uint32_t>(gOGL.burstIndices, gOGL.burstIndices + gOGLMesh.burstIndices);
  }
};

TEST_F(OpenGLMeshTest, ConvexPolygonsAreFansConcaveOnesAreTesselated) {
  // A convex hexagon: four triangles that share its first vertex.
  const std::vector<qv_Prim> hexagon = {qv_TexPoly, 6, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, 4, 5, -1};
  DrawComplexPoly(6, hexagon.data(), hexagon.data() + 12);
  EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
  EXPECT_EQ(gOGLMesh.burstVertices, 6);
  // A concave pentagon (an arrow head) through the tesselator: three triangles, after the hexagon's.
  qv_ProjectedDot dots[5] = {{0, 0, 10, 0}, {100, 0, 10, 0}, {50, 30, 10, 0}, {100, 100, 10, 0}, {0, 100, 10, 0}};
  std::vector<uint8_t> storage(sizeof(qv_ProcFlatPoly) + 16, 0);
  auto* node = reinterpret_cast<qv_ProcFlatPoly*>(storage.data());
  const std::vector<qv_Prim> pentagon = {qv_TexPoly, 5 | kPrimConcaveBit, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2,
                                         0, 1, 2, 3, 4, -1};
  node->head.prim = pentagon.data();
  node->head.projDots = dots;
  node->color[0] = node->color[1] = node->color[2] = node->color[3] = 255;
  DrawFlatPoly(&node->head);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gOGLMesh.burstIndices, 12 + 9);
  for (int i = 12; i < 21; ++i) {
    EXPECT_GE(gOGL.burstIndices[i], 6u);
    EXPECT_LT(gOGL.burstIndices[i], 11u);
  }
  // Flat polygons take the node's colour, alpha 1.0 when both alphas are 255.
  EXPECT_EQ(gOGL.burstVertices[6].a, 1.0f);
  EXPECT_EQ(gOGL.burstVertices[6].r, 1.0f);
}

TEST_F(OpenGLMeshTest, VertexAlpha) {
  EXPECT_EQ(qv_OGL_VertexAlpha(255, 255), 1.0f);
  EXPECT_FLOAT_EQ(qv_OGL_VertexAlpha(128, 255), 128.0f * 255.0f / 65025.0f);
  EXPECT_FLOAT_EQ(qv_OGL_VertexAlpha(255, 64), 64.0f / 255.0f);
  EXPECT_EQ(qv_OGL_VertexAlpha(0, 255), 0.0f);
}

TEST_F(OpenGLMeshTest, MeshPlacesAndDepthModes) {
  qv_Shape* s = shape(squareDots(5), squarePrims(1));
  std::vector<qv_ProjectedDot> dots(4, qv_ProjectedDot{320, 240, 100, 0});
  qv_ProcShapeNode opaque{};
  opaque.shape = s;
  opaque.projDots = dots.data();
  qv_ProcShapeNode translucent = opaque;
  translucent.hasAlpha = 1;
  qv_MeshState state{};
  // Two opaque meshes share the same place; two translucent ones keep theirs.
  FormatMeshDots(&opaque, &state);
  EXPECT_EQ(state.firstVertex, 0);
  FormatMeshDots(&opaque, &state);
  EXPECT_EQ(state.firstVertex, 0);
  FormatMeshDots(&translucent, &state);
  EXPECT_EQ(state.firstVertex, 0);
  FormatMeshDots(&translucent, &state);
  EXPECT_EQ(state.firstVertex, 4);
  FormatMeshDots(&opaque, &state);
  EXPECT_EQ(state.firstVertex, 8);
  // Depth mode 0: w 1, z the negated depth; mode 2 pushes the vertex back by the depth value.
  EXPECT_EQ(gOGL.meshVertices[8].w, 1.0f);
  EXPECT_EQ(gOGL.meshVertices[8].z, -100.0f);
  s->depthMode = 2;
  s->depthValue = 300;
  FormatMeshDots(&opaque, &state);
  EXPECT_FLOAT_EQ(gOGL.meshVertices[8].z / gOGL.meshVertices[8].w, -400.0f);
  // Depth mode 1 puts the vertex at the depth value in 65530ths of the far distance.
  s->depthMode = 1;
  s->depthValue = 65530;
  FormatMeshDots(&opaque, &state);
  EXPECT_NEAR(-gOGL.meshVertices[8].z / gOGL.meshVertices[8].w, viewPort_.yon * 0.99928284f, 0.5f);
  // Any other mode stops the mesh with 217.
  s->depthMode = 3;
  FormatMeshDots(&opaque, &state);
  EXPECT_EQ(gErrorCode, qv_illegalShapeDepthMode);
  qv_ClearError();
}

}  // namespace
