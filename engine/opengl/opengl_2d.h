// Screen drawing of the OpenGL back end: rectangles, pictures, sprite textures and the text font.
// Coordinates are window pixels from the top-left corner. Once switched to screen drawing the back end
// stays there until the next rasterizer start. Without a started video nothing is drawn.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;

// Switches to screen drawing once: orthographic window projection, no depth test or scissor, the
// whole window as viewport, no colour array, texture unit 0 selected.
void qv_OGL_Begin2D();
// Fills a rectangle with an opaque colour into the front buffer (flags bit 0) and the back buffer
// (bit 1). 100 when the engine is not started.
bool qv_OGL_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                     int32_t bufferFlags);
// Draws an 8-bit picture with its palette at (x, y) into the front (bit 0) and back (bit 1) buffers,
// blended when a transparent index is given (its palette entry carries alpha 0). Sides above the
// picture texture's size are cut. 100, 106.
bool qv_OGL_BlitPict(const uint8_t* bitmap, const qvu_PaletteEntry* palette, int32_t colorCount, int32_t width,
                     int32_t height, int32_t rowBytes, int32_t transparentIndex, int32_t x, int32_t y,
                     int32_t bufferFlags);
// Draws a texture onto four corner points (x, y pairs: top-left, top-right, bottom-left, bottom-right)
// into the back buffer, blended (additively for an add-mode texture) with the alpha of the colour
// word's top byte; a top byte of 0 draws nothing. 100, 106, 800, 835 (slot not in use).
bool qv_OGL_BlitSpriteTexture(int16_t id, const void* spriteInfo, uint32_t colour, const float corners[8]);
// The 256 display lists of the 8 x 8 font of texture 1 (a 16 x 16 grid of cells): list k draws cell
// k and moves 8 to the right. qv_OGL_DeleteFontLists frees them.
void qv_OGL_BuildFontLists();
void qv_OGL_DeleteFontLists();
// Draws rows x columns characters (row after row) at (x, y) in the colour word (red in the lowest
// byte): a blank (or a control character) only advances 8 pixels; character c draws list c - 32.
void qv_OGL_DrawTextGrid(int32_t x, int32_t y, const uint8_t* characters, int32_t rows, int32_t columns,
                         uint32_t colour);

// The side of the texture pictures are blitted through: the largest texture size, but no more than
// the power of two that covers the window.
int32_t qv_OGL_PictTextureSize();
