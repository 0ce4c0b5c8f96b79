// TEMPORARY STAND-IN: see glide_video_standin.h.
#include "engine/glide/glide_video_standin.h"

#include "engine/base/errors.h"

bool qv_3Dfx_Has3Dfx() { return false; }

void qv_3Dfx_InitVRAM(qvu_VideoMode* mode) {
  QV_TRACE("qv_3Dfx_InitVRAM");
  QV_REQUIRE_PTRS(, mode);
  // The pointer test stands first, so a null mode reports 106; every other mode fails here,
  // because qv_3Dfx_Has3Dfx answers false on each call.
  QV_REQUIRE(qv_3Dfx_Has3Dfx(), qv_3DfxLibOrCardNotPresent, );
}

void qv_3Dfx_ExitVRAM() { QV_TRACE("qv_3Dfx_ExitVRAM"); }
void qv_3Dfx_KillVRAM() { QV_TRACE("qv_3Dfx_KillVRAM"); }
void qv_3Dfx_RestoreVRAM() { QV_TRACE("qv_3Dfx_RestoreVRAM"); }
