/*
 * Keeps the newest traced calls in a fixed ring indexed by a running counter, and at level 2 also
 * shows each name in a box that can end the stepping.
 */
#include "engine/base/trace.h"

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"

int16_t gTraceLevel = 0;
int32_t gTraceCounter = 0;
qv_TraceEntry qv_TraceRing[qv_kTraceRingSize] = {};

namespace {
uint8_t gInTraceBox = 0;
}

void qv_TraceCall(const char* name, const char* text, int32_t value) {
  if (gTraceLevel == 0) return;
  // The mask replaces a modulo because the ring size is a power of two: entry 1025 goes to slot 1.
  // Only pointers are stored, so both texts must outlive the entry.
  qv_TraceEntry& entry = qv_TraceRing[gTraceCounter & (qv_kTraceRingSize - 1)];
  entry.name = name;
  entry.text = text;
  entry.value = value;
  // The counter wraps like the 32-bit word it is; the slot only uses its low bits.
  gTraceCounter = static_cast<int32_t>(static_cast<uint32_t>(gTraceCounter) + 1u);
  if (gTraceLevel == 2) qvu_Trace(name);
}

void qvu_Trace(const char* name) {
  // Keeps a traced call made while the box is up from opening another box.
  if (gInTraceBox == 0) {
    gInTraceBox = 1;
    int16_t before = gErrorCode;
    int32_t answer = qvu_AskOkCancel("qvu_Trace", name != nullptr ? name : "");
    if (answer == qvu_kAnswerCancel || gErrorCode != before) gTraceLevel = 1;
    gInTraceBox = 0;
  }
  qv_ClearError();
}

void qv_ClearTraceRing() {
  for (qv_TraceEntry& entry : qv_TraceRing) entry = qv_TraceEntry{nullptr, nullptr, 0};
  gTraceCounter = 0;
}

const qv_TraceEntry* qv_TraceEntryBack(int32_t back) {
  if (back < 0 || back >= qv_kTraceRingSize || back >= gTraceCounter) return nullptr;
  // With the counter at 1025, back 1 gives slot 1023.
  uint32_t slot = (static_cast<uint32_t>(gTraceCounter) - 1u - static_cast<uint32_t>(back)) & (qv_kTraceRingSize - 1);
  return &qv_TraceRing[slot];
}

void qvu_SetTraceLevel(int16_t level) { gTraceLevel = level; }
