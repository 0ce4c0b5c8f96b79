/*
 * Tests the memory manager from its start and stop through named buffers, block groups, the
 * registry behind them, resizeable buffers and the table of buffers for lending, ending with the
 * guard checks and the report. The manager, its borrow table and gErrorCode are global, so the
 * fixture stops the manager and resets the doubles around each test. Errors are read from
 * gErrorCode and cleared before the next provoked one, so that each expectation sees its own code.
 * Allocation failures are staged with a countdown: 1 makes the next allocation fail, 2 the one
 * after it.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "tests/doubles/game_doubles.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ExitMem();
    // Zero switches the staged failure off, so a test begins with allocations that work.
    qv_FailAllocationAfter(0);
  }
  void TearDown() override {
    qv_FailAllocationAfter(0);
    qv_ExitMem();
    game_doubles::resetGameDoubles();
  }
};

std::string gPrinted;
void capturePrint(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  gPrinted += buffer;
}

TEST_F(MemoryTest, StartMakesAtLeastEightBorrowBuffersAndASecondStartReports150) {
  // Asking for 3 buffers is raised to the minimum of 8. The second start, asking for 16, must
  // change neither the count nor the table pointer.
  qvu_InitMem(6, 3);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gBorrowCount, 8);
  qv_BorrowEntry* table = gBorrowTab;
  qvu_InitMem(6, 16);
  EXPECT_EQ(gErrorCode, qv_MemAlreadyInitialized);
  EXPECT_EQ(gBorrowCount, 8);
  EXPECT_EQ(gBorrowTab, table);
  for (int i = 0; i < gBorrowCount; ++i) {
    EXPECT_EQ(gBorrowTab[i].locked, 0);
    // A new entry has byte-sized elements and no memory yet; memory comes only when the buffer is
    // first sized.
    EXPECT_EQ(gBorrowTab[i].mem->elementSize, 1);
    EXPECT_EQ(gBorrowTab[i].mem->capacity, 0);
  }
  qv_ExitMem();
  EXPECT_FALSE(qv_IsMemStarted());
  EXPECT_EQ(gBorrowTab, nullptr);
  qv_ExitMem();  // nothing when stopped
}

TEST_F(MemoryTest, FailedBorrowTableReports153AndCanBeStopped) {
  // The start's first allocation is the borrow table. When it fails the manager still counts as
  // started, so a stop is needed and must cope with a null table.
  qv_FailAllocationAfter(1);
  qvu_InitMem(6, 16);
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
  EXPECT_TRUE(qv_IsMemStarted());
  EXPECT_EQ(gBorrowTab, nullptr);
  qv_ExitMem();
  EXPECT_FALSE(qv_IsMemStarted());
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);  // the stop leaves the pending code as it was
}

TEST_F(MemoryTest, FirstUseStartsTheManager) {
  // Asking for the block count starts the manager by itself, here with 16 borrow buffers.
  EXPECT_EQ(qv_GetMemBlockCount(), 0);
  EXPECT_TRUE(qv_IsMemStarted());
  EXPECT_EQ(gBorrowCount, 16);
}

TEST_F(MemoryTest, NamedBuffersAndOutOfMemory) {
  int32_t* values = nullptr;
  ASSERT_NE(qv_NewBuffer(values, 40 * sizeof(int32_t), "values"), nullptr);
  EXPECT_EQ(values[39], 0);  // zero-filled
  // The release takes the caller's variable and sets it to null, which makes a second release
  // harmless.
  qv_ReleaseBuffer(values, "values");
  EXPECT_EQ(values, nullptr);
  qv_ReleaseBuffer(values, "values");  // nothing for null

  gErrorProc = [](qv_ErrorRecord* record) {
    EXPECT_EQ(record->paramKind, qv_kParamText);
    EXPECT_STREQ(record->textParam, "gProjDotsBuff");
  };
  qv_FailAllocationAfter(1);
  // Gives the variable a non-null value first, so that the null seen after the failed call must
  // have been written by that call.
  values = reinterpret_cast<int32_t*>(&values);
  EXPECT_EQ(qv_NewBuffer(values, 16, "gProjDotsBuff"), nullptr);
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
}

TEST_F(MemoryTest, CopyMem) {
  char source[8] = "abcdefg";
  char destination[8] = "-------";
  qv_CopyMem(destination, source, 0);
  EXPECT_EQ(gErrorCode, qv_illegalMemCopySize);
  EXPECT_STREQ(destination, "-------");
  qv_ClearError();
  qv_CopyMem(destination, source, -4);
  EXPECT_EQ(gErrorCode, qv_illegalMemCopySize);
  qv_ClearError();
  qv_CopyMem(nullptr, source, 4);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // Copies three bytes and no terminator, so the remaining dashes stay in place.
  qv_CopyMem(destination, source, 3);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_STREQ(destination, "abc----");
}

TEST_F(MemoryTest, GroupRegistryGrowsByThirtyPercent) {
  qv_MemBlock group;
  EXPECT_EQ(group.info()->capacity, 32);
  char* blocks[90] = {};
  // Pairs of blocks made and expected capacity. Each growth multiplies by 1.3 and drops the
  // fraction: 32 gives 41.6, so 41, then 53, 68 and 88. Growth happens only when a block no longer
  // fits, so 41 blocks still have capacity 41.
  const int expected[][2] = {{32, 32}, {33, 41}, {41, 41}, {42, 53}, {54, 68}, {69, 88}};
  int made = 0;
  for (const auto& step : expected) {
    while (made < step[0]) {
      ASSERT_NE(group.newBuffer(blocks[made], 8 + made, "block"), nullptr);
      ++made;
    }
    EXPECT_EQ(group.info()->capacity, step[1]) << "after " << made << " blocks";
  }
  EXPECT_EQ(group.info()->count, 69);
  EXPECT_EQ(group.info()->gBuffInfoTab[68].inGroup, 1);
  // Serials count from 0, so the 69th block has serial 68.
  EXPECT_EQ(group.info()->gBuffInfoTab[68].serial, 68);
  // Blocks are freed by the group's destructor (the sanitizers check it).
}

TEST_F(MemoryTest, GroupGrowthFailureReports153AndFreesTheUnregisteredBlock) {
  qv_MemBlock group;
  char* blocks[33] = {};
  // Fills the first registry exactly, so the next block forces it to grow.
  for (int i = 0; i < 32; ++i) group.newBuffer(blocks[i], 4, "block");
  qv_FailAllocationAfter(2);  // the block succeeds, growing the registry fails
  EXPECT_EQ(group.newBuffer(blocks[32], 4, "block"), nullptr);
  EXPECT_EQ(blocks[32], nullptr);
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
  EXPECT_EQ(group.info()->capacity, 41);  // already raised, as the design says
  // The count has not moved, so capacity alone does not tell how many entries are valid after a
  // failed growth.
  EXPECT_EQ(group.info()->count, 32);
}

TEST_F(MemoryTest, GroupDestructorFreesEverythingWithACodePending) {
  auto* group = new qv_MemBlock;
  char* block = nullptr;
  group->newBuffer(block, 100, "pending");
  // The destructor has to free its blocks even while an error is pending, and must leave that code
  // as it was.
  gErrorCode = qv_OutOfMemory;
  delete group;  // LeakSanitizer would find the block if it were kept
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
}

TEST_F(MemoryTest, RegistryFindLookupRemove) {
  qv_MemInfo info;
  int a = 0, b = 0, c = 0;
  // Before init there is no table, so the registration is refused with its own error.
  EXPECT_EQ(info.add(&a, 4, "a"), nullptr);
  EXPECT_EQ(gErrorCode, qv_MemInfoWasntInitialized);
  qv_ClearError();
  info.init(true, 4);
  EXPECT_EQ(info.lookup(&a), nullptr);
  EXPECT_EQ(gErrorCode, qv_NoAllocatedQARVMemBuffers);
  qv_ClearError();
  info.add(&a, 4, "a");
  info.add(&b, 8, "b");
  // A block may be registered twice. Both entries stay and both sizes count: 4 + 8 + 16 + 32 = 60.
  info.add(&a, 16, "a again");
  info.add(&c, 32, "c");
  EXPECT_EQ(info.find(&a), 2);  // the newest registration wins
  EXPECT_EQ(info.total, 60);
  EXPECT_EQ(info.lookup(nullptr), nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  int other = 0;
  EXPECT_EQ(info.lookup(&other), nullptr);
  EXPECT_EQ(gErrorCode, qv_illegalNonQARVMemPointer);
  qv_ClearError();
  EXPECT_STREQ(info.lookup(&b)->name, "b");
  // Removal moves the last entry into the gap and subtracts the size, 60 - 8 = 52. The order is
  // not kept, so an index is not valid across a removal.
  EXPECT_TRUE(info.remove(&b));
  EXPECT_EQ(info.count, 3);
  EXPECT_EQ(info.total, 52);
  EXPECT_EQ(info.gBuffInfoTab[1].block, &c);  // the last entry took the freed place
  EXPECT_FALSE(info.remove(&b));
  EXPECT_EQ(gErrorCode, qv_illegalNonQARVMemPointer);
  info.exit();
  EXPECT_EQ(info.capacity, 0);
  EXPECT_EQ(info.tablePresent, 0);
}

TEST_F(MemoryTest, ResizeableGrowth) {
  qv_ResizeableMem mem;
  mem.init(12, true);
  // The factor applies to the element count: 100 * 1.3 = 130 elements of 12 bytes, or 1560 bytes.
  ASSERT_NE(mem.resizeCount(100, 1.3), nullptr);
  EXPECT_EQ(mem.capacity, 1560);
  EXPECT_EQ(mem.elementCount, 130);
  std::memset(mem.buffer, 7, 1560);
  void* before = mem.buffer;
  EXPECT_EQ(mem.resizeSize(1560, 1.3), before);  // not above the capacity: unchanged
  EXPECT_EQ(mem.elementCount, 130);
  // An exact resize adds no slack. The old 1560 bytes must survive the move and the new ones must
  // read as zero.
  ASSERT_NE(mem.resizeExact(2000), nullptr);
  EXPECT_EQ(mem.capacity, 2000);
  EXPECT_EQ(static_cast<unsigned char*>(mem.buffer)[1559], 7);  // kept
  EXPECT_EQ(static_cast<unsigned char*>(mem.buffer)[1560], 0);

  qv_FailAllocationAfter(1);
  void* kept = mem.buffer;
  // A failed growth leaves the old buffer and capacity usable; the null result does not mean that
  // the memory was lost.
  EXPECT_EQ(mem.resizeExact(4000), nullptr);
  EXPECT_EQ(gErrorCode, qv_OutOfMemory);
  EXPECT_EQ(mem.buffer, kept);
  EXPECT_EQ(mem.capacity, 2000);
  qv_ClearError();
  mem.release();
  EXPECT_EQ(mem.buffer, nullptr);
  // Release also forgets the element size, so count-based resizing fails until init is called
  // again.
  EXPECT_EQ(mem.elementSize, -1);

  EXPECT_EQ(mem.resizeCount(10, 1.0), nullptr);
  EXPECT_EQ(gErrorCode, qv_MissingResizeableElmSize);
  qv_ClearError();
  mem.init(4, false);
  // Five elements of 4 bytes make exactly 20 bytes, with no growth factor.
  ASSERT_NE(mem.resizeElems(5), nullptr);
  EXPECT_EQ(mem.capacity, 20);
  EXPECT_EQ(mem.elementCount, 5);
  mem.release();
}

TEST_F(MemoryTest, ResizeElemsNeedsAStartedManager) {
  qv_ResizeableMem mem;
  mem.init(4, false);
  // Unlike the block count query, this call does not start the manager; it reports that it is
  // stopped.
  EXPECT_EQ(mem.resizeElems(5), nullptr);
  EXPECT_EQ(gErrorCode, qv_MemWasntInitialized);
}

TEST_F(MemoryTest, BorrowPicksTheBestStrictFitElseTheLargest) {
  qvu_InitMem(6, 8);
  // Capacities 0, 64, 64, then the rest lent out.
  gBorrowTab[1].mem->resizeExact(64);
  gBorrowTab[2].mem->resizeExact(64);
  // Locking the other entries by hand leaves just the first three to choose from, which makes each
  // pick predictable.
  for (int i = 3; i < gBorrowCount; ++i) gBorrowTab[i].locked = 1;

  qv_ResizeableMem* small = qv_BorrowResizeable(10, true);
  EXPECT_EQ(small, gBorrowTab[1].mem);
  EXPECT_EQ(small->keepContents, 1);
  EXPECT_STREQ(gBorrowTab[1].name, "[generic resizeable class]");
  qv_UnborrowResizeable(&small);
  EXPECT_EQ(small, nullptr);

  void* memory = gBorrowTab[1].mem->buffer;
  // A fit must be larger than the request, so 64 does not fit in 64. The search falls back to the
  // largest free buffer, takes the first of the two equal ones, and has nothing to grow.
  qv_ResizeableMem* exact = qv_BorrowResizeable(64, false);
  EXPECT_EQ(exact, gBorrowTab[1].mem);
  EXPECT_EQ(exact->buffer, memory);  // capacity already 64: memory unchanged
  EXPECT_EQ(exact->capacity, 64);

  qv_ResizeableMem* next = qv_BorrowResizeable(64, false);
  EXPECT_EQ(next, gBorrowTab[2].mem);
  qv_ResizeableMem* last = qv_BorrowResizeable(100, false);
  EXPECT_EQ(last, gBorrowTab[0].mem);  // the only one left, grown
  EXPECT_EQ(last->capacity, 100);
  EXPECT_EQ(qv_BorrowResizeable(1, false), nullptr);
  EXPECT_EQ(gErrorCode, qv_OutOfResizeableBuffers);
  qv_ClearError();
  // No buffer is free here either, yet the zero length is what gets reported, so the size is
  // checked before the search.
  EXPECT_EQ(qv_BorrowResizeable(0, false), nullptr);
  EXPECT_EQ(gErrorCode, qv_AllocatingZeroLengthMem);
  qv_ClearError();
  // Undoes the locks set by hand before the fixture stops the manager.
  for (int i = 3; i < gBorrowCount; ++i) gBorrowTab[i].locked = 0;
}

TEST_F(MemoryTest, GivingBackChecks) {
  qv_ResizeableMem* none = nullptr;
  // The stopped manager is reported although the pointer is null as well, so that check comes
  // first.
  qv_UnborrowResizeable(&none);
  EXPECT_EQ(gErrorCode, qv_MemWasntInitialized);
  qv_ClearError();

  qvu_InitMem(6, 8);
  qv_ResizeableMem* lent = qv_BorrowResizeable(16, false);
  // Keeps the address, because giving the buffer back sets lent to null.
  qv_ResizeableMem* again = lent;
  qv_UnborrowResizeable(&lent);
  EXPECT_EQ(gErrorCode, 0);
  qv_UnborrowResizeable(&lent);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qv_UnborrowResizeable(nullptr);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qv_UnborrowResizeable(&again);  // its entry is no longer locked
  EXPECT_EQ(gErrorCode, qv_illegalBorrowBufferLockState);
  qv_ClearError();
  qv_ResizeableMem stranger;
  qv_ResizeableMem* strangerPtr = &stranger;
  // This object was never in the borrow table, so the search by address finds no entry.
  qv_UnborrowResizeable(&strangerPtr);
  EXPECT_EQ(gErrorCode, qv_BorrowBufferNotFound);
}

TEST_F(MemoryTest, ChecksAreSilentWithCheckingOff) {
  int block = 0;
  qv_CheckAllPointers(true);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_TRUE(qv_AllPointersIntact());
  EXPECT_FALSE(qv_IsMemCheckEnabled());
  EXPECT_FALSE(qv_GetMemSwitch3());
  EXPECT_EQ(qv_GetMemAllocated(), 0);
  EXPECT_FALSE(qv_CheckPointer(&block));
  EXPECT_EQ(gErrorCode, 0);
  // The test makes no explicit start, and this query does not start the manager either, as the
  // next test shows. An earlier call here must have started it, or the code would be
  // qv_MemWasntInitialized.
  EXPECT_EQ(qv_GetMemPtrSize(&block), 0);
  EXPECT_EQ(gErrorCode, qv_MemCheckNotEnabled);
  qv_ClearError();
  EXPECT_EQ(qv_GetMemPtrUsed(&block), 0);
  EXPECT_EQ(gErrorCode, qv_MemCheckNotEnabled);
  qv_ClearError();
  // With this switch on, the call reports that checking is off instead of passing silently. It is
  // global, so it is set back to 0 below.
  qv_HeavyCheck = 1;
  qv_CheckAllPointers(false);
  EXPECT_EQ(gErrorCode, qv_MemCheckNotEnabled);
  qv_HeavyCheck = 0;
}

TEST_F(MemoryTest, PerBlockQueriesBeforeTheStart) {
  int block = 0;
  EXPECT_EQ(qv_GetMemPtrSize(&block), 0);
  EXPECT_EQ(gErrorCode, qv_MemWasntInitialized);
  qv_ClearError();
  EXPECT_FALSE(qv_CheckPointer(&block));
  EXPECT_EQ(gErrorCode, qv_MemWasntInitialized);
}

TEST_F(MemoryTest, MemoryReport) {
  gPrinted.clear();
  // Printing the report does not start the manager; it only says that it is not running.
  qv_PrintMemInfo(capturePrint);
  EXPECT_EQ(gPrinted, " <Memory not initialized>\n");
  qvu_InitMem(6, 16);
  gPrinted.clear();
  qv_PrintMemInfo(capturePrint);
  EXPECT_EQ(gPrinted, " <Memory check not enabled>\n");
  // A null printer must simply be accepted; there is no output to compare.
  qv_PrintMemInfo(nullptr);
}

// The checking mode's reports: the code and the block's name of the last one.
std::string gLastText;
void recordText(qv_ErrorRecord* r) { gLastText = r->textParam != nullptr ? r->textParam : ""; }
// Installs recordText for its lifetime and restores the previous handler in the destructor. This
// also covers a failed ASSERT, which returns from the test early.
struct GuardReports {
  GuardReports() : saved(gErrorProc) { gErrorProc = recordText; }
  ~GuardReports() { gErrorProc = saved; }
  qv_ErrorProc saved;
};

TEST_F(MemoryTest, DamagedGuardsAreReportedWithTheBlocksName) {
  qvu_InitMem(6, 16);
  // It needs a name: an unnamed temporary would restore the old handler at the end of this
  // statement.
  const GuardReports reports;
  qv_SetMemCheck(true);
  // Stops the test if the mode is off, since without guard words the writes below would land
  // outside the block's own memory.
  ASSERT_TRUE(qv_IsMemCheckEnabled());
  struct Case {
    int32_t offset;  // of the damaging write from the block's first byte
    int16_t code;
  };
  for (const Case& c : {Case{-16, qv_PointerHeadFrontOverwritten}, Case{-1, qv_PointerHeadBackOverwritten},
                        Case{64, qv_PointerTailOverwritten}, Case{67, qv_PointerTailOverwritten}}) {
    qv_MemBlock group;
    uint8_t* block = nullptr;
    ASSERT_NE(group.newBuffer(block, 64, "test block"), nullptr);
    EXPECT_EQ(qv_GetMemPtrSize(block), 64);
    EXPECT_TRUE(qv_CheckPointer(block));
    qv_CheckAllPointers(true);
    ASSERT_EQ(gErrorCode, 0);
    const uint8_t saved = block[c.offset];
    block[c.offset] ^= 0x5A;
    qv_CheckAllPointers(true);
    EXPECT_EQ(gErrorCode, c.code) << c.offset;
    EXPECT_EQ(gLastText, "test block");
    // The damage is still there, so each later check must find it again from a cleared code.
    qv_ClearError();
    EXPECT_FALSE(qv_AllPointersIntact());
    EXPECT_FALSE(qv_CheckPointer(block));
    EXPECT_EQ(gErrorCode, c.code);
    qv_ClearError();
    block[c.offset] = saved;
    EXPECT_TRUE(qv_AllPointersIntact());
  }
}

TEST_F(MemoryTest, UsedBytesStopAtTheFillWordsAndTheReportListsTheBlocks) {
  qvu_InitMem(6, 16);
  qv_SetMemCheck(true);
  qv_MemBlock group;
  uint32_t* a = nullptr;
  uint32_t* b = nullptr;
  group.newBuffer(a, 64, "gFirstBuffer");
  group.newBuffer(b, 30, "gSecond");
  a[13] = 0x46726545u;
  a[14] = 0x6D546167u;
  a[15] = 0x46726545u;
  EXPECT_EQ(qv_GetMemPtrUsed(a), 52);
  EXPECT_EQ(qv_GetMemPtrUsed(b), 28);  // whole words only
  // The total counts the requested sizes, 64 + 30 = 94, without the guard words.
  EXPECT_EQ(qv_GetMemAllocated(), 94);
  gPrinted.clear();
  qv_PrintMemInfo(capturePrint);
  EXPECT_EQ(gPrinted.rfind(" ind   name                            allocated      start     end       used     perc\n", 0),
            0u);
  EXPECT_NE(gPrinted.find("gFirstBuffer"), std::string::npos);
  EXPECT_NE(gPrinted.find("gSecond"), std::string::npos);
  EXPECT_NE(gPrinted.find(" Total: 94 allocated, 80 used,  85% efficiency"), std::string::npos);
  EXPECT_EQ(gErrorCode, 0);

  // A block of no group is refused.
  int local = 0;
  // A stack variable belongs to no group, so its size is given as 0 along with an error.
  EXPECT_EQ(qv_GetMemPtrSize(&local), 0);
  EXPECT_EQ(gErrorCode, qv_illegalNonQARVMemPointer);
}

}  // namespace
