// Text ports: the port record, creation and release, and the character output into the buffers.
#include "engine/draw2d/text_port.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/draw2d/text_port_internal.h"
#include "engine/scene/color_port.h"

// Keeps the text port records and writes characters into their cell grids; nothing here draws
// pixels except by calling the redraw. A port goes from state 17 after init to 34 after creation
// and 0 after release, with its size and display record filled in between init and creation. A
// print call copies the current port's buffer, grid size and cursor into a TextCursor, stores
// characters through PutChar, which wraps and scrolls, and writes the cursor back at the end.
qv_TextPort* gCurTextPort = nullptr;
// Refreshed by init, creation and redraw; the frame-buffer drawing reads its depth to choose
// between 16-bit and byte pixels.
qv_ColorPort* gTextColorPort = nullptr;

namespace {

constexpr uint8_t kBlank = 32;
constexpr uint8_t kLineFeed = 10;
// Also the size of the digit array in PutDigits, so every width passed there has to be capped at
// this value first.
constexpr int16_t kMaxDigits = 31;

// The working copy of the selected port while one output operation runs.
struct TextCursor {
  qv_TextPort* port;
  // The buffer that bufferIndex selected when the operation began. A redraw swaps the two, so a
  // cursor must not be kept across one.
  uint8_t* buffer;
  int32_t columns;
  int32_t rows;
  int32_t col;
  int32_t row;
};

// Scrolls by moving all rows but the first up by one. With 3 rows of 10 columns, bytes 10 to 29
// move to 0 to 19 and bytes 20 to 29 become blanks; with a single row nothing moves and the row is
// blanked.
void NewLine(TextCursor& t) {
  t.col = 0;
  ++t.row;
  if (t.row >= t.rows) {
    t.row = t.rows - 1;
    const size_t rowBytes = static_cast<size_t>(t.columns);
    // Source and destination overlap, hence memmove and not memcpy.
    std::memmove(t.buffer, t.buffer + rowBytes, rowBytes * static_cast<size_t>(t.rows - 1));
    std::memset(t.buffer + rowBytes * static_cast<size_t>(t.rows - 1), kBlank, rowBytes);
  }
}

// Needs a cursor inside the grid on entry and leaves it inside. The wrap happens as soon as the
// last column is filled, so writing the bottom-right cell scrolls at once, and a line feed right
// after a full row leaves an empty row.
void PutChar(TextCursor& t, int32_t character) {
  if (character == kLineFeed) {
    NewLine(t);
    return;
  }
  // Only the low byte is kept, while the line feed test sees the whole value: 266 does not start a
  // new row but is stored as byte 10.
  t.buffer[t.row * t.columns + t.col] = static_cast<uint8_t>(qvu_LLTTranslateChar(character));
  if (++t.col >= t.columns) NewLine(t);
}

// Selects the current port for output (10702, 10701).
bool BeginOutput(TextCursor& t) {
  qv_TextPort* port = gCurTextPort;
  QV_REQUIRE(port != nullptr, qvu_LLTNoCurrentTextPort, false);
  QV_REQUIRE(port->state == qvu_kTextPortCreated, qvu_LLTTextPortWasnNewed, false);
  t.port = port;
  t.buffer = port->buffers[port->bufferIndex];
  t.columns = port->columns;
  t.rows = port->rows;
  t.col = port->cursorCol;
  t.row = port->cursorRow;
  return true;
}

// The narrowing loses nothing, because column and row stay below grid sizes that are themselves
// 16-bit.
void EndOutput(const TextCursor& t) {
  t.port->cursorCol = static_cast<int16_t>(t.col);
  t.port->cursorRow = static_cast<int16_t>(t.row);
}

void PutText(TextCursor& t, const char* text) {
  for (const char* c = text; *c != 0; ++c) PutChar(t, static_cast<uint8_t>(*c));
}

// Exactly `width` digits of `value` in base `base` (upper-case letters), the lowest last.
void PutDigits(TextCursor& t, uint32_t value, int32_t width, uint32_t base) {
  // Filled from the right, since division yields the lowest digit first. In base 10, 1234 with
  // width 3 gives 234 and 7 gives 007.
  char digits[kMaxDigits];
  for (int32_t i = width - 1; i >= 0; --i) {
    const uint32_t d = value % base;
    digits[i] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
    value /= base;
  }
  for (int32_t i = 0; i < width; ++i) PutChar(t, static_cast<uint8_t>(digits[i]));
}

// The number of digits to print for a width argument: 0xFFFF (-1) the value's own digit count;
// other negative widths nothing; at most 31.
int32_t DigitCount(uint32_t value, int16_t width) {
  // At most 10 for a 32-bit value, so no cap is needed. The count is decimal and does not suit
  // other bases.
  if (width == -1) return qv_CountDigits(value);
  if (width < 0) return 0;
  return width > kMaxDigits ? kMaxDigits : width;
}

uint32_t Magnitude(int32_t value) {
  // Negating in unsigned arithmetic keeps the lowest value defined: -2147483648 gives 2147483648,
  // which a signed negation could not hold.
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

}  // namespace

int16_t qv_CountDigits(uint32_t value) {
  int16_t n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

int32_t qvu_LLTTranslateChar(int32_t character) { return character; }

bool qvu_CacheTextColorPort() {
  gTextColorPort = qv_GetColorPort();
  // A pointer alone is not enough: a nonzero error code also fails the call. The cached pointer
  // has been replaced by then either way.
  return gTextColorPort != nullptr && gErrorCode == 0;
}

// ---- Ports --------------------------------------------------------------------------------------

bool qvu_LLTInitTextPort(qv_TextPort* port) {
  QV_TRACE("DaTPort");
  QV_REQUIRE_PTRS(false, port);
  // Comes before any field is written, so a failure leaves the record as it was.
  if (!qvu_CacheTextColorPort()) return false;
  port->cursorCol = 0;
  port->cursorRow = 0;
  const uint8_t white[4] = {255, 255, 255, 255};
  const uint8_t black[4] = {0, 0, 0, 255};
  std::memcpy(port->foreColor, white, 4);
  std::memcpy(port->backColor, black, 4);
  port->textMode = 0;
  port->width = -1;
  port->height = -1;
  port->screenX = 0;
  port->screenY = 0;
  port->vram = nullptr;
  // Overwritten without being freed, so a created port has to be released before it is initialised
  // again.
  port->buffers[0] = nullptr;
  port->buffers[1] = nullptr;
  port->bufferIndex = 0;
  port->pixelWidth = -1;
  port->pixelHeight = -1;
  port->columns = -1;
  port->rows = -1;
  port->usesPict = 0;
  port->state = qvu_kTextPortInitialised;
  return true;
}

bool qvu_LLTNewTextPort(qv_TextPort* port) {
  QV_TRACE("qvu_LLTNewTextPort");
  QV_REQUIRE_PTRS(false, port);
  // Refuses a port that is already created, whose buffers would otherwise be lost, and a released
  // one, which has to go through init again.
  QV_REQUIRE(port->state == qvu_kTextPortInitialised, qvu_LLTTextPortWasntInitialized, false);
  QV_REQUIRE(port->vram != nullptr, qvu_LLTMissingVRAMPtr, false);
  QV_REQUIRE(port->width != -1, qvu_LLTMissingTextWidth, false);
  QV_REQUIRE(port->height != -1, qvu_LLTMissingTextHeight, false);
  QV_REQUIRE(port->textMode == 0 || port->textMode == 1, qvu_LLTillegalTextMode, false);
  // Sizes that give no whole cell, or more pixels than the record holds.
  int32_t columns, rows, pixelWidth, pixelHeight;
  if (port->textMode == 0) {
    // Whole cells only: 100 x 20 pixels give 12 x 2 cells, and the 4 pixels left over on each axis
    // belong to no cell.
    columns = port->width / 8;
    rows = port->height / 8;
    pixelWidth = port->width;
    pixelHeight = port->height;
  } else {
    columns = port->width;
    rows = port->height;
    // Nine pixels are reserved per column although cells are drawn 8 apart: 40 characters reserve
    // 360 pixels and use 320.
    pixelWidth = 9 * port->width;
    pixelHeight = 8 * port->height;
  }
  // The pixel sizes are stored in 16 bits. In mode 1 a width of 3640 gives 32760 and passes, while
  // 3641 gives 32769 and is refused.
  QV_REQUIRE_INT(columns >= 1 && pixelWidth <= INT16_MAX, qvu_LLTMissingTextWidth, port->width, false);
  QV_REQUIRE_INT(rows >= 1 && pixelHeight <= INT16_MAX, qvu_LLTMissingTextHeight, port->height, false);
  if (!qvu_CacheTextColorPort()) return false;

  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  uint8_t* chars = static_cast<uint8_t*>(qv_AllocNamedBuffer(2 * cells, "qv_TextPort buffers"));
  if (chars == nullptr) return false;
  // Blanks both halves, so the first redraw sees a difference only in cells that were printed to.
  std::memset(chars, kBlank, 2 * cells);

  // Also true for OpenGL, although the redraw there uses the back end's font and not this picture.
  const bool usesPict = qv_AppPrefs.rendererKind != qv_kRendererSoftware;
  if (usesPict) {
    qvu_Pict& pict = port->pict;
    if (!qvu_InitPict(&pict)) {
      std::free(chars);
      return false;
    }
    const size_t bitmapBytes = static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight);
    pict.bitmap = static_cast<uint8_t*>(qv_AllocNamedBuffer(bitmapBytes, "qv_TextPort picture"));
    pict.palette = static_cast<qvu_PaletteEntry*>(qv_AllocNamedBuffer(2 * sizeof(qvu_PaletteEntry),
                                                                      "qv_TextPort palette"));
    if (pict.bitmap == nullptr || pict.palette == nullptr) {
      // Either allocation may have succeeded; free accepts null, so both can be passed.
      std::free(pict.bitmap);
      std::free(pict.palette);
      pict.bitmap = nullptr;
      pict.palette = nullptr;
      std::free(chars);
      return false;
    }
    // The order matters: glyphs are drawn into the picture as 0 for background and 1 for
    // foreground. The colours are copied now, so set them before creation.
    const uint8_t* colours[2] = {port->backColor, port->foreColor};
    for (int i = 0; i < 2; ++i) {
      // Moves each 8-bit channel into the high byte of 16 bits, so 255 becomes 65280.
      pict.palette[i] = qvu_PaletteEntry{static_cast<uint16_t>(colours[i][0] * 256),
                                         static_cast<uint16_t>(colours[i][1] * 256),
                                         static_cast<uint16_t>(colours[i][2] * 256),
                                         static_cast<uint16_t>(colours[i][3] * 256)};
    }
    pict.width = pixelWidth;
    pict.height = pixelHeight;
    pict.rowBytes = pixelWidth;
    pict.depth = 8;
    pict.bitmapSize = static_cast<int32_t>(bitmapBytes);
    pict.colorCount = 2;
    pict.transparentIndex = 0;
    pict.transparent = 1;
    if (!qvu_NewPict(&pict)) {
      std::free(pict.bitmap);
      std::free(pict.palette);
      // The private palette may be the same block as the palette just freed, so it is freed only
      // when it differs.
      std::free(pict.privatePalette == pict.palette ? nullptr : pict.privatePalette);
      pict.bitmap = nullptr;
      pict.palette = nullptr;
      pict.privatePalette = nullptr;
      std::free(chars);
      return false;
    }
  }
  // The grid fields are set only after everything has succeeded, so a failed creation leaves the
  // port in state 17 and it can be tried again.
  port->columns = static_cast<int16_t>(columns);
  port->rows = static_cast<int16_t>(rows);
  port->pixelWidth = static_cast<int16_t>(pixelWidth);
  port->pixelHeight = static_cast<int16_t>(pixelHeight);
  port->buffers[0] = chars;
  // Points into the block owned by buffers[0] and must not be freed by itself.
  port->buffers[1] = chars + cells;
  port->cursorCol = 0;
  port->cursorRow = 0;
  port->bufferIndex = 0;
  port->usesPict = usesPict ? 1 : 0;
  port->state = qvu_kTextPortCreated;
  return true;
}

bool qvu_LLTReleaseTextPort(qv_TextPort* port) {
  QV_TRACE("qvu_LLTReleaseTextPort");
  QV_REQUIRE_PTRS(false, port);
  QV_REQUIRE(port->state == qvu_kTextPortCreated, qvu_LLTTextPortWasnNewed, false);
  // Frees both buffers, as they share one allocation.
  std::free(port->buffers[0]);
  port->buffers[0] = nullptr;
  port->buffers[1] = nullptr;
  if (port->usesPict != 0) {
    if (port->pict.state == qvu_kPictCreated) {
      QV_CALL(qvu_ReleasePict(&port->pict), false);
    }
    port->usesPict = 0;
  }
  port->state = 0;
  // Later output then reports that there is no current port instead of using the released one.
  if (gCurTextPort == port) gCurTextPort = nullptr;
  return true;
}

void qvu_LLTSetCurrentTextPort(qv_TextPort* port) {
  QV_TRACE("qvu_LLTSetCurrentTextPort");
  QV_REQUIRE_PTRS(, port);
  QV_REQUIRE(port->state == qvu_kTextPortCreated, qvu_LLTTextPortWasnNewed, );
  // Only the pointer is kept, so the record has to stay alive while it is current. A refused port
  // leaves the earlier selection in place.
  gCurTextPort = port;
}

qv_TextPort* qvu_LLTGetCurrentTextPort() { return gCurTextPort; }

// ---- Output -------------------------------------------------------------------------------------

void qvu_LLTSetCursorPos(int16_t column, int16_t row) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  // PutChar does no bounds check of its own before storing, so the position has to be valid here:
  // with 80 columns, 0 to 79.
  QV_REQUIRE_INT(column >= 0 && column < t.columns, qvu_LLTTextColumnsOverflow, column, );
  QV_REQUIRE_INT(row >= 0 && row < t.rows, qvu_LLTTextRowsOverflow, row, );
  t.port->cursorCol = column;
  t.port->cursorRow = row;
}

void qvu_LLTPrintChar(int32_t character) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  PutChar(t, character);
  EndOutput(t);
}

void qvu_LLTPrintString(const char* text) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  QV_REQUIRE_PTRS(, text);
  PutText(t, text);
  EndOutput(t);
}

void qvu_LLTPrintUnsigned(uint32_t value, int16_t width) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  PutDigits(t, value, DigitCount(value, width), 10);
  EndOutput(t);
}

void qvu_LLTPrintNumber(int32_t value, int16_t width) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  // The sign takes a cell beyond the width: -7 with width 3 prints -007, four cells.
  PutChar(t, value < 0 ? '-' : ' ');
  const uint32_t magnitude = Magnitude(value);
  PutDigits(t, magnitude, DigitCount(magnitude, width), 10);
  EndOutput(t);
}

void qvu_LLTPrintAngle(uint16_t angle) {
  // The added 91 makes up for whole degrees cut down to whole angle units: 182 gives 65520, which
  // alone would divide to 0, but 65611 gives 1.
  int32_t degrees = (static_cast<int32_t>(static_cast<int16_t>(angle)) * 360 + 91) / 65536;
  degrees %= 360;
  if (degrees > 180) degrees -= 360;
  qvu_LLTPrintNumber(degrees, 3);
}

// Both words fill five cells, so one fully overwrites the other.
void qvu_LLTPrintBool(bool flag) { qvu_LLTPrintString(flag ? " TRUE" : "FALSE"); }

void qvu_LLTPrintHex(int32_t value, int16_t digits) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  // Unlike the decimal output, -1 has no special meaning here and prints no digits, only the sign
  // column.
  const int32_t count = digits < 0 ? 0 : (digits > kMaxDigits ? kMaxDigits : digits);
  // With 8 digits -1 prints as FFFFFFFF; with 4 it prints as -0001.
  if (digits == 8) {
    PutDigits(t, static_cast<uint32_t>(value), count, 16);
  } else {
    PutChar(t, value < 0 ? '-' : ' ');
    PutDigits(t, Magnitude(value), count, 16);
  }
  EndOutput(t);
}

void qvu_LLTPrintHexTable(const int32_t* values, int16_t perRow, int16_t rows) {
  TextCursor t;
  if (!BeginOutput(t)) return;
  QV_REQUIRE_PTRS(, values);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t i = 0; i < perRow; ++i) {
      // Nine cells per value with its blank. If a row exactly fills the grid's width, the wrap has
      // already moved down and the line feed adds an empty row.
      PutDigits(t, static_cast<uint32_t>(values[r * perRow + i]), 8, 16);
      PutChar(t, kBlank);
    }
    PutChar(t, kLineFeed);
  }
  EndOutput(t);
}

void qvu_LLTClearRow() {
  TextCursor t;
  if (!BeginOutput(t)) return;
  // One row's worth of blanks from the cursor on, without moving it (and without scrolling).
  const size_t start = static_cast<size_t>(t.row) * static_cast<size_t>(t.columns) + static_cast<size_t>(t.col);
  const size_t end = static_cast<size_t>(t.rows) * static_cast<size_t>(t.columns);
  const size_t count = static_cast<size_t>(t.columns);
  // The run may go on into the next row but is cut at the grid's end. With 3 rows of 10 columns,
  // column 4 of row 1 blanks cells 14 to 23, and column 4 of row 2 only the last 6.
  std::memset(t.buffer + start, kBlank, start + count <= end ? count : end - start);
}

void qvu_LLTClearTextPort() {
  TextCursor t;
  if (!BeginOutput(t)) return;
  qv_TextPort* port = t.port;
  port->cursorCol = 0;
  port->cursorRow = 0;
  // Only the output buffer is blanked. The other still holds what was drawn last, which is how the
  // redraw off OpenGL finds the old characters as changed cells.
  std::memset(t.buffer, kBlank, static_cast<size_t>(t.columns) * static_cast<size_t>(t.rows));
  // The port's ground stays what lies behind it, as with every other back end: the frame is drawn
  // afresh each frame, so no fill is needed to take the old text away, and one (opaque, in the
  // background colour) put a black panel over the scene wherever a port was cleared.
  qvu_LLTRedrawTextPort();
}
