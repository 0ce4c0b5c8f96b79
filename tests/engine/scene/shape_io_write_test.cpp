// The shape data writer and the round trip writer -> reader, in float and compressed dots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/support/shape_data_fixture.h"

namespace {

using namespace shape_data_testing;

// Compares the shape a test builds in original with the one read() puts in loaded. A failed ASSERT
// inside a helper leaves only that helper, so the test itself goes on.
class ShapeDataWriteTest : public ShapeDataTest {
 protected:
  void expectKeysEqual(const qv_KeyFrameSequence* a, const qv_KeyFrameSequence* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    ASSERT_EQ(a->posCount, b->posCount);
    ASSERT_EQ(a->rotCount, b->rotCount);
    ASSERT_EQ(a->scaleCount, b->scaleCount);
    for (int32_t i = 0; i < a->posCount; ++i) EXPECT_EQ(std::memcmp(&a->posKeys[i], &b->posKeys[i], 16), 0) << i;
    for (int32_t i = 0; i < a->scaleCount; ++i) EXPECT_EQ(std::memcmp(&a->scaleKeys[i], &b->scaleKeys[i], 16), 0) << i;
    // Rotation keys are compared field by field: a raw compare could take in padding bytes, whose
    // contents mean nothing.
    for (int32_t i = 0; i < a->rotCount; ++i) {
      EXPECT_EQ(a->rotKeys[i].time, b->rotKeys[i].time);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(a->rotKeys[i].angles[k], b->rotKeys[i].angles[k]);
    }
    // The reader closes every track it fills with one more key at time -5.
    if (b->posCount) {
      // The index is the count itself, so the reader's array is one longer than its count: two
      // keys lie at 0 and 1, the closing one at 2.
      EXPECT_EQ(b->posKeys[b->posCount].time, kKeyFrameClosingTime);
    }
    if (b->rotCount) {
      EXPECT_EQ(b->rotKeys[b->rotCount].time, kKeyFrameClosingTime);
    }
  }

  // Everything but the dots.
  void expectEqualExceptDots(qv_OldShape& a, qv_OldShape& b) {
    EXPECT_EQ(primsOf(a.prims), primsOf(b.prims));
    // Counts are asserted because they bound the loops below; with a larger count in a, a loop
    // would run past b's arrays.
    ASSERT_EQ(a.primCount, b.primCount);
    EXPECT_EQ(a.primWords, b.primWords);
    ASSERT_NE(b.primSmoothGroups, nullptr);
    // The read shape has a group array even when the original has none. Missing groups then count
    // as -1 for each primitive.
    for (int32_t i = 0; i < a.primCount; ++i)
      EXPECT_EQ(a.primSmoothGroups ? a.primSmoothGroups[i] : -1, b.primSmoothGroups[i]) << i;
    ASSERT_EQ(a.subObjCount, b.subObjCount);
    for (int32_t i = 0; i < a.subObjCount; ++i) {
      EXPECT_STREQ(a.subObjs[i].name, b.subObjs[i].name);
      EXPECT_EQ(a.subObjs[i].parent, b.subObjs[i].parent);
      EXPECT_EQ(a.subObjs[i].firstPrim, b.subObjs[i].firstPrim);
      EXPECT_EQ(a.subObjs[i].lastPrim, b.subObjs[i].lastPrim);
      expectKeysEqual(a.subObjs[i].keyFrames, b.subObjs[i].keyFrames);
    }
    EXPECT_EQ(a.pos.x, b.pos.x);
    EXPECT_EQ(a.pos.y, b.pos.y);
    EXPECT_EQ(a.pos.z, b.pos.z);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.pos.angles[k], b.pos.angles[k]);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.attrBit0, b.attrBit0);
    EXPECT_EQ(a.attrBit1, b.attrBit1);
    EXPECT_EQ(a.attrExplodable, b.attrExplodable);
    EXPECT_EQ(a.attrCull, b.attrCull);
    EXPECT_EQ(a.isAnimated, b.isAnimated);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.offset[k], b.offset[k]);
      EXPECT_EQ(a.scale[k], b.scale[k]);
    }
  }

  qv_OldShape original{};
};

TEST_F(ShapeDataWriteTest, FloatDotsReadBackEqual) {
  qv_InitOldShape(&original);
  buildAnimatedBody(original, bark, leaf);
  // Taken after the body has made its composites and before the data is written and read, so a
  // rise can come only from the round trip.
  const int32_t materials = gHighestMaterialID;
  const uint8_t custom[] = {1, 2, 3, 250};
  const std::vector<uint8_t> data = write(original, 0, custom, 4);
  ASSERT_EQ(gErrorCode, 0);
  // The writer predicts its size exactly.
  ASSERT_GE(data.size(), 4u);
  // With the end tag as the very last bytes, no room is left over from a size predicted too large.
  EXPECT_EQ(std::memcmp(data.data() + data.size() - 4, "End ", 4), 0);
  const uint8_t* readCustom = read(data);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(readCustom, nullptr);
  // The returned pointer lies four bytes ahead of the custom bytes, hence the + 4.
  EXPECT_EQ(std::memcmp(readCustom + 4, custom, 4), 0);
  ASSERT_EQ(loaded.dotCount, original.dotCount);
  for (int32_t i = 0; i < original.dotCount; ++i) {
    EXPECT_EQ(loaded.dots[i].x, original.dots[i].x);
    EXPECT_EQ(loaded.dots[i].y, original.dots[i].y);
    EXPECT_EQ(loaded.dots[i].z, original.dots[i].z);
  }
  expectEqualExceptDots(original, loaded);
  // The composites found again: no new material.
  EXPECT_EQ(gHighestMaterialID, materials);
  qv_ReleaseOldShape(&original);
}

TEST_F(ShapeDataWriteTest, CompressedDotsReadBackWithinTheReportedError) {
  qv_InitOldShape(&original);
  buildAnimatedBody(original, bark, leaf);
  // Starting error at -1 lets the check for 0 or more show that the call really set it.
  float offset[3], scale[3], error = -1;
  ASSERT_TRUE(qv_GetDotCompressionParams(original.dots, original.dotCount, offset, scale, &error));
  EXPECT_GE(error, 0.0f);
  EXPECT_LT(error, 0.01f);  // 16 bits over the box: well under a hundredth of a per cent
  const std::vector<uint8_t> data = write(original, kShapeDataCompressedDots);
  ASSERT_EQ(gErrorCode, 0);
  read(data);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(loaded.dotCount, original.dotCount);
  for (int32_t i = 0; i < original.dotCount; ++i) {
    const float* a = &original.dots[i].x;
    const float* b = &loaded.dots[i].x;
    for (int axis = 0; axis < 3; ++axis) {
      // The scale is 65534 over the box's extent, so dividing back gives the extent: 65534 /
      // (65534 / 40) = 40. A zero extent does not get this far, as flat axes are refused.
      const float extent = 65534.0f / scale[axis];
      // The error is a percentage of the extent: 0.01 on an extent of 40 allows 40 x 0.01 / 100 =
      // 0.004. The factor and the 1e-6 take up float rounding.
      EXPECT_LE(std::fabs(a[axis] - b[axis]), extent * error / 100.0f * 1.0001f + 1e-6f) << i << " " << axis;
    }
  }
  expectEqualExceptDots(original, loaded);
  qv_ReleaseOldShape(&original);
}

TEST_F(ShapeDataWriteTest, RoundTripSplitsLikeTheOriginal) {
  qv_InitOldShape(&original);
  buildAnimatedBody(original, bark, leaf);
  read(write(original, 0));
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_TRUE(split()) << gErrorCode;
  // body: flat quad and smoothed triangles; ski: a smoothed triangle and a flat quad; seat: one flat
  // triangle.
  ASSERT_EQ(tableCount, 5);
  const char* names[] = {"body.flat", "body.smoo", "ski.flat", "ski.smoo", "seat"};
  // Parents are entries of the split table, not sub-objects. The ski is sub-object 1 but fills
  // entries 2 and 3, and the seat hangs from 2, its flat part. Both ski parts hang from entry 0,
  // not from each other.
  const int32_t parents[] = {-1, 0, 0, 0, 2};
  for (int32_t i = 0; i < tableCount; ++i) {
    EXPECT_STREQ(table[i].name, names[i]);
    EXPECT_EQ(table[i].parent, parents[i]) << i;
    EXPECT_EQ(table[i].shape.state, kShapeInitialised);
  }
  EXPECT_EQ(table[0].shape.primCount, 1);
  EXPECT_EQ(table[1].shape.primCount, 2);
  EXPECT_TRUE(table[1].shape.flags & kShapeSmooth);
  EXPECT_FALSE(table[1].shape.flags & kShapeCull);
  EXPECT_TRUE(table[1].shape.flags & kShapeExplodable);
  // Animated: the entries carry their sub-object's sequence; the loaded shape no longer does.
  EXPECT_EQ(table[0].keyFrames, nullptr);
  ASSERT_NE(table[2].keyFrames, nullptr);
  // Both ski entries point to one sequence, so a change through one shows in the other, and
  // freeing it once per entry would free it twice.
  EXPECT_EQ(table[2].keyFrames, table[3].keyFrames);
  EXPECT_EQ(table[2].keyFrames->posCount, 2);
  // The split took the pointer out of the loaded shape, so releasing that shape cannot free what
  // the table now uses.
  EXPECT_EQ(loaded.subObjs[1].keyFrames, nullptr);
  for (int32_t i = 0; i < tableCount; ++i) EXPECT_TRUE(qv_NewSplitShape(&table[i])) << i << " " << gErrorCode;
  for (int32_t i = 0; i < tableCount; ++i) EXPECT_TRUE(qv_ReleaseShape(&table[i].shape));
  qv_ReleaseOldShape(&original);
}

TEST_F(ShapeDataWriteTest, SpritesKeepTheirSizeThroughTheTextureForm) {
  qv_InitOldShape(&original);
  const int32_t leafPaint = qv_InsertCompositeMaterial(kPaint, leaf);
  ShapeBuilder b;
  b.dot(0, 0, 4).dot(3, 1, 2).sprite(leafPaint, 0, 2.5f, 6.0f).sprite(kColour, 1, 1.0f, 0.5f);
  b.into(original);
  read(write(original, 0));
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(primsOf(loaded.prims), primsOf(original.prims));
  // A one-dot sprite cannot be compressed: every axis is flat.
  qv_OldShape one{};
  qv_InitOldShape(&one);
  ShapeBuilder().dot(0, 0, 4).sprite(kColour, 0, 1, 1).into(one);
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  EXPECT_FALSE(MakeDataFromShape(&one, &buffer, &size, kShapeDataCompressedDots, nullptr, 0));
  EXPECT_EQ(gErrorCode, qv_DotCompressionShortOverflow);
  EXPECT_EQ(buffer, nullptr);
  qv_ClearError();
  // The same shape goes through with float dots, so only the compression stands in its way.
  read(write(one, 0));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(loaded.dotCount, 1);
  qv_ReleaseOldShape(&one);
  qv_ReleaseOldShape(&original);
}

TEST_F(ShapeDataWriteTest, FlatPatchCannotBeCompressed) {
  qv_InitOldShape(&original);
  // Every z is 0. One flat axis is enough for a refusal though x and y both span 10, as 65534 / 0
  // gives no usable scale.
  ShapeBuilder().dot(0, 0, 0).dot(10, 0, 0).dot(10, 10, 0).dot(0, 10, 0).quad(kPaint, 0, 1, 2, 3).into(original);
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  EXPECT_FALSE(MakeDataFromShape(&original, &buffer, &size, kShapeDataCompressedDots, nullptr, 0));
  EXPECT_EQ(gErrorCode, qv_DotCompressionShortOverflow);
  qv_ClearError();
  EXPECT_FALSE(write(original, 0).empty());
  qv_ReleaseOldShape(&original);
}

TEST_F(ShapeDataWriteTest, WriterRefusals) {
  qv_InitOldShape(&original);
  ShapeBuilder().dot(0, 0, 0).dot(1, 0, 0).dot(0, 1, 1).tri(kPaint, 0, 1, 2).sub("a", -1, 0, 0).into(original);
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  // Each call should find exactly one thing broken, so the shape is mended after every refusal.
  // The lambda passes no custom data, which is why the custom length case makes its own call.
  auto expectRefused = [&](int16_t code) {
    EXPECT_FALSE(MakeDataFromShape(&original, &buffer, &size, 0, nullptr, 0));
    EXPECT_EQ(gErrorCode, code);
    EXPECT_EQ(buffer, nullptr);
    qv_ClearError();
  };
  // A track with keys but no key array, for each track.
  ASSERT_TRUE(CheckAllocKeyFrameSequence(&original.subObjs[0]));
  qv_KeyFrameSequence& seq = *original.subObjs[0].keyFrames;
  seq.posCount = 1;
  expectRefused(qv_MissingPosKeyFrameBuffer);
  seq.posCount = 0;
  seq.scaleCount = 2;
  expectRefused(qv_MissingScaleKeyFrameBuffer);
  seq.scaleCount = 0;
  seq.rotCount = 1;
  expectRefused(qv_MissingRotKeyFrameBuffer);
  seq.rotCount = 0;
  // A custom length without data.
  EXPECT_FALSE(MakeDataFromShape(&original, &buffer, &size, 0, nullptr, 3));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // A material that is not in use.
  original.prims[2] = 40;
  expectRefused(qv_MaterialNotActive);
  original.prims[2] = kPaint;
  // Kept so it can be put back: qv_ReleaseOldShape could not free an array whose pointer was lost.
  qv_Prim* prims = original.prims;
  original.prims = nullptr;
  expectRefused(qv_MissingPrimsPtr);
  original.prims = prims;
  qv_Dot* dots = original.dots;
  original.dots = nullptr;
  expectRefused(qv_MissingDotsPtr);
  original.dots = dots;
  qv_SubObj* subs = original.subObjs;
  original.subObjs = nullptr;
  expectRefused(qv_MissingShapeSubObjTab);
  original.subObjs = subs;
  qv_ReleaseOldShape(&original);
}

TEST_F(ShapeDataWriteTest, DotCompressionParameters) {
  // The third entry is the end marker, outside the count of 2. Taken as a dot, it would stretch
  // the box.
  const qv_Dot dots[] = {{-10, 0, 5, 0, 0}, {30, 100, 7, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
  float offset[3], scale[3], error;
  ASSERT_TRUE(qv_GetDotCompressionParams(dots, 2, offset, scale, &error));
  // The offset is the middle of the box, (-10 + 30) / 2 = 10 on x, and the scale is 65534 over its
  // extent, 30 - (-10) = 40.
  EXPECT_EQ(offset[0], 10.0f);
  EXPECT_EQ(offset[1], 50.0f);
  EXPECT_EQ(offset[2], 6.0f);
  EXPECT_FLOAT_EQ(scale[0], 65534.0f / 40.0f);
  EXPECT_FLOAT_EQ(scale[2], 65534.0f / 2.0f);
  // The box's ends encode to -32767 and 32767 (truncated: one less where the float scale rounds down).
  uint8_t payload[28 + 12];
  ASSERT_TRUE(CrunchDots(dots, 2, payload, sizeof payload));
  // High byte first. Dot 0's x is at 28: (-10 - 10) x 65534 / 40 = -32767. Dot 1's x follows 6
  // bytes later, at 34. The int16_t cast brings back the sign.
  const int low = static_cast<int16_t>((payload[28] << 8) | payload[29]);
  const int high = static_cast<int16_t>((payload[34] << 8) | payload[35]);
  EXPECT_GE(low, -32767);
  EXPECT_LE(low, -32766);
  EXPECT_LE(high, 32767);
  EXPECT_GE(high, 32766);
  // One more than the two dots, since DecrunchDots puts the end marker behind them.
  qv_Dot back[3];
  const uint8_t* cursor = payload + 4;
  ASSERT_TRUE(DecrunchDots(&cursor, payload + sizeof payload, back, 2));
  EXPECT_EQ(cursor, payload + sizeof payload);
  EXPECT_NEAR(back[1].y, 100.0f, 100.0f * error / 100.0f + 1e-5f);
  EXPECT_EQ(back[2].x, kDotEndMarkerX);
  // A payload too small for its dots is refused before anything is read.
  cursor = payload + 4;
  // Past the count, 24 + 12 = 36 bytes are needed and only 35 are given.
  EXPECT_FALSE(DecrunchDots(&cursor, payload + sizeof payload - 1, back, 2));
  EXPECT_EQ(gErrorCode, qv_ShapeDataChunkSizeMisprediction);
}

}  // namespace
