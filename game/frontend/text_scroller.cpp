// The credits scroller: the object, its text loading, restart and the scrolling draw.
#include "game/frontend/text_scroller.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_state.h"
#include "game/shell/frame_clock.h"

// Loads a text file into fixed-size lines and scrolls them upward through one text port, timed by
// the frame clock. createTextScroller makes the single object and loads its text; each draw then
// derives the position from the time since the start. The position and pause flags live in
// gScrollerState, outside the object, so they outlast it, and a new object's restart flag clears
// the flags on its first draw.
ScrollerState gScrollerState;
TextScroller* gTextScroller = nullptr;

namespace {

constexpr int32_t kCreditsFile = 3;
constexpr float kPixelsPerSecond = 28.0f;
constexpr int32_t kRowsDrawn = 30;
constexpr int32_t kPortTop = 125;
constexpr int32_t kBandTop = 30;
constexpr int32_t kBandBottom = 210;
constexpr int32_t kPauseRowsFromEnd = 13;
constexpr float kPauseSeconds = 5.0f;

// The fade is the alpha of the port's own colour, so strings with different fades need separate
// calls. It is clamped first because casting an out-of-range float to a byte is undefined.
void printAt(int32_t row, const char* text, float alpha) {
  gScrollerTextPort.foreColor[3] = static_cast<uint8_t>(alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha);
  printControlRow(static_cast<int16_t>(row), text);
  redrawControlPort(&gScrollerTextPort);
}

}  // namespace

TextScroller::TextScroller() : startTime(gGameClock) {}

void createTextScroller() {
  deleteTextScroller();
  gTextScroller = new TextScroller();
  gTextScroller->loadText();
}

void deleteTextScroller() {
  delete gTextScroller;
  gTextScroller = nullptr;
}

void TextScroller::restart() {
  restartFlag = 1;
  currentPage = 0;
}

void TextScroller::loadText() {
  uint8_t* data = nullptr;
  int32_t length = 0;
  const int32_t folder = qvu_GetCurrentExtFolderID();
  if (folder >= 0 && folder < qvu_kMaxExtFolders && gExtFolderTab[folder].fileCount > kCreditsFile) {
    qvu_LoadExtFileData(kCreditsFile, &data, &length);
    // A failed load counts as no file: the error is cleared so that draw's check of gErrorCode
    // does not turn it into a fatal one, and size 0 leaves just the blank lead-in.
    if (gErrorCode != 0) {
      qv_ClearError();
      std::free(data);
      data = nullptr;
      length = 0;
    }
  }
  loadTextFrom(data, data != nullptr && length > 0 ? static_cast<size_t>(length) : 0);
  std::free(data);
}

// A carriage return ends a line and the byte after it is skipped unseen. A last line without one
// still counts, and characters past the 63rd are dropped.
void TextScroller::loadTextFrom(const uint8_t* data, size_t size) {
  std::memset(lines, 0, sizeof lines);
  lineCount = kScrollerLeadIn;
  int32_t column = 0;
  bool lineStarted = false;
  for (size_t i = 0; i < size && lineCount < kScrollerLines; ++i) {
    if (data[i] == '\r') {
      lines[lineCount][column] = 0;
      ++lineCount;
      column = 0;
      lineStarted = false;
      ++i;  // the line feed after it
      continue;
    }
    lineStarted = true;
    if (column < kScrollerLineSize - 1) {
      lines[lineCount][column++] = static_cast<char>(qvu_LLTTranslateChar(data[i]));
    }
  }
  if (lineStarted && lineCount < kScrollerLines) {
    lines[lineCount][column] = 0;
    ++lineCount;
  }
}

void TextScroller::draw() {
  qvu_LLTSetCurrentTextPort(&gScrollerTextPort);
  if (gErrorCode != 0) FatalClientError("qvu_LLTSetCurrentTextPort error");
  ScrollerState& state = gScrollerState;
  const float now = gFrameTime;
  if (restartFlag) {
    lastField = 0;
    startTime = now;
    restartFlag = 0;
    state.paused = 0;
    state.atEnd = 0;
  }
  if (!state.paused) {
    state.pixelPosition = static_cast<int32_t>(std::floor((now - startTime) * kPixelsPerSecond + 0.5f));
    if (state.pixelPosition < 0) state.pixelPosition = 0;
    // Whole lines move the text index and the remainder moves the port: at 100 pixels the offset
    // is 12 lines and 4 pixels, so screenY is 121.
    state.lineOffset = state.pixelPosition / 8;
    state.pixelOffset = state.pixelPosition % 8;
  }
  if (!state.atEnd && state.lineOffset >= lineCount - kPauseRowsFromEnd) {
    state.paused = 1;
    state.atEnd = 1;
    state.pauseStart = now;
  } else if (state.atEnd && state.lineOffset < 10) {
    state.atEnd = 0;
  }
  gScrollerTextPort.screenY = static_cast<int16_t>(kPortTop - state.pixelOffset);

  // The credits stand on the page's backdrop: the port's rows are blanked, its see-through rectangle is
  // not filled (the software renderer drew that fill as a black panel the lines touched at its left).
  blankControlPortRows(&gScrollerTextPort);
  static char block[kRowsDrawn * kScrollerLineSize + 1];
  size_t blockLength = 0;
  int32_t blockRow = -1;
  for (int32_t i = 0; i < kRowsDrawn; ++i) {
    // Rows with y from 30 to 210 are opaque and gathered into one print, empty ones included to
    // keep the spacing. Outside them the alpha falls off over 30 pixels: y = 8 gives 68, y = 240
    // gives 0.
    const int32_t y = 8 * (i + 1) - state.pixelOffset;
    const char* line = lineCount > 0 ? lines[(i + state.lineOffset) % lineCount] : "";
    if (y < kBandTop) {
      if (line[0] != 0) printAt(i, line, static_cast<float>(y) / kBandTop * 255.0f);
    } else if (y <= kBandBottom) {
      if (blockRow < 0) blockRow = i;
      const size_t length = std::strlen(line);
      std::memcpy(block + blockLength, line, length);
      blockLength += length;
      block[blockLength++] = '\n';
    } else {
      if (blockLength > 0) {
        block[blockLength] = 0;
        printAt(blockRow, block, 255.0f);
        blockLength = 0;
      }
      if (line[0] != 0) printAt(i, line, 255.0f - static_cast<float>(y - kBandBottom) / kBandTop * 255.0f);
    }
  }
  if (blockLength > 0) {
    block[blockLength] = 0;
    printAt(blockRow, block, 255.0f);
  }

  if (state.paused) {
    // Moving the start along by each frame's length holds the elapsed time, so the scroll resumes
    // without a jump.
    startTime += now - state.previousDraw;
    if (now - state.pauseStart >= kPauseSeconds) state.paused = 0;
  }
  state.previousDraw = now;
}
