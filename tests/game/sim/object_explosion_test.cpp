// One step of an object's shape explosion on a started engine: the time grows by gFrameFactor x 30,
// from 1001 on the explosion ends and the callback goes; an engine error ends the program.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/scene/explosion.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "game/racer/game_object.h"
#include "game/sim/object_utilities.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/support/world_fixture.h"

namespace {

void someCallback(GameObject*) {}

class ObjectExplosion : public world_testing::WorldFixture {
 protected:
  void TearDown() override {
    gFrameFactor = 1.0f;
    WorldFixture::TearDown();
  }
};

TEST_F(ObjectExplosion, StepsUntilTheEndAndEndsTheProgramOnAnEngineError) {
  mountSampleData();
  defineCommonMaterials();
  // Two triangles of material 1 sharing an edge.
  std::vector<qv_Dot> dots = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {0, 10, 0, 0, 0}, {10, 10, 0, 0, 0},
                              {kDotEndMarkerX, 0, 0, 0, 0}};
  std::vector<qv_Prim> prims = {qv_TexTri, 3, 1, 0, 256, 0, 0, 0, 256, 0, 1, 2, kPrimListEnd,
                                qv_TexTri, 3, 1, 0, 256, 0, 0, 0, 256, 1, 3, 2, kPrimListEnd, kPrimStreamEnd};
  qv_Shape shape;
  std::memset(&shape, 0, sizeof shape);
  qv_InitShape(&shape);
  shape.flags |= kShapeExplodable;
  shape.dots = dots.data();
  shape.prims = prims.data();
  ASSERT_TRUE(qv_NewShapeExt(&shape));
  GameObject o;
  std::memset(&o.instance, 0, sizeof o.instance);
  qv_InitInstance(&o.instance);
  o.instance.shape = &shape;
  ASSERT_TRUE(qv_NewInstance(&o.instance));
  qv_StartShapeExplosion(&o.instance);
  ASSERT_EQ(gErrorCode, 0);
  o.updateCallback = someCallback;

  gFrameFactor = 10.0f;  // 300 a step
  float time = 100.0f;
  const float expected[] = {400.0f, 700.0f, 1000.0f, 1300.0f};
  for (float t : expected) {
    shapeExplosionStep(&o, &time);
    EXPECT_EQ(gErrorCode, 0);
    EXPECT_EQ(time, t);
    EXPECT_EQ(qv_IsShapeExploding(&o.instance), t < 1001.0f) << t;
    EXPECT_EQ(o.updateCallback, t < 1001.0f ? &someCallback : nullptr) << t;
  }
  // No explosion running any more: the next step is an engine error, which ends the program.
  EXPECT_EQ(fatalMessage([&] { shapeExplosionStep(&o, &time); }), "qv_ExplodeShape error");
  qv_ClearError();
  qv_ReleaseInstance(&o.instance);
  qv_ReleaseShape(&shape);
}

}  // namespace
