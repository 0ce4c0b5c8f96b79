/*
 * Runs the program pass by pass: the time is taken, key presses are routed, the race frame and
 * then the menu frame run as their flags say, the frame is presented and one window event is
 * pumped. The pass counter then goes up, and the key script, the test hook and the pass limit see
 * the new number in that order. The loop tests gQuitGame only at its start and at the end of a
 * pass, so a pass that has begun is finished.
 */
#include "game/app/main_loop.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/strings.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/frontend/menu_frame.h"
#include "game/frontend/menu_input.h"
#include "game/input/input_focus.h"
#include "game/race/race_frame.h"
#include "game/shell/engine_setup.h"
#include "game/audio/music_player.h"
#include "game/app/os_tick.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window_view.h"
#include "game/audio/sound_race.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/main_window.h"
#include "game/app/key_script.h"

uint32_t gMainLoopPasses = 0;
uint32_t gQuitAfterPasses = 0;

namespace {

MainLoopPassHook gPassHook = nullptr;

// The host without a view keeps its window answering between its sleeps.
void hostWindowBreak() {
  qvu_OSTick();
  platform::sleepSeconds(0.020);
  updateHostWindowView();
}

void listenToMenuCamera() { update3dListener(gameViewCamera(), gFrameTime); }

}  // namespace

void requestQuit() {
  if (gDedicatedHost) {
    // This alone does not end mainLoop, which watches gQuitGame; a dedicated host's passes go on
    // until that flag is set as well.
    gHostWindowExitRequest = 1;
  } else {
    gQuitGame = 1;
  }
}

void mainLoop() {
  if (qv_AppPrefs.rendererKind == 4 && !isHostWithoutView()) {
    const char* vendor = platform::glVendor();
    char vendorText[256] = {};
    qv_strcpyMax(vendorText, vendor, sizeof vendorText - 1);
    if (gErrorCode != 0) return;
  }
  if (gQuitGame) return;
  do {
    gFrameTime = elapsedSeconds();
    // The key presses that came since the last pass go to the reader that has the focus as this one
    // begins.
    routeKeyPresses();
    if (gRaceRunning) {
      if (isHostWithoutView()) hostWindowBreak();
      runGameFrame();
    }
    gMusicPlayer.poll();
    if (gMenuActive) {
      runMenuFrame();
      if (!gRaceRunning && !isHostWithoutView()) listenToMenuCamera();
      if (isHostWithoutView()) hostWindowBreak();
    } else {
      noteMenuIdlePass();
    }
    if (!isHostWithoutView()) qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
    qvu_OSTick();
    ++gMainLoopPasses;
    stepKeyScript(gMainLoopPasses);
    if (gPassHook != nullptr) gPassHook(gMainLoopPasses);
    // With a limit of 3 the third pass raises the counter to 3 and asks to quit. Because of the
    // >=, a loop that is still running is asked again after each later pass.
    if (gQuitAfterPasses != 0 && gMainLoopPasses >= gQuitAfterPasses) requestQuit();
  } while (!gQuitGame);
}

void setMainLoopPassHook(MainLoopPassHook hook) { gPassHook = hook; }

void resetMainLoopState() {
  gFrameTime = 0.0f;
  gTimerStartCount = 0;
  gQuitGame = 0;
  gRaceRunning = 0;
  gMenuActive = 1;
  gMainLoopPasses = 0;
}
