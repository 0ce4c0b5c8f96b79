// The hardware draw path's alpha list and the scale-palette conversion; the two passes are in
// hardware_draw_passes.cpp.
#include "engine/scene/hardware_draw_path.h"

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"

// Holds the procedure table and the alpha list that the two draw passes share, and turns palettes
// into black or white entries whose alpha carries the brightness. Init does nothing when the list
// exists; exit leaves null, so init can follow it again.
qv_HardwareDrawProcs gHardwareDrawProcs = {};
qv_ResizeableMem* gAlphaPrimList = nullptr;
int32_t gAlphaListCount = 0;

void qv_InitHardwareSource() {
  QV_TRACE("qv_InitHardwareSource");
  if (gAlphaPrimList != nullptr) return;
  gAlphaPrimList = new qv_ResizeableMem;
  gAlphaPrimList->init(static_cast<int32_t>(sizeof(qv_AlphaPrimEntry)), false);
  gAlphaListCount = 0;
}

void qv_ExitHardwareSource() {
  QV_TRACE("qv_ExitHardwareSource");
  if (gAlphaPrimList == nullptr) return;
  gAlphaPrimList->release();
  delete gAlphaPrimList;
  gAlphaPrimList = nullptr;
  gAlphaListCount = 0;
}

void qv_ConvertToScalePalette(const qvu_PaletteEntry* in, int32_t count, int32_t mode, qvu_PaletteEntry* out) {
  QV_TRACE("qv_ConvertToScalePalette");
  QV_REQUIRE_PTRS(, in, out);
  if (mode != 5 && mode != 7) {
    qv_ErrorInt(qv_illegalTextureModeConversion, mode);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t e = (static_cast<uint32_t>(in[i].red) + in[i].green + in[i].blue) / 3;
    qvu_PaletteEntry result;
    if (mode == 7) {
      result = qvu_PaletteEntry{0, 0, 0, static_cast<uint16_t>(0xFFFF - e)};
    } else if (e < 32767) {
      // Black that fades out towards the middle: an average of 0 gives alpha 65534 and 32766 gives
      // 2.
      result = qvu_PaletteEntry{0, 0, 0, static_cast<uint16_t>(0xFFFE - 2 * e)};
    } else {
      // White from the middle up: 32767 gives 0 and 49151 gives 32768. The top average, 65535,
      // gives 65536, which would wrap to 0 in 16 bits without the cap.
      uint32_t alpha = 2 * e - 0xFFFE;
      if (alpha > 0xFFFF) alpha = 0xFFFF;
      result = qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, static_cast<uint16_t>(alpha)};
    }
    out[i] = result;
  }
}
