// The Glide back end (renderer and video driver kind 2): it draws through the board interface of
// platform/glide.h. No board library is bound in this program, so the presence query answers false
// and starting video with driver 2 reports 1507; the rest works once something binds a board (the
// tests bind a recording one).
//
// Failures report through the engine error procedure with the 1500 codes (1500 a board call failed,
// 1501 / 1502 texture size / aspect, 1504 set up already, 1505 not set up, 1507 no library or board,
// 1509 board not open, 1510 board open already, 1514 / 1515 no slot, 1517 slot table full, 1519 bad
// texture unit), the texture codes (800 to 854, 1256) and the overlay codes (1901, 1911, 1912).
#pragma once

#include <cstdint>

#include "engine/base/memory.h"
#include "engine/base/video_mode.h"

struct qv_ViewPort;
struct qv_TextureInfo;
struct qvu_PaletteEntry;

// ---- The board ---------------------------------------------------------------------------------------
// A board library is bound and its hardware query finds a board (never here).
bool qv_3Dfx_Has3Dfx();
// The board's resolution code of a screen size; 640 x 480 (7) for a size it does not have.
int32_t qv_3Dfx_ResolutionCode(int32_t width, int32_t height);
// With a board only: appends 512 x 384, 640 x 400, 640 x 480 and 800 x 600 (16-bit, driver 2,
// "3Dfx Glide", exclusive, textures up to 256 x 256) to a resolution list, keeping its end entry.
void qv_3Dfx_GetResolutions(qvu_VideoMode** list, int32_t* count);
// Opens the board with the mode's size (106, 1510 open already, 1507 no board, 1500): init, hardware
// query, board 0, window (640 x 480 when the size fails; 1500 when that fails too). The mode gets
// the texture units, the opened size and 256 x 256 textures.
void qv_3Dfx_InitVRAM(qvu_VideoMode* mode);
// Shuts the board down when a library is bound and the board is open.
void qv_3Dfx_ExitVRAM();
// Close and reopen the board's window (with the stored resolution, then the render-state defaults);
// both do nothing unless the back end is set up.
void qv_3Dfx_KillVRAM();
void qv_3Dfx_RestoreVRAM();

// ---- The back end's buffers ------------------------------------------------------------------------
// 1509 board not open, 1504 set up already. Draw procedures, the Glide forms of the textures, the
// texture-memory slot table, vertex buffer and queues, the tile buffer, the fog table's w values and
// the render-state defaults. qv_3Dfx_ExitIM (1505 when not set up) frees them.
void qv_3Dfx_InitIM();
void qv_3Dfx_ExitIM();
// W-buffering, depth writes, the clear values, each unit combining its own texture bilinearly and
// clamped, combine and blend reset, texture memory per unit read (the layout becomes stale), fog off.
void Init3DfxState();

// ---- The frame ---------------------------------------------------------------------------------------
// A view port's frame start (106, 407, 502, 501, 400; false for an inactive view port): clip
// rectangle, tesselator callback, pending slices and texture layout, combine state, clip window,
// masks and clear, mipmapping switch, depth function, fog table (423 / 417), empty queues.
bool qv_3Dfx_InitRasterizer(qv_ViewPort* viewPort);
// The opaque primitives, then the translucent ones without depth writes.
void qv_3Dfx_RasterizePrimitives(qv_ViewPort* viewPort);
// Swaps with the vertical-blank wait of the preferences; the frame counter rises by one.
void qv_3Dfx_SwapBuffers();
// Clears the view port's area in both buffers to its background colour.
void qv_3Dfx_ClearViewPort(qv_ViewPort* viewPort);
// The fog table of a view port: 64 entries from the fog start and end (times 65535 / far); 0 below
// the start, 255 past the end, the last entry 254. Start equal to end: 0 below, 255 from it on.
void qv_3Dfx_FillFogTable(float start, float end, uint8_t table[64]);

// ---- 2D ------------------------------------------------------------------------------------------------
// A rectangle in a constant colour into the back buffer, and the front buffer too with flags bit 0.
// 100 when the engine is not started.
bool qv_3Dfx_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                      int32_t bufferFlags);
// An 8-bit picture drawn in 256 x 256 tiles through the tile slot (1514 without one) at (x, y):
// flags bit 0 front buffer, bit 1 back buffer. A transparent index (not -1) keys that entry out: it
// is masked to 0xFCFCFC in `palette` (which is changed) and becomes the key colour.
bool qv_3Dfx_BlitPict(const uint8_t* pixels, uint32_t* palette, int32_t width, int32_t height, int32_t rowBytes,
                      int32_t transparentIndex, int32_t x, int32_t y, int32_t bufferFlags);
// A picture's palette as the board's 256 ARGB entries (alpha 255; each channel the high byte);
// entries past `count` are black. From the standard allocator; null with 153.
uint32_t* qv_3Dfx_MakePaletteTable(const qvu_PaletteEntry* palette, int32_t count);
// A sprite texture drawn over the parallelogram of corners[0], corners[1] (x, y pairs: the first
// corner, the corner across its width, the corner across its height), clipped to clip (left, top,
// right, bottom), modulated by the ARGB colour (channels up to 128 scale by c x 255 >> 7, higher
// give 255; alpha 0 draws nothing). 837 not a sprite, 800 / 835 bad number.
bool qv_3Dfx_BlitSpriteTexture(int16_t texture, const float corners[6], uint32_t colour, const float clip[4]);
// The board's memory report through `print` (see the source for the lines).
void qv_3Dfx_PrintTexMemInfo(qv_PrintfProc print);

// ---- Textures -------------------------------------------------------------------------------------------
bool qv_3Dfx_DefineTexture_LL(int16_t id, qv_TextureInfo* info);
// A slice of an overlay: its size raised to powers of two, the aspect limited to 8:1.
bool qv_3Dfx_DefineSlicedTexture_LL(int16_t id, qv_TextureInfo* info);
// Levels and aspect of a stored size (1501, 1502) with the s and t scales.
bool qv_3Dfx_SetLodAndAspect(int32_t width, int32_t height, int32_t* largeLod, int32_t* aspect, float* sScale,
                             float* tScale);
// Cuts the overlay textures marked for it into slices (at the frame start).
void qv_3Dfx_SliceTexture(int16_t id);
bool qv_3Dfx_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes,
                                int16_t depth, int32_t copyWidth, int32_t copyHeight);
void qv_3Dfx_ReleaseTexture_LL(int16_t id);
bool qv_3Dfx_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]);
// Stores the wrap flag (only while the board is open).
void qv_3Dfx_SetTextureWrap(int16_t id, int32_t wrap);
// Drops the texture from texture memory so that its next use downloads it again.
void qv_3Dfx_RefreshTexturePalette(int16_t id, int32_t argument);
// Mip levels of 8-bit index texels and of index-plus-alpha texels, from `data` (the largest level)
// into the levels after it; until both sides are 1 (the smaller one held at 1).
void MakeMipMaps8(uint8_t* data, int32_t width, int32_t height, const qvu_PaletteEntry* palette, int32_t colours);
void MakeMipMaps16(uint16_t* data, int32_t width, int32_t height, const qvu_PaletteEntry* palette, int32_t colours);

// ---- Texture memory -----------------------------------------------------------------------------------------
// Lays texture memory out in slots per size class after the demand of the defined textures (1517).
void qv_3Dfx_LayoutTexMem();
// Makes a texture the source of a unit (tmu -1: any unit), downloading it when it is not resident
// (1514, 1519).
bool qv_3Dfx_MakeResident(int32_t texture, int32_t tmu);
// A free or least recently used slot of the class or a larger one (1515 when there is none).
int32_t qv_3Dfx_FindSlot(int32_t sizeClass, int32_t tmu);
