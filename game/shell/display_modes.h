// The display: the mode list, the mode chosen at start-up, switching modes and starting the video.
#pragma once

#include <cstdint>

#include "engine/base/video_mode.h"
#include "engine/base/vram.h"

// The modes the system offers, OpenGL entries and, when the renderer setting allows the software
// driver (bit value 1), the software layer's 16-bit entries after them, ended by an entry of width 0;
// freed by the fatal exit. gDisplayModeCount counts the entries before the end.
extern qvu_VideoMode* gDisplayModeList;
extern int32_t gDisplayModeCount;
// The entry chosen at start-up, handed to the video start.
extern qvu_VideoMode gCurrentDisplayMode;
// The video record after the driver started.
extern qvu_VRAMRecord gScreen;

struct ViewSize {
  int32_t width;
  int32_t height;
  int32_t verticalMargin;  // video height minus view height
};
extern ViewSize gViewSize;

struct DesktopMode {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
};
extern DesktopMode gDesktopMode;

struct PictureFormat {
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t blueMask;
  uint8_t reduceTo8Bits;
  uint8_t dither;
};
extern PictureFormat gPictureFormat;

// The modes of the system as a new list (malloc; free with std::free) and its count (see above).
void enumerateDisplayModes(qvu_VideoMode** list, int32_t* count);
// With flag 2 a Glide entry of that size and depth, else with flag 4 an OpenGL one, else with flag 1 a
// software one; -1 when none.
int32_t findDisplayMode(const qvu_VideoMode* list, int16_t width, int16_t height, int16_t depth, int32_t driverFlags);
// Switches to the exact mode and returns true. When the system has no such mode: the settings become
// 640 x 480 x 16 with the OpenGL renderer, the configuration file is written, 640 x 480 x 16 is set and
// the result is false.
bool changeDisplayMode(int16_t width, int16_t height, int16_t depth);
// Puts the desktop's mode back at exit. The configuration is never written here: when the exact
// desktop mode cannot be set, the system's own desktop mode is restored.
void restoreDesktopMode();

// The display set-up of the start-up: the mode list, the mode and driver, the mode switch, the video
// start, gScreen, gViewSize, gPictureFormat and gLevelFolderPath. No usable mode ends the program with
// the "required hardware" message.
void setUpDisplay();
// The check for the boards whose driver allows 1024 x 768 with the Glide renderer. No display-class
// registry exists here, so no such board is ever found: a configured width of 1024 becomes 800 x 600.
// The configuration is written in every case. Nothing in the game calls it.
void checkVoodooCard();

// The message of a system without any usable mode.
extern const char* const kNoHardwareText;

// Back to the state at program start (frees the list).
void resetDisplayState();

// Shows the cursor; hides it when the main window is full screen.
void qvu_HideCursorIfFullScreen();
