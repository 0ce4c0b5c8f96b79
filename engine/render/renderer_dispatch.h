// The renderer dispatch: the engine operations that every other part of the engine calls instead of
// a back end. Each reads the renderer kind of the preferences (1 software, 2 Glide, 4 OpenGL,
// 8 Direct3D) on every call and forwards its arguments to that kind's operation, or does nothing
// for a kind that has none (and for any other kind value). The Direct3D kind's entry points report
// 1605 where they exist. Results are the back end's; the dispatch reports only the codes listed
// with each operation and returns right after the back end.
#pragma once

#include <cstdint>

#include "engine/core/memory.h"
#include "engine/render/back_end.h"

// ---- The seam -------------------------------------------------------------------------------------
// Replaces the table that serves `kind` (1, 2, 4 or 8); null puts the built-in table back. Tests use
// it to put the test back end (engine/render/test_back_end.h) in the place of a real one.
void qv_SetBackEndProcs(int16_t kind, const qv_BackEndProcs* procs);
// The table that serves `kind` now; null for a value that is no renderer kind.
const qv_BackEndProcs* qv_GetBackEndProcs(int16_t kind);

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
// The window size for the OpenGL 2D drawing.
void qv_SetScreenSize(int32_t width, int32_t height);
// 100 engine not started; then the back end's rectangle fill (bytes of colour; buffer flags bit 0
// front, bit 1 back; image base and row bytes for the software kind's surface).
bool qv_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                 void* imageBase, int32_t rowBytes, int32_t bufferFlags);

// ---- Textures -----------------------------------------------------------------------------------------
bool qv_DefineTexture_LL(int16_t id, qv_TextureInfo* info);
void qv_ReleaseTexture_LL(int16_t id);
void qv_SetTextureWrap(int16_t id, int32_t wrapFlags);
void qv_RefreshTexturePalette(int16_t id, int32_t argument);
bool qv_BlitSpriteTexture(int16_t id, const void* sprite, float scale, uint16_t angle, int32_t argument,
                          const void* destination);
// 106 for a null colour; the four colour bytes are cleared before the back end is asked, so a kind
// without a texel read leaves them zero (and answers false).
bool qv_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]);
// "no tex mem in software.\n" for the software kind, "no tex mem info in OpenGL.\n" for OpenGL, the
// Glide back end's own listing.
void qv_PrintTexMemInfo(qv_PrintfProc print);
bool qv_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                           int32_t valueA, int32_t valueB, int32_t copyWidth, int32_t copyHeight);

// ---- Shapes -------------------------------------------------------------------------------------------
// The back end's part of shape creation for the kind given (the caller passes the current one);
// kinds other than 1 and 4 report 115.
void qv_NewShape_LL(qv_Shape* shape, int16_t kind);
