/*
 * Answers the Direct3D entry points with fixed results: no argument is read or written, and no
 * state is kept between calls.
 */
#include "engine/data/direct3d_stubs.h"

#include "engine/base/errors.h"

void qv_D3D_InitVRAM(qvu_VideoMode*) {
  QV_TRACE("qv_D3D_InitVRAM");
  qv_Error(qv_Direct3DSourceWasntIncluded);
}

void qv_D3D_ExitVRAM() {
  QV_TRACE("qv_D3D_ExitVRAM");
  qv_Error(qv_Direct3DSourceWasntIncluded);
}

void qv_D3D_GetResolutions(qvu_VideoMode**, int32_t*) { QV_TRACE("qv_D3D_GetResolutions"); }

bool qv_D3D_BlitPict(const uint8_t*, const qvu_PaletteEntry*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                     int32_t, int32_t) {
  QV_TRACE("qv_D3D_BlitPict");
  return qv_Error(qv_Direct3DSourceWasntIncluded);
}

// Null comes back with no error reported, unlike the drawing call above, so a caller has to test
// the pointer.
void* qv_D3D_MakePictTexture(const qvu_PaletteEntry*, int32_t) {
  QV_TRACE("qv_D3D_MakePictTexture");
  return nullptr;
}

bool qv_D3D_HasDirect3D() { return false; }
