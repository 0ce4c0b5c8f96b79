// The memory-checking mode: guard words around group blocks, the check naming a damaged block, the
// per-block queries and the report's table.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/memory.h"

namespace {

// Collects the report over as many print calls as it takes, so a test clears it before printing.
std::string gReport;
void capture(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gReport += line;
}

std::string gLastText;
int16_t gLastCode = 0;
// Stands in for gErrorProc and keeps the last code and text. A null text is stored as empty,
// because a std::string cannot be assigned from a null pointer.
void recordText(qv_ErrorRecord* r) {
  gLastCode = r->code;
  gLastText = r->textParam != nullptr ? r->textParam : "";
}

class MemoryCheckTest : public ::testing::Test {
 protected:
  // Stops the manager first, in case it is already running, so that the start below is a first
  // start with no error pending.
  void SetUp() override {
    qv_ExitMem();
    qv_ClearError();
    qvu_InitMem(6, 16);
    saved_ = gErrorProc;
    gErrorProc = recordText;
  }
  void TearDown() override {
    gErrorProc = saved_;
    qv_ClearError();
    qv_ExitMem();
    qv_ClearError();
  }
  qv_ErrorProc saved_ = nullptr;
};

TEST_F(MemoryCheckTest, DamagedGuardsAreReportedWithTheBlocksName) {
  qv_SetMemCheck(true);
  ASSERT_TRUE(qv_IsMemCheckEnabled());
  struct Case {
    int32_t offset;  // of the damaging write from the block's first byte
    int16_t code;
  };
  // Offsets -16 and -1 hit the guard bytes before the block, while 64 and 67 hit those right after
  // its 64 bytes.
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
    // XOR with a nonzero value changes the byte whatever it held, so the damage is certain.
    block[c.offset] ^= 0x5A;
    qv_CheckAllPointers(true);
    EXPECT_EQ(gErrorCode, c.code) << c.offset;
    EXPECT_EQ(gLastText, "test block");
    qv_ClearError();
    EXPECT_FALSE(qv_AllPointersIntact());
    EXPECT_FALSE(qv_CheckPointer(block));
    EXPECT_EQ(gErrorCode, c.code);
    qv_ClearError();
    // Put back before the group goes out of scope, so the block is whole when it is freed.
    block[c.offset] = saved;
    EXPECT_TRUE(qv_AllPointersIntact());
  }
}

TEST_F(MemoryCheckTest, UsedBytesStopAtTheFillWordsAndTheReportListsTheBlocks) {
  qv_SetMemCheck(true);
  qv_MemBlock group;
  uint32_t* a = nullptr;
  uint32_t* b = nullptr;
  group.newBuffer(a, 64, "gFirstBuffer");
  group.newBuffer(b, 30, "gSecond");
  a[13] = 0x46726545u;
  a[14] = 0x6D546167u;
  a[15] = 0x46726545u;
  // The three values written at the end count as fill, which leaves 13 words, or 52 bytes. For the
  // 30-byte block only 7 whole words are looked at, giving 28.
  EXPECT_EQ(qv_GetMemPtrUsed(a), 52);
  EXPECT_EQ(qv_GetMemPtrUsed(b), 28);  // whole words only
  EXPECT_EQ(qv_GetMemAllocated(), 94);
  gReport.clear();
  qv_PrintMemInfo(capture);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(gReport.rfind(" ind   name                            allocated      start     end       used     perc\n", 0),
            0u);
  EXPECT_NE(gReport.find("gFirstBuffer"), std::string::npos);
  EXPECT_NE(gReport.find("gSecond"), std::string::npos);
  // 52 + 28 = 80 used out of 94, which is 85 percent.
  EXPECT_NE(gReport.find(" Total: 94 allocated, 80 used,  85% efficiency"), std::string::npos);
  EXPECT_EQ(gErrorCode, 0);

  // A block of no group is refused.
  int local = 0;
  EXPECT_EQ(qv_GetMemPtrSize(&local), 0);
  EXPECT_EQ(gErrorCode, qv_illegalNonQARVMemPointer);
}

}  // namespace
