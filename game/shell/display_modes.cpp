/*
 * Lists the modes the platform offers, picks one for the configured renderer, switches the screen
 * to it and starts the video. setUpDisplay drives the rest: it fills gDisplayModeList, copies the
 * chosen entry to gCurrentDisplayMode, switches through changeDisplayMode and then reads back what
 * the driver set up into gScreen. The view size and the picture masks are derived from gScreen, so
 * they come last. The engine set-up reads gCurrentDisplayMode and gScreen, so setUpDisplay has to
 * run before it. restoreDesktopMode undoes the switch with the mode recorded in gDesktopMode.
 */
#include "game/shell/display_modes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/picture_decode.h"
#include "engine/base/vram.h"
#include "engine/opengl/opengl_setup.h"
#include "engine/soft/soft_video.h"
#include "engine/system/resolution.h"
#include "engine/system/video_driver.h"
#include "game/settings/config_file.h"
#include "game/shell/engine_setup.h"
#include "game/shell/shell_hooks.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "platform/display_modes.h"
#include "platform/main_window.h"

qvu_VideoMode* gDisplayModeList = nullptr;
int32_t gDisplayModeCount = 0;
// A copy of the list entry, not a pointer into the list: setUpDisplay changes its fields without
// altering the list, and it outlives the freeing of the list.
qvu_VideoMode gCurrentDisplayMode = {};
qvu_VRAMRecord gScreen = {};
ViewSize gViewSize = {0, 0, 0};
DesktopMode gDesktopMode = {0, 0, 0};
PictureFormat gPictureFormat = {0, 0, 0, 0, 0};

const char* const kNoHardwareText =
    "You don't seem to have the required hardware to run Korvax. Consult the manual for further information.";

void enumerateDisplayModes(qvu_VideoMode** list, int32_t* count) {
  const std::vector<platform::DisplayMode> modes = platform::listDisplayModes();
  // The renderer setting's bit 1 allows the software driver: its 16-bit modes follow the OpenGL ones.
  qvu_VideoMode* software = nullptr;
  int32_t softwareCount = 0;
  if ((gGameSettings.renderer & 1) != 0) {
    qvu_GetQARVSoftResolutions(&software, &softwareCount);
    // Without a list the count must be 0, because it goes into the total below and bounds the copy
    // loop that reads the list.
    if (software == nullptr) softwareCount = 0;
  }
  const size_t total = modes.size() + static_cast<size_t>(softwareCount);
  // One entry more than the total, for the end mark. With 12 OpenGL and 3 software modes there are
  // 16 entries: 0 to 11 OpenGL, 12 to 14 software, 15 the end.
  auto* entries = static_cast<qvu_VideoMode*>(std::calloc(total + 1, sizeof(qvu_VideoMode)));
  if (entries == nullptr) {
    // The software list belongs to this function once it is returned, so both ways out free it.
    std::free(software);
    *list = nullptr;
    *count = 0;
    return;
  }
  for (size_t i = 0; i < modes.size(); ++i) {
    qv_OGL_SetResolutionEntry(entries, static_cast<int32_t>(i), static_cast<int16_t>(modes[i].width),
                              static_cast<int16_t>(modes[i].height), static_cast<int16_t>(modes[i].bitsPerPixel));
  }
  for (int32_t i = 0; i < softwareCount; ++i) entries[modes.size() + static_cast<size_t>(i)] = software[i];
  std::free(software);
  // Loops such as the one in listHolds have no count and stop at this zero width.
  entries[total].width = 0;
  *list = entries;
  *count = static_cast<int32_t>(total);
}

// The flags are bits, and the order of the tests is the order of preference when several are set:
// 5 tries driver 4 first and driver 1 after it. The size and depth must match in each case; no
// nearest mode is looked for here.
int32_t findDisplayMode(const qvu_VideoMode* list, int16_t width, int16_t height, int16_t depth, int32_t driverFlags) {
  if ((driverFlags & 2) != 0 && qvu_HasResolution(list, width, height, depth, 2)) {
    return qvu_FindResolution(list, width, height, depth, 2);
  }
  if ((driverFlags & 4) != 0 && qvu_HasResolution(list, width, height, depth, 4)) {
    return qvu_FindResolution(list, width, height, depth, 4);
  }
  if ((driverFlags & 1) != 0 && qvu_HasResolution(list, width, height, depth, 1)) {
    return qvu_FindResolution(list, width, height, depth, 1);
  }
  return -1;
}

bool changeDisplayMode(int16_t width, int16_t height, int16_t depth) {
  for (const platform::DisplayMode& mode : platform::listDisplayModes()) {
    if (mode.bitsPerPixel == depth && mode.width == width && mode.height == height) {
      // A mode that is listed but cannot be set does not end the search. When no equal entry can
      // be set either, the fallback below applies just as for a mode that is not listed.
      if (platform::setDisplayMode(mode)) return true;
    }
  }
  // The fallback goes into the settings and the file, so the next start asks for 640 x 480 x 16 as
  // well. Callers that read the settings afterwards see the new values, not the ones they passed
  // in.
  gGameSettings.horiz_game_res = 640;
  gGameSettings.vert_game_res = 480;
  gGameSettings.depth = 16;
  gGameSettings.renderer = 4;
  writeConfigFile();
  platform::setDisplayMode({640, 480, 16});
  return false;
}

void checkVoodooCard() {
  if (gGameSettings.horiz_game_res == 1024) {
    gGameSettings.horiz_game_res = 800;
    gGameSettings.vert_game_res = 600;
  }
  writeConfigFile();
}

void restoreDesktopMode() {
  const platform::DisplayMode desktop{gDesktopMode.width, gDesktopMode.height, gDesktopMode.bitsPerPixel};
  // The width stays 0 until setUpDisplay has recorded a desktop mode. In that case no exact mode
  // is tried and the platform restores its own.
  if (desktop.width <= 0 || !platform::setDisplayMode(desktop)) platform::restoreDesktopDisplayMode();
}

namespace {

// True when an entry equals all four values. The walk relies on the entry of width 0 at the end; a
// null list holds nothing.
bool listHolds(const qvu_VideoMode* list, int16_t width, int16_t height, int16_t depth, int16_t driver) {
  if (list == nullptr) return false;
  for (const qvu_VideoMode* entry = list; entry->width != 0; ++entry) {
    if (entry->width == width && entry->height == height && entry->depth == depth && entry->driver == driver) {
      return true;
    }
  }
  return false;
}

}  // namespace

void setUpDisplay() {
  GameSettings& settings = gGameSettings;
  // 1. The mode list and its default entry.
  qvu_HideCursorIfFullScreen();
  // A second call would otherwise lose the list of the first. The pointer is cleared at once so
  // that it does not point at freed memory.
  std::free(gDisplayModeList);
  gDisplayModeList = nullptr;
  enumerateDisplayModes(&gDisplayModeList, &gDisplayModeCount);
  int32_t defaultIndex = -1;
  if (gDisplayModeList != nullptr && gDisplayModeCount > 0) {
    defaultIndex = qvu_ChooseDefaultResolution(gDisplayModeList, 6);
    // An index outside the list, or one of an entry with width 0, counts as no default, so that
    // index can be used below without another check.
    if (defaultIndex < 0 || defaultIndex >= gDisplayModeCount || gDisplayModeList[defaultIndex].width == 0) {
      defaultIndex = -1;
    }
  }
  // 2. (The Glide card check of old systems has nothing to look at here.)
  // 3. The configured mode, else the default one.
  int32_t index = -1;
  if (gDisplayModeCount > 0) {
    if (settings.renderer == 4) {
      // For renderer 4 the entry looked up is 640 x 480 at the configured depth, whatever size is
      // configured. The configured size stays in the settings and is reached by the switch in step
      // 8.
      index = findDisplayMode(gDisplayModeList, 640, 480, settings.depth, 4);
    } else {
      index = findDisplayMode(gDisplayModeList, settings.horiz_game_res, settings.vert_game_res, settings.depth,
                              settings.renderer);
    }
  }
  if (index < 0) index = defaultIndex;
  // Neither the configured mode nor a default exists. The program has to end here, as the next
  // step indexes the list.
  if (index < 0) FatalClientError(kNoHardwareText);
  // 4. The chosen entry and its driver.
  gCurrentDisplayMode = gDisplayModeList[index];
  // The setting may have held several driver bits, such as 5. From here on it is the one driver
  // chosen, which the comparisons with 4 below depend on.
  settings.renderer = gCurrentDisplayMode.driver;
  // With driver 4 the entry may be smaller than the configured mode, so copying it would lose the
  // player's size: 1024 x 768 would become 640 x 480. A dedicated host takes the entry's values in
  // any case.
  if (gCurrentDisplayMode.driver != 4 || gDedicatedHost) {
    settings.horiz_game_res = gCurrentDisplayMode.width;
    settings.vert_game_res = gCurrentDisplayMode.height;
    settings.depth = gCurrentDisplayMode.depth;
  }
  // 5. Full screen or not, drawing into a back buffer.
  gCurrentDisplayMode.exclusive = gFullScreen;
  gCurrentDisplayMode.offscreen = 1;
  gCurrentDisplayMode.option = 1;
  gCurrentDisplayMode.optionA = 0;
  if (isHostWithoutView()) {
    // 6. The host's own window; the screen mode is never changed.
    if (gCurrentDisplayMode.driver == 2) {
      gCurrentDisplayMode.driver = 4;
      settings.renderer = 4;
      gCurrentDisplayMode.width = 500;
      gCurrentDisplayMode.height = 600;
      gCurrentDisplayMode.exclusive = 0;
    }
  } else {
    // 7. The desktop's mode, to go back to at exit.
    if (gCurrentDisplayMode.driver != 2) {
      // Recorded before step 8 switches the mode, for restoreDesktopMode.
      const platform::DisplayMode desktop = platform::desktopDisplayMode();
      gDesktopMode = {desktop.width, desktop.height, desktop.bitsPerPixel};
    }
    // 8. The configured mode is switched to, at the other depth when the list lacks this one.
    if (!gDedicatedHost && settings.renderer == 4) {
      if (!listHolds(gDisplayModeList, settings.horiz_game_res, settings.vert_game_res, settings.depth, 4)) {
        // The other depth is not looked up first: 1024 x 768 x 16 becomes 1024 x 768 x 32, and if
        // that is missing too, changeDisplayMode falls back to 640 x 480 x 16.
        settings.depth = settings.depth == 16 ? 32 : 16;
      }
      changeDisplayMode(settings.horiz_game_res, settings.vert_game_res, settings.depth);
    }
  }
  // 9. The video start.
  qvu_InitVRAM(&gCurrentDisplayMode);
  // After a failed video start the later steps are skipped, so gScreen, the view size and the
  // picture format keep their old values. The caller finds the error in gErrorCode.
  if (gErrorCode != 0) return;
  if (settings.renderer == 4) qv_OGL_SetupFog(&gGameViewPort);
  // 10. The video record and the view size.
  qvu_GetVRAM(&gScreen);
  if (gErrorCode != 0) return;
  // The view is the smaller of entry and video in each direction, so the margin cannot be
  // negative. An entry of 640 x 480 on a video of 1024 x 768 gives a view of 640 x 480 and a
  // margin of 288.
  gViewSize.width = std::min<int32_t>(gCurrentDisplayMode.width, gScreen.width);
  gViewSize.height = std::min<int32_t>(gCurrentDisplayMode.height, gScreen.height);
  gViewSize.verticalMargin = gScreen.height - gViewSize.height;
  // 11. The picture format for the loaders.
  gPictureFormat = {gScreen.redMask, gScreen.greenMask, gScreen.blueMask, 1, 1};
  // The same masks and switches as in gPictureFormat, for the decoder that reads its own record.
  // Both copies must change together.
  qvu_DepackPrefs.redMask = gScreen.redMask;
  qvu_DepackPrefs.greenMask = gScreen.greenMask;
  qvu_DepackPrefs.blueMask = gScreen.blueMask;
  qvu_DepackPrefs.reduceTo8Bits = 1;
  qvu_DepackPrefs.dither = 1;
  // 12. No screen saver while the game runs (the fatal exit allows it again).
  platform::enableScreenSaver(false);
  // 13. The level folder.
  if (gShellHooks.setLevelFolderPath != nullptr) gShellHooks.setLevelFolderPath(settings.host_venue);
}

void resetDisplayState() {
  std::free(gDisplayModeList);
  gDisplayModeList = nullptr;
  gDisplayModeCount = 0;
  gCurrentDisplayMode = {};
  gScreen = {};
  gViewSize = {0, 0, 0};
  gDesktopMode = {0, 0, 0};
  gPictureFormat = {0, 0, 0, 0, 0};
}

// In a window this changes nothing: the cursor stays as it was.
void qvu_HideCursorIfFullScreen() {
  if (gFullScreen) platform::showCursor(false);
}
