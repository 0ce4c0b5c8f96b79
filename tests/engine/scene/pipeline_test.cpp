// The pipeline into processed primitives: the buffer of small scenes walked node by node, culling,
// the near plane, sprites, id tables, chains, the two world paths and the projection queries.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/scene/pipeline.h"
#include "engine/base/statistics.h"
#include "engine/scene/visibility.h"
#include "tests/engine/support/mesh_recorder.h"
#include "tests/engine/support/render_fixture.h"

namespace {

using render_test::prims;
using render_test::RenderTest;
using render_test::squareDots;
using render_test::squarePrims;
using render_test::tags;

// A stream of sprites: (material, dot, width, height) each.
std::vector<qv_Prim> spritePrims(std::initializer_list<std::array<float, 4>> sprites) {
  std::vector<qv_Prim> words;
  for (const auto& s : sprites) {
    int32_t w, h;
    std::memcpy(&w, &s[2], sizeof w);
    std::memcpy(&h, &s[3], sizeof h);
    words.insert(words.end(), {qv_Sprite, 1, static_cast<int32_t>(s[0]), w, h, static_cast<int32_t>(s[1]), kPrimListEnd});
  }
  words.push_back(kPrimStreamEnd);
  return words;
}

class PipelineTest : public RenderTest {};

TEST_F(PipelineTest, AnEmptyWorldGivesOnlyTheEndNode) {
  setVisible({});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(list, reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer));
  EXPECT_EQ(tags(list), " END");
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(gPrimIDCount, 17);
  EXPECT_EQ(gNonFlatIDCount, 16);
  // Ids 1..16 are the masks'.
  EXPECT_EQ(gIDtoComplexIDnPixelTab[1], 0x40000000);
  EXPECT_EQ(gIDtoComplexIDnPixelTab[16], 0x4000000F);
}

TEST_F(PipelineTest, ASmallSceneWalksShapeByShape) {
  material(1);            // untextured: flat ids
  material(2, 3);         // textured: non-flat ids
  qv_Shape* square = shape(squareDots(10), squarePrims(1));
  qv_Shape* textured = shape(squareDots(10), squarePrims(2));
  qv_Instance* a = instance(square, 0, 100, 0);
  qv_Instance* b = instance(textured, 40, 100, 0);
  setVisible({a, b});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(tags(list), "SHIN MDIF UPRI UPRI SHIN MDIF UPRI UPRI  END");

  std::vector<qv_ProcNode*> nodes = render_test::walk(list);
  // Successors follow at their strides from the buffer's start.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(nodes[1]) - reinterpret_cast<uint8_t*>(nodes[0]), 48);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(nodes[2]) - reinterpret_cast<uint8_t*>(nodes[1]), 32);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(nodes[3]) - reinterpret_cast<uint8_t*>(nodes[2]), 64);
  for (qv_ProcNode* n : nodes) EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % 16, 0u);

  auto* shin = reinterpret_cast<qv_ProcShapeNode*>(nodes[0]);
  EXPECT_EQ(shin->shape, square);
  EXPECT_EQ(shin->projDots, qv_ProjDotsBuffer());
  EXPECT_EQ(shin->isSprite, 0);
  EXPECT_EQ(shin->hasAlpha, 0);
  auto* diff = reinterpret_cast<qv_MeshDiffNode*>(nodes[1]);
  EXPECT_EQ(diff->shapeNode, shin);
  EXPECT_EQ(diff->link.next, nodes[2]);
  EXPECT_EQ(qv_MeshDiffChainHead(1), diff);  // flat chain of material 1
  EXPECT_EQ(diff->nextInChain, nullptr);
  EXPECT_EQ(qv_MeshDiffChainHead(2), reinterpret_cast<qv_MeshDiffNode*>(nodes[5]));

  std::vector<qv_ProcUniPrim*> p = prims(list);
  ASSERT_EQ(p.size(), 4u);
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i]->id, 17 + static_cast<int32_t>(i));
  EXPECT_EQ(p[0]->prim, square->prims);
  EXPECT_EQ(p[0]->projDots, qv_ProjDotsBuffer());
  EXPECT_EQ(p[2]->projDots, qv_ProjDotsBuffer() + 4);
  EXPECT_EQ(p[0]->flags, 0);
  // Screen corners of the first square: x 288 / 352, y 272 (bottom) / 208 (top): twice the area is 64 x 64.
  EXPECT_FLOAT_EQ(p[0]->area, 4096.0f);
  EXPECT_FLOAT_EQ(p[1]->area, 4096.0f);
  const qv_ProjectedDot* d = qv_ProjDotsBuffer();
  EXPECT_FLOAT_EQ(d[0].x, 288.0f);
  EXPECT_FLOAT_EQ(d[0].y, 272.0f);
  EXPECT_FLOAT_EQ(d[2].x, 352.0f);
  EXPECT_FLOAT_EQ(d[2].y, 208.0f);
  EXPECT_FLOAT_EQ(d[0].depth, 100.0f);
  EXPECT_FLOAT_EQ(d[0].invDepth, 20000.0f / (65530.0f * 100.0f));

  // Id tables: flat ids map to themselves, textured ones to their non-flat index.
  EXPECT_EQ(gIDtoComplexIDnPixelTab[17], 17);
  EXPECT_EQ(gIDtoComplexIDnPixelTab[19], 0x40000000 | 16);
  EXPECT_EQ(gIDtoComplexIDnPixelTab[20], 0x40000000 | 17);
  EXPECT_EQ(gNonFlatIDtoProcPrimPtr[16], p[2]);
  EXPECT_EQ(gNonFlatIDtoProcPrimPtr[17], p[3]);
  EXPECT_EQ(gPrimIDCount, 21);
  EXPECT_EQ(gNonFlatIDCount, 18);
  EXPECT_EQ(qv_Statistics.inInstances, 2);
  EXPECT_EQ(qv_Statistics.inPolys, 4);
  EXPECT_EQ(qv_Statistics.outPolys, 4);
  EXPECT_EQ(qv_Statistics.projectedDots, 8);
}

TEST_F(PipelineTest, BackFacesAreCulledOnlyWhenShapeAndViewAgree) {
  material(1);
  // The square seen from behind: the camera looks at its back.
  std::vector<qv_Dot> back = squareDots(10);
  std::swap(back[1], back[3]);
  struct Case {
    const char* name;
    uint8_t shapeFlags;
    uint8_t viewCulling;
    size_t prims;
    float area;
  };
  const Case cases[] = {{"both cull", kShapeCull, 1, 0, 0.0f},
                        {"view does not", kShapeCull, 0, 2, kProcPrimNoArea},
                        {"shape does not", 0, 1, 2, kProcPrimNoArea}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_Instance* i = instance(shape(back, squarePrims(1), c.shapeFlags), 0, 100, 0);
    viewPort_.backFaceCulling = c.viewCulling;
    setVisible({i});
    qv_ProcNode* list = generate();
    ASSERT_EQ(gErrorCode, 0);
    std::vector<qv_ProcUniPrim*> p = prims(list);
    ASSERT_EQ(p.size(), c.prims);
    for (qv_ProcUniPrim* prim : p) EXPECT_EQ(prim->area, c.area);
    // A culled shape keeps its 'SHIN' node; the end follows it.
    EXPECT_EQ(tags(list).substr(0, 4), "SHIN");
  }
}

TEST_F(PipelineTest, NearPlaneCrossingUsesThePlaneAgainstTheCamera) {
  material(1);
  // A floor triangle below the camera reaching from behind the near plane (y 2) to far ahead (y 300).
  const std::vector<qv_Dot> up = {{-50, 2, -50, 0, 0}, {50, 2, -50, 0, 0}, {0, 300, -50, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
  const std::vector<qv_Prim> tri = {qv_TexTri, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, kPrimListEnd, kPrimStreamEnd};
  const std::vector<qv_Prim> flipped = {qv_TexTri, 3, 1, 0, 0, 0, 0, 0, 0, 0, 2, 1, kPrimListEnd, kPrimStreamEnd};
  qv_Shape* facingUp = shape(up, tri);
  qv_Shape* facingDown = shape(up, flipped);
  ASSERT_GT(facingUp->polyPlanes[0].nz, 0.9f);
  ASSERT_LT(facingDown->polyPlanes[0].nz, -0.9f);

  setVisible({instance(facingUp, 0, 0, 0), instance(facingDown, 0, 0, 0)});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  std::vector<qv_ProcUniPrim*> p = prims(list);
  ASSERT_EQ(p.size(), 1u);  // the floor seen from above; its underside is dropped
  EXPECT_EQ(p[0]->prim, facingUp->prims);
  EXPECT_EQ(p[0]->area, kProcPrimNoArea);
  // The two dots at depth 2 carry the near bit alone.
  EXPECT_EQ(gDotIDToClipFlagsTab[0], kClipNear);
}

TEST_F(PipelineTest, ShapesWhollyOutsideOnePlaneWriteNothing) {
  material(1);
  qv_Shape* square = shape(squareDots(10), squarePrims(1));
  // Wholly left of the screen: no node, no projected dots consumed.
  qv_Instance* left = instance(square, -1000, 100, 0);
  qv_Instance* inView = instance(square, 0, 100, 0);
  setVisible({left, inView});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(tags(list), "SHIN MDIF UPRI UPRI  END");
  EXPECT_EQ(reinterpret_cast<qv_ProcShapeNode*>(list)->projDots, qv_ProjDotsBuffer());
  // Straddling the left edge: one dot inside is enough.
  setVisible({instance(square, -105, 100, 0)});
  EXPECT_EQ(tags(generate()).substr(0, 4), "SHIN");
}

TEST_F(PipelineTest, ADotAtDepthZeroIsProjectedAtDepthOneTenth) {
  material(1);
  const std::vector<qv_Dot> dots = {{0, 0, 0, 0, 0}, {10, 100, 0, 0, 0}, {0, 100, 10, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
  const std::vector<qv_Prim> tri = {qv_TexTri, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, kPrimListEnd, kPrimStreamEnd};
  setVisible({instance(shape(dots, tri), 0, 0, 0)});
  generate();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_FLOAT_EQ(qv_ProjDotsBuffer()[0].depth, 0.1f);
  EXPECT_EQ(gDotIDToClipFlagsTab[0], kClipNear);
}

TEST_F(PipelineTest, SpritesAreCulledOneByOne) {
  material(4);
  // Sprite dots in camera space (depth 100): screen x = 320 + 3.2 x, y = 240 - 3.2 z; a 20-unit sprite
  // is 64 pixels wide.
  const std::vector<qv_Dot> dots = {
      {0, 100, 0, 0, 0},     // 0: centre of the screen
      {-105, 100, 0, 0, 0},  // 1: centre at x = -16, but reaching to x = +16
      {-120, 100, 0, 0, 0},  // 2: centre at x = -64: wholly left
      {0, 5, 0, 0, 0},       // 3: in front of the near plane
      {0, 100, -90, 0, 0},   // 4: centre at y = 528: wholly below (480 + 32 < 528)
      {0, 100, -80, 0, 0},   // 5: centre at y = 496, reaching up to 464
      {kDotEndMarkerX, 0, 0, 0, 0}};
  const std::vector<qv_Prim> stream =
      spritePrims({{4, 0, 20, 10}, {4, 1, 20, 10}, {4, 2, 20, 10}, {4, 3, 20, 10}, {4, 4, 20, 20}, {4, 5, 20, 20}});
  qv_Shape* sprites = shape(dots, stream, 0);
  setVisible({instance(sprites, 0, 0, 0)});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(tags(list), "SHIN MDIF UPRI UPRI UPRI  END");
  std::vector<qv_ProcUniPrim*> p = prims(list);
  ASSERT_EQ(p.size(), 3u);
  const qv_Prim* expected[] = {sprites->prims, sprites->prims + 7, sprites->prims + 35};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i]->prim, expected[i]) << i;
  auto* s = reinterpret_cast<qv_ProcSprite*>(p[0]);
  EXPECT_FLOAT_EQ(s->head.area, -1.0f);
  EXPECT_FLOAT_EQ(s->width, 64.0f);
  EXPECT_FLOAT_EQ(s->height, 32.0f);
  EXPECT_FLOAT_EQ(s->head.depth, 20000.0f / (65530.0f * 100.0f));
  auto* shin = reinterpret_cast<qv_ProcShapeNode*>(list);
  EXPECT_EQ(shin->isSprite, 1);
  EXPECT_EQ(shin->hasAlpha, 1);  // always under the hardware renderers
  // Sprites are non-flat.
  EXPECT_EQ(gIDtoComplexIDnPixelTab[17], 0x40000000 | 16);
  EXPECT_EQ(gNonFlatIDtoProcPrimPtr[18], p[2]);
  EXPECT_EQ(qv_Statistics.inSprites, 6);
  EXPECT_EQ(qv_Statistics.outSprites, 3);
  // The whole sprite shape keeps its dots even when every sprite is culled.
  EXPECT_EQ(qv_Statistics.projectedDots, 6);

  // Depth modes: 1 the fixed depth value, 2 pushed back by it.
  sprites->depthMode = 1;
  sprites->depthValue = 500;
  generate();
  EXPECT_FLOAT_EQ(reinterpret_cast<qv_ProcSprite*>(prims(reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer))[0])->head.depth,
                  1.0f / 500.0f);
  sprites->depthMode = 2;
  generate();
  EXPECT_NEAR(prims(reinterpret_cast<qv_ProcNode*>(gProcPrimBuffer))[0]->depth,
              1.0f / (500.0f + 65530.0f * 100.0f / 20000.0f), 1e-9);
}

TEST_F(PipelineTest, TranslucencyAndTransparency) {
  material(1, 5);   // textured
  material(2);      // untextured
  material(3, 5);
  gMaterialTab[3].emission[3] = 0;  // alpha 0: nothing drawn
  qv_UpdateMaterialFlags(3);
  qv_Shape* own = shape(squareDots(10), squarePrims(1));
  own->prims[2] |= 0x40 << 24;  // the first triangle's own alpha byte makes it translucent
  qv_Instance* a = instance(own, 0, 100, 0);
  qv_Instance* b = instance(shape(squareDots(10), squarePrims(3)), 0, 100, 0);
  qv_Instance* c = instance(shape(squareDots(10), squarePrims(2)), 0, 100, 0);
  setVisible({a, b, c});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(tags(list), "SHIN MDIF UPRI UPRI SHIN SHIN MDIF UPRI UPRI  END");
  std::vector<qv_ProcNode*> nodes = render_test::walk(list);
  EXPECT_EQ(reinterpret_cast<qv_ProcShapeNode*>(nodes[0])->hasAlpha, 1);
  EXPECT_EQ(reinterpret_cast<qv_ProcShapeNode*>(nodes[5])->hasAlpha, 0);
  EXPECT_EQ(gIDtoAlphaFlagTab[17], 1);
  EXPECT_EQ(gNonFlatIDtoAlphaFlagTab[16], 1);
  EXPECT_EQ(gIDtoAlphaFlagTab[18], 0);
  EXPECT_EQ(gAlphaPrimCount, 1);
  EXPECT_EQ(qv_Statistics.alphaPrims, 1);
  EXPECT_EQ(gPrimIDCount, 21);  // the transparent square took no ids
}

TEST_F(PipelineTest, MaterialChecks) {
  material(1);
  struct Case {
    int32_t material;
    int16_t code;
  };
  const uint8_t white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(qv_NewMaterial(7));
  ASSERT_TRUE(qv_DefineColorMaterial(7, white, white, white, white, "colour only"));
  const Case cases[] = {{63, qv_MaterialNotActive}, {7, qv_illegalNonCompositeMaterial}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    qv_Shape* s = shape(squareDots(10), squarePrims(1));
    s->prims[2] = c.material;  // after creation: the stream checks at creation would refuse it
    setVisible({instance(s, 0, 100, 0)});
    EXPECT_EQ(generate(), nullptr);
    EXPECT_EQ(gErrorCode, c.code);
    qv_ClearError();
  }
}

TEST_F(PipelineTest, TooManyPrimitivesForTheFrame) {
  material(1);
  qv_Shape* square = shape(squareDots(10), squarePrims(1));
  std::vector<qv_Instance*> many(7500, instance(square, 0, 100, 0));  // 15000 triangles + 17 ids
  setVisible(many);
  EXPECT_EQ(generate(), nullptr);
  EXPECT_EQ(gErrorCode, qv_MaxViewPortPrimOverflow);
}

TEST_F(PipelineTest, HardwarePathGroupsInstancesByShapeLaterListedFirst) {
  material(1);
  qv_Shape* s = shape(squareDots(10), squarePrims(1));
  qv_Shape* t = shape(squareDots(10), squarePrims(1));
  qv_Instance* a = instance(s, -50, 100, 0);
  qv_Instance* b = instance(t, 0, 100, 0);
  qv_Instance* c = instance(s, 50, 100, 0);
  setVisible({a, b, c});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  std::vector<float> xs;
  for (qv_ProcNode* n : render_test::walk(list)) {
    if (n->tag != kProcTagShape) continue;
    auto* shin = reinterpret_cast<qv_ProcShapeNode*>(n);
    xs.push_back(shin->projDots[0].x);
  }
  // s: c then a; then t: b. Dot 0 of each square lies 10 units left of its instance.
  const std::vector<float> expected = {320 + 3.2f * 40, 320 - 3.2f * 60, 320 - 3.2f * 10};
  ASSERT_EQ(xs.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3) << i;
  EXPECT_EQ(s->reservedWord1, -1);
  // Both material-1 runs are on chain 1, in drawing order.
  qv_MeshDiffNode* head = qv_MeshDiffChainHead(1);
  int runs = 0;
  for (qv_MeshDiffNode* m = head; m != nullptr; m = m->nextInChain) ++runs;
  EXPECT_EQ(runs, 3);
}

TEST_F(PipelineTest, SmoothShapesUseTheSecondHalfOfTheChains) {
  for (int32_t m : {5, 9}) material(m);
  std::vector<qv_SmoothNormal> normals(4, qv_SmoothNormal{0, -1, 0});
  qv_Shape* smooth = shape(squareDots(10), squarePrims(5), kShapeCull | kShapeSmooth, normals);
  setVisible({instance(smooth, 0, 100, 0)});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(gHighestMaterialID, 9);
  EXPECT_EQ(gMeshDiffChainCount, 21);
  EXPECT_EQ(qv_MeshDiffChainHead(5), nullptr);
  ASSERT_NE(qv_MeshDiffChainHead(15), nullptr);
  std::vector<qv_ProcNode*> nodes = render_test::walk(list);
  EXPECT_EQ(qv_MeshDiffChainHead(15), reinterpret_cast<qv_MeshDiffNode*>(nodes[1]));
  std::vector<qv_ProcUniPrim*> p = prims(list);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0]->flags, kProcPrimSmooth);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(p[1]) - reinterpret_cast<uint8_t*>(p[0]), 96);
}

class SoftPipelineTest : public RenderTest {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
};

TEST_F(SoftPipelineTest, SoftwarePathKeepsListOrderAndPlacesTheBackdropByPass) {
  material(1);
  qv_Shape* s = shape(squareDots(10), squarePrims(1));
  qv_Shape* sky = shape(squareDots(1000), squarePrims(1));
  qv_Instance* a = instance(s, -50, 100, 0);
  qv_Instance* b = instance(s, 50, 100, 0);
  qv_Instance* backdrop = instance(sky, 0, 5000, 0);
  world_.backDrop = backdrop;
  world_.backDropOn = 1;
  viewPort_.camera.y = -100;  // the backdrop travels with the camera: at y 4900
  setVisible({a, b});

  struct Case {
    int16_t pass;
    std::vector<qv_Shape*> shapes;
  };
  const Case cases[] = {{kRenderPassSingle, {s, s, sky}}, {kRenderPassScene, {s, s}}, {kRenderPassBackdrop, {sky}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    viewPort_.pass = c.pass;
    test_support::resetMeshRecorder();
    qv_ProcNode* list = generate();
    ASSERT_EQ(gErrorCode, 0);
    std::vector<qv_Shape*> shapes;
    for (qv_ProcNode* n : render_test::walk(list)) {
      if (n->tag == kProcTagShape) shapes.push_back(reinterpret_cast<qv_ProcShapeNode*>(n)->shape);
    }
    EXPECT_EQ(shapes, c.shapes);
    EXPECT_EQ(test_support::gMeshRecord.calls, static_cast<int32_t>(c.shapes.size()));
  }
  EXPECT_EQ(sky->depthMode, 1);
  EXPECT_EQ(sky->depthValue, 0xFFFE);
  EXPECT_EQ(sky->flags & kShapeCull, 0);
  // First list entry: x of instance a's dot 0 seen from y -100 (depth 200).
  EXPECT_NEAR(qv_ProjDotsBuffer()[0].depth, 4900.0f + 100.0f, 1e-2);  // the backdrop alone in the last pass

  // The backdrop pass needs the switch and an active backdrop.
  world_.backDropOn = 0;
  viewPort_.pass = kRenderPassBackdrop;
  EXPECT_EQ(generate(), nullptr);
  EXPECT_EQ(gErrorCode, qv_MissingBackDropShape);
  qv_ClearError();
  world_.backDropOn = 1;
  backdrop->flags &= static_cast<uint8_t>(~kInstanceActive);
  EXPECT_EQ(generate(), nullptr);
  EXPECT_EQ(gErrorCode, qv_BackDropShapeNotActive);
  qv_ClearError();
  // ... while a single pass passes over an inactive one.
  viewPort_.pass = kRenderPassSingle;
  EXPECT_NE(generate(), nullptr);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(PipelineTest, HardwarePathListsTheBackdropWithTheScene) {
  material(1);
  qv_Shape* sky = shape(squareDots(1000), squarePrims(1));
  world_.backDrop = instance(sky, 0, 5000, 0);
  world_.backDropOn = 1;
  setVisible({});
  qv_ProcNode* list = generate();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(tags(list), "SHIN MDIF UPRI UPRI  END");
  EXPECT_EQ(gVisibleInstances.count, 1);
  world_.backDrop = nullptr;
  EXPECT_EQ(generate(), nullptr);
  EXPECT_EQ(gErrorCode, qv_MissingBackDropShape);
}

TEST_F(PipelineTest, InactiveViewPortOrWorldGiveNothing) {
  viewPort_.active = 0;
  EXPECT_EQ(qv_GenerateProjectedPrimitives(&viewPort_), nullptr);
  EXPECT_EQ(gErrorCode, 0);
  viewPort_.active = 1;
  world_.active = 0;
  EXPECT_EQ(qv_GenerateProjectedPrimitives(&viewPort_), nullptr);
  EXPECT_EQ(gErrorCode, 0);
  world_.active = 1;
  viewPort_.world = nullptr;
  EXPECT_EQ(qv_GenerateProjectedPrimitives(&viewPort_), nullptr);
  EXPECT_EQ(gErrorCode, qv_MissingWorld);
  qv_ClearError();
  viewPort_.world = &world_;
  EXPECT_EQ(qv_GenerateProjectedPrimitives(nullptr), nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

// ---- Queries ------------------------------------------------------------------------------------------

TEST_F(PipelineTest, ProjDotMatchesHandComputedValues) {
  struct Case {
    float camera[3];
    uint16_t heading;
    float point[3];
    float expected[3];
    bool onScreen;
  };
  // Camera at the origin looking along +y: x = 320 + 320 X / Y, y = 240 - 320 Z / Y.
  // Heading a quarter turn (0x4000) looks along -x: depth = -X, right = +Y.
  const Case cases[] = {
      {{0, 0, 0}, 0, {10, 100, 5}, {352, 224, 100}, true},
      {{0, 0, 0}, 0, {0, 100, -80}, {320, 496, 100}, false},   // below the screen
      {{0, 0, 0}, 0, {0, 5, 0}, {320, 240, 5}, false},          // nearer than hither
      {{0, 0, 0}, 0, {0, 30000, 0}, {320, 240, 30000}, false},  // beyond yon
      {{10, 20, 30}, 0, {20, 120, 30}, {352, 240, 100}, true},
      {{0, 0, 0}, 0x4000, {-100, -50, 0}, {160, 240, 100}, true},
  };
  for (const Case& c : cases) {
    viewPort_.camera = qv_Pos{c.camera[0], c.camera[1], c.camera[2], {c.heading, 0, 0}};
    float p[3] = {c.point[0], c.point[1], c.point[2]};
    EXPECT_EQ(qv_ProjDot(&viewPort_, p), c.onScreen);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expected[k], 1e-3) << k;
  }
}

TEST_F(PipelineTest, InstanceProjRectMatchesHandComputedValues) {
  material(1);
  qv_Instance* i = instance(shape(squareDots(10), squarePrims(1)), 0, 100, 0);
  int32_t rect[4] = {9, 9, 9, 9};
  qv_GetInstanceProjRect(i, &viewPort_, rect);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{288, 208, 352, 272}));
  EXPECT_EQ(qv_GetInstanceProjDotsPtr(i, &viewPort_), qv_ProjDotsBuffer());

  // Half off the left edge: clamped to 0.
  i->pos.x = -100;  // dots at x -110 and -90: screen -32 and 32
  qv_GetInstanceProjRect(i, &viewPort_, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 208, 32, 272}));
  // Wholly off screen, or inactive: zero.
  i->pos.x = -1000;
  qv_GetInstanceProjRect(i, &viewPort_, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(qv_GetInstanceProjDotsPtr(i, &viewPort_), nullptr);
  i->pos.x = 0;
  i->flags &= static_cast<uint8_t>(~kInstanceActive);
  qv_GetInstanceProjRect(i, &viewPort_, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
