// The driver procedures the game installs after the engine start: VRAM access (lock the display
// memory for direct pixel access), screen swap, random numbers and progress. They are kept in the
// preferences record (engine/base/prefs.h) and are null until installed.
#pragma once

#include <cstdint>

#include "engine/base/prefs.h"

void qv_SetVRAMAccessProc(qv_VRAMAccessProc proc);
void qv_SetSwapScreenBufferProc(qv_SwapScreenBufferProc proc);
void qv_SetRandomProc(qv_RandomProc proc);
void qv_SetProgressProc(qv_ProgressProc proc);
void qv_ClearVRAMAccessProc();
void qv_ClearSwapScreenBufferProc();
void qv_ClearRandomProc();
void qv_ClearProgressProc();
// Removes the VRAM-access, random and progress procedures (the engine stop does); the swap stays.
void qv_ClearDriverProcs();

// Calls the VRAM-access procedure with the wanted state (1 locked, 0 unlocked) and remembers its
// answer, the previous state, as the state to restore; returns it (0 without a procedure).
uint8_t qv_CallVRAMAccessProc(uint8_t wantedState);
// Calls qv_CallVRAMAccessProc with the remembered state. One state is remembered, so pairs do not nest.
uint8_t qv_RecallVRAMAccessProc();

// Calls the swap procedure with the eight values; 0 without one.
int32_t qv_CallSwapScreenBufferProc(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                                    int32_t h);

// The random procedure's value for n, or 0 without one.
int32_t qv_CallRandomProc(int32_t n);

// Progress: (0, caption, 0), (1, null, value), (2, null, 0). Each answers 0 without a procedure.
int32_t qv_CallProgressProc(int32_t mode, const char* text, int32_t value);
int32_t qv_ProgressBegin(const char* caption);
int32_t qv_ProgressStep(int32_t value);
int32_t qv_ProgressEnd();
