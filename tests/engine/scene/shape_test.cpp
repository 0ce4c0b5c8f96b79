// Shapes created in memory under the OpenGL (4) and software (1) renderer kinds: counts, planes,
// radius, box, concave tags, material runs and per-vertex texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_ops.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Loose enough for results that pass through that square root; values expected to be exact use
// tighter bounds or plain equality.
constexpr float kTableTolerance = 2e-3f;  // the engine's table square root keeps ~11 bits

// Cube of edge 2 around the origin: six textured quads, counter-clockwise seen from outside.
// Face k maps its corners to u = 512k + (0, 256, 256, 0), v = (0, 0, 256, 256), so no corner
// shares texture coordinates with another face.
struct Cube {
  std::vector<qv_Dot> dots = shape_test::makeDots({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                   {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}});
  std::vector<qv_Prim> prims;
  // Row k belongs to row k of kNormals. The vertex order carries the outward side: for face 0, the
  // step from 0 to 3 crossed with the step from 3 to 2 points to -z, so reversing a row would flip
  // its plane.
  static constexpr int32_t kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                           {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  static constexpr float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                           {0, 1, 0},  {1, 0, 0}, {-1, 0, 0}};
  Cube() {
    StreamBuilder b;
    for (int k = 0; k < 6; ++k) {
      const int32_t* f = kFaces[k];
      // Three coordinate pairs are enough, since they fix the mapping over the face; the fourth
      // corner's (0, 256) follows from it. The step of 512 puts two whole repeats between one face
      // and the next.
      b.texPoly(1, {f[0], f[1], f[2], f[3]}, {512 * k, 512 * k + 256, 512 * k + 256}, {0, 0, 256});
    }
    prims = b.build();
  }
};

// The L-shaped hexagon in z = 0, counter-clockwise seen from +z; its corner at (1, 1) is reflex.
struct LHexagon {
  // The farthest dots from the origin are (2, 1) and (1, 2), both at the square root of 5, which
  // the radius check uses. Dot 3 is the reflex corner.
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  std::vector<qv_Prim> prims = StreamBuilder().texPoly(1, {0, 1, 2, 3, 4, 5}, {0, 512, 512}, {0, 0, 256}).build();
};

// Regular octahedron: every vertex's analytic normal is its own direction.
struct Octahedron {
  std::vector<qv_Dot> dots =
      shape_test::makeDots({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
  std::vector<qv_Prim> prims;
  std::vector<qv_SmoothNormal> normals;
  Octahedron() {
    const int32_t faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                 {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    StreamBuilder b;
    // Planar mapping u = 256 x, v = 256 y: every use of a dot gives it the same coordinates.
    for (const auto& f : faces) {
      // For a dot at x = -1 this gives -256, so the mesh also has negative texture coordinates.
      auto u = [&](int k) { return static_cast<int32_t>(256 * dots[f[k]].x); };
      auto v = [&](int k) { return static_cast<int32_t>(256 * dots[f[k]].y); };
      b.texTri(1, {f[0], f[1], f[2]}, {u(0), u(1), u(2)}, {v(0), v(1), v(2)});
    }
    prims = b.build();
    for (int i = 0; i < 6; ++i) normals.push_back(qv_SmoothNormal{dots[i].x, dots[i].y, dots[i].z});
  }
};

// Runs each test once per renderer kind, because creation differs: under OpenGL it makes
// per-vertex coordinates, concave tags and material runs, under software it leaves those out and
// shifts the texture coordinates instead. The shape under test is a member, so each test starts
// with a zeroed one.
class ShapeKindTest : public shape_test::ShapeTest, public ::testing::WithParamInterface<int16_t> {
 protected:
  int16_t rendererKind() const override { return GetParam(); }
  void SetUp() override {
    shape_test::ShapeTest::SetUp();
    shape_test::defineMaterial(1, 0);
    for (int32_t m : {3, 4, 5}) shape_test::defineMaterial(m, 1);
    shape_test::defineMaterial(9, -1);
  }
  void TearDown() override {
    // Releasing a shape that isn't created raises an error, so tests whose creation failed are
    // left out. The release comes before the base fixture's own clean-up.
    if (shape_.state == kShapeCreated) qv_ReleaseShape(&shape_);
    shape_test::ShapeTest::TearDown();
  }
  bool openGL() const { return GetParam() == 4; }
  qv_Shape shape_{};
};

TEST_P(ShapeKindTest, CubeOfTexturedQuads) {
  Cube cube;
  ASSERT_TRUE(shape_test::createShape(&shape_, cube.dots, cube.prims)) << gErrorCode;
  EXPECT_EQ(shape_.state, kShapeCreated);
  EXPECT_EQ(shape_.primCount, 6);
  // Creation works on copies; the vectors stay the test's, so comparing against cube.dots later
  // still sees the input.
  EXPECT_NE(shape_.dots, cube.dots.data()) << "private arrays";
  EXPECT_NE(shape_.prims, cube.prims.data());
  EXPECT_EQ(shape_.flags & kShapeChanged, 0);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(shape_.polyPlanes[k].nx, Cube::kNormals[k][0], 1e-6);
    EXPECT_NEAR(shape_.polyPlanes[k].ny, Cube::kNormals[k][1], 1e-6);
    EXPECT_NEAR(shape_.polyPlanes[k].nz, Cube::kNormals[k][2], 1e-6);
    // The plane equation is n . p + d = 0 with n pointing outward. Each face lies 1 from the
    // origin along its normal, so d is -1 on all six.
    EXPECT_NEAR(shape_.polyPlanes[k].d, -1.0f, 1e-6);
  }
  EXPECT_NEAR(shape_.radius, std::sqrt(3.0f), kTableTolerance);
  const float box[6] = {-1, 1, -1, 1, -1, 1};
  EXPECT_EQ(std::memcmp(shape_.bbox, box, sizeof(box)), 0);
  // Compares the whole count word, not just its masked part, so a stray concave bit on a convex
  // quad would show.
  for (const auto& prim : shape_test::primsOf(shape_.prims)) EXPECT_EQ(prim[1], 4) << "no concave tag";
  if (openGL()) {
    // Each face gives its four corners coordinates of their own: 24 dots, u and v in repeats.
    EXPECT_EQ(shape_.dotCount, 24);
    auto prims = shape_test::primsOf(shape_.prims);
    for (int k = 0; k < 6; ++k) {
      const float u0[4] = {0, 1, 1, 0}, v0[4] = {0, 0, 1, 1};
      for (int c = 0; c < 4; ++c) {
        // Vertices start at word 12, after 3 header words, 6 coordinates and 3 reference dots.
        // They're looked up through the created stream since splitting renumbers the dots: 8
        // corners, each used by 3 faces with different coordinates, make 24.
        const qv_Dot& d = shape_.dots[prims[k][12 + c]];
        EXPECT_EQ(d.x, cube.dots[Cube::kFaces[k][c]].x);
        // Texture units are divided by 256 to give repeats, and whole repeats are kept here: face
        // 5 starts at 512 x 5 / 256 = 10.
        EXPECT_NEAR(d.u, 2.0f * k + u0[c], 1e-5);
        EXPECT_NEAR(d.v, v0[c], 1e-5);
      }
    }
    EXPECT_EQ(shape_.materialRunCount, 1);
  } else {
    EXPECT_EQ(shape_.dotCount, 8);
    // Copied in order; only the texture coordinates were brought within one repeat.
    auto created = shape_test::primsOf(shape_.prims);
    auto given = shape_test::primsOf(cube.prims.data());
    for (int k = 0; k < 6; ++k) {
      // From word 9 on come the reference dots and vertices, which must match the input word for
      // word. The u values before them lose the face's 512k, so 512k and 512k + 256 come back as 0
      // and 256.
      EXPECT_EQ(std::vector<int32_t>(created[k].begin() + 9, created[k].end()),
                std::vector<int32_t>(given[k].begin() + 9, given[k].end()));
      EXPECT_EQ(created[k][3], 0);
      EXPECT_EQ(created[k][4], 256);
    }
    EXPECT_EQ(shape_.materialRunCount, 0);
  }
}

TEST_P(ShapeKindTest, ConcaveLHexagonIsTaggedOnlyUnderOpenGL) {
  LHexagon hex;
  ASSERT_TRUE(shape_test::createShape(&shape_, hex.dots, hex.prims)) << gErrorCode;
  EXPECT_EQ(shape_.primCount, 1);
  EXPECT_EQ(shape_.dotCount, 6);
  // The normal must come from the polygon's overall turning. Taken at the reflex corner alone,
  // where the edges (-1, 0) and (0, 1) meet, it would point to -z.
  EXPECT_NEAR(shape_.polyPlanes[0].nz, 1.0f, 1e-6);
  EXPECT_EQ(shape_.polyPlanes[0].index, 1);
  EXPECT_EQ(shape_.polyPlanes[0].d, 0.0f);
  // The vertex count shares its word with the concave bit, so it has to be masked before it is
  // compared; reading the raw word as a count would go wrong for a tagged polygon.
  EXPECT_EQ(shape_.prims[1] & kPrimCountMask, 6);
  EXPECT_EQ((shape_.prims[1] & kPrimConcaveBit) != 0, openGL());
  EXPECT_NEAR(shape_.radius, std::sqrt(5.0f), kTableTolerance);
  if (openGL()) {
    // u = 256 x, v = 256 y over the plane; in repeats u = x, v = y.
    for (int i = 0; i < 6; ++i) {
      // Dot 1 at x = 2 was given u = 512, that is 2 repeats. One polygon uses each dot once, so
      // none is split and the created dots keep their input order.
      EXPECT_NEAR(shape_.dots[i].u, shape_.dots[i].x, 1e-5);
      EXPECT_NEAR(shape_.dots[i].v, shape_.dots[i].y, 1e-5);
    }
  }
}

TEST_P(ShapeKindTest, SpriteShapeRadiusReachesPastItsDot) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{3, 0, -2}});
  std::vector<qv_Prim> prims = StreamBuilder().sprite(3, 0, 1.0f, 2.0f).build();
  ASSERT_TRUE(shape_test::createShape(&shape_, dots, prims)) << gErrorCode;
  EXPECT_EQ(shape_.dotCount, 1);
  // Each coordinate is taken 2 farther from the origin: 3 becomes 5, 0 becomes -2 and -2 becomes
  // -4, so the square is 25 + 4 + 16 = 45. The square root keeps a fixed number of bits, so its
  // error grows with the result, hence the wider tolerance.
  EXPECT_NEAR(shape_.radius, std::sqrt(45.0f), 6 * kTableTolerance) << "the radius of (5, -2, -4)";
  // The box holds the x range, then z, then y: the dot (3, 0, -2) gives 3, 3, -2, -2, 0, 0. The
  // symmetric cube above can't show this order.
  const float box[6] = {3, 3, -2, -2, 0, 0};
  EXPECT_EQ(std::memcmp(shape_.bbox, box, sizeof(box)), 0) << "the box holds the dot only";
  // A sprite has no plane of its own; its entry in the plane array is still there, with a zero
  // normal and an index of 0 where the hexagon had 1.
  EXPECT_EQ(shape_.polyPlanes[0].nx, 0.0f);
  EXPECT_EQ(shape_.polyPlanes[0].index, 0);
}

TEST_P(ShapeKindTest, SmoothTriangleMeshKeepsItsNormals) {
  Octahedron oct;
  ASSERT_TRUE(shape_test::createShape(&shape_, oct.dots, oct.prims, kShapeSmooth, oct.normals.data()))
      << gErrorCode;
  EXPECT_EQ(shape_.primCount, 8);
  EXPECT_EQ(shape_.dotCount, 6) << "every use gives a dot the same coordinates";
  ASSERT_NE(shape_.smoothNormals, nullptr);
  EXPECT_NE(shape_.smoothNormals, oct.normals.data());
  for (int i = 0; i < 6; ++i) {
    const qv_Dot& d = shape_.dots[i];
    // Copied, not computed again: the values are compared for equality, without the tolerance that
    // a pass through the table square root would need.
    EXPECT_EQ(shape_.smoothNormals[i].x, d.x);
    EXPECT_EQ(shape_.smoothNormals[i].z, d.z);
    if (openGL()) {
      EXPECT_NEAR(d.u, d.x, 1e-5);
      EXPECT_NEAR(d.v, d.y, 1e-5);
    }
  }
  EXPECT_NEAR(shape_.radius, 1.0f, kTableTolerance);
  // Face 0 joins (1, 0, 0), (0, 1, 0) and (0, 0, 1), whose unit normal has 1 / sqrt(3) in each
  // part; any of the three corners then gives d = -1 / sqrt(3).
  const float normal = 1.0f / std::sqrt(3.0f);
  EXPECT_NEAR(shape_.polyPlanes[0].nx, normal, kTableTolerance);
  EXPECT_NEAR(shape_.polyPlanes[0].d, -normal, kTableTolerance);
}

TEST_P(ShapeKindTest, MaterialRunsUnderOpenGL) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  std::vector<qv_Prim> prims = StreamBuilder()
                                   .texTri(5, {0, 1, 2})
                                   .texTri(3, {0, 2, 3})
                                   .texTri(5, {1, 2, 3})
                                   .texTri(4, {0, 1, 3})
                                   .build();
  ASSERT_TRUE(shape_test::createShape(&shape_, dots, prims)) << gErrorCode;
  if (!openGL()) {
    EXPECT_EQ(shape_.materialRunCount, 0);
    return;
  }
  auto sorted = shape_test::primsOf(shape_.prims);
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0][2], 3);
  EXPECT_EQ(sorted[1][2], 4);
  EXPECT_EQ(sorted[2][2], 5);
  EXPECT_EQ(sorted[3][2], 5);
  // Goes through the dot's position instead of its index, since creation may have renumbered it:
  // the first triangle of material 5 starts at x = 0, the second at x = 1.
  EXPECT_EQ(shape_.dots[sorted[2][9]].x, 0.0f) << "the first 5 stays first";
  ASSERT_EQ(shape_.materialRunCount, 3);
  // Each row is material, first primitive and last primitive, counted in the sorted stream with
  // the last one included. Runs follow rising material numbers, not the order of first use.
  const int32_t runs[3][3] = {{3, 0, 0}, {4, 1, 1}, {5, 2, 3}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(shape_.materialRuns[r].material, runs[r][0]);
    EXPECT_EQ(shape_.materialRuns[r].first, runs[r][1]);
    EXPECT_EQ(shape_.materialRuns[r].last, runs[r][2]);
  }
}

// Each case breaks one rule and expects its own code. A refused shape has to come back as the
// caller had it, with its own array pointers, no planes and a state from which creation can be
// tried again.
TEST_P(ShapeKindTest, CreationRefusesBadInputAndLeavesTheShapeInitialised) {
  struct Case {
    const char* what;
    std::vector<qv_Dot> dots;
    std::vector<qv_Prim> prims;
    uint8_t flags;
    int16_t code;
    uint8_t heavyCheck = 0;  // the strict shape check that ends the creation
  };
  const auto tri = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The three dots make 0 to 2 the valid indices, so a 3 is the first one past the end.
  const Case cases[] = {
      {"no dots", shape_test::makeDots({}), StreamBuilder().texTri(1, {0, 1, 2}).build(), 0, qv_noShapeDots},
      {"no primitives", tri, StreamBuilder().build(), 0, qv_noShapePrimitives},
      {"missing normals", tri, StreamBuilder().texTri(1, {0, 1, 2}).build(), kShapeSmooth,
       qv_MissingShapeSmoothNormals},
      {"fourth vertex past the dots", tri, StreamBuilder().texPoly(1, {0, 1, 2, 3}).build(), 0,
       qv_illegalPrimVertexIndex},
      {"negative vertex", tri, StreamBuilder().texPoly(1, {0, 1, 2, -5}).build(), 0, qv_illegalPrimVertexIndex},
      {"reference dot past the dots", tri,
       StreamBuilder().texPoly(1, {0, 1, 2}, {0, 256, 256}, {0, 0, 256}, {0, 1, 3}).build(), 0,
       qv_illegalTexVertex},
      {"sprite among triangles", tri, StreamBuilder().texTri(1, {0, 1, 2}).sprite(3, 0, 1, 1).build(), 0,
       qv_illegalSpriteShape},
      // Refused by the strict shape check at the end, after the private copies were made.
      {"flat polygon", tri, StreamBuilder().raw({qv_FlatPoly, 3, 1, 0, 1, 2, kPrimListEnd}).build(), 0,
       qv_illegalPrimitiveType, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh copies for each case, because the pointer checks below compare the shape with the
    // arrays this very attempt was given.
    std::vector<qv_Dot> dots = c.dots;
    std::vector<qv_Prim> prims = c.prims;
    qv_ClearError();
    qv_HeavyCheck = c.heavyCheck;
    EXPECT_FALSE(shape_test::createShape(&shape_, dots, prims, c.flags));
    // The strict check is a global switch. It goes back to 0 before anything is tested, so the
    // next case and later tests don't run under it.
    qv_HeavyCheck = 0;
    EXPECT_EQ(gErrorCode, c.code);
    // This state also matters to TearDown: the shape still points at vectors that end with this
    // pass of the loop, and not being created keeps it from being released.
    EXPECT_EQ(shape_.state, kShapeInitialised);
    EXPECT_EQ(shape_.dots, dots.data()) << "the caller's arrays are given back";
    EXPECT_EQ(shape_.prims, prims.data());
    EXPECT_EQ(shape_.polyPlanes, nullptr);
  }
  qv_ClearError();
}

TEST_P(ShapeKindTest, ReferenceDotOfMinusOneIsAllowed) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  std::vector<qv_Prim> prims =
      StreamBuilder().texPoly(9, {0, 1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}).build();
  EXPECT_TRUE(shape_test::createShape(&shape_, dots, prims)) << gErrorCode;
}

TEST_P(ShapeKindTest, ExplodableShapeHasRoomForEveryVertex) {
  LHexagon hex;
  ASSERT_TRUE(shape_test::createShape(&shape_, hex.dots, hex.prims, kShapeExplodable)) << gErrorCode;
  EXPECT_EQ(shape_.dotCount, 6);
  // The end marker must follow the last dot in use, even though the array may have been given room
  // for more.
  EXPECT_EQ(shape_.dots[6].x, kDotEndMarkerX);
}

INSTANTIATE_TEST_SUITE_P(RendererKinds, ShapeKindTest, ::testing::Values(int16_t{4}, int16_t{1}),
                         [](const auto& info) { return info.param == 4 ? "OpenGL" : "Software"; });

class ShapeRecordTest : public shape_test::ShapeTest {};

TEST_F(ShapeRecordTest, InitKeepsChangedAndHighBitsAndClearsExplodableAndSmooth) {
  qv_Shape shape{};
  // 0xFE becomes 0xF3: bits 2 and 3, explodable and smooth, are cleared, bit 0 is set, and bit 1
  // with the upper four stays. Since the radius stays as well, initialising doesn't replace
  // zeroing a new record.
  shape.flags = 0xFE;
  shape.radius = 7.0f;
  qv_InitShape(&shape);
  EXPECT_EQ(shape.flags, 0xF3);
  EXPECT_EQ(shape.radius, 7.0f);
  EXPECT_EQ(shape.state, kShapeInitialised);
  EXPECT_EQ(shape.bbox[kBoxXMin], kEmptyBoxMin);
  EXPECT_EQ(shape.bbox[kBoxXMax], kEmptyBoxMax);
}

TEST_F(ShapeRecordTest, StateChecks) {
  qv_Shape shape{};
  qv_InitShape(&shape);
  // An initialised shape holds nothing to release. Creation checks the state before the pointers:
  // state 0 reports a missing initialisation although the dots are missing too.
  EXPECT_FALSE(qv_ReleaseShape(&shape));
  EXPECT_EQ(gErrorCode, qv_ShapeWasntNewed);
  qv_ClearError();
  EXPECT_FALSE(qv_NewShapeExt(&shape));
  EXPECT_EQ(gErrorCode, qv_MissingDotsPtr);
  qv_ClearError();
  shape.state = 0;
  EXPECT_FALSE(qv_NewShapeExt(&shape));
  EXPECT_EQ(gErrorCode, qv_ShapeWasntInitialized);
}

TEST_F(ShapeRecordTest, CountingPrimitives) {
  struct Case {
    const char* what;
    std::vector<qv_Prim> stream;
    int32_t count, length, total;
    bool small;
  };
  // The count word is left at 0, because counting finds the length from the list's end marker and
  // writes it in. The 12 words are 3 of header, 6 of coordinates and 3 references.
  std::vector<int32_t> big = {qv_TexPoly, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2};
  for (int i = 0; i < 512; ++i) big.push_back(i);
  big.push_back(kPrimListEnd);
  big.push_back(kPrimStreamEnd);
  // The quad's length is 3 + 6 + 3 + 4 words, one for the list's end and one for the stream's, 18
  // in all, and its total is 4 vertices plus 3 references. A triangle takes 13 words and counts 3,
  // as its vertices are its references.
  const Case cases[] = {
      {"empty", {kPrimStreamEnd}, 0, 1, 0, true},
      {"quad adds its references", StreamBuilder().texPoly(1, {0, 1, 2, 3}).build(), 1, 18, 7, false},
      {"triangles", StreamBuilder().texTri(1, {0, 1, 2}).texTri(1, {2, 1, 0}).build(), 2, 27, 6, true},
      {"512 vertices", big, 1, static_cast<int32_t>(big.size()), 515, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counting writes into the stream, so it gets a copy. The outputs start at -1 to expose one
    // that was not set.
    std::vector<qv_Prim> s = c.stream;
    int32_t count = -1, length = -1, total = -1;
    EXPECT_EQ(qv_CountPrimitives(s.data(), &count, &length, &total), c.small);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(total, c.total);
  }
  // Goes in front of the two end markers and makes 513 vertices, one more than allowed. The three
  // outputs may be null when only the check or the rewrite is wanted.
  big.insert(big.end() - 2, 512);
  qv_CountPrimitives(big.data(), nullptr, nullptr, nullptr);
  EXPECT_EQ(gErrorCode, qv_MaxPolyDotNbrOverflow);
  qv_ClearError();
  std::vector<qv_Prim> tagged = StreamBuilder().texPoly(1, {0, 1, 2, 3}).build();
  tagged[1] = 4 | kPrimConcaveBit;
  qv_CountPrimitives(tagged.data(), nullptr, nullptr, nullptr);
  EXPECT_EQ(tagged[1], 4) << "counting rewrites the plain count";
}

TEST_F(ShapeRecordTest, PlaneOfATriangleWithAVertexAtTheDotCountRaises207) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Vertex 3 equals the dot count: the first index that isn't a dot but the slot of the end
  // marker, whose x is no coordinate.
  std::vector<qv_Prim> prims = StreamBuilder().texTri(1, {0, 1, 3}).build();
  qv_Shape shape{};
  shape.dots = dots.data();
  shape.prims = prims.data();
  shape.dotCount = 3;
  qv_PolyPlane planes[1];
  EXPECT_FALSE(qv_CalcShapePolyNormals(&shape, planes));
  EXPECT_EQ(gErrorCode, qv_PolyVertexDotNbrOverflow);
}

TEST_F(ShapeRecordTest, ConcaveTaggingOfQuads) {
  std::vector<qv_Dot> dots =
      shape_test::makeDots({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1.8f, 1.8f, 0}, {1.0f, 0.5f, 0}});
  std::vector<qv_Prim> prims = StreamBuilder()
                                   .texPoly(1, {0, 1, 2, 3})
                                   .texPoly(1, {0, 1, 2, 5})  // corner 5 inside: reflex
                                   .build();
  qv_Shape shape{};
  shape.dots = dots.data();
  shape.prims = prims.data();
  shape.dotCount = 6;
  qv_PolyPlane planes[2];
  // Planes come first: the tagging takes them as input to know each polygon's turning.
  ASSERT_TRUE(qv_CalcShapePolyNormals(&shape, planes));
  TagConcavePrims(shape.dots, shape.prims, planes);
  auto p = shape_test::primsOf(shape.prims);
  EXPECT_EQ(p[0][1], 4);
  EXPECT_EQ(p[1][1], 4 | kPrimConcaveBit);
}

TEST_F(ShapeRecordTest, ShapeOnCallerArrays) {
  // Taken from malloc since the shape takes the three arrays over and qv_ReleaseShape disposes of
  // them; memory of a vector couldn't be handed in here.
  auto dots = static_cast<qv_Dot*>(std::malloc(4 * sizeof(qv_Dot)));
  const qv_Dot src[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
  std::memcpy(dots, src, sizeof(src));
  std::vector<qv_Prim> words = StreamBuilder().texTri(1, {0, 1, 2}).build();
  auto prims = static_cast<qv_Prim*>(std::malloc(words.size() * sizeof(qv_Prim)));
  std::memcpy(prims, words.data(), words.size() * sizeof(qv_Prim));
  auto planes = static_cast<qv_PolyPlane*>(std::malloc(sizeof(qv_PolyPlane)));
  qv_Shape shape{};
  qv_InitShape(&shape);
  // Set beforehand so that the check below proves the call clears it.
  shape.flags |= kShapeChanged;
  ASSERT_TRUE(qv_NewShapeOnArrays(&shape, 3, 1, dots, prims, planes, nullptr, true));
  // 2 to the power 31 stands in until a radius is worked out. Asking for the radius computes it
  // only while the changed flag is set, and then clears the flag; the farthest dots lie at 1.
  EXPECT_EQ(shape.radius, 2147483648.0f);
  EXPECT_EQ(shape.flags & (kShapeChanged | kShapeSmooth), 0);
  EXPECT_NEAR(planes[0].nz, 1.0f, 1e-6);
  EXPECT_EQ(qv_GetShapeRadius(&shape), 2147483648.0f) << "no recomputation without the changed flag";
  shape.flags |= kShapeChanged;
  EXPECT_NEAR(qv_GetShapeRadius(&shape), 1.0f, kTableTolerance);
  EXPECT_EQ(shape.flags & kShapeChanged, 0);
  EXPECT_TRUE(qv_ReleaseShape(&shape));
  EXPECT_EQ(shape.dots, nullptr);
  // State 0 and not kShapeInitialised: the record must pass through qv_InitShape before it can be
  // created again.
  EXPECT_EQ(shape.state, 0);
}

}  // namespace
