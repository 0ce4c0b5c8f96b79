/*
 * Exercises error reporting from the report call to the text shown to the user. A report builds a
 * record, passes it to the installed procedure if there is one, and then stores the code in
 * gErrorCode, or clears it when a recoverable report is answered with continue. Other tests check
 * how a record is turned into text and shown in an alert, and how the stop-rule macros use the
 * stored code to leave a function early. The procedure, the pending code and the in-procedure flag
 * are globals, so the fixture resets the shared state around its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/quit.h"
#include "platform/os_error.h"
#include "tests/doubles/game_doubles.h"

namespace {

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    platform::clearOsError();
    procCalls.clear();
    answerContinue = false;
    raiseInside = false;
  }
  void TearDown() override {
    game_doubles::resetGameDoubles();
    platform::clearOsError();
  }

  // What the procedure saw during one call. The text is copied into a string because the record
  // holds only a pointer to the caller's characters.
  struct Seen {
    qv_ErrorRecord record;
    std::string text;
    // The value of gErrorCode while the procedure runs, which is still the one from before the
    // report.
    int16_t pendingDuringCall;
  };
  static inline std::vector<Seen> procCalls;
  static inline bool answerContinue = false;
  static inline bool raiseInside = false;

  // Stands in for the game's procedure: it logs the record first, then optionally raises a nested
  // report and answers continue, as the two flags direct.
  static void recordingProc(qv_ErrorRecord* record) {
    procCalls.push_back({*record, record->textParam ? record->textParam : "", gErrorCode});
    if (raiseInside) {
      EXPECT_FALSE(qv_Error(qv_OutOfMemory));
    }
    if (answerContinue) record->continueAnswer |= 1;
  }

  static std::string textOf(const qv_ErrorRecord& record) {
    char out[qvu_kErrorTextSize];
    // Filled with a visible character so that a missing terminator is not hidden by zeros already
    // in the buffer.
    std::memset(out, 'x', sizeof out);
    qvu_ErrorText(&record, out);
    return out;
  }
};

// Kind selects which argument is used: 0 for none, 1 for the integer, 2 for the text. The last
// field, the continue answer, starts at 0.
qv_ErrorRecord makeRecord(int16_t code, int16_t kind = 0, int32_t value = 0, const char* text = nullptr,
                          uint8_t mayContinue = 0) {
  return qv_ErrorRecord{code, kind, value, text, mayContinue, 0};
}

TEST_F(ErrorsTest, PlainFormsStoreTheCodeAfterTheProcedureAndAnswerFalse) {
  gErrorProc = recordingProc;
  // An arbitrary earlier code, used to see when the new one replaces it.
  gErrorCode = 7;
  EXPECT_FALSE(qv_Error(qv_OutOfMemory));
  EXPECT_EQ(gErrorCode, 153);
  EXPECT_FALSE(qv_ErrorInt(qv_OutOfMemory, 4096));
  EXPECT_FALSE(qv_ErrorStr(qv_OutOfMemory, "gBorrowTab"));
  qv_ClientCodeError("venue");
  EXPECT_EQ(gErrorCode, 114);
  ASSERT_EQ(procCalls.size(), 4u);
  EXPECT_EQ(procCalls[0].pendingDuringCall, 7);  // the code is stored only after the call
  EXPECT_EQ(procCalls[0].record.paramKind, 0);
  EXPECT_EQ(procCalls[1].record.paramKind, 1);
  EXPECT_EQ(procCalls[1].record.intParam, 4096);
  EXPECT_EQ(procCalls[2].record.paramKind, 2);
  EXPECT_EQ(procCalls[2].text, "gBorrowTab");
  EXPECT_EQ(procCalls[3].record.code, 114);
  EXPECT_EQ(procCalls[3].text, "venue");
  for (const Seen& seen : procCalls) {
    EXPECT_EQ(seen.record.mayContinue, 0);
    EXPECT_EQ(seen.record.continueAnswer, 0);
  }
  EXPECT_EQ(gInErrorProc, 0);
}

TEST_F(ErrorsTest, WithoutAProcedureTheCodeIsStored) {
  EXPECT_FALSE(qv_Error(qv_OutOfMemory));
  EXPECT_EQ(gErrorCode, 153);
  EXPECT_FALSE(qv_ErrorRecoverable(qv_PrimitiveBufferOverflow));
  EXPECT_EQ(gErrorCode, 401);
  qv_ClearError();
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(ErrorsTest, RecoverableReportAnsweredContinueClearsTheCode) {
  gErrorProc = recordingProc;
  // A code left by an earlier error; the continue answer clears this one too, rather than just
  // skipping the new code.
  gErrorCode = 153;
  answerContinue = true;
  EXPECT_TRUE(qv_ErrorRecoverable(qv_PrimitiveBufferOverflow));
  EXPECT_EQ(gErrorCode, 0);
  ASSERT_EQ(procCalls.size(), 1u);
  EXPECT_EQ(procCalls[0].record.mayContinue, 1);

  answerContinue = false;
  EXPECT_FALSE(qv_ErrorRecoverableInt(qv_PrimitiveBufferOverflow, 5));
  EXPECT_EQ(gErrorCode, 401);
  answerContinue = true;
  EXPECT_TRUE(qv_ErrorRecoverableStr(qv_TextureNameNotFound, "snow"));
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(procCalls.back().text, "snow");
}

TEST_F(ErrorsTest, AReportInsideTheProcedureIsDropped) {
  gErrorProc = recordingProc;
  raiseInside = true;
  // The nested report asks for 153 but returns false without a second procedure call, so the outer
  // 106 is what remains.
  EXPECT_FALSE(qv_ErrorInt(qv_NILPointerInParameter, 3));
  ASSERT_EQ(procCalls.size(), 1u);  // the inner report did not call the procedure again
  EXPECT_EQ(gErrorCode, 106);       // the outer report's code, not the inner one's
  EXPECT_EQ(gInErrorProc, 0);
}

TEST_F(ErrorsTest, AProcedureThatLeavesThroughTheQuitPointKeepsLaterReportsDropped) {
  // FatalClientError throws QuitProgram, so control never comes back to the reporting code. The
  // flag that marks a running procedure therefore stays at 1, and the code is not stored.
  gErrorProc = [](qv_ErrorRecord*) { FatalClientError("qv_InitQARV error"); };
  EXPECT_THROW(qv_Error(qv_OutOfMemory), QuitProgram);
  EXPECT_EQ(gInErrorProc, 1);
  // With the flag still set, this counts as a nested report: it answers false, calls nothing and
  // leaves gErrorCode at 0.
  EXPECT_FALSE(qv_Error(qv_NILPointerInParameter));
  EXPECT_EQ(gErrorCode, 0);
  ASSERT_EQ(game_doubles::state().fatalErrors.size(), 1u);
  EXPECT_EQ(game_doubles::state().fatalErrors[0], "qv_InitQARV error");
}

TEST_F(ErrorsTest, ErrorTextLines) {
  struct Case {
    qv_ErrorRecord record;
    const char* text;
  };
  // The text is built line by line: the name or a fixed fallback, then the argument if its kind is
  // not 0, then a DirectDraw line for codes 10050 to 10098. The value 0x80004005 prints as
  // -2147467259 because the argument is signed. Code 10025 carries the same value but lies outside
  // the range, so it gets no DirectDraw line.
  const Case cases[] = {
      {makeRecord(0), "qv_noError\n"},
      {makeRecord(153, 1, 4096), "qv_OutOfMemory\n err param: 4096\n"},
      {makeRecord(153, 1, -12), "qv_OutOfMemory\n err param: -12\n"},
      {makeRecord(153, 2, 0, "gBorrowTab"), "qv_OutOfMemory\n err param: \"gBorrowTab\"\n"},
      {makeRecord(114, 2, 0, ""), "qv_ClientCodeError\n err param: \"\"\n"},
      {makeRecord(26), "Missing QARV Error to String Macro\n"},
      {makeRecord(1), "Missing QARV Error to String Macro\n"},
      {makeRecord(106, 5), "qv_NILPointerInParameter\n err param: Unimplemented Error Parameter Type <internal error>\n"},
      {makeRecord(10062, 1, static_cast<int32_t>(0x80004005u)),
       "qvu_DDFlipError\n err param: -2147467259\nDirectDraw err: DDERR_GENERIC\n"},
      {makeRecord(10050, 1, 12), "Missing QARV Error to String Macro\n err param: 12\n"
                                 "DirectDraw err: <Win32 error not translated>\n"},
      {makeRecord(10098), "Missing QARV Error to String Macro\nDirectDraw err: <Win32 error not translated>\n"},
      {makeRecord(10049), "Missing QARV Error to String Macro\n"},
      {makeRecord(10099), "Missing QARV Error to String Macro\n"},
      {makeRecord(10025, 1, static_cast<int32_t>(0x80004005u)), "qvu_PrintStringError\n err param: -2147467259\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.code);
    EXPECT_EQ(textOf(c.record), c.text);
  }
}

TEST_F(ErrorsTest, ErrorTextOfNullAndTheSavedCode) {
  char out[qvu_kErrorTextSize];
  qvu_ErrorText(nullptr, out);
  EXPECT_STREQ(out, "Passed NIL pointer <internal error>");
  // Formatting or showing one error must not disturb a different one that is still pending, so 402
  // has to survive both calls.
  gErrorCode = 402;
  qv_ErrorRecord record = makeRecord(153, 1, 1);
  qvu_ErrorText(&record, out);
  EXPECT_EQ(gErrorCode, 402);
  qvu_PrintQARVError(&record);
  EXPECT_EQ(gErrorCode, 402);
}

TEST_F(ErrorsTest, LastSystemErrorLineOnlyWhenOneWasRecorded) {
  qv_ErrorRecord record = makeRecord(10202, 2, 0, "data.mrg");
  EXPECT_EQ(textOf(record), "qvu_LoadError\n err param: \"data.mrg\"\n");
  platform::recordOsError(2);
  // Building the text only reads the recorded system error; the alert below still includes it.
  EXPECT_EQ(textOf(record), "qvu_LoadError\n err param: \"data.mrg\"\nLast Win32 error: #2\n");
  // Showing the report uses the recorded error up; the next report starts without it.
  qvu_PrintQARVError(&record);
  ASSERT_EQ(game_doubles::state().alerts.size(), 1u);
  EXPECT_EQ(game_doubles::state().alerts[0].text,
            "QARV Error:\n\nqvu_LoadError\n err param: \"data.mrg\"\nLast Win32 error: #2\n");
  EXPECT_EQ(textOf(record), "qvu_LoadError\n err param: \"data.mrg\"\n");
}

TEST_F(ErrorsTest, LongTextArgumentsAreCutWithinTheBuffers) {
  std::string longText(5000, 'a');
  qv_ErrorRecord record = makeRecord(10202, 2, 0, longText.c_str());
  // The 16 extra bytes are guard space behind the size the function may use, filled with # to
  // reveal an overrun.
  char out[qvu_kErrorTextSize + 16];
  std::memset(out, '#', sizeof out);
  qvu_ErrorText(&record, out);
  size_t length = std::strlen(out);
  EXPECT_LT(length, qvu_kErrorTextSize);
  EXPECT_EQ(out[qvu_kErrorTextSize], '#');  // nothing written past the 512 bytes
  // The argument is cut to its 256-character work buffer and keeps its closing quote.
  std::string text(out);
  EXPECT_EQ(text.substr(0, 26), "qvu_LoadError\n err param: ");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text[text.size() - 2], '"');
  // 26 characters of name and label, 255 of argument including both quotes (the 256-byte buffer
  // less its terminator), and the final newline: 282 in all.
  EXPECT_EQ(text.size(), 26u + 255u + 1u);

  qvu_PrintQARVError(&record);
  ASSERT_EQ(game_doubles::state().alerts.size(), 1u);
  EXPECT_LT(game_doubles::state().alerts[0].text.size(), qvu_kErrorMessageSize);
}

TEST_F(ErrorsTest, QARVErrorBoxOfOutOfMemory) {
  qv_ErrorRecord record = makeRecord(qv_OutOfMemory, 1, 4096);
  qvu_PrintQARVError(&record);
  ASSERT_EQ(game_doubles::state().alerts.size(), 1u);
  EXPECT_EQ(game_doubles::state().alerts[0].title, "QARV Error");
  EXPECT_EQ(game_doubles::state().alerts[0].text, "QARV Error:\n\nqv_OutOfMemory\n err param: 4096\n");

  // The last argument sets mayContinue, which changes the heading from Error to Warning.
  qv_ErrorRecord warning = makeRecord(qv_PrimitiveBufferOverflow, 0, 0, nullptr, 1);
  qvu_PrintQARVError(&warning);
  EXPECT_EQ(game_doubles::state().alerts[1].text, "QARV Warning:\n\nqv_PrimitiveBufferOverflow\n");

  // A null record still produces an alert, with its own title and a fixed text.
  qvu_PrintQARVError(nullptr);
  EXPECT_EQ(game_doubles::state().alerts[2].title, "qvu_PrintQARVError error");
  EXPECT_EQ(game_doubles::state().alerts[2].text, "Passed NIL pointer");
}

TEST_F(ErrorsTest, TheGamesProcedurePatternLetsRecoverableOverflowsPass) {
  // The game's procedure returns at once for 401..403 and is fatal for the rest.
  gErrorProc = [](qv_ErrorRecord* record) {
    // Returning is not the same as answering continue: continueAnswer stays 0, so the report still
    // gives false and the code 401 stays pending.
    if (record->code >= 401 && record->code <= 403) return;
    qvu_PrintQARVError(record);
    FatalClientError(nullptr);
  };
  EXPECT_FALSE(qv_ErrorRecoverable(qv_PrimitiveBufferOverflow));
  EXPECT_EQ(gErrorCode, 401);
  EXPECT_TRUE(game_doubles::state().alerts.empty());
  // The alert is shown before the throw, so the user sees the message even though the report never
  // returns.
  EXPECT_THROW(qv_ErrorInt(qv_OutOfMemory, 4096), QuitProgram);
  ASSERT_EQ(game_doubles::state().alerts.size(), 1u);
  EXPECT_EQ(game_doubles::state().alerts[0].text, "QARV Error:\n\nqv_OutOfMemory\n err param: 4096\n");
}

TEST_F(ErrorsTest, RecoverableWarningWithAContinuingProcedureClearsA401) {
  gErrorProc = [](qv_ErrorRecord* record) { record->continueAnswer = 1; };
  gErrorCode = 401;
  EXPECT_TRUE(qv_ErrorRecoverable(qv_PrimitiveBufferOverflow));
  EXPECT_EQ(gErrorCode, 0);
}

// ---- the stop-rule helpers ----

int gSubCalls = 0;
// Reports failure only through gErrorCode, having no return value, which is the case QV_CALL has
// to detect.
void subOperationThatFails() {
  ++gSubCalls;
  qv_Error(qv_OutOfMemory);
}

// Passes through the stop-rule checks in turn: engine started, pointers not null, state correct,
// sub-call without error. The first three give -1 and the sub-call gives -2, so the result shows
// which kind of exit was taken.
int stopRuleOperation(const int* first, const char* second, int state) {
  QV_BEGIN("stopRuleOperation", -1);
  QV_REQUIRE_PTRS(-1, first, second);
  QV_REQUIRE(state == 34, qv_ShapeWasntNewed, -1);
  QV_CALL(subOperationThatFails(), -2);
  return 1;  // never reached: the sub-call leaves a code
}

void voidOperation(const int* pointer) {
  QV_TRACE("voidOperation");
  // The empty first argument becomes a plain return, which lets the same macros serve functions
  // without a result.
  QV_REQUIRE_PTRS(, pointer);
  QV_CALL(subOperationThatFails(), );
}

TEST_F(ErrorsTest, StopRuleChecksInOrderAndReturnsAtOnce) {
  int value = 0;
  gQARVStarted = 0;
  // Everything is wrong in this call, so the code that comes back shows which check runs first.
  // The following calls correct one thing at a time to reach the next check.
  EXPECT_EQ(stopRuleOperation(nullptr, nullptr, 0), -1);
  EXPECT_EQ(gErrorCode, 100);  // started before pointers
  gQARVStarted = 1;
  EXPECT_EQ(stopRuleOperation(&value, nullptr, 0), -1);
  EXPECT_EQ(gErrorCode, 106);  // pointers before states
  EXPECT_EQ(stopRuleOperation(&value, "x", 17), -1);
  EXPECT_EQ(gErrorCode, 267);
  gSubCalls = 0;
  EXPECT_EQ(stopRuleOperation(&value, "x", 34), -2);
  // Exactly one run also shows that the earlier, rejected calls would not have been needed to
  // reach the sub-operation.
  EXPECT_EQ(gSubCalls, 1);
  EXPECT_EQ(gErrorCode, 153);
  // Clears the 153 so that the 106 below can only come from voidOperation.
  qv_ClearError();
  voidOperation(nullptr);
  EXPECT_EQ(gErrorCode, 106);
  // The flag is global and was set by hand, so it is put back for later tests.
  gQARVStarted = 0;
}

// A size of 0 fails the check both times. With a procedure that answers continue the function goes
// on and returns 5 with no code pending; without one it returns the macro's 0 and leaves 803.
TEST_F(ErrorsTest, StopRuleGoesOnWhenARecoverableCheckIsAnsweredContinue) {
  gErrorProc = [](qv_ErrorRecord* record) { record->continueAnswer = 1; };
  auto operation = [](int size) -> int {
    QV_REQUIRE_RECOVERABLE(size > 0, qv_illegalTextureWidth, 0);
    return 5;
  };
  EXPECT_EQ(operation(0), 5);
  EXPECT_EQ(gErrorCode, 0);
  gErrorProc = nullptr;
  EXPECT_EQ(operation(0), 0);
  EXPECT_EQ(gErrorCode, 803);
}

TEST_F(ErrorsTest, StartedFlagIsWhatIsInitializedReads) {
  // Set directly, without starting the engine, to show that the query depends on this flag.
  gQARVStarted = 1;
  EXPECT_TRUE(qv_IsInitialized());
  gQARVStarted = 0;
  EXPECT_FALSE(qv_IsInitialized());
}

}  // namespace
