/*
 * Reports engine errors and turns them into text. A raise function fills a record, hands it to the
 * installed procedure and then sets gErrorCode, which callers check afterwards. gInErrorProc
 * guards the whole delivery, so an error raised by the procedure itself is dropped instead of
 * recursing. The text functions can serve as the body of such a procedure: they build the message
 * from the record and leave gErrorCode as they found it.
 */
#include "engine/base/errors.h"

#include <cstdio>
#include <cstring>

#include "engine/base/game_hooks.h"
#include "engine/base/directdraw_names.h"
#include "platform/os_error.h"

int16_t gErrorCode = 0;
// With no procedure installed, a report only sets gErrorCode.
qv_ErrorProc gErrorProc = nullptr;
uint8_t gInErrorProc = 0;
uint8_t qv_HeavyCheck = 0;
uint8_t gQARVStarted = 0;

namespace {

// Fills the record, calls the procedure, and answers its "continue" bit (0 without a procedure).
// False when the report was dropped because the procedure is running.
bool deliver(int16_t code, int16_t kind, int32_t value, const char* text, bool mayContinue, bool* proceed) {
  *proceed = false;
  // A dropped report leaves gErrorCode alone and never reaches the procedure; the raise functions
  // then answer false.
  if (gInErrorProc != 0) return false;
  gInErrorProc = 1;
  // The record lives on this stack frame and borrows the text pointer, so a procedure that needs
  // either later must copy it.
  qv_ErrorRecord record{};
  record.code = code;
  record.paramKind = kind;
  record.intParam = kind == qv_kParamInt ? value : 0;
  record.textParam = kind == qv_kParamText ? text : nullptr;
  record.mayContinue = mayContinue ? 1 : 0;
  record.continueAnswer = 0;
  if (gErrorProc != nullptr) gErrorProc(&record);
  *proceed = (record.continueAnswer & 1) != 0;
  // The guard is still set on return; the raise function that called clears it.
  return true;
}

// Always answers false, so a caller can report and fail in one return statement.
bool raisePlain(int16_t code, int16_t kind, int32_t value, const char* text) {
  bool proceed = false;
  if (!deliver(code, kind, value, text, false, &proceed)) return false;
  gErrorCode = code;
  gInErrorProc = 0;
  return false;
}

bool raiseRecoverable(int16_t code, int16_t kind, int32_t value, const char* text) {
  bool proceed = false;
  if (!deliver(code, kind, value, text, true, &proceed)) return false;
  gInErrorProc = 0;
  // A "continue" answer sets the code to 0, which also wipes an error that stood before. Without a
  // procedure the answer stays 0, so the error stands and the result is false.
  gErrorCode = proceed ? int16_t{0} : code;
  return proceed;
}

// Appends to a zero-terminated text in a buffer of `size` bytes, cutting what does not fit.
void append(char* out, size_t size, const char* text) {
  size_t used = std::strlen(out);
  // A full buffer is left as it is; one byte is always kept for the terminator.
  if (used + 1 >= size) return;
  size_t room = size - 1 - used;
  size_t length = std::strlen(text);
  if (length > room) length = room;
  std::memcpy(out + used, text, length);
  out[used + length] = '\0';
}

// Restores gErrorCode when it goes out of scope.
class SavedErrorCode {
 public:
  // The code is zeroed for the scope and put back at its end, so errors raised while a report is
  // being built do not replace the one being reported.
  SavedErrorCode() : saved_(gErrorCode) { gErrorCode = 0; }
  ~SavedErrorCode() { gErrorCode = saved_; }
  SavedErrorCode(const SavedErrorCode&) = delete;
  SavedErrorCode& operator=(const SavedErrorCode&) = delete;

 private:
  int16_t saved_;
};

}  // namespace

bool qv_Error(int16_t code) { return raisePlain(code, qv_kParamNone, 0, nullptr); }
bool qv_ErrorInt(int16_t code, int32_t value) { return raisePlain(code, qv_kParamInt, value, nullptr); }
bool qv_ErrorStr(int16_t code, const char* text) { return raisePlain(code, qv_kParamText, 0, text); }
bool qv_ErrorRecoverable(int16_t code) { return raiseRecoverable(code, qv_kParamNone, 0, nullptr); }
bool qv_ErrorRecoverableInt(int16_t code, int32_t value) {
  return raiseRecoverable(code, qv_kParamInt, value, nullptr);
}
bool qv_ErrorRecoverableStr(int16_t code, const char* text) {
  return raiseRecoverable(code, qv_kParamText, 0, text);
}

void qv_ClientCodeError(const char* text) { raisePlain(qv_ClientCodeErrorCode, qv_kParamText, 0, text); }

void qv_ClearError() { gErrorCode = 0; }

bool qv_IsInitialized() { return gQARVStarted != 0; }

void qvu_ErrorText(const qv_ErrorRecord* record, char* out) {
  if (out == nullptr) return;
  out[0] = '\0';
  // The caller's buffer must hold qvu_kErrorTextSize bytes, since only the pointer is passed.
  const size_t size = qvu_kErrorTextSize;
  if (record == nullptr) {
    append(out, size, "Passed NIL pointer <internal error>");
    return;
  }
  SavedErrorCode saved;
  const char* name = qv_ErrorCodeName(record->code);
  append(out, size, name != nullptr ? name : "Missing QARV Error to String Macro");
  append(out, size, "\n");

  char argument[256] = "";
  switch (record->paramKind) {
    case qv_kParamNone:
      break;
    case qv_kParamInt:
      std::snprintf(argument, sizeof argument, "%d", static_cast<int>(record->intParam));
      break;
    case qv_kParamText: {
      // A cut text keeps its closing quote.
      const char* text = record->textParam != nullptr ? record->textParam : "";
      // The size is one less than the buffer, which leaves room for the closing quote: at most 254
      // characters here, then the quote, then the terminator.
      std::snprintf(argument, sizeof argument - 1, "\"%s", text);
      append(argument, sizeof argument, "\"");
      break;
    }
    default:
      append(argument, sizeof argument, "Unimplemented Error Parameter Type <internal error>");
      break;
  }
  // Only a record without a parameter leaves this empty; a null or empty text still prints as a
  // pair of quotes.
  if (argument[0] != '\0') {
    append(out, size, " err param: ");
    append(out, size, argument);
    append(out, size, "\n");
  }

  if (qvu_IsDirectDrawCode(record->code)) {
    char ddName[qvu_kDirectDrawNameSize] = "";
    // If the code was raised without an integer, intParam is 0, which has no entry, so the
    // fallback text appears.
    qvu_DirectDrawErrorName(ddName, record->intParam);
    append(out, size, "DirectDraw err: ");
    append(out, size, ddName);
    append(out, size, "\n");
  }

  int osError = platform::lastOsError();
  if (osError != 0) {
    char line[48];
    std::snprintf(line, sizeof line, "Last Win32 error: #%d\n", osError);
    append(out, size, line);
  }
}

void qvu_PrintQARVError(const qv_ErrorRecord* record) {
  if (record == nullptr) {
    qvu_Alert("qvu_PrintQARVError error", "Passed NIL pointer");
    return;
  }
  SavedErrorCode saved;
  char message[qvu_kErrorMessageSize];
  char text[qvu_kErrorTextSize];
  // The text must be built before the system error is cleared below, because qvu_ErrorText reads
  // it.
  qvu_ErrorText(record, text);
  message[0] = '\0';
  append(message, sizeof message, record->mayContinue ? "QARV Warning:" : "QARV Error:");
  append(message, sizeof message, "\n\n");
  append(message, sizeof message, text);
  // The recorded system error belongs to this report; the next one starts without it.
  platform::clearOsError();
  qvu_Alert("QARV Error", message);
}
