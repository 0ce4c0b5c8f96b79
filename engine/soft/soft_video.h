// The software renderer's video layer: the surfaces the rasterizer draws into, their locking and
// the presentation of the frame.
#pragma once

#include <cstdint>

// Locks (1) or unlocks (0) the drawing surface when the state changes; returns the previous state.
uint8_t qvu_VRAMAccess(uint8_t wantedState);
// Presents the back surface. The first value is not read; then source x and y, width, height,
// destination x and y, and the double-lines flag.
int32_t qvu_SwapScreenBuffer(int32_t unused, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
                             int32_t dstY, int32_t doubleLines);
