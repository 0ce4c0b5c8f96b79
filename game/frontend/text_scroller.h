// The credits scroller: a text file scrolled upward through the scroller's text port at 28 pixels a
// second with fading bands at the top and bottom, standing still for 5 s when its last line reaches
// the 13th row; and a paged message panel with a letter-by-letter reveal carried by the same object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/draw2d/text_port.h"

inline constexpr int kScrollerLines = 512;
inline constexpr int kScrollerLineSize = 64;  // 63 characters and the terminator
inline constexpr int kScrollerLeadIn = 30;    // empty lines before the text
inline constexpr int kPanelPages = 30;
inline constexpr int kPanelPagesUsed = 29;
inline constexpr int kPanelPageLines = 20;
inline constexpr int kPanelTextSize = 52;

struct PanelPage {
  int16_t group = 0;
  int16_t lineCount = 0;
  int16_t row = 0;
  int16_t column = 0;
  char title[kPanelTextSize] = {};
  char lines[kPanelPageLines][kPanelTextSize] = {};
};

class TextScroller {
 public:
  TextScroller();

  // Loads file index 3 of the current external-file folder into the lines (blank without it).
  void loadText();
  // The same from bytes in memory.
  void loadTextFrom(const uint8_t* data, size_t size);
  void restart();
  // One frame on the scroller's text port.
  void draw();

  // ---- The paged message panel ----
  void newPanelGroup();
  // "title;row;column": ignored with 29 pages or without both ';'.
  void addPanelPage(const char* text);
  // At most 51 characters to the last page; ignored at 20 lines.
  void addPanelLine(const char* text);
  // The current group one up, back to 0 past `limit`.
  void stepPanelGroup(int16_t limit);
  // The current group's pages on `port` (x at screen width / 2 - 128), at `alpha` or opaque.
  void drawPanel(qv_TextPort* port, uint8_t alpha, bool opaque);
  // The same with each letter sliding to its column over the first duration since `startTime`.
  void drawPanelReveal(qv_TextPort* port, float now, float startTime);
  // One string revealed at a row from its own start time over its own duration; true once the
  // duration has passed.
  bool revealLine(qv_TextPort* port, const char* text, int16_t row, float now, float startTime, float duration);
  // The reverse: the letters slide away from their columns.
  bool revealLineOut(qv_TextPort* port, const char* text, int16_t row, float now, float startTime, float duration);

  int16_t groupCounter = 0;
  int16_t pageCount = 0;
  PanelPage pages[kPanelPages];
  char lines[kScrollerLines][kScrollerLineSize] = {};
  int32_t lineCount = 0;
  int16_t currentPage = 0;
  int16_t restartFlag = 1;
  float durations[3] = {1.5f, 2.0f, 5.0f};
  float startTime = 0.0f;
  int16_t lastField = 0;
};

// What the scroller keeps beside its object.
struct ScrollerState {
  int32_t pixelPosition = 0;
  int32_t lineOffset = 0;
  int32_t pixelOffset = 0;
  uint8_t paused = 0;
  uint8_t atEnd = 0;
  float pauseStart = 0.0f;
  float previousDraw = 0.0f;
};
extern ScrollerState gScrollerState;

// The program's scroller (created with the HUD resources), or null.
extern TextScroller* gTextScroller;
// Makes the program's scroller (deleting the one before) and loads its text from the current folder.
void createTextScroller();
// Deletes it.
void deleteTextScroller();
