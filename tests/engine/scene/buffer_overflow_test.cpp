// Recovery from the recoverable buffer overflows: which codes it answers, how much it grows, the
// 64-bit computation and its cap, and a failed resize that keeps the old buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/viewport.h"
#include "tests/doubles/game_doubles.h"

namespace {

// Checks how a pending overflow error is turned into a larger buffer. A test raises an error code
// with qv_Error, calls qv_RecoverBufferOverflow with a growth percentage, and then reads the
// pending code, the viewport, the test back end or the preferences to see which buffer grew. The
// size calculation is also tested alone, without a running engine. Error code, preferences and
// primitive buffer are engine globals, so the fixture starts the engine before each test and stops
// and resets it afterwards.
class BufferOverflowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_UseTestBackEnd(qv_kRendererSoftware);
    qv_AppPrefsRecord prefs;
    prefs.collisionBufferSize = 0;
    ASSERT_TRUE(qv_SetAppPrefs(&prefs));
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    viewPort = qv_ViewPort{};
  }
  void TearDown() override {
    // Disarms the injected allocation failure first, so a test that stopped early cannot make the
    // shutdown below run out of memory.
    qv_FailAllocationAfter(0);
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_SetBackEndProcs(qv_kRendererSoftware, nullptr);
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }
  qv_ViewPort viewPort;
};

TEST(RecoveredBufferSize, GrowsInSixtyFourBitsUpToTheCap) {
  struct Case {
    int32_t size, percent, expected;
  };
  // A percentage below 100 shrinks the buffer (1000 at 50 gives 500), and a negative one gives 0
  // rather than a negative size. The one-byte minimum matters when growth is lost to truncation: 9
  // * 110 / 100 is 9, so 10 is returned.
  const Case cases[] = {
      {102400, 110, 112640},
      {2048000, 110, 2252800},
      {30000000, 110, 33000000},       // 3.3e9 in 32 bits would have wrapped
      {1000000000, 110, kMaxRecoveredBufferSize},
      {kMaxRecoveredBufferSize, 110, kMaxRecoveredBufferSize},
      {0x7FFFFFFF, 110, 0x7FFFFFFF},   // above the cap already: kept, never shrunk by the cap
      {9, 110, 10},                    // always at least one byte more
      {0, 110, 1},
      {1000, 50, 500},
      {1000, -10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_RecoveredBufferSize(c.size, c.percent), c.expected) << c.size << " at " << c.percent;
  }
}

TEST_F(BufferOverflowTest, AnswersOnlyTheThreeOverflowCodes) {
  EXPECT_FALSE(qv_RecoverBufferOverflow(nullptr, 110));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();

  // With no error pending there is nothing to answer: the call returns false and leaves the size
  // alone.
  viewPort.workBufferSize = 102400;
  EXPECT_FALSE(qv_RecoverBufferOverflow(&viewPort, 110));
  EXPECT_EQ(viewPort.workBufferSize, 102400);

  qv_Error(qv_ViewPortWorkBufferOverflow);
  EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort, 110));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(viewPort.workBufferSize, 112640);

  qv_Error(qv_ColorPortWasntInitialized);
  EXPECT_FALSE(qv_RecoverBufferOverflow(&viewPort, 110));
  EXPECT_EQ(gErrorCode, qv_ColorPortWasntInitialized);
  qv_ClearError();

  qv_Error(qv_MainWorkBufferOverflow);
  EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort, 110));
  EXPECT_EQ(gErrorCode, 0);
  // This buffer belongs to the back end, so recovery shows up as one recorded resize with the new
  // size, 1153433 bytes.
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::ResizeWorkBuffer), 1);
  EXPECT_EQ(qv_TestBackEnd().value, 1048576 * 11 / 10);

  const int32_t size = qv_AppPrefs.procPrimBufferSize;
  qv_Error(qv_PrimitiveBufferOverflow);
  EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort, 110));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_AppPrefs.procPrimBufferSize, size + size / 10);
  ASSERT_NE(gProcPrimTag, nullptr);
  // The tag has to move with the buffer: its offset is worked out again from the grown size.
  EXPECT_EQ(gProcPrimTag - gProcPrimBuffer, qv_MemTagOffset(size + size / 10, qv_AppPrefs.memTagPercentage));
}

TEST_F(BufferOverflowTest, AFailedGrowthKeepsTheOldBuffer) {
  const int32_t size = qv_AppPrefs.procPrimBufferSize;
  uint8_t* const old = gProcPrimBuffer;
  qv_Error(qv_PrimitiveBufferOverflow);
  qv_FailAllocationAfter(1);
  // True means that the overflow code was answered, not that the buffer grew; a caller has to look
  // at gErrorCode as well.
  EXPECT_TRUE(qv_RecoverBufferOverflow(&viewPort, 110));
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);  // the resize's own code stays pending
  EXPECT_EQ(gProcPrimBuffer, old);
  EXPECT_EQ(qv_AppPrefs.procPrimBufferSize, size);
  uint32_t tag;
  std::memcpy(&tag, gProcPrimTag, sizeof tag);
  EXPECT_EQ(tag, qv_kMemTag);
}

}  // namespace
