/*
 * Routes starting, stopping, releasing and restoring video to one of the renderer layers through a
 * single stored driver number. qvu_InitVRAM stores that number once the chosen layer has started,
 * and the later calls read it instead of taking a mode. A clean qvu_ExitVRAM sets it back to
 * software, after which releasing or restoring does nothing. Failures travel through the pending
 * code gErrorCode, not through return values.
 */
#include "engine/system/video_driver.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/system/back_end_install.h"
#include "engine/base/prefs.h"
#include "engine/base/strings.h"
#include "engine/glide/glide.h"
#include "engine/opengl/opengl_setup.h"
#include "engine/system/resolution.h"
#include "engine/soft/soft_video.h"
#include "engine/base/vram.h"

int16_t gVideoDriver = qv_kRendererSoftware;

void qvu_InitVRAM(qvu_VideoMode* mode) {
  QV_TRACE("qvu_InitVRAM");
  qv_InstallBuiltInBackEnds();
  QV_REQUIRE_PTRS(, mode);
  QV_CALL(qv_strcpyMax(qvu_VRAM.driverName, mode->driverName, qvu_kVRAMDriverNameSize - 1), );
  switch (mode->driver) {
    case qv_kRendererSoftware:
      QV_CALL(qvu_InitSoftwareVRAM(mode), );
      break;
    case qv_kRendererGlide:
      QV_CALL(qv_3Dfx_InitVRAM(mode), );
      QV_CALL(qvu_InitVRAMDefaults(mode), );
      break;
    case qv_kRendererOpenGL:
      QV_CALL(qv_OGL_InitVRAM(mode), );
      QV_CALL(qvu_InitVRAMDefaults(mode), );
      break;
    case qv_kRendererDirect3D:
      // Set before the start so that the Direct3D layer and the defaults after it both get an
      // exclusive mode. The flag stays set in the caller's record.
      mode->exclusive = 1;
      QV_CALL(qv_D3D_InitVRAM(mode), );
      QV_CALL(qvu_InitVRAMDefaults(mode), );
      break;
    default:
      break;
  }
  // A driver number without a case also arrives here and is stored when no code is pending; the
  // other switches then take their default branch.
  if (gErrorCode == 0) gVideoDriver = mode->driver;
}

void qvu_ExitVRAM() {
  QV_TRACE("qvu_ExitVRAM");
  switch (gVideoDriver) {
    case qv_kRendererGlide: qv_3Dfx_ExitVRAM(); break;
    case qv_kRendererOpenGL: qv_OGL_ExitVRAM(); break;
    case qv_kRendererDirect3D: qv_D3D_ExitVRAM(); break;
    default: break;
  }
  // Runs for the hardware drivers too, even when their stop has just left a code, because those
  // calls are not wrapped in QV_CALL.
  qvu_ExitSoftwareVRAM();
  // A code that was already pending on entry also ends the function here.
  if (gErrorCode != 0) return;
  gVideoDriver = qv_kRendererSoftware;
  qvu_VRAM.valid = 0;
  qvu_VRAM.baseAddress = nullptr;
  qvu_VRAM.rowBytes = 0;
  std::strcpy(qvu_VRAM.driverName, "[not set]");
  qvu_VRAM.width = 0;
  qvu_VRAM.height = 0;
  qvu_VRAM.depth = 0;
  qvu_VRAM.redBits = 0;
  qvu_VRAM.greenBits = 0;
  qvu_VRAM.blueBits = 0;
  qvu_VRAM.exclusive = 0;
  qvu_VRAM.offscreen = 0;
  qvu_VRAM.offscreenWidth = 0;
  qvu_VRAM.offscreenHeight = 0;
}

void qvu_KillVRAM() {
  QV_TRACE("qvu_KillVRAM");
  switch (gVideoDriver) {
    case qv_kRendererGlide:
    case qv_kRendererOpenGL: qv_3Dfx_KillVRAM(); break;
    case qv_kRendererDirect3D: qvu_DDKillVRAM(); break;
    default: break;
  }
}

void qvu_RestoreVRAM() {
  QV_TRACE("qvu_RestoreVRAM");
  switch (gVideoDriver) {
    case qv_kRendererGlide:
    case qv_kRendererOpenGL: qv_3Dfx_RestoreVRAM(); break;
    case qv_kRendererDirect3D: qvu_DDRestoreVRAM(); break;
    default: break;
  }
}

void qvu_GetResolutions(qvu_VideoMode** list, int32_t* count) {
  QV_TRACE("qvu_GetResolutions");
  QV_REQUIRE_PTRS(, list, count);
  QV_CALL(qvu_GetQARVSoftResolutions(list, count), );
  QV_CALL(qv_OGL_GetResolutions(list, count), );
  // Nothing follows this call, so it needs no QV_CALL; a code it raises stays pending for the
  // caller.
  qv_D3D_GetResolutions(list, count);
}

bool qvu_Has3Dfx() {
  QV_TRACE("qvu_Has3Dfx");
  return qv_3Dfx_Has3Dfx();
}

bool qvu_HasOpenGL() {
  QV_TRACE("qvu_HasOpenGL");
  return qv_OGL_HasOpenGL();
}

bool qvu_HasDirect3D() {
  QV_TRACE("qvu_HasDirect3D");
  return qv_D3D_HasDirect3D();
}
