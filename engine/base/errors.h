// Engine errors: numeric codes, the installed error procedure, and the stop rule.
//
// The engine reports failures by number, never by exception. A failing operation fills a
// qv_ErrorRecord, hands it to the procedure in gErrorProc (installed by the game), and leaves the
// code in gErrorCode. Callers test gErrorCode after each engine call. No engine operation clears the
// code on success; only qv_ClearError (or a recoverable report answered "continue") does.
//
// ---- The stop rule: how every engine operation is written -------------------------------------
//
//   bool qv_DoSomething(qv_Thing* thing, const char* name) {
//     QV_TRACE("qv_DoSomething");                       // 1. the trace step, always first
//     QV_REQUIRE_STARTED(false);                        // 2. engine started, else 100
//     QV_REQUIRE_PTRS(false, thing, name);              //    every pointer argument, else 106
//     QV_REQUIRE(thing->state == 34, qv_ThingWasntNewed, false);   // state bytes, own codes
//     QV_CALL(qv_OtherOperation(thing), false);         // 3. after any engine call that can raise:
//     ...                                               //    return at once if gErrorCode is set
//     return true;
//   }
//
// The last macro argument is the operation's failure value (false, nullptr, 0, -1 ...); leave it
// empty in a function returning void: QV_REQUIRE_STARTED();  A check raises through the plain forms
// (which always answer false), so the operation returns at once; QV_REQUIRE_RECOVERABLE raises a
// recoverable report and goes on when the procedure answers "continue". The operation never undoes
// work done before the failure and never clears gErrorCode itself.
//
// Seven tree walkers (and any per-element loop that must end on a deep failure) test the code on
// entry: QV_RETURN_IF_ERROR(fail) right after the trace step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/base/trace.h"

// The record handed to the error procedure. It lives in the reporter's frame for the duration of the
// call only: the procedure must not keep its address or the text pointer.
struct qv_ErrorRecord {
  int16_t code;            // the error code; 0 is "no error"
  int16_t paramKind;       // 0 none, 1 integer, 2 text
  int32_t intParam;        // the integer argument; 0 unless the kind is 1
  const char* textParam;   // the text argument (owned by the reporter); null unless the kind is 2
  uint8_t mayContinue;     // 1 for a recoverable report
  uint8_t continueAnswer;  // 0 on entry; the procedure sets bit 0 to answer "continue"
};

enum : int16_t { qv_kParamNone = 0, qv_kParamInt = 1, qv_kParamText = 2 };

using qv_ErrorProc = void (*)(qv_ErrorRecord* record);

extern int16_t gErrorCode;        // the pending error code; 0 when none
extern qv_ErrorProc gErrorProc;   // the installed procedure; the game assigns it directly
extern uint8_t gInErrorProc;      // 1 while the procedure runs (reports raised then are dropped)
extern uint8_t qv_HeavyCheck;     // strict checking; off in this program
extern uint8_t gQARVStarted;      // the engine's started flag (set and cleared by qv_InitQARV / qv_ExitQARV)

// Raise forms. The plain forms store the code after the procedure returns and answer false. The
// recoverable forms answer the procedure's "continue" (bit 0): true clears gErrorCode, false stores
// the code. A report raised while the procedure runs is dropped (procedure not called, code unchanged,
// answer false). While the procedure runs, gErrorCode still holds the previous code.
bool qv_Error(int16_t code);
bool qv_ErrorInt(int16_t code, int32_t value);
bool qv_ErrorStr(int16_t code, const char* text);
bool qv_ErrorRecoverable(int16_t code);
bool qv_ErrorRecoverableInt(int16_t code, int32_t value);
bool qv_ErrorRecoverableStr(int16_t code, const char* text);

// A report from game code: code 114 with the text, like qv_ErrorStr.
void qv_ClientCodeError(const char* text);

// Sets gErrorCode to 0. Nothing else.
void qv_ClearError();

// True from the start of a successful qv_InitQARV until qv_ExitQARV.
bool qv_IsInitialized();

// The text of a record, at most qvu_kErrorTextSize - 1 characters and a zero (over-long arguments
// are cut): the code's name (or "Missing QARV Error to String Macro"), "\n", then
// " err param: <argument>\n" when the record has an argument (texts in double quotes), then
// "DirectDraw err: <name>\n" for codes 10050 to 10098, then "Last Win32 error: #<n>\n" when the
// platform layer recorded a failed system call. A null record gives "Passed NIL pointer <internal
// error>". gErrorCode is the same afterwards.
constexpr size_t qvu_kErrorTextSize = 512;
void qvu_ErrorText(const qv_ErrorRecord* record, char* out);

// Shows the record in the "QARV Error" box (qvu_Alert): "QARV Error:" (or "QARV Warning:" for a
// recoverable report), an empty line, then the record's text. gErrorCode is the same afterwards.
constexpr size_t qvu_kErrorMessageSize = 1024;
void qvu_PrintQARVError(const qv_ErrorRecord* record);

// ---- Stop-rule helpers ------------------------------------------------------------------------

template <typename... Pointers>
constexpr bool qv_AnyNull(const Pointers&... pointers) {
  return ((pointers == nullptr) || ...);
}

// The trace step: the operation's own name, optionally a text (file paths) or an integer argument.
#define QV_TRACE(name) qv_TraceStep((name))
#define QV_TRACE_TEXT(name, text) qv_TraceStep((name), (text))
#define QV_TRACE_INT(name, value) qv_TraceStep((name), qv_TraceIntMarker, static_cast<int32_t>(value))

// A precondition: when `cond` is false, raise `code` and return `fail` (unless the raise answered true).
#define QV_REQUIRE(cond, code, fail)                   \
  do {                                                 \
    if (!(cond) && !qv_Error(code)) return fail;       \
  } while (0)
#define QV_REQUIRE_INT(cond, code, value, fail)                         \
  do {                                                                  \
    if (!(cond) && !qv_ErrorInt((code), static_cast<int32_t>(value))) return fail; \
  } while (0)
#define QV_REQUIRE_STR(cond, code, text, fail)                    \
  do {                                                            \
    if (!(cond) && !qv_ErrorStr((code), (text))) return fail;     \
  } while (0)
#define QV_REQUIRE_RECOVERABLE(cond, code, fail)                  \
  do {                                                            \
    if (!(cond) && !qv_ErrorRecoverable(code)) return fail;       \
  } while (0)

// Engine started (else 100 qv_QARVWasntInitialized).
#define QV_REQUIRE_STARTED(fail) QV_REQUIRE(qv_IsInitialized(), qv_QARVWasntInitialized, fail)
// Every listed pointer is not null (else 106 qv_NILPointerInParameter).
#define QV_REQUIRE_PTRS(fail, ...) QV_REQUIRE(!qv_AnyNull(__VA_ARGS__), qv_NILPointerInParameter, fail)
// The trace step and the started check, the opening of most operations.
#define QV_BEGIN(name, fail)                                                 \
  do {                                                                       \
    qv_TraceStep((name));                                                    \
    if (!qv_IsInitialized() && !qv_Error(qv_QARVWasntInitialized)) return fail; \
  } while (0)

// Returns `fail` when an error code is pending.
#define QV_RETURN_IF_ERROR(fail)       \
  do {                                 \
    if (gErrorCode != 0) return fail;  \
  } while (0)
// Runs an engine call (any statement or expression), then returns `fail` when it left a code set.
#define QV_CALL(call, fail)            \
  do {                                 \
    call;                              \
    if (gErrorCode != 0) return fail;  \
  } while (0)
