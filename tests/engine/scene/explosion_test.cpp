// Shape explosions: start, randomize, explode and end on an explodable shape, their refusals, and a
// start that runs out of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/random_gen.h"
#include "engine/scene/explosion.h"
#include "engine/scene/instance.h"
#include "engine/system/engine_start.h"
#include "tests/engine/support/scene_fixture.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Takes a two-triangle shape through an explosion and back. Starting swaps the shape's dots,
// primitives and planes for working copies in which no two triangles share a dot; randomizing sets
// the motion, exploding moves the working dots to a given time, and ending puts the original
// arrays back. That order is required, and the calls refuse a shape that is not explodable or not
// started. They also depend on a work buffer that the engine sets up at its own start, on the
// random generator and on the global error code.
class ExplosionTest : public scene_test::SceneTest {
 protected:
  // Two triangles sharing the edge (1, 2), material 1.
  qv_Instance* pair(uint8_t shapeFlags = kShapeExplodable) {
    // Four dots serve six triangle corners, which is why the tests expect six dots once the shape
    // is exploding.
    dots_.push_back(shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
    prims_.push_back(StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {1, 3, 2}).build());
    shapes_.emplace_back();
    qv_Shape* shape = &shapes_.back();
    EXPECT_TRUE(shape_test::createShape(shape, dots_.back(), prims_.back(), shapeFlags));
    return instance(shape, 0, 0, 0);
  }
  std::vector<int16_t>& codes() { return scene_test::errorLog().codes; }
};

// Returns a copy, because the shape's dots change with the next step and are replaced when the
// explosion ends. The count must not exceed the shape's current number of dots.
std::vector<qv_Dot> dotsOf(const qv_Shape& shape, int32_t count) {
  return std::vector<qv_Dot>(shape.dots, shape.dots + count);
}

TEST_F(ExplosionTest, StartGivesEveryPolygonItsOwnDotsAndEndGivesTheShapeBack) {
  qv_Instance* inst = pair();
  qv_Shape* shape = inst->shape;
  qv_Dot* ownDots = shape->dots;
  qv_Prim* ownPrims = shape->prims;
  qv_PolyPlane* ownPlanes = shape->polyPlanes;
  const uint8_t ownFlags = shape->flags;
  // Makes sure that the flag was set at first; otherwise finding it cleared after the start would
  // prove nothing.
  ASSERT_NE(ownFlags & kShapeCull, 0);

  qv_StartShapeExplosion(inst);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_TRUE(qv_IsShapeExploding(inst));
  EXPECT_EQ(shape->dotCount, 6);
  // Counts the dots in the array itself, so the stored count and the array's end have to agree.
  EXPECT_EQ(qv_CountDots_LL(shape->dots), 6);
  EXPECT_EQ(shape->flags & kShapeCull, 0);
  EXPECT_NE(shape->flags & kShapeChanged, 0);
  const auto prims = shape_test::primsOf(shape->prims);
  ASSERT_EQ(prims.size(), 2u);
  // Corner indices begin at word 9 of each primitive. The corners {0, 1, 2} and {1, 3, 2} are
  // renumbered to run from 0 to 5 without sharing.
  EXPECT_EQ(std::vector<int32_t>(prims[0].begin() + 9, prims[0].end()), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(std::vector<int32_t>(prims[1].begin() + 9, prims[1].end()), (std::vector<int32_t>{3, 4, 5}));
  // Dot 4 is the second triangle's copy of the shared dot 3 (10, 10, 0).
  EXPECT_FLOAT_EQ(shape->dots[4].x, 10);
  EXPECT_FLOAT_EQ(shape->dots[4].y, 10);

  // Starting again changes nothing and allocates nothing.
  qv_Dot* working = shape->dots;
  // The first allocation would now fail, so a second start that allocated anything would leave an
  // out-of-memory error behind.
  qv_FailAllocationAfter(1);
  qv_StartShapeExplosion(inst);
  qv_FailAllocationAfter(0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(shape->dots, working);

  qv_EndShapeExplosion(inst);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_FALSE(qv_IsShapeExploding(inst));
  // The addresses are compared, not the contents: the original arrays themselves must return, not
  // copies of them.
  EXPECT_EQ(shape->dots, ownDots);
  EXPECT_EQ(shape->prims, ownPrims);
  EXPECT_EQ(shape->polyPlanes, ownPlanes);
  EXPECT_EQ(shape->dotCount, 4);
  EXPECT_EQ(shape->flags & kShapeCull, ownFlags & kShapeCull);
}

TEST_F(ExplosionTest, TimeHundredIsRestAndTheTrianglesPartLater) {
  qv_Instance* inst = pair();
  // The seed below belongs to this generator, so it has to be the one the engine calls for the
  // result to be repeatable.
  qv_SetRandomProc(qvu_RandomRange);
  qvu_SetRandomSeed(7);
  qv_StartShapeExplosion(inst);
  qv_RandomizeShapeExplosion(inst, 80, 30, 6371);
  ASSERT_EQ(gErrorCode, 0);
  // Taken after randomizing and before the first step, so it shows the triangles still in place.
  const std::vector<qv_Dot> rest = dotsOf(*inst->shape, 6);

  // Progress counts from time 100: it is 0 here and 1 at time 200, so this step must not move any
  // dot.
  qv_ExplodeShape(inst, 100.0f);
  ASSERT_EQ(gErrorCode, 0);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(inst->shape->dots[i].x, rest[static_cast<size_t>(i)].x) << i;
    EXPECT_FLOAT_EQ(inst->shape->dots[i].y, rest[static_cast<size_t>(i)].y) << i;
    EXPECT_FLOAT_EQ(inst->shape->dots[i].z, rest[static_cast<size_t>(i)].z) << i;
  }
  // Later, the two copies of each shared dot are no longer together.
  qv_ExplodeShape(inst, 700.0f);
  const qv_Dot* d = inst->shape->dots;
  // Dots 1 and 3 are the two copies of the original dot 1. The sum of their differences along the
  // axes is 0 while they are together.
  const float apart = std::fabs(d[1].x - d[3].x) + std::fabs(d[1].y - d[3].y) + std::fabs(d[1].z - d[3].z);
  EXPECT_GT(apart, 0.5f);
  qv_EndShapeExplosion(inst);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(ExplosionTest, TheSameSeedGivesTheSameExplosion) {
  qv_Instance* inst = pair();
  qv_SetRandomProc(qvu_RandomRange);
  std::vector<qv_Dot> runs[2];
  for (auto& run : runs) {
    // The seed is set again before each run, and ending the explosion restores the shape, so both
    // runs start from the same state.
    qvu_SetRandomSeed(1234);
    qv_StartShapeExplosion(inst);
    qv_RandomizeShapeExplosion(inst, 80, 30, 6371);
    qv_ExplodeShape(inst, 430.0f);
    ASSERT_EQ(gErrorCode, 0);
    run = dotsOf(*inst->shape, 6);
    qv_EndShapeExplosion(inst);
  }
  EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), sizeof(qv_Dot) * 6), 0);
}

TEST_F(ExplosionTest, AHandComputedStep) {
  qv_Instance* inst = pair();
  qv_StartShapeExplosion(inst);
  // The state exists once the explosion has started. Writing one triangle's motion by hand
  // replaces random values with known ones, and it covers dots 0 to 2; the second triangle is not
  // checked.
  qv_ExplosionState* state = inst->shape->explosion;
  // Triangle 0 about (0, 0, 0): speed 2, a quarter turn about z per 256ths of progress at t = 256.
  state->polys[0] = qv_ExplosionPoly{0, 0, 0, 0x4000, 0, 0, 2};
  qv_ExplodeShape(inst, 200.0f);  // progress 1: t = 256, k = 3
  ASSERT_EQ(gErrorCode, 0);
  // Dot 1 (10, 0, 0) turned a quarter about z: (0, 10, 0); the centre stays at the origin.
  EXPECT_NEAR(inst->shape->dots[1].x, 0.0f, 1e-3f);
  EXPECT_NEAR(inst->shape->dots[1].y, 10.0f, 1e-3f);
  qv_EndShapeExplosion(inst);
}

TEST_F(ExplosionTest, Refusals) {
  using Op = void (*)(qv_Instance*);
  const Op ops[] = {[](qv_Instance* i) { qv_StartShapeExplosion(i); },
                    [](qv_Instance* i) { qv_RandomizeShapeExplosion(i, 80, 30, 6371); },
                    [](qv_Instance* i) { qv_ExplodeShape(i, 200.0f); },
                    [](qv_Instance* i) { qv_EndShapeExplosion(i); }};
  // Created without the explodable flag. It has not been started either, so the code expected
  // below shows that the flag is checked first.
  qv_Instance* plain = pair(0);
  qv_Instance* inst = pair();
  for (size_t k = 0; k < 4; ++k) {
    qv_ClearError();
    ops[k](plain);
    EXPECT_EQ(gErrorCode, qv_ShapeIsntExplodable) << k;
    // A start on the explodable shape would succeed, and the three operations after it would then
    // no longer be refused.
    if (k == 0) continue;  // the other three need a started explosion
    qv_ClearError();
    ops[k](inst);
    EXPECT_EQ(gErrorCode, qv_ShapeExplosionWasntStarted) << k;
  }
  qv_ClearError();
  EXPECT_FALSE(qv_IsShapeExploding(nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);

  // The work buffer: a second start, and the stop twice.
  qv_ClearError();
  qv_InitExplosionBuffer(16);
  EXPECT_EQ(gErrorCode, qv_ExplosionsAlreadyInitialized);
  qv_ClearError();
  // Stops the buffer that the engine started, so that the explosion start below finds none.
  qv_ExitExplosionBuffer();
  EXPECT_EQ(gErrorCode, 0);
  qv_StartShapeExplosion(inst);
  EXPECT_EQ(gErrorCode, qv_ExplosionsWerentInitialized);
  qv_ClearError();
  qv_ExitExplosionBuffer();
  EXPECT_EQ(gErrorCode, qv_ExplosionsWerentInitialized);
  qv_ClearError();
  // Without this the engine's own shutdown would try to stop a buffer that is already gone and
  // report an error.
  qv_InitExplosionBuffer(qv_AppPrefs.maxShapeDots);  // for the engine's stop
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(ExplosionTest, AStartWithoutMemoryLeavesTheShapeAsItWas) {
  qv_Instance* inst = pair();
  qv_Shape* shape = inst->shape;
  qv_Dot* ownDots = shape->dots;
  const uint8_t flags = shape->flags;
  // Makes the first to the sixth allocation fail in turn, so the start has to undo a different
  // amount of work in each round. The limit depends on the start making at least six allocations:
  // with fewer, the last rounds would succeed and the expected error would be missing.
  for (int32_t failing = 1; failing <= 6; ++failing) {
    qv_ClearError();
    qv_FailAllocationAfter(failing);
    qv_StartShapeExplosion(inst);
    // Disarmed before the checks, so the failure stays confined to the start.
    qv_FailAllocationAfter(0);
    EXPECT_EQ(gErrorCode, qv_OutOfMemory) << failing;
    EXPECT_FALSE(qv_IsShapeExploding(inst));
    EXPECT_EQ(shape->dots, ownDots);
    EXPECT_EQ(shape->flags, flags);
  }
  // The leak checker of the test run sees whether anything was lost.
}

TEST_F(ExplosionTest, ReleasingAnExplodingShapeEndsTheExplosion) {
  qv_Instance* inst = pair();
  qv_StartShapeExplosion(inst);
  ASSERT_TRUE(qv_ReleaseShape(inst->shape));
  // The shape record belongs to the fixture and can still be read after its contents are released.
  EXPECT_EQ(inst->shape->explosion, nullptr);
}

}  // namespace
