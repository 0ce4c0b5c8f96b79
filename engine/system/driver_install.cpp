/*
 * Connects the base layer's procedure slots to the video layer through small file-local forwarding
 * functions; the renderer preference is read at the moment of the call, so the preferences must be
 * settled before it.
 */
#include "engine/system/driver_install.h"

#include "engine/base/driver_procs.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/random_gen.h"
#include "engine/base/vram.h"
#include "engine/soft/soft_video.h"

namespace {

uint8_t vramAccessProc(uint8_t wantedState) { return qvu_VRAMAccess(wantedState); }

int32_t swapScreenBufferProc(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
  return qvu_SwapScreenBuffer(a, b, c, d, e, f, g, h);
}

}  // namespace

void qvu_InstallDriverProcs() {
  QV_TRACE("qvu_InstallDriverProcs");
  qv_SetVRAMAccessProc(vramAccessProc);
  qv_SetRandomProc(qvu_RandomRange);
  if (qv_AppPrefs.rendererKind == qv_kRendererSoftware) qv_SetSwapScreenBufferProc(swapScreenBufferProc);
}
