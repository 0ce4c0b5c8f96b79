// Shape lighting and environment mapping on the nodes of small scenes: a square of two triangles at
// (0, 100, 0) facing the camera at the origin; triangle 0's light normal sits at its anchor dot,
// (10, 100, -10) in the world.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/scene/env_map.h"
#include "engine/scene/pipeline.h"
#include "tests/engine/support/mesh_recorder.h"
#include "tests/engine/support/render_fixture.h"

namespace {

using render_test::colorOf;
using render_test::prims;
using render_test::RenderTest;
using render_test::Rgba;
using render_test::squareDots;
using render_test::squarePrims;
using render_test::vertexColorOf;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The four bytes of a colour, for comparisons.
std::array<int, 4> rgba(Rgba c) { return {c.r, c.g, c.b, c.a}; }
std::array<int, 4> color(int r, int g, int b, int a) { return {r, g, b, a}; }

class LightingTest : public RenderTest {
 protected:
  // The square of `materialId` lit in a one-instance frame; its triangles' nodes.
  std::vector<qv_ProcUniPrim*> litSquare(int32_t materialId, uint8_t flags = kShapeCull,
                                         const std::vector<qv_Dot>& dots = squareDots(10)) {
    setVisible({instance(shape(dots, squarePrims(materialId), flags), 0, 100, 0)});
    qv_ProcNode* list = generate();
    EXPECT_EQ(gErrorCode, 0);
    return list != nullptr ? prims(list) : std::vector<qv_ProcUniPrim*>{};
  }
  // A material lit only by its ambient reflectance under a full white world ambient.
  void fullAmbient() {
    world_.ambientColor[0] = world_.ambientColor[1] = world_.ambientColor[2] = 255;
    world_.ambientPercent = 100;
    material(1, -1, kBlack, kWhite);
  }
};

TEST_F(LightingTest, AmbientReflectanceUnderFullWorldAmbientGives254) {
  fullAmbient();
  std::vector<qv_ProcUniPrim*> p = litSquare(1);
  ASSERT_EQ(p.size(), 2u);
  for (qv_ProcUniPrim* prim : p) EXPECT_EQ(rgba(colorOf(prim)), color(254, 254, 254, 255));
  EXPECT_EQ(gIDtoComplexIDnPixelTab[17], 17);  // no pixel packing on the hardware path
  // The ambient percentage is clamped into the world.
  world_.ambientPercent = 250;
  litSquare(1);
  EXPECT_EQ(world_.ambientPercent, 100);
}

TEST_F(LightingTest, TwoLightsClampAt255) {
  material(1, -1, kBlack, kBlack, kWhite);
  light(kLightDirectional, 0, 0, 0, kWhite);  // shining along +y, onto the square
  std::vector<qv_ProcUniPrim*> p = litSquare(1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(rgba(colorOf(p[0])), color(254, 254, 254, 255));  // 255 x 255 / 256
  light(kLightDirectional, 0, 0, 0, kWhite);
  p = litSquare(1);
  EXPECT_EQ(rgba(colorOf(p[0])), color(255, 255, 255, 255));
  EXPECT_EQ(rgba(colorOf(p[1])), color(255, 255, 255, 255));
}

TEST_F(LightingTest, ASpotHalfwayBetweenItsConesGivesHalf) {
  material(1, -1, kBlack, kBlack, kWhite);
  // In front of triangle 0's light normal, nearer than the inner range, shining at it.
  qv_LightSource* spot = light(kLightSpot, 10, 50, -10, kWhite);
  spot->innerRange = 100;
  spot->outerRange = 200;
  spot->innerCone = 8192;
  spot->outerCone = 16384;
  std::vector<qv_ProcUniPrim*> p = litSquare(1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(colorOf(p[0]).r, 254);
  // Turned about z by 3/16 of a turn: the normal lies halfway between the cones.
  spot->pos.angles[0] = 12288;
  p = litSquare(1);
  EXPECT_NEAR(colorOf(p[0]).r, 127, 1);
  // Beyond the outer cone: nothing.
  spot->pos.angles[0] = 16384 + 1024;
  p = litSquare(1);
  EXPECT_EQ(colorOf(p[0]).r, 0);
}

TEST_F(LightingTest, PointLightsOutOfRangeAreSkipped) {
  material(1, -1, Rgba{10, 20, 30, 255}, kBlack, kWhite);
  qv_LightSource* far = light(kLightPoint, 0, -1000, 0, kWhite);
  far->outerRange = 50;  // 50 + the square's radius stops far short of 1100
  std::vector<qv_ProcUniPrim*> p = litSquare(1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(rgba(colorOf(p[0])), color(10, 20, 30, 255));
  // Without a range it reaches: triangle 0's normal sees it at cos 50 / sqrt(2700).
  far->outerRange = 0;
  far->innerRange = 0;
  far->pos.y = 50;
  p = litSquare(1);
  EXPECT_EQ(rgba(colorOf(p[0])), color(254, 255, 255, 255));
}

TEST_F(LightingTest, SpecularFollowsTheCameraLightSwitch) {
  material(1, -1, kBlack, kBlack, kBlack, kWhite);
  qv_LightSource* l = light(kLightDirectional, 0, 0, 0, kBlack);
  l->specular[0] = l->specular[1] = l->specular[2] = 255;
  // From the camera position the reflected ray meets the eye at cos 100 / sqrt(10200).
  std::vector<qv_ProcUniPrim*> p = litSquare(1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(colorOf(p[0]).r, 252, 1);
  // Along the camera's direction it meets it head on.
  viewPort_.cameraLight = 1;
  p = litSquare(1);
  EXPECT_EQ(colorOf(p[0]).r, 254);
}

TEST_F(LightingTest, UnculledBackFacesAreLitOnTheirCameraSide) {
  material(1, -1, kBlack, kBlack, kWhite);
  light(kLightDirectional, 0, 0, 0, kWhite);
  std::vector<qv_Dot> back = squareDots(10);
  std::swap(back[1], back[3]);  // the normals point away from the camera and the light
  std::vector<qv_ProcUniPrim*> p = litSquare(1, 0, back);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(colorOf(p[0]).r, 254);
}

TEST_F(LightingTest, EnvironmentCoordinatesAndEnvironmentTextures) {
  struct Case {
    int16_t mode;
    qv_SmoothNormal normal;
    int32_t u, v;
  };
  const Case cases[] = {
      {kEnvMapSpherical, {0, 0, 1}, 32768, 0},
      {kEnvMapFacing, {0, 0, 1}, 32768, 0},  // the camera looks straight at the instance
      {kEnvMapReflection, {0, -0.70710678f, 0.70710678f}, 32768, 0},  // the view ray bounces up
      {kEnvMapSpherical, {1, 0, 0}, 65536, 32768},
  };
  int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    material(id, 2, kWhite, kWhite, kWhite);
    gMaterialTab[id].envMapMode = c.mode;
    std::vector<qv_SmoothNormal> normals(4, c.normal);
    setVisible({instance(shape(squareDots(10), squarePrims(id), kShapeCull | kShapeSmooth, normals), 0, 100, 0)});
    std::vector<qv_ProcUniPrim*> p = prims(generate());
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_EQ(p.size(), 2u);
    for (qv_ProcUniPrim* prim : p) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(qv_ProcPrimVertex(prim, j)->envU, c.u, 2);
        EXPECT_NEAR(qv_ProcPrimVertex(prim, j)->envV, c.v, 2);
      }
    }
    ++id;
  }

  // A material with an environment texture gets neither base colour nor light.
  light(kLightDirectional, 0, 0, 0, kWhite);
  material(id, 2, kWhite, kWhite, kWhite);
  gMaterialTab[id].envMapTexture = 2;
  gMaterialTab[id].envMapMode = kEnvMapSpherical;
  std::vector<qv_SmoothNormal> normals(4, qv_SmoothNormal{0, -1, 0});
  setVisible({instance(shape(squareDots(10), squarePrims(id), kShapeCull | kShapeSmooth, normals), 0, 100, 0)});
  std::vector<qv_ProcUniPrim*> p = prims(generate());
  ASSERT_EQ(p.size(), 2u);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(rgba(vertexColorOf(p[0], j)), color(0, 0, 0, 0));
  // Without it, the vertex colours are the base colour plus the light.
  gMaterialTab[id].envMapTexture = -1;
  p = prims(generate());
  for (int j = 0; j < 3; ++j) EXPECT_EQ(rgba(vertexColorOf(p[0], j)), color(255, 255, 255, 255));

  gMaterialTab[id].envMapMode = 99;
  EXPECT_EQ(generate(), nullptr);
  EXPECT_EQ(gErrorCode, qv_illegalEnvMapMode);
}

// Identity (104): the environment texture lies as the primitive's texture does, whatever the normals
// and the instance's turn: each vertex slot takes its header entry's u, v in 65536ths. A polygon's
// slots are its reference dots'.
TEST_F(LightingTest, IdentityEnvironmentCoordinatesAreTheTextureCoordinates) {
  material(1, 2, kWhite, kWhite, kWhite);
  gMaterialTab[1].envMapTexture = 2;
  gMaterialTab[1].envMapMode = kEnvMapIdentity;
  std::vector<qv_Prim> stream = {qv_TexTri, 3, 1, -128, 384, 256, 0, 0, 1000, 0, 1, 2, kPrimListEnd,
                                 qv_TexPoly, 4, 1, 512, 0, 256, 64, 32, 16, 3, 0, 1, 0, 1, 2, 3, kPrimListEnd,
                                 kPrimStreamEnd};
  std::vector<qv_SmoothNormal> normals(4, qv_SmoothNormal{0.6f, -0.8f, 0});
  qv_Instance* square = instance(shape(squareDots(10), stream, kShapeSmooth, normals), 0, 100, 0);
  square->pos.angles[0] = 0x1234;
  setVisible({square});
  std::vector<qv_ProcUniPrim*> p = prims(generate());
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(p.size(), 2u);
  for (qv_ProcUniPrim* prim : p) {
    const int32_t* words = prim->prim;
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(qv_ProcPrimVertex(prim, j)->envU, words[3 + j] * 256) << j;
      EXPECT_EQ(qv_ProcPrimVertex(prim, j)->envV, words[6 + j] * 256) << j;
    }
  }
  EXPECT_NE(qv_ProcPrimVertex(p[0], 2)->envV, 0);  // not merely left empty
}

TEST_F(LightingTest, EnvModeAtZeroNormalCoordinates) {
  qv_Pos pos{0, 0, 0, {0, 0, 0}};
  qv_EnvView view{{0, 1, 0}, {0, 0}};
  const float up[3] = {0, 0, 1};
  int32_t u = -1, v = -1;
  qv_EnvMapCoords(kEnvMapSpherical, up, &pos, view, &u, &v);
  EXPECT_EQ(u, 32768);
  EXPECT_EQ(v, 0);
  // The instance's turn applies: a half turn about x sends up to down.
  pos.angles[1] = 0x8000;
  qv_EnvMapCoords(kEnvMapSpherical, up, &pos, view, &u, &v);
  EXPECT_EQ(u, 32768);
  EXPECT_EQ(v, 65536);
}

class SoftLightingTest : public LightingTest {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
};

TEST_F(SoftLightingTest, TheSoftwarePathHalvesColoursAndPacksPixels) {
  fullAmbient();
  std::vector<qv_ProcUniPrim*> p = litSquare(1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(rgba(colorOf(p[0])), color(127, 127, 127, 255));
  // 127 is full intensity: every channel's bits set in the 5-5-5 pixel.
  EXPECT_EQ(gIDtoComplexIDnPixelTab[p[0]->id], 0x7FFF);
  EXPECT_EQ(gIDtoComplexIDnPixelTab[p[1]->id], 0x7FFF);
  // The mesh entry got the shape's nodes right after they were lit.
  EXPECT_EQ(test_support::gMeshRecord.calls, 1);
  EXPECT_EQ(test_support::gMeshRecord.primitives, 2);
  EXPECT_EQ(test_support::gMeshRecord.lastShapeNode, reinterpret_cast<qv_ProcShapeNode*>(gProcPrimBuffer));

  // Lights are halved too: a full white directional light adds 127.
  material(2, -1, kBlack, kBlack, kWhite);
  light(kLightDirectional, 0, 0, 0, kWhite);
  p = litSquare(2);
  EXPECT_EQ(rgba(colorOf(p[0])), color(127, 127, 127, 255));
  // Red alone: only the red channel's bits.
  material(3, -1, Rgba{255, 0, 0, 255});
  p = litSquare(3);
  EXPECT_EQ(gIDtoComplexIDnPixelTab[p[0]->id], 31 << 10);
}

}  // namespace
