// Display modes, emulated over a desktop that is never switched.
//
// The list offers the usual sizes (640 x 480, 800 x 600, 1024 x 768, 1280 x 960, 1280 x 1024, ...) that
// fit the desktop, and the desktop's own size, each at 16 and at 32 bits per pixel, in that order:
// by size, 16 bits before 32. Offscreen, under Xvfb and on a real desktop alike the configured mode is
// found as long as it fits. "Switching" to a mode of the list only changes the size the game draws at:
// the full-screen main window keeps covering the desktop and scales the game's frame to it
// (platform/main_window.h). The desktop's mode therefore is always available to go back to.
#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  bool operator==(const DisplayMode&) const = default;
};

// The desktop's mode (SDL's desktop mode of the first display; 32 bits per pixel when SDL reports 24).
// Starts SDL's video when needed; 640 x 480 x 32 when no display mode can be read.
DisplayMode desktopDisplayMode();

// The desktop's mode as desktopDisplayMode gives it, but false when SDL cannot read one (no fallback).
bool readDesktopDisplayMode(DisplayMode* mode);

// Every mode the program may use (see above).
std::vector<DisplayMode> listDisplayModes();

// Sets the mode the game draws at. True when the mode is one of the list.
bool setDisplayMode(const DisplayMode& mode);
// Back to the desktop's mode (always succeeds).
void restoreDesktopDisplayMode();
// The mode in use: the last mode set, else the desktop's.
DisplayMode currentDisplayMode();

// Test seam: a fixed desktop mode, and a replacement for the whole list (nullopt: the real ones).
void setDesktopDisplayModeForTesting(std::optional<DisplayMode> desktop);
void setDisplayModeListForTesting(std::optional<std::vector<DisplayMode>> modes);

}  // namespace platform
