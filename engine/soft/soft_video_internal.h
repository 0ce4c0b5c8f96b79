// The software video layer's own state, shared by its files (start and stop, presenting, mode list).
#pragma once

#include <cstdint>

#include "platform/main_window.h"

namespace soft_video {

// A surface in memory: rows of `rowBytes` bytes, top row first.
struct Surface {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
};

inline constexpr int32_t kNormalLevel = 8;      // windowed use of the display
inline constexpr int32_t kExclusiveLevel = 17;  // full screen

struct Layer {
  bool displayOpen = false;   // the platform's video was taken for the layer (undone by the exit)
  bool initialised = false;   // started
  bool locked = false;
  bool exclusive = false;     // full screen
  bool hasOffscreen = false;  // drawing surface apart from the screen surface
  int32_t presentMode = 0;    // (full screen ? 1 : 0) + (offscreen ? 2 : 0)
  int32_t level = kNormalLevel;  // the cooperative level last set
  int32_t desktopDepth = 0;   // bits per pixel of the display, as the start found or made it
  bool modeChanged = false;   // the layer set a display mode (the exit puts the desktop's back)
  int16_t offscreenWidth = 0;
  int16_t offscreenHeight = 0;
  platform::MemoryFrameFormat format = platform::MemoryFrameFormat::Rgb555;
  Surface screen;             // what the display shows
  Surface offscreen;          // the drawing surface of the offscreen modes
  uint8_t palette[256][4] = {};         // the layer's entries: red, green, blue, flags
  uint8_t displayPalette[256][4] = {};  // the palette the display shows 8-bit surfaces through
  bool paletteMade = false;
};

Layer& layer();

// The surface the renderer draws into.
inline Surface& drawingSurface() { return layer().hasOffscreen ? layer().offscreen : layer().screen; }

// Sets the cooperative level (the main window covers the desktop at 17, not at 8); false when the
// window refuses.
bool setLevel(int32_t level);

// Shows the screen surface on the main window; false when that fails.
bool showScreen();

}  // namespace soft_video
