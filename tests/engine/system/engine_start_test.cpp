/*
 * Starts and stops the engine under different preferences and checks the global buffers, their
 * limits and the pending error code after each step. Preferences are set before qv_InitQARV,
 * because a running engine refuses new ones. Out-of-memory cases use qv_FailAllocationAfter(n),
 * which makes the nth allocation from then on fail, while 0 switches this off. Even a start that
 * failed has to be followed by qv_ExitQARV, which releases what had been allocated so far.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/system/engine_start.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/driver_procs.h"
#include "engine/scene/poly_jump.h"
#include "engine/base/statistics.h"
#include "tests/doubles/game_doubles.h"

namespace {

class EngineStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_FailAllocationAfter(0);
  }
  void TearDown() override {
    // Failing allocations are switched off first, so a test that ended early can't disturb the
    // cleanup. The engine is stopped if it is running, since a stop without a start raises an
    // error, and qv_ExitMem comes after the engine has given its blocks back.
    qv_FailAllocationAfter(0);
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_ResetAppPrefs();
    qv_ExitMem();
    game_doubles::resetGameDoubles();
  }

  static uint32_t wordAt(const uint8_t* at) {
    // Copying the bytes avoids assuming that a pointer into a byte buffer is aligned for a 32-bit
    // read.
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
};

TEST_F(EngineStartTest, GamePreferencesGiveTheNonFlatLimitAndTheTagPlace) {
  SetupEnginePrefs();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_AppPrefs.maxNonFlatPrims, 15016);
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(qv_IsInitialized());
  ASSERT_NE(gProcPrimBuffer, nullptr);
  EXPECT_EQ(gProcPrimTag - gProcPrimBuffer, 1638396);
  EXPECT_EQ(wordAt(gProcPrimTag), 0x6D546167u);
  EXPECT_EQ(gCollisionBuffer, nullptr);  // collisionBufferSize 0
  // The limit lies 20 dots before the end of 40000, at 4 elements a dot, so it is 159920 elements
  // into the buffer.
  EXPECT_EQ(gProjDotsLimit, gProjDotsBuff + 4 * (40000 - 20));
  EXPECT_NE(gPolyJumpTab, nullptr);
  EXPECT_NE(gNonFlatIDtoProcPrimPtr, nullptr);
  EXPECT_EQ(gDotToPrimNodes->elementSize, 8);
  EXPECT_EQ(gDotToPrimNodes->keepContents, 1);
  EXPECT_EQ(gDotTwinTab->elementSize, 4);
  EXPECT_EQ(qv_Statistics.lastUsedMaterial, -1);
  // The named buffers of the table are blocks of the group (the material and texture tables too).
  EXPECT_EQ(gEngineMemBlock->info()->count, 23);
  EXPECT_EQ(qv_GetMaterialCount(), 60000);
  EXPECT_EQ(qv_GetTextureCount(), 2050);

  qv_ExitQARV();
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_FALSE(qv_IsInitialized());
  // The stop must null these globals as well as free them, or later code could take a released
  // buffer for a live one.
  EXPECT_EQ(gEngineMemBlock, nullptr);
  EXPECT_EQ(gProcPrimBuffer, nullptr);
  EXPECT_EQ(gPolyJumpTab, nullptr);
  EXPECT_EQ(gDotToPrimNodes, nullptr);
}

TEST_F(EngineStartTest, SecondStartAndStopBeforeStart) {
  qv_ExitQARV();
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  qv_ClearError();
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  qv_InitQARV();
  EXPECT_EQ(gErrorCode, qv_QARVAlreadyInitialized);
  qv_ClearError();
  qv_AppPrefsRecord prefs = qv_AppPrefs;
  // The record is an unchanged copy of the current preferences, so the refusal comes from the
  // running engine and not from a bad value.
  EXPECT_FALSE(qv_SetAppPrefs(&prefs));
  EXPECT_EQ(gErrorCode, qv_QARVAlreadyInitialized);
  qv_ClearError();
  // One stop is enough after the refused second start, which shows that starts aren't counted.
  qv_ExitQARV();
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(EngineStartTest, StartStopStartStopWithDefaultsAndCollisionBuffer) {
  // The second round would fail if the first stop left a global or flag behind that the next start
  // trips over.
  for (int round = 0; round < 2; ++round) {
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    ASSERT_NE(gCollisionBuffer, nullptr);  // default 20480 bytes
    // The tag sits at 95 percent of the buffer less 4 bytes: 102396 * 95 / 100 gives 97276 with
    // the fraction dropped.
    EXPECT_EQ(gProcPrimTag - gProcPrimBuffer, (102400 - 4) * 95 / 100);
    qv_ExitQARV();
    ASSERT_EQ(gErrorCode, 0);
  }
  // The sanitizers' leak check at exit proves nothing stayed behind.
}

TEST_F(EngineStartTest, GameStartInstallsTheDriverProceduresAndStopClearsThem) {
  StartGameEngine();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_NE(qv_AppPrefs.vramAccessProc, nullptr);
  EXPECT_NE(qv_AppPrefs.randomProc, nullptr);
  qv_ExitQARV();
  EXPECT_EQ(qv_AppPrefs.vramAccessProc, nullptr);
  EXPECT_EQ(qv_AppPrefs.randomProc, nullptr);
}

TEST_F(EngineStartTest, EveryFailedAllocationLeavesAnEngineTheStopReleases) {
  SetupEnginePrefs();
  qv_AppPrefs.collisionBufferSize = 64;  // one more buffer to fail
  int failures = 0;
  // Each round fails one allocation later than the round before, until a start needs fewer than n
  // allocations and passes. That good start is stopped and ends the loop.
  for (int32_t n = 1; n < 200; ++n) {
    qv_FailAllocationAfter(n);
    qv_InitQARV();
    // Switched off before the stop, and also needed when the start passed, because the unused
    // failure would otherwise still be waiting.
    qv_FailAllocationAfter(0);
    if (gErrorCode == 0) {
      qv_ExitQARV();
      break;
    }
    ++failures;
    EXPECT_EQ(gErrorCode, qv_OutOfMemory) << "allocation " << n;
    // A failed start still counts as initialized. Without that, the stop would refuse to run and
    // the buffers already allocated would leak.
    EXPECT_TRUE(qv_IsInitialized());
    qv_ExitQARV();
    EXPECT_FALSE(qv_IsInitialized()) << "allocation " << n;
    EXPECT_EQ(gErrorCode, qv_OutOfMemory);  // the stop puts the pending code back
    EXPECT_EQ(gEngineMemBlock, nullptr);
    EXPECT_EQ(gProcPrimBuffer, nullptr);
    qv_ClearError();
  }
  // Guards against an empty success: if the failures weren't taking effect, the first start would
  // pass and the loop would check nothing.
  EXPECT_GE(failures, 25);
  EXPECT_FALSE(qv_IsInitialized());
}

TEST_F(EngineStartTest, FailedStartReportsTheBuffersName) {
  // Static because a lambda without captures, as a plain function pointer needs, can still reach
  // it.
  static const char* reported = nullptr;
  gErrorProc = [](qv_ErrorRecord* record) { reported = record->textParam; };
  // Sets up the memory layer beforehand so that its own allocations aren't counted in the numbers
  // below.
  qv_EnsureMem();
  qv_FailAllocationAfter(1);  // the group's registry table
  qv_InitQARV();
  EXPECT_STREQ(reported, "qv_MemInfo::gBuffInfoTab");
  qv_ExitQARV();
  qv_ClearError();
  // Past the group's table: the math tables' group, then their first table.
  qv_FailAllocationAfter(3);
  qv_InitQARV();
  EXPECT_STREQ(reported, "tSinTab");
  qv_ExitQARV();
  qv_ClearError();
  // Past the group's table and the math tables (their group's table and four tables): the
  // processed-primitive buffer.
  qv_FailAllocationAfter(7);
  // One table for the group and five allocations for the math tables make six, so the seventh is
  // this buffer.
  qv_InitQARV();
  EXPECT_STREQ(reported, "gProcPrimBuffer");
  qv_ExitQARV();
}

TEST_F(EngineStartTest, ResizeProcPrimBuffer) {
  qv_ResizeProcPrimBuffer(1000);
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  qv_ClearError();
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  qv_ResizeProcPrimBuffer(2000);
  EXPECT_EQ(qv_AppPrefs.procPrimBufferSize, 2000);
  // 1996 * 95 / 100 gives 1896, the same 95 percent rule as at the start.
  EXPECT_EQ(gProcPrimTag - gProcPrimBuffer, (2000 - 4) * 95 / 100);
  EXPECT_EQ(wordAt(gProcPrimTag), 0x6D546167u);
  // Without memory for the new buffer the old one stays, with its size and tag word.
  uint8_t* const old = gProcPrimBuffer;
  qv_FailAllocationAfter(1);
  qv_ResizeProcPrimBuffer(3000);
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
  // Keeping the old pointer requires the new block to be obtained before the old one is released.
  EXPECT_EQ(gProcPrimBuffer, old);
  EXPECT_EQ(qv_AppPrefs.procPrimBufferSize, 2000);
  EXPECT_EQ(gProcPrimTag - gProcPrimBuffer, (2000 - 4) * 95 / 100);
  EXPECT_EQ(wordAt(gProcPrimTag), 0x6D546167u);
  qv_ExitQARV();
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
}

TEST_F(EngineStartTest, TinyLimitsStayInsideTheirTables) {
  qv_AppPrefsRecord prefs = qv_AppPrefs;
  prefs.maxProjPrims = 3;  // fewer than the 17 cleared alpha flags
  prefs.maxProjDots = 5;   // fewer than the 20 of the limit
  prefs.procPrimBufferSize = 2;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  // 5 less 20 would put the limit before the buffer, so it is held at the buffer's start.
  EXPECT_EQ(gProjDotsLimit, gProjDotsBuff);
  // Two bytes can't hold the 4-byte tag word, so there is no tag place and code using the pointer
  // must allow for null.
  EXPECT_EQ(gProcPrimTag, nullptr);
  qv_ExitQARV();
}

}  // namespace
