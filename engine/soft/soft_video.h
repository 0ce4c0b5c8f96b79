// The software renderer's video layer: the display the rasterizer draws into when the video driver
// is 1.
//
// The layer draws into memory surfaces of its own and shows them on the main window through the
// platform layer. The "screen" surface stands for the display: it has the display's size and is what
// the window shows, scaled over it, each time a frame is presented (platform::presentMainMemoryFrame;
// the shown frame is kept for screenshots). With the offscreen flag the renderer draws into a second
// surface of the mode's size, and presenting copies a rectangle of it onto the screen surface first;
// without it the renderer draws into the screen surface itself. The pixel format is 16 bits, 5:6:5
// when the display is 16-bit and 5:5:5 otherwise (the masks in qvu_VRAM say which), or 8 bits with a
// 256-entry display palette.
//
// Full screen means the main window covers the desktop and the platform's emulated display mode is
// the mode's size (platform/display_modes.h); a windowed start uses the screen's size. Giving the
// display up (qvu_DDKillVRAM) leaves full screen and goes back to the desktop's mode; taking it back
// (qvu_DDRestoreVRAM) re-enters it.
//
// Every failure is reported with its engine code (10000 to 10070) and parameter 0, and the operation
// returns at once. Everything runs on the main thread.
#pragma once

#include <cstdint>

struct qvu_VideoMode;
struct qvu_PaletteEntry;
struct qvu_VRAMRecord;

// Starts the layer for a mode (nothing when it runs already): a width or height of 0 means the
// screen's; 10014 when the platform's video cannot start; 10068 when the desktop's mode cannot be
// read; full screen: 10066 when the window cannot cover the desktop, 10051 when the mode cannot be
// set; windowed: a desktop of another depth is switched to the screen's size at the mode's depth,
// which, when refused, is the warning 10070 with the engine's strict flag and nothing otherwise;
// 10053 when the screen surface cannot be shown on the main window (no window, no context), 10055
// when the drawing surface cannot be made, 10000 for a depth other than 8 or 16. On success qvu_VRAM
// describes the drawing surface (address, size, row bytes, depth, masks and bit counts, valid) and
// the mode's largest texture becomes 1024 x 512.
void qvu_InitSoftwareVRAM(qvu_VideoMode* mode);
// Stops the layer: back to a window of the desktop's mode, surfaces freed. Nothing when it never
// started; a start that failed half-way is undone too.
void qvu_ExitSoftwareVRAM();
// Gives the display up (leaves full screen, the desktop's mode back) when started full screen.
// Failures are ignored.
void qvu_DDKillVRAM();
// Takes the display back: windowed nothing more than the normal level (10066); full screen the window
// covers the desktop again (10066) at the mode of qvu_VRAM (10051).
void qvu_DDRestoreVRAM();
// The layer runs (false under the other drivers).
bool qvu_IsSoftwareVRAMActive();

// Locks (1) or unlocks (0) the drawing surface when the state changes; returns the previous state
// (the wanted state when it did not change).
uint8_t qvu_VRAMAccess(uint8_t wantedState);

// Presents the frame. The first value is not read; then the source corner, width and height (0: the
// drawing surface's), the destination corner and the double-lines flag (each source row shown
// twice: height / 2 source rows fill the height). 10002 before start. Without the offscreen surface
// the whole surface is shown. Otherwise the rectangle is clipped to the screen (nothing when empty),
// a source outside the drawing surface is 10015, and the copy is shown; 10061 when showing fails.
int32_t qvu_SwapScreenBuffer(int32_t unused, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
                             int32_t dstY, int32_t doubleLines);

// With a display depth of 8: `count` palette entries from `first` on (entries outside 0..255 are left
// out), each channel (v + 128) >> 8 capped at 255; full screen, the display palette takes all 256.
// 106 for null entries.
void qvu_SetPaletteEntries(int16_t first, int16_t count, const qvu_PaletteEntry* entries);

// A list (std::malloc; free with std::free) of the platform's 16-bit display modes, each driver 1
// named "QARV Software", ended by an entry of width 0, and its count. 106 for null pointers, 10052
// when the platform's video cannot start, 153 without memory.
void qvu_GetQARVSoftResolutions(qvu_VideoMode** list, int32_t* count);
// The first display driver: the platform's video driver and the first display's name, at most
// size - 1 characters. Nothing for a null buffer or size 0.
void qvu_EnumFirstDDrawDriver(char* buffer, int32_t size);
// A box titled "DirectDraw error" with the result code's name.
void qvu_ShowDirectDrawError(int32_t result);

// ---- Test seams ----------------------------------------------------------------------------------
// The layer's 256 palette entries (red, green, blue, flags bytes).
const uint8_t* qvu_SoftPaletteEntries();
