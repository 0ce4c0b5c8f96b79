// The split of loaded shapes into shapes per sub-object part, and one smooth normal per vertex.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/engine/support/shape_data_fixture.h"

namespace {

using namespace shape_data_testing;

class SubObjectSplitTest : public ShapeDataTest {};

// Where a case keeps an array it took from a loaded shape.
qv_OldShape& stash() {
  static qv_OldShape s{};
  return s;
}

TEST_F(SubObjectSplitTest, OneSubObjectGivesOneEntryInPlace) {
  ShapeBuilder().dot(10, 0, 0).dot(12, 0, 0).dot(10, 2, 1).tri(kPaint, 0, 1, 2).sub("gate", -1, 0, 0).into(loaded);
  loaded.pos = qv_Pos{100, 200, 3, {0x4000, 0, 0}};
  ASSERT_TRUE(split());
  ASSERT_EQ(tableCount, 1);
  const qv_SplitShape& e = table[0];
  EXPECT_STREQ(e.name, "gate");
  EXPECT_EQ(e.parent, -1);
  EXPECT_EQ(e.keyFrames, nullptr);
  EXPECT_EQ(e.smoothGroups, nullptr);
  // Not re-centred: a single sub-object keeps its dots and the shape's placement.
  EXPECT_EQ(e.shape.dots[0].x, 10.0f);
  EXPECT_EQ(e.pos.x, 100.0f);
  EXPECT_EQ(e.pos.angles[0], 0x4000);
  EXPECT_EQ(e.shape.dotCount, 3);
  EXPECT_EQ(e.shape.primCount, 1);
  EXPECT_TRUE(e.shape.flags & kShapeCull);
  EXPECT_FALSE(e.shape.flags & kShapeSmooth);
}

TEST_F(SubObjectSplitTest, SeveralSubObjectsAreRecentredAndLinkedToTheirParents) {
  ShapeBuilder b;
  b.dot(0, 0, 0).dot(2, 0, 0).dot(0, 2, 0);      // A
  b.dot(10, 10, 4).dot(14, 10, 4).dot(10, 16, 8); // B, dots of its own
  b.tri(kPaint, 0, 1, 2).tri(kPaint, 3, 4, 5).sub("A", -1, 0, 0).sub("B", 0, 1, 1).into(loaded);
  loaded.pos = qv_Pos{1, 1, 1, {0, 0, 0}};
  ASSERT_TRUE(split());
  ASSERT_EQ(tableCount, 2);
  EXPECT_EQ(table[1].parent, 0);
  // B's dots are renumbered from 0 and centred on their box; its position moves the other way.
  const qv_SplitShape& bEntry = table[1];
  EXPECT_EQ(bEntry.shape.dotCount, 3);
  EXPECT_EQ(primsOf(bEntry.shape.prims)[0], (std::vector<int32_t>{qv_TexTri, 3, kPaint, 0, 256, 0, 0, 0, 256, 0, 1, 2}));
  EXPECT_EQ(bEntry.shape.dots[0].x, -2.0f);
  EXPECT_EQ(bEntry.shape.dots[2].y, 3.0f);
  EXPECT_EQ(bEntry.pos.x, 1.0f + 12.0f);
  EXPECT_EQ(bEntry.pos.y, 1.0f + 13.0f);
  EXPECT_EQ(bEntry.pos.z, 1.0f + 6.0f);
  // Every dot stays where it was in the world.
  EXPECT_EQ(bEntry.pos.x + bEntry.shape.dots[1].x, 1.0f + 14.0f);
  EXPECT_EQ(table[0].pos.x + table[0].shape.dots[1].x, 1.0f + 2.0f);
}

TEST_F(SubObjectSplitTest, FlatAndSmoothPartsOfOneSubObject) {
  ShapeBuilder b;
  b.dot(0, 0, 0).dot(1, 0, 0).dot(1, 1, 0).dot(0, 1, 0).dot(0.5f, 0.5f, 1);
  b.quad(kColour, 0, 1, 2, 3).tri(kPaint, 0, 1, 4, 0).tri(kPaint, 1, 2, 4, 0);
  b.sub("hull", -1, 0, 2).into(loaded);
  ASSERT_TRUE(split());
  ASSERT_EQ(tableCount, 2);
  EXPECT_STREQ(table[0].name, "hull.flat");
  EXPECT_STREQ(table[1].name, "hull.smoo");
  EXPECT_EQ(table[0].parent, -1);
  EXPECT_EQ(table[1].parent, 0);  // a smooth part without parent hangs on its flat part
  EXPECT_TRUE(table[1].shape.flags & kShapeSmooth);
  ASSERT_NE(table[1].smoothGroups, nullptr);
  EXPECT_EQ(table[1].smoothGroups[0], 0);
  EXPECT_EQ(table[1].smoothGroups[1], 0);
  ASSERT_NE(table[1].shape.smoothNormals, nullptr);
  // Dot 4 (the apex) is shared by both smooth triangles; its normal leans up (+z).
  EXPECT_GT(table[1].shape.smoothNormals[2].z, 0.5f);
  for (int32_t i = 0; i < tableCount; ++i) ASSERT_TRUE(qv_NewSplitShape(&table[i])) << gErrorCode;
  for (int32_t i = 0; i < tableCount; ++i) EXPECT_TRUE(qv_ReleaseShape(&table[i].shape));
}

TEST_F(SubObjectSplitTest, LongNamesKeepTheirSuffixUnder64Characters) {
  const std::string name(63, 'x');
  ShapeBuilder b;
  b.dot(0, 0, 0).dot(1, 0, 0).dot(1, 1, 0).dot(0, 1, 1);
  b.tri(kPaint, 0, 1, 2).tri(kPaint, 0, 2, 3, 1).sub(name, -1, 0, 1).into(loaded);
  ASSERT_TRUE(split());
  ASSERT_EQ(tableCount, 2);
  EXPECT_EQ(std::string(table[0].name), std::string(58, 'x') + ".flat");
  EXPECT_EQ(std::string(table[1].name), std::string(58, 'x') + ".smoo");
}

TEST_F(SubObjectSplitTest, PolygonsMapTheirReferenceDotsLikeTheirVertices) {
  ShapeBuilder b;
  for (int i = 0; i < 9; ++i) b.dot(static_cast<float>(i), static_cast<float>(i % 2), static_cast<float>(i / 4));
  // Sub-object 1 uses dots 4..8 only, so they are renumbered from 0 in order of use.
  b.quad(kPaint, 0, 1, 2, 3).quad(kWood, 4, 5, 6, 7).quad(kColour, 7, 6, 5, 4);
  b.sub("a", -1, 0, 0).sub("b", -1, 1, 2).into(loaded);
  loaded.prims[17 + 9 + 2] = 8;  // kWood's third reference: a dot that is no vertex of it
  loaded.prims[34 + 9] = -1;     // kColour's first reference: none
  ASSERT_TRUE(split());
  ASSERT_EQ(tableCount, 2);
  const auto prims = primsOf(table[1].shape.prims);
  ASSERT_EQ(prims.size(), 2u);
  // References first, then the vertices: 4 5 8 | 4 5 6 7 -> 0 1 2 | 0 1 3 4.
  EXPECT_EQ((std::vector<int32_t>(prims[0].begin() + 9, prims[0].end())), (std::vector<int32_t>{0, 1, 2, 0, 1, 3, 4}));
  // A colour material's polygon too: its references stay within the part's dots.
  EXPECT_EQ((std::vector<int32_t>(prims[1].begin() + 9, prims[1].end())), (std::vector<int32_t>{-1, 3, 1, 4, 3, 1, 0}));
  EXPECT_EQ(table[1].shape.dotCount, 5);
  for (int32_t i = 0; i < tableCount; ++i) EXPECT_TRUE(qv_NewSplitShape(&table[i])) << gErrorCode;
  for (int32_t i = 0; i < tableCount; ++i) EXPECT_TRUE(qv_ReleaseShape(&table[i].shape));
}

TEST_F(SubObjectSplitTest, OneSmoothNormalPerVertex) {
  ShapeBuilder b;
  b.dot(0, 0, 0).dot(1, 0, 0).dot(1, 1, 0).dot(2, 1, 0).dot(2, 2, 1);
  b.tri(kPaint, 0, 1, 2, 0).tri(kPaint, 2, 3, 4, 1).tri(kPaint, 1, 3, 2, 1);
  std::vector<qv_Dot> dots = b.dots;
  dots.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
  std::vector<qv_Prim> prims = b.prims;
  prims.push_back(kPrimStreamEnd);
  qv_Shape shape{};
  qv_InitShape(&shape);
  shape.dots = ShapeBuilder::copyOf(dots);
  shape.prims = ShapeBuilder::copyOf(prims);
  shape.flags |= kShapeSmooth;
  const int32_t groups[] = {0, 1, 1};
  // Dot 2 is used by group 0 and group 1: it gets one copy; dot 1 likewise.
  EXPECT_EQ(qv_MakeOneSmoothNormalPerVertex(&shape, groups), 2);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(shape.dotCount, 7);
  const auto p = primsOf(shape.prims);
  EXPECT_EQ((std::vector<int32_t>(p[0].begin() + 9, p[0].end())), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ((std::vector<int32_t>(p[1].begin() + 9, p[1].end())), (std::vector<int32_t>{5, 3, 4}));
  EXPECT_EQ((std::vector<int32_t>(p[2].begin() + 9, p[2].end())), (std::vector<int32_t>{6, 3, 5}));
  EXPECT_EQ(shape.dots[5].x, 1.0f);
  EXPECT_EQ(shape.dots[5].y, 1.0f);
  // Not a smooth shape: nothing to do.
  shape.flags &= static_cast<uint8_t>(~kShapeSmooth);
  EXPECT_EQ(qv_MakeOneSmoothNormalPerVertex(&shape, groups), 0);
  shape.flags |= kShapeSmooth;
  // A group below 0, then a primitive that is not a triangle.
  const int32_t flat[] = {0, -1, 1};
  EXPECT_EQ(qv_MakeOneSmoothNormalPerVertex(&shape, flat), 0);
  EXPECT_EQ(gErrorCode, qv_illegalSmoothGroup);
  qv_ClearError();
  std::free(shape.prims);
  std::vector<qv_Prim> poly = {qv_TexPoly, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, -1, -2};
  shape.prims = ShapeBuilder::copyOf(poly);
  EXPECT_EQ(qv_MakeOneSmoothNormalPerVertex(&shape, groups), 0);
  EXPECT_EQ(gErrorCode, qv_SmoothingNonSmoothPrim);
  qv_ClearError();
  std::free(shape.dots);
  std::free(shape.prims);
}

TEST_F(SubObjectSplitTest, EmptySubObjectsMakeNoEntryAndTheirChildrenNoParent) {
  ShapeBuilder b;
  b.dot(0, 0, 0).dot(1, 0, 0).dot(0, 1, 1).tri(kPaint, 0, 1, 2).tri(kPaint, 2, 1, 0);
  b.sub("a", -1, 0, 0).sub("empty", -1, 1, 0).sub("c", 1, 1, 1).into(loaded);
  // Without a procedure that continues, the recoverable report stops the split.
  EXPECT_FALSE(split());
  EXPECT_EQ(gErrorCode, qv_NotImplemented);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(tableCount, 0);
  qv_ClearError();
  gErrorProc = continueAll;
  seenCodes().clear();
  ASSERT_TRUE(split());
  EXPECT_EQ(seenCodes(), std::vector<int16_t>{qv_NotImplemented});
  ASSERT_EQ(tableCount, 2);
  EXPECT_STREQ(table[1].name, "c");
  EXPECT_EQ(table[1].parent, -1);
}

TEST_F(SubObjectSplitTest, VertexTextureCoordinatesShareDotsOnlyWithinASubObject) {
  // Two polygons of one sub-object with the same texture mapping share their dots; a third in
  // another sub-object on the same dots gets copies of its own.
  ShapeBuilder b;
  b.dot(0, 0, 0).dot(1, 0, 0).dot(1, 1, 0).dot(0, 1, 0);
  b.quad(kWood, 0, 1, 2, 3).quad(kWood, 0, 1, 2, 3).quad(kWood, 0, 1, 2, 3);
  b.sub("a", -1, 0, 1).sub("b", -1, 2, 2).into(loaded);
  // The same texture mapping on all three: references 0, 1, 2 with u, v of a unit square.
  const int32_t added = qv_CalcOldShapeVertexUVs(&loaded, 1.0f);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(added, 4);  // 4 dots for "a", 4 more for "b"
  EXPECT_EQ(loaded.dotCount, 8);
  const auto prims = primsOf(loaded.prims);
  EXPECT_EQ((std::vector<int32_t>(prims[2].begin() + 12, prims[2].end())), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_EQ(loaded.dots[8].x, kDotEndMarkerX);
  // A negative tolerance gives every vertex a dot of its own.
  qv_ReleaseOldShape(&loaded);
  qv_InitOldShape(&loaded);
  b.into(loaded);
  EXPECT_EQ(qv_CalcOldShapeVertexUVs(&loaded, -1.0f), 3 * 7 - 4);
}

TEST_F(SubObjectSplitTest, RefusedLoadedShapes) {
  struct Case {
    const char* what;
    void (*spoil)(qv_OldShape&);
    int16_t code;
  } cases[] = {
      {"no stream length", [](qv_OldShape& s) { s.primWords = 0; }, qv_illegalShapePrimsSize},
      {"no dots", [](qv_OldShape& s) { s.dotCount = 0; }, qv_noShapeDots},
      {"no primitives", [](qv_OldShape& s) { s.primCount = 0; }, qv_noShapePrimitives},
      {"no sub-objects", [](qv_OldShape& s) { s.subObjCount = 0; }, qv_illegalSubObjNbr},
      {"no sub-object table", [](qv_OldShape& s) { std::swap(s.subObjs, stash().subObjs); }, qv_MissingShapeSubObjTab},
      {"no dot array", [](qv_OldShape& s) { std::swap(s.dots, stash().dots); }, qv_MissingDotsPtr},
      {"range past the stream", [](qv_OldShape& s) { s.subObjs[0].lastPrim = 5; }, qv_PrimitiveNotFound},
      {"index past the dots", [](qv_OldShape& s) { s.prims[9] = 7; }, qv_illegalPrimVertexIndex},
  };
  for (const Case& c : cases) {
    qv_ReleaseOldShape(&loaded);
    qv_InitOldShape(&loaded);
    ShapeBuilder().dot(0, 0, 0).dot(1, 0, 0).dot(0, 1, 1).tri(kPaint, 0, 1, 2).sub("a", -1, 0, 0).into(loaded);
    c.spoil(loaded);
    EXPECT_FALSE(split()) << c.what;
    EXPECT_EQ(gErrorCode, c.code) << c.what;
    EXPECT_EQ(table, nullptr) << c.what;
    qv_ClearError();
    // Put back what was taken away, so the release frees it.
    if (!loaded.subObjs) std::swap(loaded.subObjs, stash().subObjs);
    if (!loaded.dots) std::swap(loaded.dots, stash().dots);
    loaded.subObjCount = 1;
  }
}

}  // namespace
