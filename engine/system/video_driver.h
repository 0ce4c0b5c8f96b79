// The video driver switch: starts, stops, releases and restores video through the driver a video
// mode names (1 software, 2 Glide, 4 OpenGL, 8 Direct3D: the renderer kinds), keeps the number of
// the driver in use, and builds the resolution list. The Glide kind reports that no board is present
// and the Direct3D kind that its code is absent (1605), so the program runs with the software or the
// OpenGL driver.
#pragma once

#include <cstdint>

#include "engine/base/video_mode.h"
#include "engine/data/direct3d_stubs.h"

struct qvu_PaletteEntry;

// The driver in use: 1 when the program starts and after qvu_ExitVRAM.
extern int16_t gVideoDriver;

// 106 for a null mode. Copies the mode's driver name into the display record (at most 64
// characters), then starts the driver the mode names: 1 the software layer; 2 the Glide kind, 4
// OpenGL, 8 Direct3D (its exclusive flag set first), each followed by the display record's hardware
// defaults; another number starts nothing. Stops at the first pending code, keeping the old driver
// number; without one the mode's driver number becomes the driver in use.
void qvu_InitVRAM(qvu_VideoMode* mode);
// Stops the driver in use (Glide, OpenGL; Direct3D reports 1605), then always the software layer.
// Without a pending code afterwards: driver 1, and the display record reset (not valid, name
// "[not set]", sizes, depth, bit counts and offscreen values 0). With one, nothing more changes.
void qvu_ExitVRAM();
// Gives the display up before an error box (Glide's release; the software layer's for driver 8).
void qvu_KillVRAM();
// Takes the display back after qvu_KillVRAM.
void qvu_RestoreVRAM();

// 106 for null pointers. The software layer's list, then the OpenGL entries appended; each step only
// while no code is pending.
void qvu_GetResolutions(qvu_VideoMode** list, int32_t* count);

// Driver-present queries.
bool qvu_Has3Dfx();
bool qvu_HasOpenGL();
bool qvu_HasDirect3D();

