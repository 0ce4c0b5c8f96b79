// The Direct3D kind's video and picture entry points. They stand this low because the pictures of the
// 2D layer call them as well as the video driver switch (engine/system/video_driver.h).
#pragma once

#include <cstdint>

#include "engine/base/video_mode.h"
#include "engine/data/picture_decode.h"

// ---- The Direct3D kind: its code is absent ------------------------------------------------------------
// Starting and stopping video and drawing a picture report 1605 (qv_Direct3DSourceWasntIncluded);
// listing modes leaves the list unchanged; making a picture's texture gives null. (The dispatch's
// entry points of this kind are in texture_dispatch.cpp.)
void qv_D3D_InitVRAM(qvu_VideoMode* mode);
void qv_D3D_ExitVRAM();
void qv_D3D_GetResolutions(qvu_VideoMode** list, int32_t* count);
bool qv_D3D_BlitPict(const uint8_t* bitmap, const qvu_PaletteEntry* palette, int32_t colorCount, int32_t width,
                     int32_t height, int32_t rowBytes, int32_t transparentIndex, int32_t x, int32_t y,
                     int32_t bufferFlags);
void* qv_D3D_MakePictTexture(const qvu_PaletteEntry* palette, int32_t colorCount);
bool qv_D3D_HasDirect3D();
