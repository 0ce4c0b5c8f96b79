// TEMPORARY STAND-IN for the Glide kind's video entry points, which the Glide back end's issue
// replaces (with the rest of that kind). No Glide library is ever bound here, so what they do is
// all the kind does in this program: no board is present, starting reports 1507, and the stop,
// release and restore find nothing open.
#pragma once

#include "engine/base/video_mode.h"

// Always false.
bool qv_3Dfx_Has3Dfx();
// 106 for a null mode; else 1507 (qv_3DfxLibOrCardNotPresent).
void qv_3Dfx_InitVRAM(qvu_VideoMode* mode);
// Nothing: no board was opened.
void qv_3Dfx_ExitVRAM();
void qv_3Dfx_KillVRAM();
void qv_3Dfx_RestoreVRAM();
