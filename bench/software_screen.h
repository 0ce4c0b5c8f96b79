// The engine started on its test back end with the software renderer, drawing into a 16-bit (5-6-5)
// screen the caller owns, for the benchmarks of menu pages.
#pragma once

#include <cstdint>

#include "engine/base/prefs.h"
#include "engine/base/vram.h"
#include "engine/scene/color_port.h"
#include "engine/system/engine_start.h"
#include "engine/testkit/test_back_end.h"
#include "game/shell/display_modes.h"

inline void startSoftwareScreen(qv_ColorPort* colorPort, uint16_t* pixels, int width, int height) {
  qv_ResetAppPrefs();
  qv_AppPrefs.maxTextures = 64;
  qv_AppPrefs.maxMaterials = 64;
  qv_AppPrefs.rendererKind = qv_kRendererSoftware;
  qv_UseTestBackEnd(qv_kRendererSoftware);
  qv_InitQARV();
  qv_InitColorPort(colorPort);
  colorPort->depth = 16;
  colorPort->redMask = 0xF800;
  colorPort->greenMask = 0x07E0;
  colorPort->blueMask = 0x001F;
  qv_NewColorPort(colorPort);
  qv_SetColorPort(colorPort);
  gScreen.baseAddress = pixels;
  gScreen.width = width;
  gScreen.height = height;
  gScreen.rowBytes = width * 2;
  gScreen.depth = 16;
}
