/*
 * Checks the trace ring on its own, without a log file: what each trace level records, how the
 * ring wraps after 1024 entries, and how level 2 asks about each traced name. The questions go to
 * the game doubles, which store them and give a preset answer, so no real dialog is needed.
 */
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/trace.h"
#include "tests/doubles/game_doubles.h"

namespace {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qvu_SetTraceLevel(0);
    qv_ClearTraceRing();
  }
  void TearDown() override {
    qvu_SetTraceLevel(0);
    qv_ClearTraceRing();
    game_doubles::resetGameDoubles();
  }
};

void tracedOperation() { QV_TRACE("tracedOperation"); }

TEST_F(TraceTest, LevelZeroRecordsNothing) {
  tracedOperation();
  // Calls the function without the macro, so level 0 has to hold on both routes.
  qv_TraceCall("direct", nullptr, 0);
  EXPECT_EQ(gTraceCounter, 0);
  EXPECT_EQ(qv_TraceEntryBack(0), nullptr);
}

TEST_F(TraceTest, RingKeepsTheLast1024Entries) {
  qvu_SetTraceLevel(1);
  for (int i = 0; i < 1030; ++i) QV_TRACE_INT("step", i);
  EXPECT_EQ(gTraceCounter, 1030);
  EXPECT_EQ(qv_TraceEntryBack(0)->value, 1029);
  EXPECT_EQ(qv_TraceEntryBack(0)->text, qv_TraceIntMarker);
  // The newest value is 1029, and 1023 steps back from it is 6; values 0 to 5 were overwritten.
  // The newest entry sits in slot 1029 & 0x3FF = 5, the slot checked again after the clear.
  EXPECT_EQ(qv_TraceEntryBack(1023)->value, 6);  // the oldest kept
  EXPECT_EQ(qv_TraceEntryBack(1024), nullptr);
  EXPECT_EQ(&qv_TraceRing[1029 & 0x3FF], qv_TraceEntryBack(0));

  QV_TRACE_TEXT("qvu_LoadFile", "data.mrg");
  EXPECT_STREQ(qv_TraceEntryBack(0)->name, "qvu_LoadFile");
  EXPECT_STREQ(qv_TraceEntryBack(0)->text, "data.mrg");
  EXPECT_TRUE(game_doubles::state().questions.empty());  // level 1 asks nothing

  qv_ClearTraceRing();
  EXPECT_EQ(gTraceCounter, 0);
  EXPECT_EQ(qv_TraceRing[5].name, nullptr);
}

TEST_F(TraceTest, LevelTwoAsksForEveryNameAndCancelDropsToOne) {
  qvu_SetTraceLevel(2);
  gErrorCode = qv_OutOfMemory;
  tracedOperation();
  ASSERT_EQ(game_doubles::state().questions.size(), 1u);
  EXPECT_EQ(game_doubles::state().questions[0].title, "qvu_Trace");
  EXPECT_EQ(game_doubles::state().questions[0].text, "tracedOperation");
  EXPECT_EQ(gTraceLevel, 2);
  EXPECT_EQ(gErrorCode, 0);  // the single-step box clears the code in every case

  game_doubles::state().askAnswer = qvu_kAnswerCancel;
  tracedOperation();
  EXPECT_EQ(gTraceLevel, 1);
  tracedOperation();
  // Cancel was given to the second question, so the third call runs at level 1 and asks nothing.
  // It is still recorded, as was the cancelled one, which makes three entries.
  EXPECT_EQ(game_doubles::state().questions.size(), 2u);
  EXPECT_EQ(gTraceCounter, 3);
}

}  // namespace
