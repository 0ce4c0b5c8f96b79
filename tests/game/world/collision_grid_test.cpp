// The level's collision grid: world-space meshes from placed shapes, the cells their boxes cover, the
// query's gathering (each mesh once, the clamps at both edges), full cells, growth past the first
// meshes and the teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/scene/instance.h"
#include "tests/game/world/collision_test_support.h"

namespace {

using namespace collision_testing;

class CollisionGridTest : public ::testing::Test {
 protected:
  MathTables math_;
  void TearDown() override { resetCollisionWorld(); }

  // A flat square of two triangles (qv_FlatPoly primitives) of the given size, centred on the shape's
  // origin, placed at (x, y, z).
  struct Placed {
    Stream stream;
    qv_Shape shape{};
    qv_Instance instance{};
  };
  Placed* place(float x, float y, float z, float half, int32_t type = qv_FlatPoly) {
    auto p = std::make_unique<Placed>();
    p->stream = streamOf({tri({-half, -half, 0}, {half, -half, 0}, {half, half, 0}),
                          tri({-half, -half, 0}, {half, half, 0}, {-half, half, 0})},
                         type);
    p->shape.dots = p->stream.dots.data();
    p->shape.dotCount = 6;
    p->shape.prims = p->stream.words.data();
    p->shape.primCount = 2;
    p->instance.shape = &p->shape;
    p->instance.pos.x = x;
    p->instance.pos.y = y;
    p->instance.pos.z = z;
    placed_.push_back(std::move(p));
    return placed_.back().get();
  }
  bool add(CollisionGrid& grid, Placed* p, uint32_t classFlags = 4) {
    float box[6];
    computeMeshBounds(0, &p->shape, box);
    box[kBoxXMin] += p->instance.pos.x;
    box[kBoxXMax] += p->instance.pos.x;
    box[kBoxYMin] += p->instance.pos.y;
    box[kBoxYMax] += p->instance.pos.y;
    box[kBoxZMin] += p->instance.pos.z;
    box[kBoxZMax] += p->instance.pos.z;
    return grid.addMesh(&p->instance, &p->shape, box, classFlags);
  }
  static std::set<int32_t> query(CollisionGrid& grid, float x0, float x1, float y0, float y1) {
    const float box[6] = {x1, x0, y1, y0, 100, -100};
    std::set<int32_t> out;
    int32_t n = 0;
    for (CollisionBoxNode* r = grid.queryBox(0, box); r != nullptr; r = r->nextRoot) {
      for (int32_t i = 0; i < grid.meshCount(); ++i) {
        if (grid.root(i) == r) out.insert(i);
      }
      ++n;
    }
    EXPECT_EQ(n, static_cast<int32_t>(out.size()));  // each mesh once
    EXPECT_EQ(gGatheredMeshCount, n);
    return out;
  }

  std::vector<std::unique_ptr<Placed>> placed_;
};

TEST_F(CollisionGridTest, MeshesAreWorldSpaceWithWidenedBoundsAndTheirOwnTrees) {
  CollisionGrid grid(1000.0f, 1000.0f, 10, 10, 4);
  Placed* p = place(250.0f, 150.0f, 40.0f, 20.0f);
  p->instance.pos.angles[0] = 16384;  // a quarter turn: the square stays a square
  CollisionObject* before = gCollisionObjects;
  ASSERT_TRUE(add(grid, p, CO_SOFT));
  EXPECT_EQ(gCollisionObjects, before);
  EXPECT_EQ(gCollisionRoots, nullptr);
  ASSERT_EQ(grid.meshCount(), 1);
  CollisionObject* mesh = grid.mesh(0);
  EXPECT_EQ(mesh->classFlags, CO_SOFT | CO_LAYER_B);
  EXPECT_EQ(mesh->buildKind, static_cast<int32_t>(CO_SOFT));
  EXPECT_EQ(grid.root(0)->object, mesh);
  // (-20, -20) turned a quarter turn about z and moved to the position: another corner of the square.
  EXPECT_NEAR(std::fabs(mesh->triangles[0].a[0] - 250.0f), 20.0f, 1e-3);
  EXPECT_NEAR(std::fabs(mesh->triangles[0].a[1] - 150.0f), 20.0f, 1e-3);
  EXPECT_GT(std::fabs(mesh->triangles[0].a[0] - 230.0f) + std::fabs(mesh->triangles[0].a[1] - 130.0f), 1.0f);
  EXPECT_EQ(mesh->triangles[0].a[2], 40.0f);
  // Flat in z: widened by 5 on both sides.
  EXPECT_EQ(engineBoxMin(mesh->engineBounds, 2), 35.0f);
  EXPECT_EQ(engineBoxMax(mesh->engineBounds, 2), 45.0f);
  EXPECT_EQ(engineBoxMin(mesh->engineBounds, 0), 230.0f);
  // x 230..270 lies in cell 2, y 130..170 in cell 1.
  EXPECT_EQ(grid.cell(2, 1)[0], 0);
  EXPECT_EQ(grid.cell(2, 1)[1], -1);
  EXPECT_EQ(grid.cell(3, 1)[0], -1);
}

TEST_F(CollisionGridTest, OnlyFlatAndTexturedPolygonTypesAndDotsAreTaken) {
  CollisionGrid grid(1000.0f, 1000.0f, 10, 10, 4);
  EXPECT_TRUE(add(grid, place(100, 100, 0, 5, qv_TexPoly)));
  EXPECT_FALSE(add(grid, place(100, 100, 0, 5, qv_TexTri)));
  Placed* noDots = place(100, 100, 0, 5);
  noDots->shape.dots = nullptr;
  EXPECT_FALSE(add(grid, noDots));
  EXPECT_EQ(grid.meshCount(), 1);
}

TEST_F(CollisionGridTest, QueryGathersEachMeshOnceAndClampsAtTheEdges) {
  CollisionGrid grid(1000.0f, 1000.0f, 10, 10, 4);
  ASSERT_TRUE(add(grid, place(200, 50, 0, 30)));   // 0: x 170..230 -> cells 1 and 2, y cell 0
  ASSERT_TRUE(add(grid, place(20, 20, 0, 10)));    // 1: cell (0, 0)
  ASSERT_TRUE(add(grid, place(990, 990, 0, 5)));   // 2: cell (9, 9)
  ASSERT_TRUE(add(grid, place(-50, 500, 0, 10)));  // 3: x below 0: cell 0 (raised)
  EXPECT_EQ(query(grid, 150, 250, 10, 20), (std::set<int32_t>{0}));
  EXPECT_EQ(query(grid, 0, 999, 0, 99), (std::set<int32_t>{0, 1}));
  // Beyond the last cell: clamped to it.
  EXPECT_EQ(query(grid, 5000, 6000, 5000, 6000), (std::set<int32_t>{2}));
  // Reaching more than a cell below the low edge still finds the meshes of cell 0 (mend).
  EXPECT_EQ(query(grid, -300, 50, -300, 50), (std::set<int32_t>{1}));
  EXPECT_EQ(query(grid, -300, 50, 450, 550), (std::set<int32_t>{3}));
  // Wholly below the first cell: nothing.
  EXPECT_TRUE(query(grid, -300, -150, 0, 50).empty());
  EXPECT_TRUE(query(grid, 0, 50, -400, -200).empty());
}

TEST_F(CollisionGridTest, FullCellDropsSilentlyAndMeshArraysGrow) {
  CollisionGrid grid(1000.0f, 1000.0f, 10, 10, 3);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(add(grid, place(50, 50, static_cast<float>(i) * 10, 5)));
  // Many more meshes than the first cell's depth elsewhere: the arrays grow.
  for (int i = 0; i < 150; ++i) {
    ASSERT_TRUE(add(grid, place(100.0f * static_cast<float>(i % 10) + 50, 100.0f * static_cast<float>(i / 10 % 10) + 50, 0, 5)));
  }
  EXPECT_EQ(grid.meshCount(), 155);
  const int32_t* cell = grid.cell(0, 0);
  EXPECT_EQ(cell[0], 0);
  EXPECT_EQ(cell[2], 2);
  EXPECT_EQ(query(grid, 40, 60, 40, 60), (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(query(grid, 140, 160, 40, 60).size(), 2u);  // cell (1, 0): meshes 6 and 106
}

TEST_F(CollisionGridTest, DestroyFreesMeshesBeforeTheBuffersGo) {
  gCollisionGrid = new CollisionGrid(1000.0f, 1000.0f, 10, 10, 4);
  ASSERT_TRUE(add(*gCollisionGrid, place(500, 500, 0, 200)));
  gCollisionGrid->destroy();
  EXPECT_EQ(gCollisionGrid->meshCount(), 0);
  const float box[6] = {1000, 0, 1000, 0, 10, -10};
  EXPECT_EQ(gCollisionGrid->queryBox(0, box), nullptr);
  delete gCollisionGrid;
  gCollisionGrid = nullptr;
  coRemoveRecursiveBoundingBoxes();
}

TEST(CollisionGridBounds, MeshBoundsStopAtTheEndMarker) {
  MathTables math;
  const Stream s = streamOf({tri({1, 2, 3}, {-4, 5, 6}, {7, -8, 9})});
  qv_Shape shape{};
  shape.dots = const_cast<qv_Dot*>(s.dots.data());
  shape.dotCount = 3;
  float box[6];
  computeMeshBounds(0, &shape, box);
  EXPECT_EQ(box[kBoxXMin], -4);
  EXPECT_EQ(box[kBoxXMax], 7);
  EXPECT_EQ(box[kBoxYMin], -8);
  EXPECT_EQ(box[kBoxYMax], 5);
  EXPECT_EQ(box[kBoxZMin], 3);
  EXPECT_EQ(box[kBoxZMax], 9);
}

}  // namespace
