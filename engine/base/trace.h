// The trace ring: the last 1024 traced engine operations, each with its name, a text argument and an
// integer argument. At trace level 0 (the level at program start) the trace step records nothing;
// at level 1 it records; at level 2 it also shows each name in an OK/Cancel box ("qvu_Trace").
//
// Every engine operation opens with the trace step; use QV_TRACE and its variants of
// engine/base/errors.h rather than calling these directly.
#pragma once

#include <cstdint>

constexpr int qv_kTraceRingSize = 1024;

// The marker in the text argument of an entry that carries an integer argument.
inline const char* const qv_TraceIntMarker = reinterpret_cast<const char*>(uintptr_t{666});

struct qv_TraceEntry {
  const char* name;  // a constant text; the empty marker (null) in a cleared slot
  const char* text;  // a text argument, qv_TraceIntMarker, or null
  int32_t value;
};

extern int16_t gTraceLevel;             // 0 off, 1 record, 2 record and show
extern int32_t gTraceCounter;           // entries recorded since the ring was cleared
extern qv_TraceEntry qv_TraceRing[qv_kTraceRingSize];

// The trace step as a routine: when the level is not 0 it stores the entry in slot
// counter AND 0x3FF and advances the counter; at level 2 it then calls qvu_Trace with the name.
void qv_TraceCall(const char* name, const char* text, int32_t value);

// The trace step with the level test inline, so that an untraced call costs one comparison.
inline void qv_TraceStep(const char* name, const char* text = nullptr, int32_t value = 0) {
  if (gTraceLevel != 0) qv_TraceCall(name, text, value);
}

// Single-step trace: unless it is already running, asks "qvu_Trace" OK/Cancel with the name; Cancel
// (or a box that left an error code) drops the level to 1. Clears gErrorCode in every case.
void qvu_Trace(const char* name);

// Empties every slot and sets the counter to 0.
void qv_ClearTraceRing();

// The entry recorded `back` steps ago (0 = newest); null when the ring holds no such entry.
const qv_TraceEntry* qv_TraceEntryBack(int32_t back);

// The trace level. Nothing in the game changes it; tests and the log do.
void qvu_SetTraceLevel(int16_t level);
