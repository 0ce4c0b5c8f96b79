// Text ports: grids of character cells drawn over the rendered view at a fixed screen position (HUD
// lines, menu and dialog texts, status and debug pages).
//
// The game fills a qv_TextPort with position, size, colours and the display record, creates it, makes
// it current, places the cursor and prints characters, strings and numbers. Printing only writes into
// the port's output buffer; drawing happens at redraw, once a frame:
//  - OpenGL (renderer kind 4): the whole grid through the back end's font, after which the output
//    buffer is blanked, so text lasts one frame and is printed again every frame;
//  - other hardware kinds: glyph by glyph into the port's own 8-bit picture (two colours, background
//    transparent), which is then drawn to the back buffer;
//  - software (kind 1): glyph by glyph straight into the display record's frame buffer.
// Off OpenGL only the cells whose character differs from the mirror buffer (what was drawn last) are
// drawn; the two buffers swap roles at every redraw.
//
// Glyphs are those of the built-in 8 × 7 font (engine/draw2d/font8x7.h), drawn over 8 columns and 7
// rows of an 8 × 8 cell; a character without a glyph draws as a blank cell.
//
// All operations but init, new, release and set-current act on the current port; each reports through
// the engine error procedure and returns at once, leaving the port as it was.
#pragma once

#include <cstdint>

#include "engine/draw2d/picture.h"

struct qvu_VRAMRecord;

struct qv_TextPort {
  int16_t cursorCol;
  int16_t cursorRow;
  uint8_t foreColor[4];   // red, green, blue, alpha; default white
  uint8_t backColor[4];   // default black, alpha 255
  int16_t textMode;       // 0: width and height in pixels, 8 × 8 cells; 1: in characters, 9 × 8 reserved
  int16_t width;          // -1 unset
  int16_t height;         // -1 unset
  int16_t screenX;        // top-left pixel on the screen
  int16_t screenY;
  qvu_VRAMRecord* vram;   // the display record: frame-buffer base address and row bytes
  uint8_t* buffers[2];    // columns × rows bytes each, one allocation
  int16_t bufferIndex;    // which buffer receives output
  int16_t pixelWidth;
  int16_t pixelHeight;
  int16_t columns;
  int16_t rows;
  uint8_t usesPict;       // the port draws through its own picture
  qvu_Pict pict;          // 8-bit, pixelWidth × pixelHeight, palette 0 background, 1 foreground
  uint8_t state;          // 0 released, 17 initialised, 34 created
};

inline constexpr uint8_t qvu_kTextPortInitialised = 17;
inline constexpr uint8_t qvu_kTextPortCreated = 34;

// ---- Ports --------------------------------------------------------------------------------------

// 106 for null; caches the current colour port (its codes 100, 501, 502 stop the operation); then the
// defaults (cursor 0, 0; white on opaque black; text mode 0; sizes -1; no display record) and state 17.
bool qvu_LLTInitTextPort(qv_TextPort* port);
// 106; 10700 state not 17; 10704 no display record; 10705 width -1; 10706 height -1; 10703 text mode
// other than 0 or 1; 10705 / 10706 also for a width or height that gives no whole cell (mode 0 below
// 8 pixels, mode 1 below 1 character). Sizes the grid, allocates both buffers filled with blanks
// (153 when that fails), and with any renderer kind but software creates the port's picture. State 34.
bool qvu_LLTNewTextPort(qv_TextPort* port);
// 106; 10701 not created. Frees the buffers and the picture; state 0 (and not current any more).
bool qvu_LLTReleaseTextPort(qv_TextPort* port);
// 106; 10701. Makes the port current.
void qvu_LLTSetCurrentTextPort(qv_TextPort* port);
qv_TextPort* qvu_LLTGetCurrentTextPort();

// ---- Output into the current port ----------------------------------------------------------------
// Each checks 10702 (no current port) and 10701 (not created).

// 10710 column outside the grid, 10709 row outside (negative positions included); the cursor stays.
void qvu_LLTSetCursorPos(int16_t column, int16_t row);
// A line feed (10) moves to the start of the next row; any other character is stored at the cursor,
// which advances. Past the last column the cursor goes to the next row; past the last row the grid
// scrolls up one row and the last row is blanked.
void qvu_LLTPrintChar(int32_t character);
void qvu_LLTPrintString(const char* text);
// A sign column ('-' or blank), then exactly `width` digits of the absolute value.
void qvu_LLTPrintNumber(int32_t value, int16_t width);
// Exactly `width` decimal digits (leading zeros, or only the lowest digits); width 0xFFFF (-1): as
// many as the value has. Widths above 31 print 31 digits.
void qvu_LLTPrintUnsigned(uint32_t value, int16_t width);
// An engine angle as signed degrees (-179 to 180) through qvu_LLTPrintNumber with width 3.
void qvu_LLTPrintAngle(uint16_t angle);
// " TRUE" or "FALSE".
void qvu_LLTPrintBool(bool flag);
// `digits` upper-case hexadecimal digits; with digits other than 8 a sign column and the absolute
// value, with 8 the raw 32 bits.
void qvu_LLTPrintHex(int32_t value, int16_t digits);
// Each value as 8 hexadecimal digits and a blank; a line feed after each row.
void qvu_LLTPrintHexTable(const int32_t* values, int16_t perRow, int16_t rows);
// Blanks from the cursor on, one row's worth, then the cursor row as it was.
void qvu_LLTClearRow();
// Cursor to (0, 0) and blanks in the output buffer, then a redraw. No back end paints the port's
// ground: blank cells leave what lies behind the port in sight.
void qvu_LLTClearTextPort();
// Draws the current port (see the file comment) and swaps the buffers' roles. 10702; 10701; the
// colour port's codes.
bool qvu_LLTRedrawTextPort();
// The translation applied to each character stored: none.
int32_t qvu_LLTTranslateChar(int32_t character);

// The number of decimal digits of a value (1 for 0).
int16_t qv_CountDigits(uint32_t value);
