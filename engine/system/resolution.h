// Resolution lists: arrays of qvu_VideoMode entries ended by an entry of width 0, with a count of
// entries. The drivers' list builders allocate them with the C allocator (std::malloc); whoever holds
// a list frees it with std::free.
#pragma once

#include <cstdint>

#include "engine/base/video_mode.h"

// Flags of qvu_ChooseDefaultResolution: the hardware drivers the caller would take.
enum : uint8_t {
  qvu_kChooseGlide = 2,
  qvu_kChooseOpenGL = 4,
  qvu_kChooseDirect3D = 8,
};

// True for the first entry (before the one of width 0) whose width, height, depth and driver equal
// the arguments; for a driver other than 1 the depth compared is 16, whatever depth was asked.
// 106 and false for a null list.
bool qvu_HasResolution(const qvu_VideoMode* list, int32_t width, int32_t height, int32_t depth, int32_t driver);

// The index of the first entry of equal width, height, depth and driver (a depth of 8 asked of a
// driver other than 1 is taken as 16); else of the first entry of equal depth and driver; else 0.
// 106 and 0 for a null list.
int32_t qvu_FindResolution(const qvu_VideoMode* list, int32_t width, int32_t height, int32_t depth, int32_t driver);

// The index of the default mode, first rule that holds: with the Glide flag a 640 x 480 x 16 Glide
// entry; with the OpenGL flag a 640 x 480 x 16 OpenGL entry; with the Direct3D flag such a Direct3D
// entry; a 640 x 480 x 16 software entry; a 640 x 480 x 8 software entry; the first 16-bit software
// entry; else 0. 106 and 0 for a null list.
int16_t qvu_ChooseDefaultResolution(const qvu_VideoMode* list, uint8_t flags);

// Fills entry `index` as an OpenGL mode: the size and depth given, driver 4 named "OpenGL", exclusive,
// not offscreen, the option byte and the two option values 0, largest texture 256 x 256, texture units
// 0. 106 for a null list.
void qv_OGL_SetResolutionEntry(qvu_VideoMode* list, int32_t index, int32_t width, int32_t height, int32_t depth);

// When OpenGL is present: replaces *list by a new list holding its entries (up to the one of width 0,
// at most *count of them), then 640 x 480 x 16 and 640 x 480 x 32 OpenGL entries and the end entry,
// frees the old list and raises *count by 2. Nothing without OpenGL. 106 for null pointers (a null
// *list is an empty list). 153 when there is no memory (the old list is kept).
void qv_OGL_GetResolutions(qvu_VideoMode** list, int32_t* count);
