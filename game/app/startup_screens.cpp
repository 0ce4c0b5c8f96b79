/*
 * Draws the start-up and closing screens. Each one queues pictures as overlays, flushes them into
 * the back buffer and presents it, while window events are pumped so that the program keeps
 * answering. The overlays must have been started by startPictOverlays before a screen queues
 * pictures. Waits end on a key or on either quit flag, whereas the fade runs its full length. Most
 * drawing errors are fatal through FatalClientError.
 */
#include "game/app/startup_screens.h"

#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/input/keyboard_chars.h"
#include "game/app/main_loop.h"
#include "game/app/os_tick.h"
#include "game/shell/host_requests.h"
#include "game/settings/startup_flags.h"
#include "game/world/picture_loader.h"
#include "platform/clock.h"

qv_TextPort gVersionTextPort = {};

namespace {

bool gPictOverlaysStarted = false;


int32_t screenWidth() { return gScreen.width; }
int32_t screenHeight() { return gScreen.height; }

void fillBlack(int32_t x, int32_t y, int32_t width, int32_t height) {
  qv_DrawRect(x, y, width, height, 0, 0, 0, gScreen.baseAddress, gScreen.rowBytes, qv_kBackBuffer);
  if (gErrorCode != 0) FatalClientError("qv_PaintRect error");
}

void clearScreen() { fillBlack(0, 0, screenWidth(), screenHeight()); }

void present(bool checked) {
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  if (checked && gErrorCode != 0) FatalClientError("qv_SwapScreenBuffer error");
}

// A picture that is not loaded is left out silently, so a screen can appear with parts missing but
// does not fail.
void queuePicture(int number, int32_t x, int32_t y) {
  const int32_t* picture = commonPicture(number);
  if (picture != nullptr) qvu_QueuePictOverlay(picture, x, y);
}

void drawQueued() { qvu_FlushPictOverlays(&gGameViewPort); }

void pumpOne() {
  qvu_OSTick();
  if (gErrorCode != 0) FatalClientError("qvu_OSTick error");
}

// Both flags are needed because requestQuit sets only one of them: gHostWindowExitRequest for a
// dedicated host, gQuitGame otherwise.
bool quitAsked() { return gQuitGame != 0 || gHostWindowExitRequest != 0; }

}  // namespace

void showSplashScreen(bool firstSet) {
  if (isHostWithoutView() || gJoinOnStart || gHostOnStart) return;
  const int32_t w = screenWidth() / 2;
  const int32_t h = screenHeight() / 2;
  clearScreen();
  const int first = firstSet ? 96 : 150;
  // The four pictures meet at the screen's centre. At 800 x 600, w is 400 and h is 300, so the
  // first one goes to (144, 44).
  queuePicture(first, w - 256, h - 256);
  queuePicture(first + 1, w, h - 256);
  queuePicture(first + 2, w - 256, h);
  queuePicture(first + 3, w, h);
  drawQueued();
  present(true);
  for (;;) {
    platform::sleepSeconds(0.030);
    // The queue is drained before the key is read, so a press that arrived during the sleep is
    // seen in this round.
    while (qvu_OSTick()) {
    }
    uint8_t code = 0;
    if (readMenuKeyChar(&code) && (code == kKeyCodeEnter || code == kKeyCodeEscape || code == ' ')) break;
    if (quitAsked()) break;
  }
  // This blackens the back buffer only; nothing is presented here, so the splash stays visible
  // until the next screen presents.
  clearScreen();
}

void showLogoScreen() {
  if (gReloadStart) return;
  const int32_t w = screenWidth() / 2;
  const int32_t h = screenHeight() / 2;
  // Nothing is cleared first: the logo is drawn over whatever the back buffer holds, which is
  // black after a splash.
  queuePicture(10, w - 253, h - 93);
  queuePicture(5, w, h - 93);
  if (isHostWithoutView()) return;
  drawQueued();
  present(true);
}

void showVersionScreen(bool withText) {
  if (isHostWithoutView()) return;
  const int32_t width = screenWidth();
  const int32_t height = screenHeight();
  // Two cleared frames are presented in a row. With two buffers that take turns, both are then
  // black, and the pictures below can be drawn without another clear.
  clearScreen();
  drawQueued();
  present(false);
  clearScreen();
  drawQueued();
  present(true);
  queuePicture(gReloadStart ? 6 : 1, width / 2 - 128, height - 32);
  queuePicture(8, width / 2 - 253, height / 2 - 93);
  queuePicture(9, width / 2, height / 2 - 93);
  queuePicture(4, width - 156, height - 56);
  if (commonPicture(11) != nullptr) {
    queuePicture(11, 0, height - 67);
    // Pictures from 12 on are queued up to the first number that is missing, all at the same
    // place: (272, 415) at 800 x 600.
    for (int n = 12; commonPicture(n) != nullptr; ++n) {
      queuePicture(n, static_cast<int32_t>(0.5 * width - 128), static_cast<int32_t>(0.75 * height - 35));
    }
  }
  if (withText) {
    // "Version 1.4" in the game's Russian letters (code page 1251).
    static const char kVersionText[] = "\xC2\xE5\xF0\xF1\xE8\xFF 1.4";
    // The text calls that follow name no port and work on the current one, so this has to come
    // first.
    qvu_LLTSetCurrentTextPort(&gVersionTextPort);
    if (gErrorCode != 0) FatalClientError("qvu_LLTSetCurrentTextPort error");
    qvu_LLTSetCursorPos(0, 0);
    if (gErrorCode != 0) FatalClientError("qvu_LLTSetCursorPos error");
    qvu_LLTClearTextPort();
    if (gErrorCode != 0) FatalClientError("qvu_LLTClearTextPort error");
    qvu_LLTPrintString(kVersionText);
    qvu_LLTRedrawTextPort();
    if (gErrorCode != 0) FatalClientError("qvu_LLTRedrawTextPort error");
  }
  drawQueued();
  present(false);
  pumpOne();
}

void fadeOutScreen() {
  const int32_t width = screenWidth();
  const int32_t height = screenHeight();
  const uint32_t start = platform::clockTicks();
  for (;;) {
    const uint32_t elapsed = platform::clockTicks() - start;
    if (elapsed >= 500) break;
    // The band grows from 0 to half the height in 500 ms: at 250 ms and a height of 600 it is 250
    // * 300 / 500 = 150 rows, drawn at the top and at the bottom.
    const int32_t band = static_cast<int32_t>(static_cast<int64_t>(elapsed) * (height / 2) / 500);
    if (!isHostWithoutView()) {
      fillBlack(0, 0, width, band);
      fillBlack(0, height - band, width, band);
      present(true);
    }
    pumpOne();
    platform::sleepSeconds(0.010);
  }
  if (!isHostWithoutView()) {
    // The last band drawn came before the 500 ms were up and may leave a strip in the middle,
    // which this clear removes.
    clearScreen();
    present(true);
  }
  platform::sleepSeconds(1.0);
  pumpOne();
}

// The flag keeps whether the start succeeded, so that releaseStartupScreens ends the overlays only
// if they exist.
void startPictOverlays() { gPictOverlaysStarted = qvu_InitPictOverlays(100, &gGameViewPort, 1024); }

void releaseStartupScreens() {
  if (gPictOverlaysStarted) qvu_ExitPictOverlays();
  // With the flag cleared, a second release does not end the overlays twice.
  gPictOverlaysStarted = false;
  if (gVersionTextPort.state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(&gVersionTextPort);
}

uint8_t showEndScreen() {
  if (isHostWithoutView()) return 0;
  constexpr uint32_t kFirstWaitMs = 10000;
  const uint32_t shownAt = platform::clockTicks();
  for (;;) {
    const int32_t w = screenWidth() / 2;
    const int32_t h = screenHeight() / 2;
    clearScreen();
    queuePicture(16, w - 256, h - 256);
    queuePicture(17, w, h - 256);
    queuePicture(154, w - 256, h);
    queuePicture(155, w, h);
    drawQueued();
    present(true);
    while (qvu_OSTick()) {
    }
    if (platform::clockTicks() - shownAt >= kFirstWaitMs) {
      uint8_t code = 0;
      // Keys are tested before the quit flags, so a key read in the same round as a quit request
      // is still returned.
      if (readMenuKeyChar(&code) && (code == kKeyCodeEnter || code == kKeyCodeEscape || code == ' ')) return code;
    }
    if (quitAsked()) return 0;
    platform::sleepSeconds(0.030);
  }
}
