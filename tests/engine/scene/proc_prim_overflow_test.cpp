// The processed-primitive buffer's overflow: every node is checked before it is written (sprites
// included, memory tagging on or off), a frame that does not fit reports 401 and writes nothing past
// the buffer (nor over its tag word), and the recovery's 10 % steps make a later frame fit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/scene/pipeline.h"
#include "tests/engine/support/render_fixture.h"

namespace {

using render_test::RenderTest;
using render_test::squareDots;
using render_test::squarePrims;

class ProcPrimOverflowTest : public RenderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void adjustPrefs(qv_AppPrefsRecord& prefs) const override {
    prefs.memTagging = GetParam() ? 1 : 0;
    prefs.memTagPercentage = 80;
  }
  void SetUp() override {
    RenderTest::SetUp();
    material(1);
    material(2, 4);
    qv_Shape* square = shape(squareDots(10), squarePrims(1));
    const std::vector<qv_Dot> dots = {{0, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {kDotEndMarkerX, 0, 0, 0, 0}};
    float w = 10;
    int32_t word;
    std::memcpy(&word, &w, sizeof word);
    qv_Shape* sprites = shape(dots, {qv_Sprite, 1, 2, word, word, 0, kPrimListEnd, qv_Sprite, 1, 2, word, word, 1,
                                     kPrimListEnd, kPrimStreamEnd},
                              0);
    std::vector<qv_Instance*> scene;
    for (int i = 0; i < 6; ++i) {
      scene.push_back(instance(square, -100.0f + 40.0f * i, 200, 0));
      scene.push_back(instance(sprites, -100.0f + 40.0f * i, 200, 30));
    }
    setVisible(scene);
  }
  // The frame, then the checks that hold whatever it gave: the tag word intact, the cursor (and the
  // end node after it) inside the write limit.
  qv_ProcNode* frame() {
    qv_ProcNode* list = generate();
    const uintptr_t size = static_cast<uintptr_t>(qv_AppPrefs.procPrimBufferSize);
    EXPECT_LE(static_cast<uintptr_t>(gProcPrimCursor - gProcPrimBuffer) + sizeof(qv_ProcEndNode), size);
    if (gProcPrimTag != nullptr) {
      uint32_t tag;
      std::memcpy(&tag, gProcPrimTag, sizeof tag);
      EXPECT_EQ(tag, qv_kMemTag);
      EXPECT_LE(gProcPrimCursor + sizeof(qv_ProcEndNode), gProcPrimTag);
    }
    return list;
  }
  // The smallest buffer whose write limit lies at or past `limit` bytes.
  int32_t sizeFor(int32_t limit) const {
    if (qv_AppPrefs.memTagging == 0) return limit;
    int32_t size = limit;
    while (qv_MemTagOffset(size, qv_AppPrefs.memTagPercentage) < limit) ++size;
    return size;
  }
  // The smallest buffer this frame fits in: its bytes up to and with the end node below the limit.
  int32_t neededSize() {
    qv_ProcNode* list = frame();
    EXPECT_NE(list, nullptr);
    return sizeFor(static_cast<int32_t>(gProcPrimCursor - gProcPrimBuffer + sizeof(qv_ProcEndNode)));
  }
};

TEST_P(ProcPrimOverflowTest, JustUnderWhatTheSceneNeedsReports401AndOneRecoveryFixesIt) {
  const int32_t needed = neededSize();
  qv_ResizeProcPrimBuffer(needed);
  EXPECT_NE(frame(), nullptr);
  EXPECT_EQ(gErrorCode, 0);

  qv_ResizeProcPrimBuffer(needed - 1);
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(gErrorCode, qv_PrimitiveBufferOverflow);
  EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort_, 110));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_AppPrefs.procPrimBufferSize, static_cast<int32_t>((needed - 1) * 110LL / 100));
  EXPECT_NE(frame(), nullptr);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_P(ProcPrimOverflowTest, AMuchSmallerBufferGrowsTenPercentAFrameUntilTheSceneFits) {
  const int32_t needed = neededSize();
  for (int32_t start : {24, 100, 1000}) {
    SCOPED_TRACE(start);
    qv_ResizeProcPrimBuffer(start);
    int frames = 0;
    int32_t size = start;
    while (frame() == nullptr) {
      ASSERT_EQ(gErrorCode, qv_PrimitiveBufferOverflow);
      ASSERT_TRUE(qv_RecoverBufferOverflow(&viewPort_, 110));
      ASSERT_EQ(gErrorCode, 0);
      size = qv_RecoveredBufferSize(size, 110);
      ASSERT_EQ(qv_AppPrefs.procPrimBufferSize, size);
      ASSERT_LT(++frames, 200);
    }
    EXPECT_GE(qv_AppPrefs.procPrimBufferSize, needed);
    EXPECT_LT(qv_AppPrefs.procPrimBufferSize * 100LL / 110, needed);
    EXPECT_GT(frames, 0);
  }
}

TEST_P(ProcPrimOverflowTest, SpriteNodesAreCheckedOneByOne) {
  // A buffer that holds the first sprite shape's 'SHIN', 'MDIF' and one sprite, and an end node.
  std::vector<qv_Instance*> one = {&instances_[1]};
  setVisible(one);
  const int32_t limit = 48 + 32 + 64 + 16;
  const int32_t size = sizeFor(limit);
  qv_ResizeProcPrimBuffer(size);
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(gErrorCode, qv_PrimitiveBufferOverflow);
  EXPECT_EQ(gNextPrimID, 18);  // the first sprite was written, the second refused
  qv_ClearError();
  qv_ResizeProcPrimBuffer(sizeFor(limit + 64));
  EXPECT_NE(frame(), nullptr);
  EXPECT_EQ(gErrorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryTagging, ProcPrimOverflowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TagOn" : "TagOff"; });

}  // namespace
