// Collision meshes and their box trees: the mesh limits and what a primitive stream may hold, the
// portal pairing, the split rules (10 and 11 triangles, the 70 % straddle rule, whole-number planes
// with the 0.99 gap on thin boxes), the pointer buffers' limit and the teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/base/errors.h"
#include "engine/scene/instance.h"
#include "tests/game/world/collision_test_support.h"

namespace {

using namespace collision_testing;

class CollisionMesh : public ::testing::Test {
 protected:
  void TearDown() override { resetCollisionWorld(); }
};

// n small triangles side by side along x, one unit apart.
std::vector<Tri> row(int n, float spacing = 3.0f) {
  std::vector<Tri> out;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) * spacing;
    out.push_back(tri({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}));
  }
  return out;
}

int leafCount(const CollisionBoxNode* node) {
  if (node->upper == nullptr && node->lower == nullptr && node->straddling == nullptr) return 1;
  int n = 0;
  for (const CollisionBoxNode* c : {node->upper, node->straddling, node->lower}) {
    if (c != nullptr) n += leafCount(c);
  }
  return n;
}

void collectLeafTriangles(const CollisionBoxNode* node, std::multiset<const Tri*>* out) {
  for (int32_t i = 0; i < node->triangleCount; ++i) out->insert(node->triangles[i]);
  for (const CollisionBoxNode* c : {node->upper, node->straddling, node->lower}) {
    if (c != nullptr) collectLeafTriangles(c, out);
  }
}

TEST_F(CollisionMesh, MeshLimitIs997Triangles) {
  for (int n : {997, 998}) {
    const Stream s = streamOf(row(n));
    CollisionObject* object = coBuildMeshFromSource(nullptr, s.source(), 1);
    if (n == 997) {
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->triangleCount, 997);
      EXPECT_EQ(engineBoxMax(object->engineBounds, 0), 996 * 3.0f + 1);
      EXPECT_EQ(engineBoxMin(object->engineBounds, 1), 0.0f);
      EXPECT_EQ(object->buildKind, 1);
      EXPECT_EQ(object->classFlags, 0u);
      coFreeObject(object);
    } else {
      EXPECT_EQ(object, nullptr);
    }
  }
}

TEST_F(CollisionMesh, MalformedPrimitivesFailTheWholeMesh) {
  const Stream good = streamOf(row(2));
  ASSERT_NE(good.source().primWords, 0);
  const struct {
    const char* name;
    std::function<void(Stream&)> damage;
  } cases[] = {
      {"four corners", [](Stream& s) { s.words[12] = 0; s.words.insert(s.words.begin() + 13, -1); }},
      {"two corners", [](Stream& s) { s.words[11] = -1; }},
      {"dot index past the dots", [](Stream& s) { s.words[9] = 6; }},
      {"negative dot index", [](Stream& s) { s.words[10] = -5; }},
      {"no end mark", [](Stream& s) { s.words.back() = 0; }},
      {"header running past the stream", [](Stream& s) { s.words[13] = 0x49FF; }},
      {"cut stream", [](Stream& s) { s.words.resize(20); }},
  };
  for (const auto& c : cases) {
    Stream s = good;
    c.damage(s);
    EXPECT_EQ(coBuildMeshFromSource(nullptr, s.source(), 1), nullptr) << c.name;
  }
  // Any header length works when the three corners and -1 follow it.
  const Stream flat = streamOf(row(2), qv_FlatPoly);
  CollisionObject* object = coBuildMeshFromSource(nullptr, flat.source(), 1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->triangleCount, 2);
  coFreeObject(object);
}

TEST_F(CollisionMesh, LevelObjectFromInstanceWithClassAndPortalPairing) {
  // A portal to A, then its partner to B 100 units further along x.
  Stream portalA = streamOf({tri({0, 0, 0}, {0, 10, 0}, {0, 0, 10})});
  Stream portalB = streamOf({tri({100, 0, 0}, {100, 10, 0}, {100, 0, 10})});
  qv_Shape shapes[2] = {};
  qv_Instance instances[2] = {};
  Stream* streams[2] = {&portalA, &portalB};
  const int32_t classes[2] = {static_cast<int32_t>(CO_PORTAL_TO_A), static_cast<int32_t>(CO_PORTAL_TO_B)};
  for (int i = 0; i < 2; ++i) {
    shapes[i].dots = streams[i]->dots.data();
    shapes[i].dotCount = 3;
    shapes[i].prims = streams[i]->words.data();
    shapes[i].primCount = 1;
    instances[i].shape = &shapes[i];
    instances[i].collisionGroups = classes[i];
    instances[i].pos.z = i == 1 ? 5.0f : 0.0f;  // the second one placed 5 higher
    ASSERT_TRUE(coCreateObject(&instances[i], kCollisionKindLevelObject, nullptr));
  }
  CollisionObject* b = gCollisionObjects;
  CollisionObject* a = b->next;
  EXPECT_EQ(b->classFlags, CO_PORTAL_TO_B);
  EXPECT_EQ(b->shape, &shapes[1]);
  EXPECT_EQ(engineBoxMin(b->engineBounds, 2), 5.0f);
  EXPECT_EQ(b->triangles[0].a[2], 5.0f);
  EXPECT_FLOAT_EQ(a->portalOffset.x, 100.0f);
  EXPECT_FLOAT_EQ(b->portalOffset.x, 100.0f);
  EXPECT_FLOAT_EQ(b->portalOffset.z, 5.0f);
  // A shape that is not all triangles makes nothing.
  Stream quad = streamOf(row(1));
  quad.words[12] = 0;
  quad.words.insert(quad.words.begin() + 13, -1);
  shapes[0].prims = quad.words.data();
  EXPECT_FALSE(coCreateObject(&instances[0], kCollisionKindLevelObject, nullptr));
  EXPECT_EQ(gCollisionObjects, b);
}

TEST_F(CollisionMesh, TenTrianglesStayALeafElevenSplit) {
  CollisionObject* ten = makeObject(row(10), 0);
  CollisionObject* eleven = makeObject(row(11), 0);
  coBuildRecursiveBoundingBoxes();
  // Roots follow the list: eleven (newest) first.
  ASSERT_NE(gCollisionRoots, nullptr);
  EXPECT_EQ(gCollisionRoots->object, eleven);
  EXPECT_EQ(gCollisionRoots->nextRoot->object, ten);
  EXPECT_EQ(leafCount(gCollisionRoots->nextRoot), 1);
  EXPECT_EQ(gCollisionRoots->nextRoot->triangleCount, 10);
  EXPECT_GT(leafCount(gCollisionRoots), 1);
  EXPECT_EQ(gCollisionRoots->triangles, nullptr);
  std::multiset<const Tri*> seen;
  collectLeafTriangles(gCollisionRoots, &seen);
  EXPECT_EQ(seen.size(), 11u);
  // The root's box is the object's bounds, copied into node order.
  EXPECT_EQ(gCollisionRoots->box[kNodeXMax], 31.0f);
  EXPECT_EQ(eleven->nodeBounds[kNodeXMin], 0.0f);
}

TEST_F(CollisionMesh, MoreThanSeventyPercentStraddlingStaysALeaf) {
  // Eleven long triangles spanning the whole box on every axis: each plane leaves all of them
  // straddling.
  std::vector<Tri> spanning;
  for (int i = 0; i < 11; ++i) spanning.push_back(tri({0, 0, 0}, {100, 100, 0}, {0, 100, 100}));
  makeObject(spanning, 0);
  // Eight that span and three apart: 8 / 11 > 0.7 straddle at the best plane.
  std::vector<Tri> mostly = spanning;
  mostly.resize(8);
  for (int i = 0; i < 3; ++i) mostly.push_back(tri({90, 90, 90}, {91, 90, 90}, {90, 91, 90}));
  makeObject(mostly, 0);
  // Seven span and four apart: 7 / 11 splits.
  std::vector<Tri> fewer = spanning;
  fewer.resize(7);
  for (int i = 0; i < 4; ++i) fewer.push_back(tri({90, 90, 90}, {91, 90, 90}, {90, 91, 90}));
  makeObject(fewer, 0);
  coBuildRecursiveBoundingBoxes();
  const CollisionBoxNode* r = gCollisionRoots;
  EXPECT_GT(leafCount(r), 1);                     // fewer
  EXPECT_EQ(leafCount(r->nextRoot), 1);           // mostly
  EXPECT_EQ(leafCount(r->nextRoot->nextRoot), 1); // spanning
}

TEST_F(CollisionMesh, WholeNumberPlanesAndTheGapOnThinBoxes) {
  // A node 2 units wide in x: every x plane is 0 or 1, and the upper region starts 0.99 above it.
  // Group A lies at x 0 .. 0.5, B at 0.6 .. 0.9, C at 1.995 .. 2; all span y 0 .. 10 at z 0, so
  // neither y nor z planes separate anything. Plane 0 leaves B in neither region (straddling); plane 1
  // puts A and B below and C above with nothing straddling, and wins.
  std::vector<Tri> thin;
  for (int i = 0; i < 4; ++i) {
    thin.push_back(tri({0, 0, 0}, {0.5f, 0, 0}, {0, 10, 0}));
    thin.push_back(tri({0.6f, 0, 0}, {0.9f, 0, 0}, {0.6f, 10, 0}));
    thin.push_back(tri({1.995f, 0, 0}, {2, 0, 0}, {2, 10, 0}));
  }
  CollisionBoxNode node;
  std::vector<CollisionTriangle*> list;
  for (Tri& t : thin) list.push_back(&t);
  node.triangles = list.data();
  node.triangleCount = static_cast<int32_t>(list.size());
  coComputeNodeBox(&node);
  const CollisionSplit split = coChooseSplit(&node);
  ASSERT_NE(split.lower, nullptr);
  ASSERT_NE(split.upper, nullptr);
  EXPECT_EQ(split.straddling, nullptr);
  ASSERT_EQ(split.lower->triangleCount, 8);
  ASSERT_EQ(split.upper->triangleCount, 4);
  for (int32_t i = 0; i < 8; ++i) EXPECT_LT(split.lower->triangles[i]->a[0], 1.0f);
  for (int32_t i = 0; i < 4; ++i) EXPECT_GT(split.upper->triangles[i]->a[0], 1.9f);
  delete split.lower;
  delete split.upper;
  // With C moved to 1.5 .. 1.98 the node is 1.98 wide: plane 1's upper region (from 1.99) holds
  // nothing and C straddles it, so plane 0 wins, and B, between 0 and 0 + 0.99, straddles it.
  for (Tri& t : thin) {
    if (t.b[0] == 2.0f) {
      t.a[0] = 1.5f;
      t.b[0] = t.c[0] = 1.98f;
    }
  }
  coComputeNodeBox(&node);
  const CollisionSplit second = coChooseSplit(&node);
  ASSERT_NE(second.lower, nullptr);
  ASSERT_NE(second.upper, nullptr);
  ASSERT_NE(second.straddling, nullptr);
  EXPECT_EQ(second.lower->triangleCount, 4);
  EXPECT_EQ(second.straddling->triangleCount, 4);
  EXPECT_EQ(second.upper->triangleCount, 4);
  EXPECT_EQ(second.straddling->triangles[0]->a[0], 0.6f);
  delete second.lower;
  delete second.upper;
  delete second.straddling;
}

TEST_F(CollisionMesh, TreesCoverEveryTriangleOnce) {
  std::vector<Tri> grid;
  for (int i = 0; i < 400; ++i) {
    const float x = static_cast<float>(i % 20) * 50.0f, y = static_cast<float>(i / 20) * 50.0f;
    grid.push_back(tri({x, y, 0}, {x + 40, y, 5}, {x, y + 40, 10}));
  }
  CollisionObject* object = makeObject(grid, 0);
  coBuildRecursiveBoundingBoxes();
  std::multiset<const Tri*> seen;
  collectLeafTriangles(gCollisionRoots, &seen);
  EXPECT_EQ(seen.size(), 400u);
  for (int i = 0; i < 400; ++i) EXPECT_EQ(seen.count(&object->triangles[i]), 1u);
  // Every child's box holds its triangles and lies within its parent's level of detail.
  std::function<void(const CollisionBoxNode*, int)> check = [&](const CollisionBoxNode* node, int level) {
    EXPECT_LE(level, 11);
    for (int32_t i = 0; i < node->triangleCount; ++i) EXPECT_TRUE(coTriangleInBox(node->box, *node->triangles[i]));
    for (const CollisionBoxNode* c : {node->upper, node->straddling, node->lower}) {
      if (c == nullptr) continue;
      EXPECT_EQ(c->parent, node);
      EXPECT_EQ(c->object, object);
      EXPECT_EQ(c->nextRoot, nullptr);
      check(c, level + 1);
    }
  };
  check(gCollisionRoots, 0);
}

TEST_F(CollisionMesh, PointerBuffersEndAtTwoHundred) {
  CollisionBoxNode node;
  coAllocTriangles(&node, 15000);
  CollisionTriangle** first = node.triangles;
  coAllocTriangles(&node, 5000);  // fills the first buffer exactly
  EXPECT_EQ(node.triangles, first + 15000);
  coAllocTriangles(&node, 1);  // the next buffer
  EXPECT_EQ(gTriangleListBuffers.current, 1);
  EXPECT_EQ(gTriangleListBuffers.used, 1);
  for (int i = 2; i < kTriangleListBufferCount; ++i) coAllocTriangles(&node, kTriangleListBufferSize);
  EXPECT_EQ(gTriangleListBuffers.current, kTriangleListBufferCount - 1);
  EXPECT_EQ(fatalMessageOf([&] { coAllocTriangles(&node, kTriangleListBufferSize); }),
            "Error: Too many collision buffers!");
}

TEST_F(CollisionMesh, FreeingBuffersWithAnEngineErrorSetIsFatal) {
  CollisionBoxNode node;
  coAllocTriangles(&node, 4);
  gErrorCode = 150;
  EXPECT_EQ(fatalMessageOf([] { coFreeTriangleBuffers(); }), "All tri mem!");
  EXPECT_NE(gTriangleListBuffers.buffers[0], nullptr);  // the tear-down frees it
}

TEST_F(CollisionMesh, RacerRootsAndTeardownInOrderTwice) {
  for (int round = 0; round < 2; ++round) {
    TestRacer racer(3);
    CollisionObject* sled = makeObject(row(4), CO_RACER);
    sled->owner = racer.get();
    makeObject(row(30), CO_LAYER_B);
    coClearContactTable();
    coAllocContactBuffers();
    coBuildRecursiveBoundingBoxes();
    ASSERT_NE(racer->collisionRoot, nullptr);
    EXPECT_EQ(gRacerCollisionRoots[3], racer->collisionRoot);
    EXPECT_EQ(racer->collisionRoot->object, sled);
    coFreeAllObjects();
    EXPECT_EQ(gCollisionObjects, nullptr);
    coRemoveRecursiveBoundingBoxes();
    coFreeContactBuffers();
    EXPECT_EQ(gCollisionRoots, nullptr);
    EXPECT_EQ(gRacerCollisionRoots[3], nullptr);
    EXPECT_EQ(racer->collisionRoot, nullptr);
    EXPECT_EQ(gTriangleListBuffers.buffers[0], nullptr);
    EXPECT_EQ(gGroundPatches[0], nullptr);
  }
}

}  // namespace
