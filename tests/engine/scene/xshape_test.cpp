// Editable-shape tools: polygon merging, dot merging, corner and unused-dot removal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"
#include "engine/scene/xshape.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

// An editable shape over its own dots, stream and polygon records.
class XShapeBuilder {
 public:
  // The empty braces zero the shape, and build() relies on that when it adds to vertexTotal.
  XShapeBuilder() : shape_{} {}
  // Only the polygon records are the shape's own storage. Its dots and stream point into the
  // builder's vectors, which free themselves.
  ~XShapeBuilder() { shape_.polys.release(); }

  // A dot with texture coordinates 25.6 per unit of x and y (the mapping the polygons' references use).
  XShapeBuilder& dot(float x, float y, float z) {
    dots_.push_back(qv_Dot{x, y, z, x * 25.6f, y * 25.6f});
    return *this;
  }
  // Moves a dot's u off the common mapping.
  XShapeBuilder& shiftU(size_t dot, float du) {
    // Must come before build(), which copies the dots' coordinates into the polygon records.
    dots_[dot].u += du;
    return *this;
  }
  XShapeBuilder& poly(std::initializer_list<int32_t> vertices, int32_t material = 1, int32_t group = 0) {
    // The first three vertices later serve as the texture reference, so a polygon needs at least
    // three.
    polys_.push_back({std::vector<int32_t>(vertices), material, group});
    return *this;
  }
  // Turns the collected dots and polygons into one shape. The result points into this builder, so
  // the builder must outlive it and take no more dots after this. Call it once: a second call
  // would append another end marker and count the vertices twice.
  qv_XShape* build() {
    dots_.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
    // Sized once and never grown, because the polygons keep pointers into it.
    stream_.assign(4096, 0);
    qv_Prim* at = stream_.data();
    shape_.dots = dots_.data();
    // The end marker is stored behind the dots but not counted.
    shape_.dotCount = static_cast<int32_t>(dots_.size()) - 1;
    shape_.polys.init(sizeof(qv_XPoly), true);
    // One record more than there are polygons, since a record behind the last one is read as the
    // end of the list.
    shape_.polys.resizeCount(static_cast<int32_t>(polys_.size()) + 1, 1.0);
    for (size_t i = 0; i < polys_.size(); ++i) {
      qv_XPoly& p = qv_XPolys(&shape_)[i];
      std::memset(&p, 0, sizeof p);
      const auto& spec = polys_[i];
      p.vertices = at;
      for (int32_t v : spec.vertices) *at++ = v;
      *at++ = kPrimListEnd;
      p.vertexCount = static_cast<int32_t>(spec.vertices.size());
      p.material = spec.material;
      p.group = spec.group;
      p.live = p.mergeable = 1;
      p.info.material = spec.material;
      // The texture reference is the first three corners with their u and v at this moment,
      // shifted values included.
      for (int k = 0; k < 3; ++k) {
        const qv_Dot& d = dots_[static_cast<size_t>(spec.vertices[static_cast<size_t>(k)])];
        p.info.texVertex[k] = spec.vertices[static_cast<size_t>(k)];
        p.info.u[k] = d.u;
        p.info.v[k] = d.v;
      }
      // Has to follow the writing of the list, because it reads the corners through p.vertices.
      qv_CalcPolyNormal(shape_.dots, p.vertices, &p.plane);
      shape_.vertexTotal += p.vertexCount;
    }
    *at = kPrimStreamEnd;
    // The free part of the stream begins at the end marker and runs up to streamLimit.
    shape_.stream = at;
    shape_.streamLimit = stream_.data() + stream_.size();
    shape_.polyCount = static_cast<int32_t>(polys_.size());
    return &shape_;
  }

 private:
  struct PolySpec {
    std::vector<int32_t> vertices;
    int32_t material;
    int32_t group;
  };
  qv_XShape shape_;
  std::vector<qv_Dot> dots_;
  std::vector<PolySpec> polys_;
  std::vector<qv_Prim> stream_;
};

// Reads up to the end mark and not by vertexCount, so a misplaced mark shows up in the comparison
// too.
std::vector<int32_t> listOf(const qv_XPoly& p) {
  std::vector<int32_t> out;
  for (const qv_Prim* v = p.vertices; *v != kPrimListEnd; ++v) out.push_back(*v);
  return out;
}

class XShapeTest : public shape_test::ShapeTest {
 protected:
  void SetUp() override {
    shape_test::ShapeTest::SetUp();
    shape_test::defineMaterial(1, 0);
    shape_test::defineMaterial(2, 0);
  }
};

// A square of two triangles sharing the diagonal (0, 2) in opposite directions.
XShapeBuilder& square(XShapeBuilder& b, int32_t secondMaterial = 1, float lift = 0.0f) {
  // A lift raises dot 3 only, which tilts the second triangle. With 5 its normal is along (50,
  // -50, 100), about 35 degrees away from the first triangle's.
  return b.dot(0, 0, 0).dot(10, 0, 0).dot(10, 10, 0).dot(0, 10, lift).poly({0, 1, 2}).poly({0, 2, 3}, secondMaterial);
}

TEST_F(XShapeTest, TwoCoplanarTrianglesMergeIntoOneQuadrilateral) {
  XShapeBuilder b;
  qv_XShape* x = square(b).build();
  qv_MergeXShapePolys(x, 100, 1.0f, 0);
  ASSERT_EQ(gErrorCode, 0);
  // The two triangles stay as deleted records without vertices and the merged polygon is appended:
  // 2 + 1 = 3.
  ASSERT_EQ(x->polyCount, 3);
  const qv_XPoly* p = qv_XPolys(x);
  EXPECT_EQ(p[0].deleted, 1);
  EXPECT_EQ(p[1].deleted, 1);
  EXPECT_EQ(p[0].vertices, nullptr);
  EXPECT_EQ(p[2].deleted, 0);
  EXPECT_EQ(p[2].vertexCount, 4);
  // The same cycle as 0, 1, 2, 3, so the winding and the upward normal are kept; only the starting
  // corner differs.
  EXPECT_EQ(listOf(p[2]), (std::vector<int32_t>{2, 3, 0, 1}));
  EXPECT_EQ(p[3].vertices, nullptr);  // the record after the last polygon
  EXPECT_FLOAT_EQ(p[2].plane.nz, 1.0f);

  // A second run merges nothing.
  qv_MergeXShapePolys(x, 100, 1.0f, 0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(x->polyCount, 3);
}

TEST_F(XShapeTest, PolygonsThatMustStayApart) {
  struct Case {
    const char* what;
    int32_t secondMaterial;
    float lift;
    int16_t maxAngle;
    float uvTolerance;
  };
  const Case cases[] = {
      {"another material", 2, 0.0f, 100, 1.0f},
      {"planes beyond maxAngle", 1, 5.0f, 100, 1000.0f},
      {"texture coordinates apart", 1, 0.0f, 100, 0.0f},
  };
  // Each row spoils one condition and leaves the others satisfied. The lifted square, for
  // instance, gets a wide uvTolerance so that only the angle can keep it apart.
  for (const Case& c : cases) {
    XShapeBuilder b;
    square(b, c.secondMaterial, c.lift);
    // Dot 3 belongs to the second triangle alone, so moving its u gives the two triangles
    // different mappings. It is done before build() so that the reference picks it up.
    if (c.uvTolerance == 0.0f) b.shiftU(3, 50.0f);
    qv_XShape* x = b.build();
    qv_MergeXShapePolys(x, c.maxAngle, c.uvTolerance, 0);
    EXPECT_EQ(gErrorCode, 0) << c.what;
    EXPECT_EQ(x->polyCount, 2) << c.what;
    qv_ClearError();
  }
}

TEST_F(XShapeTest, MergedListsLoseTheirSpikesAndStartAtAConvexCorner) {
  std::vector<qv_Prim> list = {5, 6, 5, 7, 8, 9, kPrimListEnd};
  // The outline runs from 5 to 6 and straight back to 5. Dropping the 6 and one 5 leaves 4 of the
  // 6 entries, and the end mark moves up behind them.
  EXPECT_EQ(qv_RemoveXPolySpikes(list.data(), 6), 4);
  EXPECT_EQ(std::vector<qv_Prim>(list.begin(), list.begin() + 5), (std::vector<qv_Prim>{5, 7, 8, 9, kPrimListEnd}));

  // An L-shaped hexagon whose first corner is reflex.
  std::vector<qv_Dot> dots = shape_test::makeDots({{5, 5, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  std::vector<qv_Prim> l = {0, 1, 2, 3, 4, 5, kPrimListEnd};
  // The normal points up to match the outline, which runs counter-clockwise seen from above.
  const qv_PolyPlane up{0, 0, 0, 1, 0};
  // Corners 2, 3, 4 are (0, 10), (0, 0), (10, 0) and span 10 x 10 / 2 = 50. The next largest, 1,
  // 2, 3 and 3, 4, 5, span 25 each.
  qv_ChooseXPolyFirstVertices(dots.data(), l.data(), 6, &up);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(l[0], 2);  // the corner 2, 3, 4 spans the largest area
  // Two vertices make no polygon, so this call must fail.
  qv_ChooseXPolyFirstVertices(dots.data(), l.data(), 2, &up);
  EXPECT_EQ(gErrorCode, qv_notEnoughVertices);
}

TEST_F(XShapeTest, DotMerging) {
  // Dots 0 and 1 are equal, dot 2 lies 0.5 away, and dot 3 shares their position but has a u of 9.
  std::vector<qv_Dot> dots = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0.5f, 0, 0, 0, 0}, {0, 0, 0, 9, 0},
                              {kDotEndMarkerX, 0, 0, 0, 0}};
  // An empty mask lets every dot take part. remap gives each old dot its new number: {0, 0, 0, 1}
  // folds the first three into dot 0 and makes dot 3 the new dot 1.
  struct Case {
    float tolerance, uvTolerance;
    std::vector<uint8_t> mask;
    int32_t kept;
    std::vector<int32_t> remap;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {}, 4, {0, 1, 2, 3}},           // zero tolerances keep every dot
      {0.0f, 1.0f, {}, 3, {0, 0, 1, 2}},           // equal dots merge
      {1.0f, 1.0f, {}, 2, {0, 0, 0, 1}},           // within the distance; not with other coordinates
      {1.0f, 100.0f, {}, 1, {0, 0, 0, 0}},
      {1.0f, 1.0f, {1, 0, 1, 1}, 3, {0, 1, 0, 2}},  // dot 1 takes no part
      {1.0f, 1.0f, {0, 1, 1, 1}, 3, {0, 1, 1, 2}},  // kept dot 0 takes no part: 2 joins 1
  };
  for (const Case& c : cases) {
    // The merge compacts the dots in place, so each case works on a fresh copy.
    std::vector<qv_Dot> work = dots;
    std::vector<int32_t> remap(4, -1);
    const int32_t kept =
        MergeDots_LL(work.data(), 4, c.mask.empty() ? nullptr : c.mask.data(), c.tolerance, c.uvTolerance, remap.data());
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(remap, c.remap);
    // The end marker has to move up to sit right behind the last kept dot.
    EXPECT_EQ(work[static_cast<size_t>(kept)].x, kDotEndMarkerX);
  }
}

TEST_F(XShapeTest, DotMergingOfAnOrdinaryShapeRenumbersItsStream) {
  const std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}});
  const std::vector<qv_Prim> prims = shape_test::StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {3, 4, 2}).build();
  // The shape is handed these arrays and the test frees none of them, so they are malloc copies
  // and not the vectors' own storage.
  auto* ownDots = static_cast<qv_Dot*>(std::malloc(sizeof(qv_Dot) * dots.size()));
  auto* ownPrims = static_cast<qv_Prim*>(std::malloc(sizeof(qv_Prim) * prims.size()));
  std::memcpy(ownDots, dots.data(), sizeof(qv_Dot) * dots.size());
  std::memcpy(ownPrims, prims.data(), sizeof(qv_Prim) * prims.size());
  auto* planes = static_cast<qv_PolyPlane*>(std::malloc(sizeof(qv_PolyPlane) * 2));
  qv_Shape shape;
  std::memset(&shape, 0, sizeof shape);
  qv_InitShape(&shape);
  ASSERT_TRUE(qv_NewShapeOnArrays(&shape, 5, 2, ownDots, ownPrims, planes, nullptr, true));
  // Dots 1 and 3 share a position, so 3 becomes 1 and the old 4 moves down to 3. The second
  // triangle {3, 4, 2} therefore reads {1, 3, 2}.
  qv_MergeNShapeDots(&shape, nullptr, 0.0f, 1.0f);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(shape.dotCount, 4);
  const auto p = shape_test::primsOf(shape.prims);
  EXPECT_EQ(std::vector<int32_t>(p[1].begin() + 9, p[1].end()), (std::vector<int32_t>{1, 3, 2}));
  EXPECT_EQ(shape.polyPlanes[1].index, 3);
  qv_ReleaseShape(&shape);
}

TEST_F(XShapeTest, ColinearCornersGoButThreeVerticesStay) {
  XShapeBuilder b;
  // A square with a midpoint on its lower edge, and a triangle with a nearly straight corner.
  b.dot(0, 0, 0).dot(5, 0, 0).dot(10, 0, 0).dot(10, 10, 0).dot(0, 10, 0).dot(20, 0, 0).dot(30, 0.01f, 0).dot(40, 0, 0);
  b.poly({0, 1, 2, 3, 4}).poly({5, 6, 7});
  qv_XShape* x = b.build();
  // Taken beforehand because the removal changes the shape in place.
  const int32_t total = x->vertexTotal;
  qv_RemoveColinearVertices(x, 32000, 10);
  ASSERT_EQ(gErrorCode, 0);
  // Dot 1, halfway along the lower edge, is gone. The triangle loses nothing although its corner
  // at dot 6 is almost straight, so the total falls from 8 to 7.
  EXPECT_EQ(listOf(qv_XPolys(x)[0]), (std::vector<int32_t>{0, 2, 3, 4}));
  EXPECT_EQ(qv_XPolys(x)[0].vertexCount, 4);
  EXPECT_EQ(qv_XPolys(x)[1].vertexCount, 3);
  EXPECT_EQ(x->vertexTotal, total - 1);

  // Even a polygon of straight corners keeps three vertices.
  XShapeBuilder line;
  line.dot(0, 0, 0).dot(1, 0, 0).dot(2, 0, 0).dot(3, 0, 0).dot(4, 0, 0).poly({0, 1, 2, 3, 4});
  qv_XShape* l = line.build();
  // All five corners lie on one line, yet only two may go.
  qv_RemoveColinearVertices(l, 0, -1);
  EXPECT_EQ(qv_XPolys(l)[0].vertexCount, 3);
}

TEST_F(XShapeTest, UnusedDotsAreDropped) {
  XShapeBuilder b;
  b.dot(0, 0, 0).dot(99, 99, 99).dot(10, 0, 0).dot(10, 10, 0).poly({0, 2, 3});
  qv_XShape* x = b.build();
  // Dot 1 is in no polygon. Dots 2 and 3 move down to 1 and 2, the list is renumbered to match,
  // and the end marker follows to index 3.
  qv_RemoveUnusedShapeDots(x);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(x->dotCount, 3);
  EXPECT_EQ(listOf(qv_XPolys(x)[0]), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FLOAT_EQ(x->dots[1].x, 10.0f);
  EXPECT_EQ(x->dots[3].x, kDotEndMarkerX);
}

}  // namespace
