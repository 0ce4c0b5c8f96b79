// Smooth normals, dot twins and the optimised-shape helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/optimised_shape.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/prim.h"
#include "engine/scene/smoothing.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Material 1 is untextured here, since these tests are about positions, normals and vertex lists
// and not about coordinates.
class SmoothingTest : public shape_test::ShapeTest {
 protected:
  void SetUp() override {
    shape_test::ShapeTest::SetUp();
    shape_test::defineMaterial(1, -1);
  }
  // A shape record on malloc'd copies, as optimised shapes hold them.
  qv_Shape onCopies(const std::vector<qv_Dot>& dots, const std::vector<qv_Prim>& prims, uint8_t flags) {
    qv_Shape shape{};
    qv_InitShape(&shape);
    // Comes after qv_InitShape, which would clear the smooth and explodable bits again.
    shape.flags |= flags;
    qv_AllocateOptimizedShapeMem(&shape, dots.data(), prims.data());
    // Set by hand because no creation call is made; qv_ReleaseShape refuses a shape in any other
    // state, and the copies would remain.
    shape.state = kShapeCreated;
    return shape;
  }
};

// Closed meshes whose every vertex sits symmetrically among its triangles, so that the averaged
// plane normals are the analytic (radial) normals: the octahedron and the icosahedron.
struct ClosedMesh {
  std::vector<qv_Dot> dots;
  std::vector<qv_Prim> prims;
  int32_t triangles = 0;

  ClosedMesh(const std::vector<std::array<double, 3>>& points, const std::vector<std::array<int32_t, 3>>& faces) {
    for (const auto& p : points) {
      // Puts every point on the unit sphere, so that a dot's position is at the same time the
      // normal expected there.
      const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      dots.push_back({static_cast<float>(p[0] / l), static_cast<float>(p[1] / l), static_cast<float>(p[2] / l), 0, 0});
    }
    dots.push_back({kDotEndMarkerX, 0, 0, 0, 0});
    StreamBuilder b;
    for (auto f : faces) {
      // Turn each face counter-clockwise seen from outside: (c - b) x (a - b) points away.
      const qv_Dot &a = dots[f[0]], &bb = dots[f[1]], &c = dots[f[2]];
      const double e[3] = {c.x - bb.x, c.y - bb.y, c.z - bb.z}, g[3] = {a.x - bb.x, a.y - bb.y, a.z - bb.z};
      const double n[3] = {e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2], e[0] * g[1] - e[1] * g[0]};
      // The sum of the corners points outward, as the mesh surrounds the origin. A negative
      // product means the normal points inward, and swapping the first and last vertex reverses
      // the turning, so the face tables may list vertices in either direction.
      if (n[0] * (a.x + bb.x + c.x) + n[1] * (a.y + bb.y + c.y) + n[2] * (a.z + bb.z + c.z) < 0) std::swap(f[0], f[2]);
      b.texTri(1, {f[0], f[1], f[2]});
      ++triangles;
    }
    prims = b.build();
  }

  static ClosedMesh octahedron() {
    return ClosedMesh({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                      {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
  }
  static ClosedMesh icosahedron() {
    // The golden ratio, about 1.618: with it the points (0, 1, t) and their permutations are the
    // corners of a regular icosahedron.
    const double t = (1 + std::sqrt(5.0)) / 2;
    return ClosedMesh({{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}},
                      {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                       {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                       {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}});
  }
};

TEST_F(SmoothingTest, ClosedMeshNormalsMatchTheAnalyticNormals) {
  for (ClosedMesh mesh : {ClosedMesh::octahedron(), ClosedMesh::icosahedron()}) {
    SCOPED_TRACE(mesh.triangles);
    qv_Shape shape = onCopies(mesh.dots, mesh.prims, kShapeSmooth);
    // One entry for each triangle, all the same, so the whole mesh is one smoothing group and no
    // edge stays sharp.
    std::vector<int32_t> groups(static_cast<size_t>(mesh.triangles), 0);
    ASSERT_TRUE(qv_CalcShapeSmoothNormals(&shape, groups.data())) << gErrorCode;
    // The shape came without normals; the call allocates the array, and the release below takes it
    // away with the rest.
    ASSERT_NE(shape.smoothNormals, nullptr);
    for (int32_t i = 0; i < shape.dotCount; ++i) {
      const qv_Dot& d = shape.dots[i];
      EXPECT_NEAR(shape.smoothNormals[i].x, d.x, 1e-3) << i;
      EXPECT_NEAR(shape.smoothNormals[i].y, d.y, 1e-3) << i;
      EXPECT_NEAR(shape.smoothNormals[i].z, d.z, 1e-3) << i;
    }
    EXPECT_TRUE(qv_ReleaseShape(&shape));
  }
}

TEST_F(SmoothingTest, UnusedDotsAndTwinsAreSet) {
  qv_AppPrefs.dotPrimListOption = 1;
  // Two triangles meeting along an edge whose dots are duplicated (2 = 4, 1 = 5), one unused dot.
  std::vector<qv_Dot> dots = shape_test::makeDots(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}});
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {5, 6, 4}).build();
  qv_Shape shape = onCopies(dots, prims, kShapeSmooth);
  auto normals = static_cast<qv_SmoothNormal*>(std::malloc(8 * sizeof(qv_SmoothNormal)));
  // NaN equals nothing, itself included, so a normal the call leaves unwritten fails the
  // comparisons below. There are 8 entries, one for each of the 7 dots and one for the end marker.
  for (int i = 0; i < 8; ++i) normals[i] = {NAN, NAN, NAN};
  shape.smoothNormals = normals;
  const int32_t groups[2] = {0, 0};
  ASSERT_TRUE(qv_CalcShapeSmoothNormals(&shape, groups)) << gErrorCode;
  // The twin table sends each dot to the first dot at the same place: 4 to 2 and 5 to 1. A dot
  // without an earlier match refers to itself.
  EXPECT_EQ(qv_DotTwins()[4], 2);
  EXPECT_EQ(qv_DotTwins()[5], 1);
  EXPECT_EQ(normals[3].x, 0.0f);
  EXPECT_EQ(normals[3].z, 0.0f) << "a dot no primitive uses gets a zero normal";
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ((&normals[4].x)[k], (&normals[2].x)[k]) << "a twin shares its normal";
    EXPECT_EQ((&normals[5].x)[k], (&normals[1].x)[k]);
  }
  const float length = std::sqrt(normals[2].x * normals[2].x + normals[2].y * normals[2].y +
                                 normals[2].z * normals[2].z);
  EXPECT_NEAR(length, 1.0f, 1e-3) << "normalised by the table square root";
  // The first triangle's normal is (0, 0, 1) and the second's points along (-1, -1, 1), so x can
  // only turn negative if the twins' triangles were averaged together.
  EXPECT_LT(normals[2].x, 0.0f) << "the shared dot leans toward the second triangle's normal";
  EXPECT_TRUE(qv_ReleaseShape(&shape));
}

TEST_F(SmoothingTest, TwinsRespectSmoothingGroups) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}});
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {3, 5, 4}).build();
  // The jump table has to describe the same stream the twins are built from, so it is rebuilt
  // before each new stream, as again for the shared one below.
  ASSERT_EQ(qv_BuildPolyJumpTab(prims.data()), 2);
  const int32_t sameGroup[2] = {1, 1};
  ASSERT_TRUE(qv_BuildDotTwinTab(dots.data(), 6, true, true, prims.data(), 2, sameGroup));
  EXPECT_EQ(qv_DotTwins()[3], 0);
  EXPECT_EQ(qv_DotTwins()[4], 1);
  // Dots 0 and 3 still coincide, but their triangles are now in different groups, so dot 3 stays
  // on its own and the edge stays sharp.
  const int32_t otherGroups[2] = {1, 2};
  ASSERT_TRUE(qv_BuildDotTwinTab(dots.data(), 6, true, true, prims.data(), 2, otherGroups));
  EXPECT_EQ(qv_DotTwins()[3], 3);
  ASSERT_TRUE(qv_BuildDotTwinTab(dots.data(), 6, false, true, prims.data(), 2, sameGroup));
  EXPECT_EQ(qv_DotTwins()[3], 3) << "without the twin option every dot is its own";
  // Here both triangles use dots 0 and 2 themselves. One dot can hold only one normal, so two
  // groups meeting on it are an error and not a reason to split.
  std::vector<qv_Prim> shared = StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {0, 2, 5}).build();
  ASSERT_EQ(qv_BuildPolyJumpTab(shared.data()), 2);
  EXPECT_FALSE(qv_BuildDotTwinTab(dots.data(), 6, true, true, shared.data(), 2, otherGroups));
  EXPECT_EQ(gErrorCode, qv_MultipleSmoothGroupsOnVertex);
}

TEST_F(SmoothingTest, DegenerateTrianglesAreMarked) {
  const std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  // The two flags start as not degenerate and usable, the opposite of what a bad triangle must end
  // with, so the marking shows. The second entry has three different indices but only two
  // different points.
  qv_SmoothTriangle triangles[] = {
      {{0, 1, 2}, 0, 1},  // sound
      {{0, 1, 3}, 0, 1},  // dots 1 and 3 lie at the same point
      {{2, 2, 0}, 0, 1},  // one dot twice
  };
  qv_SmoothWorkList list{dots.data(), triangles, 3};
  qv_MarkDegenerateTriangles(&list);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(triangles[0].degenerate, 0);
  EXPECT_EQ(triangles[0].usable, 1);
  for (int k : {1, 2}) {
    EXPECT_EQ(triangles[k].degenerate, 1) << k;
    EXPECT_EQ(triangles[k].usable, 0) << k;
  }
  list.dots = nullptr;
  qv_MarkDegenerateTriangles(&list);
  EXPECT_EQ(gErrorCode, qv_MissingDotsPtr);
}

TEST_F(SmoothingTest, TooManyDotsKeepTheOldNormals) {
  shape_test::stopEngine();
  // The engine is restarted with room for 4 dots, one fewer than the shape has. The materials are
  // set up again after the restart.
  shape_test::startEngine(4, 4, 100);
  shape_test::defineMaterial(1, -1);
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}});
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 1, 2}).build();
  qv_Shape shape{};
  shape.flags = kShapeSmooth;
  shape.dots = dots.data();
  shape.prims = prims.data();
  qv_SmoothNormal normals[6] = {};
  // A mark that must survive: the size is checked before the first normal is written, so a failed
  // call leaves the old ones usable.
  normals[0].x = 7;
  shape.smoothNormals = normals;
  const int32_t groups[1] = {0};
  EXPECT_FALSE(qv_CalcShapeSmoothNormals(&shape, groups));
  EXPECT_EQ(gErrorCode, qv_MaxShapeDotNbrOverflow);
  EXPECT_EQ(normals[0].x, 7);
}

TEST_F(SmoothingTest, CleaningSteps) {
  // The first list repeats its first vertex next to it, the last one ends on the vertex it began
  // with, and the middle one has only two vertices. Lists are closed loops, so the repeated end
  // counts as a neighbour too.
  std::vector<qv_Prim> prims = StreamBuilder()
                                   .texPoly(1, {4, 4, 7, 9})
                                   .texTri(1, {1, 2})
                                   .texPoly(1, {3, 5, 6, 3})
                                   .build();
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}});
  qv_Shape shape = onCopies(dots, prims, 0);
  qv_RemoveDuplicateVertices(&shape);
  auto p = shape_test::primsOf(shape.prims);
  EXPECT_EQ(std::vector<int32_t>(p[0].begin() + 12, p[0].end()), (std::vector<int32_t>{4, 7, 9}));
  EXPECT_EQ(std::vector<int32_t>(p[2].begin() + 12, p[2].end()), (std::vector<int32_t>{3, 5, 6}));
  // Drops the two-vertex primitive and closes the gap: the former third is now second, still with
  // vertex 3 first.
  qv_RemoveIllegalPrims(&shape);
  p = shape_test::primsOf(shape.prims);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1][12], 3);
  EXPECT_TRUE(shape.flags & kShapeChanged);
  EXPECT_TRUE(qv_ReleaseShape(&shape));

  // The search treats the list as a loop and returns 1 for an edge in list order, 2 for one
  // against it and 0 for none. The position is where the edge starts in list order: 9 to 4 wraps
  // round from index 2, and 4 to 9 finds that same edge.
  const qv_Prim list[] = {4, 7, 9, kPrimListEnd};
  int32_t position = -1;
  EXPECT_EQ(qv_FindPrimEdge(list, 9, 4, &position), 1);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(qv_FindPrimEdge(list, 4, 9, &position), 2);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(qv_FindPrimEdge(list, 4, 5, &position), 0);
}

TEST_F(SmoothingTest, OptimisedArrays) {
  qv_Shape shape{};
  qv_InitShape(&shape);
  std::vector<qv_Dot> none = shape_test::makeDots({});
  qv_AllocateOptimizedShapeDots(&shape, none.data());
  EXPECT_EQ(shape.dotCount, 0);
  EXPECT_EQ(shape.dots[0].x, kDotEndMarkerX);
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 0, 0}).texTri(1, {0, 0, 0}).build();
  qv_AllocateOptimizedShapePrims(&shape, prims.data());
  EXPECT_EQ(shape.primCount, 2);
  // The source is the very array being replaced, so the copy has to be finished before the old
  // stream is let go.
  qv_AllocateOptimizedShapePrims(&shape, shape.prims);
  EXPECT_EQ(shape.primCount, 2) << "a shape may be given its own stream";
  shape.state = kShapeCreated;
  EXPECT_TRUE(qv_ReleaseShape(&shape));

  // The limit passed is 2. The first dot gets index 0; 1.2 lies within 0.5 of it and reuses it
  // unless a new dot is forced. With both places taken, a dot that matches nothing returns -1 and
  // leaves the count alone.
  qv_Dot room[3] = {};
  int32_t count = 0;
  EXPECT_EQ(qv_AddDot(room, &count, 2, 1, 1, 1, false, 0.5f), 0);
  EXPECT_EQ(qv_AddDot(room, &count, 2, 1.2f, 1, 1, false, 0.5f), 0);
  EXPECT_EQ(qv_AddDot(room, &count, 2, 1.2f, 1, 1, true, 0.5f), 1);
  EXPECT_EQ(qv_AddDot(room, &count, 2, 5, 5, 5, false, 0.5f), -1);
  EXPECT_EQ(gErrorCode, qv_DotsBufferOverflow);
  EXPECT_EQ(count, 2);
}

TEST_F(SmoothingTest, PartitionChainsRunInIndexOrder) {
  std::vector<qv_Dot> dots;
  // The three coordinates repeat every 17, 23 and 5 steps, together after 1955, so the 500 dots
  // all differ and spread over the buckets.
  for (int i = 0; i < 500; ++i)
    dots.push_back({static_cast<float>(i % 17), static_cast<float>((i * 7) % 23), static_cast<float>(i % 5), 0, 0});
  std::vector<int32_t> next(dots.size());
  int32_t heads[kDotPartitionBuckets];
  ASSERT_TRUE(PartitionDots(dots.data(), static_cast<int32_t>(dots.size()), next.data(), heads));
  size_t seen = 0;
  for (int b = 0; b < kDotPartitionBuckets; ++b)
    for (int32_t i = heads[b]; i != -1; i = next[i]) {
      ++seen;
      if (next[i] != -1) {
        EXPECT_LT(i, next[i]);
      }
    }
  EXPECT_EQ(seen, dots.size());
}

class PolyJumpTest : public shape_test::ShapeTest {};

TEST_F(PolyJumpTest, EntriesOfAStream) {
  shape_test::defineMaterial(1, 0);
  shape_test::defineMaterial(2, -1);
  std::vector<qv_Prim> empty = {kPrimStreamEnd};
  EXPECT_EQ(qv_BuildPolyJumpTab(empty.data()), 0);
  // The table is closed by an entry of null pointers, written even when the stream is empty; with
  // three primitives it sits at index 3.
  EXPECT_EQ(gPolyJumpTab[0].prim, nullptr);
  std::vector<qv_Prim> s = StreamBuilder().texPoly(1, {0, 1, 2, 3}).texPoly(2, {0, 1, 2, 3}).texTri(1, {0, 1, 2}).build();
  ASSERT_EQ(qv_BuildPolyJumpTab(s.data()), 3);
  EXPECT_EQ(gPolyJumpTab[0].prim, s.data());
  EXPECT_EQ(gPolyJumpTab[0].vertexList, s.data() + 12);
  EXPECT_EQ(gPolyJumpTab[0].dotList, s.data() + 9) << "textured: the references first";
  // The references are left out for an untextured material, so code that walks dotList sees just
  // the dots the primitive needs.
  EXPECT_EQ(gPolyJumpTab[1].dotList, gPolyJumpTab[1].vertexList) << "untextured";
  // A quad takes 17 words with its end marker, so the triangle begins at 34; its vertices are at
  // word 9, as they double as references.
  EXPECT_EQ(gPolyJumpTab[2].dotList, s.data() + 34 + 9);
  EXPECT_EQ(gPolyJumpTab[3].vertexList, nullptr);
  std::vector<qv_Prim> unknown = StreamBuilder().texPoly(8, {0, 1, 2}).build();
  EXPECT_EQ(qv_BuildPolyJumpTab(unknown.data()), 0);
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
}

TEST_F(PolyJumpTest, TooManyPrimitivesRaise221) {
  shape_test::stopEngine();
  // A primitive limit of 5 admits four and refuses five, which leaves one place for the closing
  // entry.
  shape_test::startEngine(4, 100, 5);
  StreamBuilder b;
  for (int i = 0; i < 4; ++i) b.texTri(1, {0, 1, 2});
  std::vector<qv_Prim> four = b.build();
  EXPECT_EQ(qv_BuildPolyJumpTab(four.data()), 4);
  // The builder keeps what it has after build(), so this adds a fifth triangle to the same four.
  b.texTri(1, {0, 1, 2});
  std::vector<qv_Prim> five = b.build();
  EXPECT_EQ(qv_BuildPolyJumpTab(five.data()), 0);
  EXPECT_EQ(gErrorCode, qv_MaxShapePrimNbrOverflow);
}

}  // namespace
