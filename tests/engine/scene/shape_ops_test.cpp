// Shape operations: turning vectors and dots, scaling, texture-coordinate normalising,
// triangulation, per-vertex texture coordinates and material sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/pos.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_ops.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Gives the tests three sorts of material: 1 has texture 0, 2 has -1 and counts as untextured, and
// 3 to 5 share texture 1, so that sorting by material differs from sorting by texture.
class ShapeOpsTest : public shape_test::ShapeTest {
 protected:
  void SetUp() override {
    shape_test::ShapeTest::SetUp();
    shape_test::defineMaterial(1, 0);
    shape_test::defineMaterial(2, -1);
    for (int32_t m : {3, 4, 5}) shape_test::defineMaterial(m, 1);
  }
};

void expectVector(const float v[3], float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v[0], x, tolerance);
  EXPECT_NEAR(v[1], y, tolerance);
  EXPECT_NEAR(v[2], z, tolerance);
}

TEST_F(ShapeOpsTest, QuarterTurns) {
  // Angles are 16-bit with 65536 steps to a full turn, so 16384 is a quarter. The first angle
  // turns x toward y, the second y toward z and the third x toward -z; these signs are what the
  // rest of the file relies on.
  float v[3] = {1, 0, 0};
  qv_RotateVectorByAngles(16384, 0, 0, v);
  expectVector(v, 0, 1, 0);
  float w[3] = {1, 0, 0};
  qv_RotateVectorByAngles(0, 0, 16384, w);
  expectVector(w, 0, 0, -1);
  float r[3];
  qv_RotateVectorCopy(0, 16384, 0, 0, 1, 0, r);
  expectVector(r, 0, 0, 1);
  float x = 0, y = 1, z = 0;
  // Both angles are quarter turns, which exposes the order: y to z first and then x to y leaves
  // (0, 0, 1), while the opposite order would end at (-1, 0, 0).
  const uint16_t a = 16384, b = 16384;
  qv_RotateVectorByTwoAngles(&a, &b, &x, &y, &z);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(z, 1, 1e-6);
  float p[2] = {1, 0};
  qv_Rotate2DByAngle(&a, p);
  EXPECT_NEAR(p[1], 1, 1e-6);
}

TEST_F(ShapeOpsTest, UnrotateUndoesRotate) {
  // The sets cover small angles, one close to the 16-bit wrap (65000) and exact quarter, half and
  // three-quarter turns, where sine and cosine reach their extremes.
  const uint16_t angles[][3] = {{1000, 2000, 3000}, {65000, 12345, 40000}, {16384, 32768, 49152}};
  for (const auto& a : angles) {
    float v[3] = {1.5f, -2.0f, 0.25f};
    qv_RotateVectorByAngles(a[0], a[1], a[2], v);
    qv_UnrotateVectorByAngles(a[0], a[1], a[2], &v[0], &v[1], &v[2]);
    // Table precision: a negated angle may fall on another table step.
    expectVector(v, 1.5f, -2.0f, 0.25f, 3e-3f);
  }
}

TEST_F(ShapeOpsTest, DotArraysTurnLikeVectors) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{1, 2, 3}, {-4, 0.5f, 2}});
  // The output has as many entries as the input, end marker included, because the turn must also
  // write the marker that closes the new list: out[2] for two dots.
  std::vector<qv_Dot> out(dots.size());
  EXPECT_EQ(qv_RotateDotsByAngles(dots.data(), out.data(), 5000, 6000, 7000), 10);
  EXPECT_EQ(out[2].x, kDotEndMarkerX);
  for (int i = 0; i < 2; ++i) {
    float v[3] = {dots[i].x, dots[i].y, dots[i].z};
    qv_RotateVectorByAngles(5000, 6000, 7000, v);
    EXPECT_NEAR(out[i].x, v[0], 1e-5);
    EXPECT_NEAR(out[i].y, v[1], 1e-5);
    EXPECT_NEAR(out[i].z, v[2], 1e-5);
  }
  float box[6];
  // The box is taken from the unturned dots: the smallest x is -4 from the second dot, the largest
  // z is 3 from the first.
  qv_CalcDotsBBox(dots.data(), box);
  EXPECT_EQ(box[kBoxXMin], -4);
  EXPECT_EQ(box[kBoxZMax], 3);
  std::vector<qv_Dot> none = shape_test::makeDots({});
  // A list holding the end marker alone raises an error, yet the box is still written with its
  // empty value, so a caller doesn't read the numbers of the previous box.
  qv_CalcDotsBBox(none.data(), box);
  EXPECT_EQ(gErrorCode, qv_ShapeHasZeroDots);
  EXPECT_EQ(box[kBoxXMin], kEmptyBoxMin);
}

TEST_F(ShapeOpsTest, ScalingBySizeAndByPercent) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {4, 2, 1}});
  qv_Shape shape{};
  shape.dots = dots.data();
  // With a size given, one factor serves all axes: the longest side, 4 in x, becomes 10, so the
  // factor is 2.5 and (4, 2, 1) turns into (10, 5, 2.5).
  qv_ScaleShapeDots(&shape, 0, 0, 0, 10);
  EXPECT_FLOAT_EQ(dots[1].x, 10);
  EXPECT_FLOAT_EQ(dots[1].y, 5);
  EXPECT_FLOAT_EQ(dots[1].z, 2.5f);
  // With a size of 0 the three percentages apply, one to each axis, on top of the first scaling:
  // 50% of 10, 100% of 5 and 200% of 2.5 all give 5.
  qv_ScaleShapeDots(&shape, 50, 100, 200, 0);
  EXPECT_FLOAT_EQ(dots[1].x, 5);
  EXPECT_FLOAT_EQ(dots[1].y, 5);
  EXPECT_FLOAT_EQ(dots[1].z, 5);
  EXPECT_TRUE(shape.flags & kShapeChanged);
}

TEST_F(ShapeOpsTest, MovingPositionsAndShapes) {
  // The offset is turned by the position's own angles before it is added. A quarter turn takes (0,
  // 10, 0) to (-10, 0, 0), so x goes from 1 to -9 while y and z stay.
  qv_Pos pos{1, 2, 3, {16384, 0, 0}};
  qv_MovePosRelative(&pos, 0, 10, 0);
  EXPECT_NEAR(pos.x, -9, 1e-5);
  EXPECT_NEAR(pos.y, 2, 1e-5);
  EXPECT_NEAR(pos.z, 3, 1e-5);
  qv_MovePosRelative(nullptr, 0, 0, 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();

  std::vector<qv_Dot> dots = shape_test::makeDots({{2, 1, 0}, {6, 3, 4}});
  qv_Shape shape{};
  shape.dots = dots.data();
  qv_Pos at{0, 0, 0, {0, 0, 0}};
  // Centring subtracts the middle of the box, here (4, 2, 2), from every dot and adds it to the
  // position, so the shape stays where it was in the world. The first dot's x goes from 2 to -2
  // and the second dot becomes (2, 1, 2).
  qv_OffsetShape(&shape, true, 0, 0, 0, &at);
  EXPECT_EQ(dots[0].x, -2);
  EXPECT_EQ(dots[1].x, 2);
  EXPECT_EQ(dots[1].y, 1);
  EXPECT_EQ(dots[1].z, 2);
  EXPECT_EQ(at.x, 4);
  EXPECT_EQ(at.y, 2);
  EXPECT_TRUE(shape.flags & kShapeChanged);
  // Without centring only the given offset is applied, -2 + 1 = -1, and no position is needed.
  qv_OffsetShape(&shape, false, 1, 0, 0, nullptr);
  EXPECT_EQ(dots[0].x, -1);
}

TEST_F(ShapeOpsTest, PlanarShapes) {
  // The first three dots span z = 0, so the fourth one's z is its distance from the plane: 3.9
  // still counts as planar, 4.5 on the other side doesn't. The shape has no primitives here; the
  // dots alone decide.
  std::vector<qv_Dot> flat = shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {50, 50, 3.9f}});
  std::vector<qv_Dot> bent = shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {50, 50, -4.5f}});
  qv_Shape shape{};
  shape.dots = flat.data();
  EXPECT_TRUE(qv_IsShapePlanar(&shape));
  shape.dots = bent.data();
  EXPECT_FALSE(qv_IsShapePlanar(&shape));
}

TEST_F(ShapeOpsTest, TextureCoordinatesStayWithinOneRepeat) {
  std::vector<qv_Prim> s = StreamBuilder()
                               .texPoly(1, {0, 1, 2}, {300, 400, 700}, {-10, -10, -10})
                               .texPoly(2, {0, 1, 2}, {300, 400, 700}, {0, 0, 0})
                               .build();
  // Sets a bit in the top byte of the first primitive's material word. The material must still be
  // recognised as 1, and the word is expected back without the bit.
  s[2] |= 0x40 << 24;
  qv_Shape shape{};
  shape.prims = s.data();
  qv_NormalizeShapeTexCoords(&shape);
  ASSERT_EQ(gErrorCode, 0);
  auto p = shape_test::primsOf(s.data());
  // Words 0 to 2 are type, vertex count and material, 3 to 5 are u and 6 to 8 are v. Whole repeats
  // of 256 are added or taken until the smallest value lies in 0 to 255: u drops by 256 (300 to
  // 44), v rises by 256 (-10 to 246). All three values shift together, so 700 becomes 444 and the
  // mapping keeps its scale.
  EXPECT_EQ(std::vector<int32_t>(p[0].begin() + 3, p[0].begin() + 9),
            (std::vector<int32_t>{44, 144, 444, 246, 246, 246}));
  EXPECT_EQ(p[0][2], 1) << "written back opaque";
  EXPECT_EQ(std::vector<int32_t>(p[1].begin() + 3, p[1].begin() + 6), (std::vector<int32_t>{300, 400, 700}))
      << "untextured material untouched";
}

TEST_F(ShapeOpsTest, TriangulatedLHexagonKeepsItsArea) {
  std::vector<qv_Dot> dots =
      shape_test::makeDots({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  // The three coordinate pairs belong to dots 0, 1 and 2, at (0, 0), (2, 0) and (2, 1), which
  // fixes u = 256 x and v = 256 y for the whole plane. The separate triangle uses dots 6 to 8.
  std::vector<qv_Prim> prims = StreamBuilder()
                                   .texPoly(1, {0, 1, 2, 3, 4, 5}, {0, 512, 512}, {0, 0, 256})
                                   .texTri(1, {6, 7, 8})
                                   .build();
  qv_Shape shape{};
  ASSERT_TRUE(shape_test::createShape(&shape, dots, prims)) << gErrorCode;
  qv_TriangulateShape(&shape);
  ASSERT_EQ(gErrorCode, 0);
  // A polygon of n vertices splits into n - 2 triangles, so the hexagon gives 4, and the triangle
  // that was there already makes 5.
  EXPECT_EQ(shape.primCount, 5);
  auto tris = shape_test::primsOf(shape.prims);
  ASSERT_EQ(tris.size(), 5u);
  double area = 0;
  for (size_t t = 0; t < 4; ++t) {
    const auto& tri = tris[t];
    ASSERT_EQ(tri[0], qv_TexPoly);
    // 3 header words, 6 texture coordinates, 3 reference dots and 3 vertices; the list's end
    // marker isn't among them.
    ASSERT_EQ(tri.size(), 15u);
    EXPECT_EQ(std::vector<int32_t>(tri.begin() + 9, tri.begin() + 12),
              std::vector<int32_t>(tri.begin() + 12, tri.begin() + 15))
        << "the references are the triangle's vertices";
    const qv_Dot &a = shape.dots[tri[12]], &b = shape.dots[tri[13]], &c = shape.dots[tri[14]];
    // The z part of the cross product is twice the signed area. A triangle cut across the reflex
    // corner at dot 3 would turn the wrong way and come out negative.
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GE(cross, 0) << "triangles keep the polygon's turning";
    area += cross / 2;
    // u = 256 x and v = 256 y everywhere on the plane.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(tri[3 + k], 256 * shape.dots[tri[9 + k]].x, 1.0);
      EXPECT_NEAR(tri[6 + k], 256 * shape.dots[tri[9 + k]].y, 1.0);
    }
  }
  // The L is a 2 by 1 rectangle with a unit square on top. Summed signed areas of 3 mean nothing
  // is lost at the notch or added over it.
  EXPECT_DOUBLE_EQ(area, 3.0);
  EXPECT_EQ(tris[4][0], qv_TexTri) << "triangles are copied";
  EXPECT_TRUE(qv_ShapeChanged(&shape)) << "the refresh fits the new primitive count";
  EXPECT_TRUE(qv_ReleaseShape(&shape));
}

TEST_F(ShapeOpsTest, VertexUVsWithANegativeToleranceGiveEveryVertexItsOwnDot) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {0, 2, 3}).build();
  qv_Shape shape{};
  ASSERT_TRUE(shape_test::createShape(&shape, dots, prims)) << gErrorCode;
  // Creation can already have split dots for their texture coordinates, so the number added is
  // measured from the count after it, not from the four dots given.
  const int32_t before = shape.dotCount;
  // No difference between coordinates is as small as a negative tolerance, so no two uses match
  // and each of the 2 x 3 vertices gets a dot, numbered in stream order.
  const int32_t added = qv_CalcShapeVertexUVs(&shape, -1.0f);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(shape.dotCount, 6);
  EXPECT_EQ(added, 6 - before);
  auto p = shape_test::primsOf(shape.prims);
  std::vector<int32_t> used;
  for (const auto& tri : p) used.insert(used.end(), tri.begin() + 9, tri.end());
  EXPECT_EQ(used, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(qv_ReleaseShape(&shape));
}

TEST_F(ShapeOpsTest, VertexUVsOfATriangleStream) {
  // Three dots in room for eight: the call appends copies in place, over the end marker at index
  // 3, and writes the marker again behind them.
  std::vector<qv_Dot> dots(8, qv_Dot{0, 0, 0, 0, 0});
  dots[0] = {0, 0, 0, 0, 0};
  dots[1] = {1, 0, 0, 0, 0};
  dots[2] = {0, 1, 0, 0, 0};
  dots[3].x = kDotEndMarkerX;
  // Dot 0 is used with (0, 0) twice and with (255, 255) once: one copy is added.
  std::vector<qv_Prim> prims = StreamBuilder()
                                   .texTri(1, {0, 1, 2}, {0, 255, 0}, {0, 0, 255})
                                   .texTri(1, {0, 2, 1}, {0, 0, 255}, {0, 255, 0})
                                   .texTri(1, {0, 1, 2}, {255, 255, 0}, {255, 0, 255})
                                   .build();
  // The return value is the new dot count, 3 + 1, and not the number added as with
  // qv_CalcShapeVertexUVs. The uses that match the first one keep dot 0; the third triangle is
  // redirected to the copy at 3, which has dot 0's position.
  EXPECT_EQ(qv_CalcShapeVertexUVs_LL(dots.data(), prims.data(), nullptr, 3, 8, 0.01f), 4);
  EXPECT_EQ(dots[3].x, 0.0f);
  EXPECT_FLOAT_EQ(dots[3].u, 1.0f);
  EXPECT_EQ(dots[4].x, kDotEndMarkerX);
  auto p = shape_test::primsOf(prims.data());
  EXPECT_EQ(p[2][9], 3);
  EXPECT_EQ(p[0][9], 0);
  std::vector<qv_Prim> quad = StreamBuilder().texPoly(1, {0, 1, 2, 3}).build();
  qv_CalcShapeVertexUVs_LL(dots.data(), quad.data(), nullptr, 3, 8, 0.01f);
  EXPECT_EQ(gErrorCode, qv_CantGenerateUVsForNonTriangles);
}

TEST_F(ShapeOpsTest, MaterialSortKeepsOrderWithinAMaterial) {
  std::vector<qv_Prim> s = StreamBuilder()
                               .texTri(5, {0, 1, 2})
                               .texTri(3, {1, 2, 0})
                               .texTri(5, {2, 0, 1})
                               .texTri(4, {0, 2, 1})
                               .build();
  qv_Shape shape{};
  shape.prims = s.data();
  // The sorted stream goes into a new array that replaces shape.prims, while the vector keeps the
  // original. As this shape is never created, the test frees that array and the run table itself.
  qv_CopySortedMaterialPrims(&shape, s.data());
  ASSERT_EQ(gErrorCode, 0);
  auto p = shape_test::primsOf(shape.prims);
  EXPECT_EQ(p[0][2], 3);
  EXPECT_EQ(p[1][2], 4);
  // The two primitives of material 5 are told apart by their first vertex, 0 and 2; the one that
  // came first in the stream must stay first.
  EXPECT_EQ(p[2][9], 0);
  EXPECT_EQ(p[3][9], 2);
  ASSERT_EQ(shape.materialRunCount, 3);
  EXPECT_EQ(shape.materialRuns[2].material, 5);
  EXPECT_EQ(shape.materialRuns[2].first, 2);
  EXPECT_EQ(shape.materialRuns[2].last, 3);
  std::free(shape.prims);
  std::free(shape.materialRuns);
}

TEST_F(ShapeOpsTest, CheckShapeWithForceFindsBadIndices) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 1, 2}).build();
  qv_Shape shape{};
  ASSERT_TRUE(shape_test::createShape(&shape, dots, prims)) << gErrorCode;
  EXPECT_TRUE(qv_CheckShape(&shape, true));
  // Word 10 is the second vertex of the triangle, which follows the nine words of header and
  // texture coordinates. Each fault is undone before the next is planted, so that the code raised
  // belongs to one cause.
  shape.prims[10] = 7;
  EXPECT_FALSE(qv_CheckShape(&shape, true));
  EXPECT_EQ(gErrorCode, qv_illegalTexVertex) << "a textured triangle's references are its vertices";
  qv_ClearError();
  shape.prims[10] = 1;
  shape.prims[2] = 77;
  EXPECT_FALSE(qv_CheckShape(&shape, true));
  EXPECT_EQ(gErrorCode, qv_MaterialNotActive);
  qv_ClearError();
  // Release goes through although the material word still names the undefined 77.
  EXPECT_TRUE(qv_ReleaseShape(&shape));
}

}  // namespace
