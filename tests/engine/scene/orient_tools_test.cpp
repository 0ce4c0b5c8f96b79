// Orientation tools: windings made consistent on a closed cube, duplicated faces removed, and the
// restart of long polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/scene/orient_tools.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// A created shape on malloc'd copies of the arrays, taken over as they are (no back-end processing).
bool arrayShape(qv_Shape* shape, const std::vector<qv_Dot>& dots, const std::vector<qv_Prim>& prims, int32_t primCount) {
  // The shape takes these blocks over, so they come from malloc, and the vectors of the caller
  // stay its own.
  auto* d = static_cast<qv_Dot*>(std::malloc(sizeof(qv_Dot) * dots.size()));
  auto* p = static_cast<qv_Prim*>(std::malloc(sizeof(qv_Prim) * prims.size()));
  // One plane per primitive, so primCount must be the number of primitives in the stream. The
  // block is passed on without being filled.
  auto* planes = static_cast<qv_PolyPlane*>(std::malloc(sizeof(qv_PolyPlane) * static_cast<size_t>(primCount)));
  std::memcpy(d, dots.data(), sizeof(qv_Dot) * dots.size());
  std::memcpy(p, prims.data(), sizeof(qv_Prim) * prims.size());
  std::memset(shape, 0, sizeof *shape);
  qv_InitShape(shape);
  // The last dot is the end marker and isn't counted, hence the size less one.
  return qv_NewShapeOnArrays(shape, static_cast<int32_t>(dots.size()) - 1, primCount, d, p, planes, nullptr, true);
}

class OrientToolsTest : public shape_test::ShapeTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since the material is defined on top of it. Every
    // primitive in these tests uses material 2.
    shape_test::ShapeTest::SetUp();
    shape_test::defineMaterial(2, -1);
  }
};

// The cube's faces wound outward (counter-clockwise seen from outside).
const std::vector<std::vector<int32_t>> kOutwardFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                         {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};

std::vector<qv_Dot> cubeDots() {
  // Dots 0 to 3 are the bottom and 4 to 7 the top in the same order; the face lists rely on this
  // numbering.
  return shape_test::makeDots(
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}});
}

// A face of the cube as a textured or a flat polygon.
std::vector<qv_Prim> facePrim(int32_t type, const std::vector<int32_t>& v) {
  if (type == qv_FlatPoly) return {qv_FlatPoly, 4, 2, v[0], v[1], v[2], v[3], kPrimListEnd};
  // The textured form has six texture words and three repeated corners before its list, so the
  // list starts at word 12 instead of word 3.
  return {qv_TexPoly, 4, 2, 0, 0, 0, 0, 0, 0, v[0], v[1], v[2], v[0], v[1], v[2], v[3], kPrimListEnd};
}

// The set 0b111111 matters most: all faces then agree with each other but point inward, so making
// them consistent isn't enough to pass.
TEST_F(OrientToolsTest, ACubeWithMixedWindingsComesOutWoundOutward) {
  for (int32_t type : {qv_TexPoly, qv_FlatPoly}) {
    for (uint32_t reversedSet : {0u, 0b000001u, 0b101010u, 0b111111u, 0b010110u}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " reversed " << reversedSet);
      std::vector<qv_Prim> prims;
      auto add = [&](const std::vector<int32_t>& v) {
        const std::vector<qv_Prim> face = facePrim(type, v);
        prims.insert(prims.end(), face.begin(), face.end());
      };
      for (size_t f = 0; f < kOutwardFaces.size(); ++f) {
        std::vector<int32_t> v = kOutwardFaces[f];
        // Bit f turns face f round: 0b101010 reverses faces 1, 3 and 5.
        if ((reversedSet >> f) & 1u) std::reverse(v.begin(), v.end());
        add(v);
      }
      // The first face again, starting elsewhere: a duplicate.
      add({2, 1, 0, 3});
      prims.push_back(kPrimStreamEnd);
      std::vector<qv_Dot> dots = cubeDots();
      qv_Shape shape;
      // Seven primitives go in, the six faces and the duplicate; six must come out.
      ASSERT_TRUE(arrayShape(&shape, dots, prims, 7));
      qv_OrientShapePolys(&shape);
      ASSERT_EQ(gErrorCode, 0) << reversedSet;
      EXPECT_NE(shape.flags & kShapeChanged, 0);
      const auto faces = shape_test::primsOf(shape.prims);
      ASSERT_EQ(faces.size(), 6u) << reversedSet;
      EXPECT_EQ(shape.primCount, 6);
      for (const auto& face : faces) {
        qv_Plane plane;
        // The start of the vertex list differs between the two types, so it is taken from the type
        // word.
        const size_t list = static_cast<size_t>(primHeaderLength(face[0]));
        qv_PlaneFromPoints(&plane, &shape.dots[face[list]].x, &shape.dots[face[list + 1]].x,
                           &shape.dots[face[list + 2]].x);
        // The cube's centre (5, 5, 5) is put into the face's plane and must lie behind it. For the
        // top face, with unit normal (0, 0, 1) and d = -10, that gives 5 - 10 = -5.
        const float centreSide = plane.nx * 5 + plane.ny * 5 + plane.nz * 5 + plane.d;
        EXPECT_LT(centreSide, 0.0f) << reversedSet;
      }
      qv_ReleaseShape(&shape);
    }
  }
}

TEST_F(OrientToolsTest, ReversingAListTurnsItsFirstCorner) {
  std::vector<qv_Prim> list = {10, 11, 12, 13, 14, kPrimListEnd};
  qv_ReverseVertexList(list.data(), 5);
  // A plain reversal would start with 14. Here the first three corners are swapped in place, so 11
  // stays second, and the rest follows backwards: the same reversed cycle, begun at 12.
  EXPECT_EQ(list, (std::vector<qv_Prim>{12, 11, 10, 14, 13, kPrimListEnd}));
}

TEST_F(OrientToolsTest, RestartRotatesLongPolygonsAndEndsOnAZigzag) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{5, 0, 0}, {10, 3, 0}, {10, 7, 0}, {5, 10, 0}, {0, 7, 0}, {0, 3, 0},
                                                   {0, 0, 5}, {10, 1, 5}, {0, 2, 5}, {10, 3, 5}, {0, 4, 5}, {10, 5, 5}});
  // The first six dots form a convex hexagon; the other six jump between x = 0 and x = 10.
  std::vector<qv_Prim> prims = StreamBuilder()
                                   .raw({qv_TexPoly, 6, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, 4, 5, kPrimListEnd})
                                   .raw({qv_TexPoly, 6, 2, 0, 0, 0, 0, 0, 0, 6, 7, 8, 6, 7, 8, 9, 10, 11, kPrimListEnd})
                                   .build();
  qv_Shape shape;
  ASSERT_TRUE(arrayShape(&shape, dots, prims, 2));
  qv_RestartShapePolys(&shape);
  ASSERT_EQ(gErrorCode, 0);
  const auto p = shape_test::primsOf(shape.prims);
  // The list starts at word 12 and has moved on by one place, with the last corner now in front;
  // the cyclic order and so the winding are unchanged.
  EXPECT_EQ(std::vector<int32_t>(p[0].begin() + 12, p[0].end()), (std::vector<int32_t>{5, 0, 1, 2, 3, 4}));
  // Every vertex of the zigzag equals the one two places on along x: left as it was.
  EXPECT_EQ(std::vector<int32_t>(p[1].begin() + 12, p[1].end()), (std::vector<int32_t>{6, 7, 8, 9, 10, 11}));
  qv_ReleaseShape(&shape);
}

TEST_F(OrientToolsTest, Refusals) {
  qv_OrientShapePolys(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  // Cleared so that the next check sees the code of its own call.
  qv_ClearError();
  // Both the dots and the primitives are null here, and the code names the dots, so that check
  // comes first.
  qv_Shape shape{};
  shape.prims = nullptr;
  qv_RestartShapePolys(&shape);
  EXPECT_EQ(gErrorCode, qv_MissingDotsPtr);
}

}  // namespace
