// The renderer dispatch's seam and its texture operations. Each operation reads the renderer kind of
// the preferences (1 software, 2 Glide, 4 OpenGL, 8 Direct3D) on every call and forwards its arguments
// to that kind's table, or does nothing for a kind that has none. The Direct3D kind's table is built in
// here (its entry points report 1605); the tables of the other kinds are the back ends' own, which the
// engine's top layer registers (qv_SetBuiltInBackEndProcs, engine/system/back_end_install.h) before the
// video layer or the engine starts. The rest of the dispatch is engine/scene/renderer_dispatch.h.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"
#include "engine/data/back_end.h"

// ---- The seam -------------------------------------------------------------------------------------
// Replaces the table that serves `kind` (1, 2, 4 or 8); null puts the built-in table back. Tests use
// it to put the test back end (engine/testkit/test_back_end.h) in the place of a real one.
void qv_SetBackEndProcs(int16_t kind, const qv_BackEndProcs* procs);
// The table that serves `kind` now; null for a value that is no renderer kind.
const qv_BackEndProcs* qv_GetBackEndProcs(int16_t kind);

// Registers the built-in table of `kind` (1, 2 or 4): what serves the kind while no table replaces it.
void qv_SetBuiltInBackEndProcs(int16_t kind, const qv_BackEndProcs* procs);
// The table of the current renderer kind (qv_AppPrefs.rendererKind); null when it has none.
const qv_BackEndProcs* qv_CurrentBackEndProcs();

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

