// The shape data reader on hand-built data: the older chunks and their conversions, versions,
// unknown tags, the compressed dots, texture names and the attribute bits.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/support/shape_data_fixture.h"
#include "tests/fuzz/shape_data_samples.h"

namespace {

using namespace shape_data_testing;
using shape_samples::Bytes;

class ShapeDataReadTest : public ShapeDataTest {};

TEST_F(ShapeDataReadTest, OlderChunksReadIntoCurrentFormsWithResolvedTextures) {
  const Bytes data = shape_samples::oldChunks();
  EXPECT_EQ(read(data.data()), nullptr);  // no custom data
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(loaded.dotCount, 6);
  EXPECT_EQ(loaded.dots[5].x, 10.0f);
  EXPECT_EQ(loaded.dots[5].z, 5.0f);
  ASSERT_EQ(loaded.primCount, 3);
  const auto prims = primsOf(loaded.prims);
  ASSERT_EQ(prims.size(), 3u);
  // 0x6F06 -> flat polygon -> qv_TexPoly of material 1 without texture references.
  EXPECT_EQ(prims[0], (std::vector<int32_t>{qv_TexPoly, 3, kPaint, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2}));
  // 0x470D -> 0x470E -> qv_TexTri; its texture word 1 is "Bark", folded into a composite material.
  ASSERT_EQ(prims[1].size(), 12u);
  EXPECT_EQ(prims[1][0], qv_TexTri);
  EXPECT_EQ((std::vector<int32_t>(prims[1].begin() + 3, prims[1].end())),
            (std::vector<int32_t>{0, 256, 0, 0, 0, 256, 0, 2, 3}));
  EXPECT_EQ(materialOf(prims[1][2]), std::make_pair(kPaint, bark));
  // 0x430D -> 0x780D -> qv_TexPoly; u and v unpaired, references kept, texture "Leaf".
  EXPECT_EQ((std::vector<int32_t>(prims[2].begin() + 3, prims[2].end())),
            (std::vector<int32_t>{0, 256, 256, 0, 0, 128, 0, 1, 5, 0, 1, 5, 4}));
  EXPECT_EQ(materialOf(prims[2][2]), std::make_pair(kWood, leaf));
  // The triangle that came from 0x470D is in smoothing group 0; the others are flat.
  ASSERT_NE(loaded.primSmoothGroups, nullptr);
  EXPECT_EQ(loaded.primSmoothGroups[0], -1);
  EXPECT_EQ(loaded.primSmoothGroups[1], 0);
  EXPECT_EQ(loaded.primSmoothGroups[2], -1);
  EXPECT_EQ(loaded.primWords, static_cast<int32_t>(15 + 1 + 12 + 1 + 16 + 1 + 1));
  // "Attr" 0x0F; "Pos " as unsigned integers and three angles.
  EXPECT_EQ(loaded.attrBit0, 1);
  EXPECT_EQ(loaded.attrBit1, 1);
  EXPECT_EQ(loaded.attrExplodable, 1);
  EXPECT_EQ(loaded.attrCull, 1);
  EXPECT_EQ(loaded.pos.x, 100.0f);
  EXPECT_EQ(loaded.pos.y, 200.0f);
  EXPECT_EQ(loaded.pos.z, 3.0f);
  EXPECT_EQ(loaded.pos.angles[0], 0x4000);
  EXPECT_EQ(loaded.pos.angles[2], 0x1000);
  // No sub-object chunks: one sub-object covering everything.
  ASSERT_EQ(loaded.subObjCount, 1);
  EXPECT_STREQ(loaded.subObjs[0].name, "<atomic>");
  EXPECT_EQ(loaded.subObjs[0].firstPrim, 0);
  EXPECT_EQ(loaded.subObjs[0].lastPrim, 2);
  EXPECT_EQ(loaded.subObjs[0].lastDot, 5);
  EXPECT_EQ(loaded.isAnimated, 0);
  EXPECT_EQ(loaded.lastFrame, -1.0f);
}

TEST_F(ShapeDataReadTest, ReadingTwiceReusesTheComposites) {
  const Bytes data = shape_samples::oldChunks();
  read(data.data());
  ASSERT_EQ(gErrorCode, 0);
  const int32_t first = primsOf(loaded.prims)[1][2];
  read(data.data());
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(primsOf(loaded.prims)[1][2], first);
}

// Replaces the "Pos " chunk (the last before "End ") of the older fixture by other chunks.
std::vector<uint8_t> oldChunksWith(const Bytes& extra, bool versionChunk = false) {
  std::vector<uint8_t> bytes = shape_samples::oldChunks().data();
  bytes.resize(bytes.size() - 4);  // "End "
  Bytes tail;
  if (versionChunk) tail.bytes(shape_samples::versionChunk(0x00010006));
  tail.bytes(extra).end();
  bytes.insert(bytes.end(), tail.data().begin(), tail.data().end());
  return bytes;
}

TEST_F(ShapeDataReadTest, UnknownTagStopsOldDataButIsSkippedFromVersion5) {
  Bytes unknown;
  unknown.chunk("Zzzz", Bytes().u32(1).u32(2));
  EXPECT_EQ(read(oldChunksWith(unknown)), nullptr);
  EXPECT_EQ(gErrorCode, qv_illegalCodeInShapeData);
  qv_ClearError();
  // Inside a "QARV" 0x00010006 chunk: a warning; without a procedure that continues, reading stops.
  read(oldChunksWith(unknown, true));
  EXPECT_EQ(gErrorCode, qv_UnknownShapeDataMetaTagWarning);
  qv_ClearError();
  seenCodes().clear();
  gErrorProc = continueAll;
  read(oldChunksWith(unknown, true));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(seenCodes(), std::vector<int16_t>{qv_UnknownShapeDataMetaTagWarning});
  EXPECT_EQ(loaded.primCount, 3);
}

TEST_F(ShapeDataReadTest, CullingBitCountsFromVersion4) {
  struct Case {
    uint32_t bareVersion;  // 0: a "QARV" chunk instead
    bool lengthForm;       // "Atr2" with a length, else "Attr"
    uint8_t cull;
  } cases[] = {{0x00010003, true, 1}, {0x00010003, false, 1}, {0x00010004, true, 0}, {0, true, 0}};
  for (const Case& c : cases) {
    Bytes b;
    if (c.bareVersion)
      b.u32(c.bareVersion);
    else
      b.bytes(shape_samples::versionChunk(0x00010006));
    if (c.lengthForm)
      b.chunk("Atr2", Bytes().u32(0x07));
    else
      b.tag("Attr").u32(0x07);
    b.chunk("FDot", Bytes().f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0));
    b.chunk("Prim", Bytes().i32s({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2}));
    b.tag("Grup").u32(77).end();
    read(b.data());
    ASSERT_EQ(gErrorCode, 0) << c.bareVersion;
    EXPECT_EQ(loaded.attrCull, c.cull) << c.bareVersion << " " << c.lengthForm;
    EXPECT_EQ(loaded.attrExplodable, 1);
    EXPECT_EQ(loaded.group, 77u);
  }
}

TEST_F(ShapeDataReadTest, DotChunkSizes) {
  // "Dots" with L = 20 holds 3 dots (9 coordinates and one more value).
  Bytes dots;
  dots.i16s({1, 2, 3, 4, 5, 6, 7, 8, 9, 99});
  ASSERT_EQ(dots.size(), 20u);
  Bytes b;
  b.chunk("Dots", dots).chunk("Prim", Bytes().i32s({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2})).end();
  read(b.data());
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(loaded.dotCount, 3);
  EXPECT_EQ(loaded.dots[2].z, 9.0f);
  // "Dot2": 32-bit values.
  Bytes dots2;
  dots2.i32s({-100000, 2, 3, 4, 5, 6, 7, 8, 9, 0});
  Bytes c;
  c.chunk("Dot2", dots2).chunk("Prim", Bytes().i32s({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2})).end();
  read(c.data());
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(loaded.dotCount, 3);
  EXPECT_EQ(loaded.dots[0].x, -100000.0f);
}

TEST_F(ShapeDataReadTest, CompressedDotsDecodeAsValueOverScalePlusOffset) {
  Bytes cdot;
  cdot.u32(3).f32(0).f32(0).f32(0).f32(2).f32(2).f32(2);
  cdot.i16s({100, -100, 0, 0, 0, 0, 2, 4, 6});
  Bytes b;
  b.chunk("cDot", cdot).chunk("Prim", Bytes().i32s({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2})).end();
  read(b.data());
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(loaded.dotCount, 3);
  EXPECT_EQ(loaded.dots[0].x, 50.0f);
  EXPECT_EQ(loaded.dots[0].y, -50.0f);
  EXPECT_EQ(loaded.dots[0].z, 0.0f);
  EXPECT_EQ(loaded.dots[2].z, 3.0f);
  EXPECT_EQ(loaded.dots[3].x, kDotEndMarkerX);
}

TEST_F(ShapeDataReadTest, DataThatIsJustEndHasNoDots) {
  read(Bytes().end().data());
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(ShapeDataReadTest, TextureNamesResolveByDefaultAndUnlistedWordsBecomeZero) {
  // A texture word that no entry lists becomes texture 0; a name that is no texture resolves through
  // the default lookup (texture 1 when the procedure continues past 815).
  Bytes dots;
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) dots.f32(v);
  Bytes prims;
  prims.i32s({qv_TexTriTexSmooth, 3, kPaint, 9, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1});
  prims.i32s({qv_TexTriTexSmooth, 3, kPaint, 4, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2});
  Bytes names;
  names.u16(1).u16(4).text("NoSuchTexture");
  Bytes b;
  b.chunk("FDot", dots).chunk("Prim", prims).chunk("TxNm", names).end();
  gErrorProc = continueAll;
  seenCodes().clear();
  read(b.data());
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(seenCodes(), std::vector<int16_t>{qv_TextureNameNotFound});
  const auto prims2 = primsOf(loaded.prims);
  EXPECT_EQ(materialOf(prims2[0][2]), std::make_pair(kPaint, int16_t{0}));
  EXPECT_EQ(materialOf(prims2[1][2]), std::make_pair(kPaint, int16_t{1}));
}

TEST_F(ShapeDataReadTest, CustomChunkIsReturnedAndSkinAndMorphChunksSkipped) {
  Bytes b;
  b.bytes(shape_samples::floatDotsWithSubObjects());
  std::vector<uint8_t> bytes = b.data();
  bytes.resize(bytes.size() - 4);
  Bytes tail;
  tail.chunk("Skin", Bytes().u32(5)).chunk("soMO", Bytes().u32(6)).chunk("Cust", Bytes().u8(0xAB).u8(0xCD)).end();
  bytes.insert(bytes.end(), tail.data().begin(), tail.data().end());
  const uint8_t* custom = read(bytes);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom[3], 2);  // big-endian length 2
  EXPECT_EQ(custom[4], 0xAB);
  EXPECT_EQ(custom[5], 0xCD);
}

TEST_F(ShapeDataReadTest, StrictCheckingWithMemoryCheckingReportsTheMorphChunkAndUnlistedTextureWords) {
  // Strict checking runs the guard checks, which need the memory-checking mode; with it the strict
  // reports of the reader are reached.
  qv_HeavyCheck = 1;
  qv_SetMemCheck(true);
  Bytes dots;
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) dots.f32(v);
  Bytes prims;
  prims.i32s({qv_TexTriTexSmooth, 3, kPaint, 9, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2});
  Bytes names;
  names.u16(1).u16(4).text("Bark");
  Bytes b;
  b.chunk("FDot", dots).chunk("Prim", prims).chunk("TxNm", names).chunk("soMO", Bytes().u32(6)).end();
  gErrorProc = continueAll;
  seenCodes().clear();
  read(b.data());
  EXPECT_EQ(gErrorCode, 0);
  // The unlisted word, the morph chunk, then the strict composite check on the texture-less material.
  EXPECT_EQ(seenCodes(), (std::vector<int16_t>{qv_CouldntFindLocalTexIDInResolveTab, qv_NotImplemented,
                                               qv_ShouldntInsertFromCompositeMaterial}));

  // Answered with a stop, the morph chunk ends the read.
  qv_ClearError();
  gErrorProc = +[](qv_ErrorRecord*) {};
  Bytes morph;
  morph.chunk("FDot", dots).chunk("soMO", Bytes().u32(6)).end();
  read(morph.data());
  EXPECT_EQ(gErrorCode, qv_NotImplemented);
  qv_HeavyCheck = 0;
  qv_SetMemCheck(false);
}

TEST_F(ShapeDataReadTest, SubObjectsAndKeyTracks) {
  read(shape_samples::floatDotsWithSubObjects().data());
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(loaded.subObjCount, 2);
  EXPECT_STREQ(loaded.subObjs[0].name, "base");
  EXPECT_STREQ(loaded.subObjs[1].name, "arm");
  EXPECT_EQ(loaded.subObjs[0].firstPrim, 0);
  EXPECT_EQ(loaded.subObjs[0].lastPrim, 0);
  EXPECT_EQ(loaded.subObjs[1].firstPrim, 1);
  EXPECT_EQ(loaded.subObjs[1].lastPrim, 2);
  EXPECT_EQ(loaded.subObjs[1].parent, 0);
  EXPECT_EQ(loaded.subObjs[0].keyFrames, nullptr);
  const qv_KeyFrameSequence* seq = loaded.subObjs[1].keyFrames;
  ASSERT_NE(seq, nullptr);
  ASSERT_EQ(seq->posCount, 2);
  EXPECT_EQ(seq->posKeys[1].time, 10.0f);
  EXPECT_EQ(seq->posKeys[1].z, 3.0f);
  EXPECT_EQ(seq->posKeys[2].time, kKeyFrameClosingTime);  // the closing key
  EXPECT_EQ(seq->posLastTime, 10.0f);
  EXPECT_EQ(seq->rotCount, 0);
  EXPECT_EQ(loaded.isAnimated, 1);
  EXPECT_EQ(loaded.lastFrame, 10.0f);
}

}  // namespace
