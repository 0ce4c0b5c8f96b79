/*
 * Builds a list of modes from the desktop's size and remembers which one was chosen, without
 * touching the real display. Setting a mode checks it against a freshly built list; reading the
 * current one falls back to the desktop when none is set. Test overrides sit in the same shared
 * state and are looked at before SDL is asked.
 */
#include "platform/display_modes.h"

#include <SDL.h>

#include <algorithm>

#include "platform/gl_window.h"

namespace platform {
namespace {

// An empty optional means no override, or no mode chosen. An override holding an empty list is
// still an override, and then no mode can be set.
struct DisplayModesState {
  std::optional<DisplayMode> desktopOverride;
  std::optional<std::vector<DisplayMode>> listOverride;
  std::optional<DisplayMode> current;
};

DisplayModesState& displayModes() {
  static DisplayModesState s;
  return s;
}

// Already in order by width and then height, the order the finished list keeps.
constexpr struct {
  int width;
  int height;
} kUsualSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

}  // namespace

DisplayMode desktopDisplayMode() {
  if (displayModes().desktopOverride) return *displayModes().desktopOverride;
  DisplayMode mode{640, 480, 32};
  if (!initVideo()) return mode;
  SDL_DisplayMode sdl{};
  if (SDL_GetDesktopDisplayMode(0, &sdl) != 0 || sdl.w <= 0 || sdl.h <= 0) return mode;
  mode.width = sdl.w;
  mode.height = sdl.h;
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(sdl.format));
  // 15 and 16 bits count as 16 and everything else as 32, so the result matches one of the two
  // depths the list offers.
  mode.bitsPerPixel = bits == 16 || bits == 15 ? 16 : 32;
  return mode;
}

bool readDesktopDisplayMode(DisplayMode* mode) {
  if (mode == nullptr) return false;
  // SDL is asked here first because desktopDisplayMode hides a failure behind its 640 x 480
  // fallback. An override counts as readable.
  if (!displayModes().desktopOverride) {
    SDL_DisplayMode sdl{};
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &sdl) != 0 || sdl.w <= 0 || sdl.h <= 0) return false;
  }
  *mode = desktopDisplayMode();
  return true;
}

std::vector<DisplayMode> listDisplayModes() {
  if (displayModes().listOverride) return *displayModes().listOverride;
  const DisplayMode desktop = desktopDisplayMode();
  std::vector<DisplayMode> sizes;
  bool desktopListed = false;
  for (const auto& size : kUsualSizes) {
    // Both sides must fit. A 1366 x 768 desktop keeps 640 x 480, 800 x 600, 1024 x 768, 1280 x 720
    // and its own size, which makes 10 modes.
    if (size.width > desktop.width || size.height > desktop.height) continue;
    if (size.width == desktop.width && size.height == desktop.height) desktopListed = true;
    // The depth is left at 0 while sizes are gathered; the last loop turns each size into its two
    // real modes.
    sizes.push_back({size.width, size.height, 0});
  }
  if (!desktopListed) sizes.push_back({desktop.width, desktop.height, 0});
  // Needed for a desktop size outside the table, which was appended at the end and has to move to
  // its place.
  std::stable_sort(sizes.begin(), sizes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  std::vector<DisplayMode> modes;
  for (const DisplayMode& size : sizes) {
    modes.push_back({size.width, size.height, 16});
    modes.push_back({size.width, size.height, 32});
  }
  return modes;
}

bool setDisplayMode(const DisplayMode& mode) {
  const std::vector<DisplayMode> modes = listDisplayModes();
  // Compares all three fields, so a listed size with a depth of 24 is refused when the list is the
  // built one. A refusal leaves the earlier choice in place.
  if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return false;
  displayModes().current = mode;
  return true;
}

void restoreDesktopDisplayMode() { displayModes().current.reset(); }

DisplayMode currentDisplayMode() {
  if (displayModes().current) return *displayModes().current;
  return desktopDisplayMode();
}

// A mode already chosen stays in use; only restoreDesktopDisplayMode clears it.
void setDesktopDisplayModeForTesting(std::optional<DisplayMode> desktop) { displayModes().desktopOverride = desktop; }

void setDisplayModeListForTesting(std::optional<std::vector<DisplayMode>> modes) {
  displayModes().listOverride = std::move(modes);
}

}  // namespace platform
