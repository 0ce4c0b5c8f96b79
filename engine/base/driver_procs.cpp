/*
 * Installs, clears and calls the optional procedures held in qv_AppPrefs. Each call checks for
 * null first and answers 0 when nothing is installed, so callers need no check of their own. The
 * VRAM-access pair also shares one remembered state: a call stores the procedure's answer, and a
 * recall passes that answer back.
 */
#include "engine/base/driver_procs.h"

#include "engine/base/errors.h"

namespace {
// Holds the answer of the latest VRAM-access call, recalls included.
uint8_t gVRAMStateToRestore = 0;
}

void qv_SetVRAMAccessProc(qv_VRAMAccessProc proc) { qv_AppPrefs.vramAccessProc = proc; }
void qv_SetSwapScreenBufferProc(qv_SwapScreenBufferProc proc) { qv_AppPrefs.swapScreenBufferProc = proc; }
void qv_SetRandomProc(qv_RandomProc proc) { qv_AppPrefs.randomProc = proc; }
void qv_SetProgressProc(qv_ProgressProc proc) { qv_AppPrefs.progressProc = proc; }
void qv_ClearVRAMAccessProc() { qv_AppPrefs.vramAccessProc = nullptr; }
void qv_ClearSwapScreenBufferProc() { qv_AppPrefs.swapScreenBufferProc = nullptr; }
void qv_ClearRandomProc() { qv_AppPrefs.randomProc = nullptr; }
void qv_ClearProgressProc() { qv_AppPrefs.progressProc = nullptr; }

void qv_ClearDriverProcs() {
  qv_ClearVRAMAccessProc();
  qv_ClearRandomProc();
  qv_ClearProgressProc();
}

// Without a procedure the remembered state becomes 0 as well, replacing whatever an earlier call
// left.
uint8_t qv_CallVRAMAccessProc(uint8_t wantedState) {
  uint8_t previous = qv_AppPrefs.vramAccessProc != nullptr ? qv_AppPrefs.vramAccessProc(wantedState) : 0;
  gVRAMStateToRestore = previous;
  return previous;
}

// The recall goes through the same call and so overwrites the remembered state. With a procedure
// that answers the previous state, a call with 1 from state 0 remembers 0; the recall sets 0 and
// remembers 1, so a second recall would lock again.
uint8_t qv_RecallVRAMAccessProc() { return qv_CallVRAMAccessProc(gVRAMStateToRestore); }

int32_t qv_CallSwapScreenBufferProc(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                                    int32_t h) {
  QV_TRACE("qv_CallSwapScreenBufferProc");
  return qv_AppPrefs.swapScreenBufferProc != nullptr ? qv_AppPrefs.swapScreenBufferProc(a, b, c, d, e, f, g, h) : 0;
}

int32_t qv_CallRandomProc(int32_t n) { return qv_AppPrefs.randomProc != nullptr ? qv_AppPrefs.randomProc(n) : 0; }

int32_t qv_CallProgressProc(int32_t mode, const char* text, int32_t value) {
  return qv_AppPrefs.progressProc != nullptr ? qv_AppPrefs.progressProc(mode, text, value) : 0;
}

// The mode tells the procedure which step it is: 0 begins with a caption, 1 carries a value, 2
// ends.
int32_t qv_ProgressBegin(const char* caption) { return qv_CallProgressProc(0, caption, 0); }
int32_t qv_ProgressStep(int32_t value) { return qv_CallProgressProc(1, nullptr, value); }
int32_t qv_ProgressEnd() { return qv_CallProgressProc(2, nullptr, 0); }
