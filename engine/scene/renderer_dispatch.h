// The renderer dispatch: the engine operations that every other part of the engine calls instead of
// a back end. The seam that chooses the table and the texture operations stand one layer lower, in
// engine/data/texture_dispatch.h (the texture table calls them); this header brings them along. Each reads the renderer kind of the preferences (1 software, 2 Glide, 4 OpenGL,
// 8 Direct3D) on every call and forwards its arguments to that kind's operation, or does nothing
// for a kind that has none (and for any other kind value). The Direct3D kind's entry points report
// 1605 where they exist. Results are the back end's; the dispatch reports only the codes listed
// with each operation and returns right after the back end.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"
#include "engine/data/back_end.h"
#include "engine/data/texture_dispatch.h"

// ---- Start and stop (inside the engine start and stop) ---------------------------------------------
void qv_InitIM();
void qv_ExitIM();
// The software kind's main work buffer, resized (the overflow recovery calls it).
void qv_ResizeWorkBuffer(int32_t size);

// ---- View ports and frames --------------------------------------------------------------------------
// 100 engine not started, 106 null, 407 view port not created, 502 no current colour port, 501 the
// colour port not created; then the back end's clear.
void qv_ClearViewPort(qv_ViewPort* viewPort);
// 106 null, 407 not created; an inactive view port is passed over (false, no report).
bool qv_InitRasterizer(qv_ViewPort* viewPort);
void qv_RasterizePrimitives(qv_ViewPort* viewPort);
// 106 null; nothing unless the view port is created or active.
bool qv_CheckViewPortChanged(qv_ViewPort* viewPort);
// Presents a frame: the installed swap procedure with 0 and the seven values (returns when that
// leaves a code), then the hardware kinds' buffer swap, then the render statistics are reset.
void qv_SwapScreenBuffer(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
// The buffer flags of the drawing calls below: bit 1 draws into the back buffer.
inline constexpr int32_t qv_kBackBuffer = 2;

// The window size for the OpenGL 2D drawing.
void qv_SetScreenSize(int32_t width, int32_t height);
// 100 engine not started; then the back end's rectangle fill (bytes of colour; buffer flags bit 0
// front, bit 1 back; image base and row bytes for the software kind's surface).
bool qv_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                 void* imageBase, int32_t rowBytes, int32_t bufferFlags);

// ---- Shapes -------------------------------------------------------------------------------------------
// The back end's part of shape creation for the kind given (the caller passes the current one);
// kinds other than 1 and 4 report 115.
void qv_NewShape_LL(qv_Shape* shape, int16_t kind);
