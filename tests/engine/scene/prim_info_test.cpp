// Primitive access: every form read and written through the record, the alpha byte, walking,
// copying and removal.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/scene/prim.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

using shape_test::StreamBuilder;

// Runs the primitive functions on small hand-built word streams and compares the results with
// words at known positions. In a stream, each primitive has its type, vertex count and material in
// words 0 to 2, then the words its form needs, then a vertex list closed by kPrimListEnd;
// kPrimStreamEnd closes the whole. The first two tests drive one table of forms through reading
// and writing, and the later ones mostly edit a stream in place, so their checks depend on the
// edits before them. Failures show in the global gErrorCode, which is cleared between deliberate
// errors so that one cannot pass for the next.
class PrimInfoTest : public shape_test::ShapeTest {};

// One primitive of each form with distinct words, so that each field's position shows.
std::vector<qv_Prim> primOfType(int32_t type) {
  std::vector<qv_Prim> p(static_cast<size_t>(primHeaderLength(type)));
  // Each header word holds 100 plus its index, so a value read back names its position: 104 can
  // only have come from word 4.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<int32_t>(100 + i);
  p[0] = type;
  p[1] = 3;
  // The alpha byte is stored as a complement, so 0x40 in the top byte means 0xFF - 0x40 = 0xBF.
  p[2] = 0x00000007 | (0x40 << 24);  // material 7, alpha 0xBF
  // The vertices 11, 12 and 13 lie outside the header's value range, so a reference taken from the
  // vertex list differs from one taken from the header.
  for (int32_t v : {11, 12, 13}) p.push_back(v);
  p.push_back(kPrimListEnd);
  p.push_back(kPrimStreamEnd);
  return p;
}

// Expected layout of one form, as word indexes from the start of the primitive. The u, v and
// reference fields give the first of three consecutive words.
struct FormCase {
  int32_t type;
  bool sprite;
  int textureWord;  // word of the texture number, -1 none
  int smoothGroup;  // word, -1 none, -2 read as 0
  int u;            // first u word, -1 none
  int v;
  int texVertex;    // first reference word, -1 none
};

// The row for qv_TexTriTexSmooth, for example, expects texture number 103, smooth group 104, u
// from 105 to 107 and v from 108 to 110. For qv_TexTri the reference index 9 is already the first
// word of the vertex list, while for qv_TexPoly it is still in the header, whose vertices start at
// word 12.
const FormCase kForms[] = {
    {qv_SpriteOld, true, -1, -1, -1, -1, -1},     {qv_SpriteOldTex, true, 3, -1, -1, -1, -1},
    {qv_Sprite, true, -1, -1, -1, -1, -1},        {qv_SpriteTex, true, 3, -1, -1, -1, -1},
    {qv_TexTri, false, -1, -1, 3, 6, 9},          {qv_TexTriSmooth, false, -1, 3, 4, 7, 13},
    {qv_TexTriLine, false, 3, -2, 4, 7, 13},      {qv_TexTriTexSmooth, false, 3, 4, 5, 8, 14},
    {qv_FlatPoly, false, -1, -1, -1, -1, -1},     {qv_FlatTriLine, false, -1, -2, -1, -1, -1},
    {qv_TexPoly, false, -1, -1, 3, 6, 9},         {qv_TexPolyTex, false, 3, -1, 4, 7, 10},
};

TEST_F(PrimInfoTest, ReadsEveryFormFromItsWords) {
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.type);
    std::vector<qv_Prim> p = primOfType(form.type);
    qv_PrimInfo info;
    ASSERT_TRUE(qv_GetPrimInfo(p.data(), &info, true));
    EXPECT_EQ(info.type, form.type);
    EXPECT_EQ(info.isKnown, 1);
    EXPECT_EQ(info.isSprite, form.sprite ? 1 : 0);
    EXPECT_EQ(info.material, 7) << "the alpha byte is not part of the material";
    EXPECT_EQ(info.vertexCount, 3);
    // The texture number and smooth group are checked in the global work record, which the
    // qv_GetPrimInfo call above has filled; a form without a texture number must give -1 there.
    EXPECT_EQ(gWorkPrimInfo.textureWord, form.textureWord >= 0 ? p[form.textureWord] : -1);
    // A group of 0 and no group at all are different answers: -2 in the table expects 0, and -1
    // expects -1.
    const int32_t group = form.smoothGroup >= 0 ? p[form.smoothGroup] : (form.smoothGroup == -2 ? 0 : -1);
    EXPECT_EQ(gWorkPrimInfo.smoothGroup, group);
    for (int k = 0; k < 3; ++k) {
      // Forms without coordinates must report -1 in all three slots, so nothing left from the
      // previous form may remain.
      EXPECT_EQ(info.u[k], form.u >= 0 ? static_cast<float>(p[form.u + k]) : -1.0f);
      EXPECT_EQ(info.v[k], form.v >= 0 ? static_cast<float>(p[form.v + k]) : -1.0f);
      EXPECT_EQ(info.texVertex[k], form.texVertex >= 0 ? p[form.texVertex + k] : -1);
    }
  }
}

TEST_F(PrimInfoTest, WritableFormsRoundTripAndTheOthersRaise202) {
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.type);
    std::vector<qv_Prim> p = primOfType(form.type);
    qv_PrimInfo info;
    ASSERT_TRUE(qv_GetPrimInfo(p.data(), &info, true));
    info.material = 42;
    for (int k = 0; k < 3; ++k) {
      info.u[k] = static_cast<float>(-5 - k);
      info.v[k] = static_cast<float>(300 + k);
      info.texVertex[k] = 20 + k;
    }
    // These three forms can be read but not written, so the record changed above must leave their
    // streams as they were.
    const bool writable = form.type != qv_TexTriSmooth && form.type != qv_TexTriLine &&
                          form.type != qv_FlatTriLine;
    qv_ClearError();
    const bool wrote = qv_SetPrimInfo(p.data(), &info);
    if (!writable) {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(gErrorCode, qv_illegalPrimitiveType);
      EXPECT_EQ(p, primOfType(form.type)) << "only the type word (unchanged) was written";
      qv_ClearError();
      continue;
    }
    ASSERT_TRUE(wrote);
    EXPECT_EQ(p[2], 42) << "the whole material word: alpha byte cleared";
    qv_PrimInfo back;
    ASSERT_TRUE(qv_GetPrimInfo(p.data(), &back, true));
    EXPECT_EQ(back.material, 42);
    // Only forms that have coordinate words can give them back; the others read as -1 whatever the
    // record held.
    if (form.u >= 0) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back.u[k], info.u[k]);
        EXPECT_EQ(back.v[k], info.v[k]);
      }
    }
    // For a form such as qv_TexTri the reference words are its vertices, so this write replaces
    // 11, 12, 13 with 20, 21, 22 in the vertex list itself.
    if (form.texVertex >= 0) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(back.texVertex[k], 20 + k);
    }
  }
}

TEST_F(PrimInfoTest, UnknownTypeRaises202) {
  std::vector<qv_Prim> p = {0x1234, 3, 1, 0, 1, 2, kPrimListEnd, kPrimStreamEnd};
  qv_PrimInfo info{};
  EXPECT_FALSE(qv_GetPrimInfo(p.data(), &info, true));
  EXPECT_EQ(gErrorCode, qv_illegalPrimitiveType);
}

TEST_F(PrimInfoTest, TexturePolygonReadsItsReferenceDotsAndTriangleItsVertices) {
  // The polygon's references 9, 8, 7 share only the 7 with its vertices 4 to 7, so the checks on
  // entries 0 and 2 tell which list was read, and in which order.
  std::vector<qv_Prim> s = StreamBuilder()
                               .texPoly(1, {4, 5, 6, 7}, {0, 256, 256}, {0, 0, 256}, {9, 8, 7})
                               .texTri(1, {1, 2, 3})
                               .build();
  qv_PrimInfo info;
  ASSERT_TRUE(qv_GetPrimInfo(s.data(), &info, true));
  EXPECT_EQ(info.texVertex[0], 9);
  EXPECT_EQ(info.texVertex[2], 7);
  qv_Prim* tri = s.data();
  qv_NextPrim(&tri);
  ASSERT_TRUE(qv_GetPrimInfo(tri, &info, true));
  EXPECT_EQ(info.texVertex[0], 1);
  EXPECT_EQ(info.texVertex[2], 3);
}

TEST_F(PrimInfoTest, AlphaByteIsComplementAndReadModifyWriteMakesOpaque) {
  std::vector<qv_Prim> s = StreamBuilder().texTri(77, {0, 1, 2}).build();
  qv_SetPrimAlpha(s.data(), 255);
  EXPECT_EQ(static_cast<uint32_t>(s[2]) >> 24, 0u);
  qv_SetPrimAlpha(s.data(), 0);
  EXPECT_EQ(static_cast<uint32_t>(s[2]) >> 24, 0xFFu);
  EXPECT_EQ(qv_GetPrimMaterial(s.data()), 77);
  // 255 - 128 = 127, which is 0x7F.
  qv_SetPrimAlpha(s.data(), 128);
  EXPECT_EQ(static_cast<uint32_t>(s[2]) >> 24, 0x7Fu);
  // Reading masks off the alpha byte but writing replaces the full word, so a caller that wants to
  // keep the alpha must set it again after the material.
  qv_SetPrimMaterial(s.data(), 77);
  EXPECT_EQ(s[2], 77) << "a read and a write store the whole word";
}

TEST_F(PrimInfoTest, TextureCoordinatesAreTruncatedTowardZero) {
  std::vector<qv_Prim> s = StreamBuilder().texTri(1, {0, 1, 2}).build();
  qv_PrimInfo info;
  ASSERT_TRUE(qv_GetPrimInfo(s.data(), &info, true));
  info.u[0] = 255.9f;
  info.u[1] = -0.5f;
  info.u[2] = 1e20f;
  ASSERT_TRUE(qv_SetPrimInfo(s.data(), &info));
  EXPECT_EQ(s[3], 255);
  EXPECT_EQ(s[4], 0);
  EXPECT_EQ(s[5], INT32_MAX) << "out of range saturates";
}

TEST_F(PrimInfoTest, TextureReferenceAccessors) {
  std::vector<qv_Prim> s = StreamBuilder().texPoly(1, {0, 1, 2, 3}, {10, 20, 30}, {40, 50, 60}).build();
  EXPECT_EQ(qv_GetPrimTexU(s.data(), 1), 20);
  EXPECT_EQ(qv_GetPrimTexV(s.data(), 2), 60);
  qv_SetPrimTexUV(s.data(), 0, -3, 7);
  EXPECT_EQ(s[3], -3);
  EXPECT_EQ(s[6], 7);
  qv_SetPrimTexVertex(s.data(), 2, 3);
  EXPECT_EQ(qv_GetPrimTexVertex(s.data(), 2), 3);
  // Valid corners are 0 to 2. Plain indexing from word 3 would give the first v word, now 7, for
  // corner 3 and the material word, 1, for corner -1; the result 0 shows that both are refused.
  for (int16_t bad : {int16_t{3}, int16_t{-1}}) {
    qv_ClearError();
    EXPECT_EQ(qv_GetPrimTexU(s.data(), bad), 0);
    EXPECT_EQ(gErrorCode, qv_illegalTextureVertex);
  }
}

TEST_F(PrimInfoTest, DefaultRecord) {
  qv_PrimInfo info;
  // 9 is a marker value that shows whether the call touches the flag; callers must not expect the
  // default record to set it.
  info.isKnown = 9;
  qv_GetPrimDefault(&info);
  EXPECT_EQ(info.type, qv_TexPoly);
  EXPECT_EQ(info.material, 1);
  EXPECT_EQ(info.u[2], 256.0f);
  EXPECT_EQ(info.v[1], 256.0f);
  EXPECT_EQ(info.isKnown, 9) << "flag bytes are left as they were";
}

TEST_F(PrimInfoTest, VertexCountFitsType) {
  struct Case {
    std::vector<qv_Prim> stream;
    bool fits;
  };
  // A textured triangle needs exactly three vertices, and a textured polygon is accepted with
  // three or five but not with two. The qv_FlatPoly row has three vertices and is still refused,
  // so the form counts as well as the number.
  const Case cases[] = {
      {StreamBuilder().texTri(1, {0, 1, 2}).build(), true},
      {StreamBuilder().texTri(1, {0, 1, 2, 3}).build(), false},
      {StreamBuilder().sprite(1, 0, 1, 1).build(), true},
      {StreamBuilder().texPoly(1, {0, 1, 2}).build(), true},
      {StreamBuilder().texPoly(1, {0, 1, 2, 3, 4}).build(), true},
      {StreamBuilder().raw({qv_TexPoly, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, kPrimListEnd}).build(), false},
      {StreamBuilder().raw({qv_FlatPoly, 3, 1, 0, 1, 2, kPrimListEnd}).build(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_CheckPrimVertexCount(c.stream.data()), c.fits);
  EXPECT_STREQ(qv_PrimTypeName(qv_Sprite), "qv_Sprite");
  EXPECT_STREQ(qv_PrimTypeName(qv_FlatPoly), "???");
}

TEST_F(PrimInfoTest, WalkingCopyingAndRemoving) {
  // The texture coordinates hold -1 and -2: only the header length finds the next primitive.
  std::vector<qv_Prim> s = StreamBuilder()
                               .texTri(1, {0, 1, 2}, {-1, -2, -1}, {0, 0, 0})
                               .texPoly(2, {3, 4, 5, 6})
                               .texTri(3, {7, 8, 9})
                               .build();
  qv_Prim* p = s.data();
  // The return value tells whether the cursor now stands on the stream end, so it is false for the
  // second and third primitives and true after the last.
  EXPECT_FALSE(qv_NextPrim(&p));
  EXPECT_EQ(p[2], 2);
  EXPECT_FALSE(qv_NextPrim(&p));
  EXPECT_TRUE(qv_NextPrim(&p));
  EXPECT_TRUE(qv_NextPrim(&p)) << "at the end the cursor stays";
  EXPECT_EQ(qv_FindPrimStreamEnd(s.data()), &s.back());

  // The copy has room for the end markers too, so comparing whole vectors also checks that they
  // were copied.
  std::vector<qv_Prim> copy(s.size(), 0);
  qv_CopyPrims(s.data(), copy.data());
  EXPECT_EQ(copy, s);
  qv_CopyPrimStream(s.data(), copy.data());
  EXPECT_EQ(copy, s);

  qv_Prim* second = s.data();
  qv_NextPrim(&second);
  qv_RemovePrim(second);
  // Removal shortens the stream but not the vector, so the result is read up to the stream end and
  // not by the vector's size.
  auto prims = shape_test::primsOf(s.data());
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[1][2], 3);

  // Remove vertex 1 of the first triangle; the rest of the stream follows one word down.
  qv_RemovePrimVertex(s.data() + 10);
  prims = shape_test::primsOf(s.data());
  ASSERT_EQ(prims.size(), 2u);
  // The header of a qv_TexTri is nine words long, so its vertex list starts at word 9, and word 10
  // was vertex 1.
  EXPECT_EQ(std::vector<int32_t>(prims[0].begin() + 9, prims[0].end()), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(prims[1].back(), 9);
}

TEST_F(PrimInfoTest, BoxesOfVertexLists) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {2, -1, 5}, {-3, 4, 1}});
  // Dot 0 is left out of the list on purpose: its z of 0 would otherwise pull the lower z bound
  // below the expected 1.
  const qv_Prim list[] = {1, 2, kPrimListEnd};
  float box[6];
  qv_CalcPrimBBox(dots.data(), list, box);
  EXPECT_EQ(box[kBoxXMin], -3);
  EXPECT_EQ(box[kBoxXMax], 2);
  EXPECT_EQ(box[kBoxZMin], 1);
  EXPECT_EQ(box[kBoxZMax], 5);
  EXPECT_EQ(box[kBoxYMin], -1);
  EXPECT_EQ(box[kBoxYMax], 4);
  const qv_Prim empty[] = {kPrimListEnd};
  float none[6];
  qv_CalcPrimBBox(dots.data(), empty, none);
  EXPECT_EQ(none[kBoxXMin], kEmptyBoxMin);
  EXPECT_EQ(none[kBoxYMax], kEmptyBoxMax);
  // An empty box must be neutral in a merge, so the result has to equal the other box in all six
  // bounds.
  qv_MergeBBox(none, box);
  EXPECT_EQ(std::memcmp(none, box, sizeof(box)), 0);
}

TEST_F(PrimInfoTest, NthPrimitiveOfAShape) {
  std::vector<qv_Dot> dots = shape_test::makeDots({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  std::vector<qv_Prim> s = StreamBuilder().texTri(5, {0, 1, 2}).texTri(6, {0, 2, 1}).build();
  qv_Shape shape{};
  shape.prims = s.data();
  shape.dots = dots.data();
  EXPECT_EQ(qv_GetShapePrimMaterial(&shape, 1), 6);
  EXPECT_EQ(qv_GetShapePrimType(&shape, 0), static_cast<int16_t>(qv_TexTri));
  EXPECT_EQ(qv_CountPrimVertices(&shape, 1), 3);
  // No error may be pending here, so the one checked below must come from the failed lookup.
  // Numbering starts at 0, which makes 2 one past the last primitive.
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_GetNthPrim(&shape, 2), nullptr);
  EXPECT_EQ(gErrorCode, qv_PrimitiveNotFound);
  qv_ClearError();
  qv_SetShapePrimMaterial(&shape, 1, 9);
  EXPECT_EQ(qv_GetShapePrimMaterial(&shape, 1), 9);
  EXPECT_TRUE(shape.flags & kShapeChanged);
  qv_Shape none{};
  EXPECT_EQ(qv_GetNthPrim(&none, 0), nullptr);
  EXPECT_EQ(gErrorCode, qv_MissingPrimsPtr);
}

TEST_F(PrimInfoTest, WholeShapeMaterialAlphaAndOffset) {
  std::vector<qv_Prim> s =
      StreamBuilder().texTri(5, {0, 1, 2}).texTri(0xFFFF, {0, 1, 2}).texTri(0xFFFFFF, {0, 1, 2}).build();
  qv_Shape shape{};
  shape.prims = s.data();
  // Only 5 moves, to 15; 0xFFFF and 0xFFFFFF are exempt from the offset. Adding 10 to 0xFFFFFF
  // would give 0x1000009 and carry into the alpha byte.
  qv_OffsetShapeMaterial(&shape, 10);
  EXPECT_EQ(qv_GetShapePrimMaterial(&shape, 0), 15);
  EXPECT_EQ(qv_GetShapePrimMaterial(&shape, 1), 0xFFFF);
  EXPECT_EQ(qv_GetShapePrimMaterial(&shape, 2), 0xFFFFFF);
  qv_SetShapeAlpha(&shape, 0);
  for (int16_t n = 0; n < 3; ++n)
    EXPECT_EQ(static_cast<uint32_t>(qv_GetNthPrim(&shape, n)[2]) >> 24, 0xFFu);
  qv_SetShapeMaterial(&shape, 3);
  // Comparing the full word with 3 also shows that setting the material cleared the 0xFF alpha
  // byte stored just before.
  for (int16_t n = 0; n < 3; ++n) EXPECT_EQ(qv_GetNthPrim(&shape, n)[2], 3);
}

TEST_F(PrimInfoTest, TextureCoordinateQuarterTurn) {
  // Around the texture's centre (128, -128): a quarter turn maps (u, v) = (256, -128) to (128, 0).
  std::vector<qv_Prim> s = StreamBuilder().texPoly(1, {0, 1, 2}, {256, 128, 128}, {-128, -128, 0}).build();
  // 0x4000 is a quarter turn. The first corner lies (128, 0) from the centre and turns to (0,
  // 128), which gives u = 128 and v = -128 + 128 = 0.
  qv_RotatePrimTexCoords(s.data(), 0x4000);
  EXPECT_EQ(s[3], 128);
  EXPECT_EQ(s[6], 0);
  EXPECT_EQ(s[4], 128) << "the centre stays";
  EXPECT_EQ(s[7], -128);
  std::vector<qv_Prim> tri = StreamBuilder().texTri(1, {0, 1, 2}).build();
  std::vector<qv_Prim> before = tri;
  qv_RotatePrimTexCoords(tri.data(), 0x4000);
  EXPECT_EQ(tri, before) << "only textured polygons turn";
}

}  // namespace
