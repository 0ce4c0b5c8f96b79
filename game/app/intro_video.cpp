/*
 * Shows the intro clip until it ends, a key stops it or the program is asked to quit.
 * PlayIntroVideo opens the clip, starts it and then alternates between serving the player and
 * short sleeps, with a look at the keys every 31 ms or so. The step functions share one player and
 * two flags, and opening must come first, since play and pause do nothing while the open flag is
 * 0.
 */
#include "game/app/intro_video.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/app/os_tick.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "platform/clock.h"
#include "platform/main_window.h"

uint8_t gIntroVideoOpen = 0;
uint8_t gIntroVideoPlaying = 0;

namespace {

constexpr const char* kIntroVideoPath = ".\\intro\\intro.mpg";
constexpr uint32_t kKeyPollMs = 30;

platform::VideoPlayer& player() {
  static platform::VideoPlayer p;
  return p;
}

void fillScreenBlack() {
  qv_DrawRect(0, 0, gScreen.width, gScreen.height, 0, 0, 0, gScreen.baseAddress, gScreen.rowBytes, qv_kBackBuffer);
}

// A key that ends the wait: Enter, Escape or the space bar.
bool endingKeyPressed() {
  // Repeats until qvu_OSTick reports nothing more, so input still waiting there is handled before
  // the key is read.
  while (qvu_OSTick()) {
  }
  uint8_t code = 0;
  return readMenuKeyChar(&code) && (code == kKeyCodeEnter || code == kKeyCodeEscape || code == ' ');
}

}  // namespace

bool openIntroVideo() {
  if (gIntroVideoOpen != 0) closeIntroVideo();
  if (!player().open(kIntroVideoPath)) return false;
  gIntroVideoOpen = 1;
  gIntroVideoPlaying = 0;
  return true;
}

void playOrPauseIntroVideo(int mode) {
  if (gIntroVideoOpen == 0 || mode == 2) return;
  // Mode 1 given twice plays and then pauses, because the first call sets the playing flag.
  if (mode == 0 || gIntroVideoPlaying != 0) {
    gIntroVideoPlaying = 0;
    player().pause();
    return;
  }
  gIntroVideoPlaying = 1;
  player().play();
}

void closeIntroVideo() {
  player().close();
  gIntroVideoOpen = 0;
  gIntroVideoPlaying = 0;
}

platform::VideoMode introVideoMode() { return gIntroVideoOpen != 0 ? player().mode() : platform::VideoMode::Closed; }

bool PlayIntroVideo() {
  if (gDedicatedHost != 0 || gReloadStart != 0) return false;
  if (!openIntroVideo()) return false;
  fillScreenBlack();
  // The player shows each picture stretched over the main window's client area.
  playOrPauseIntroVideo(1);
  platform::VideoMode mode = introVideoMode();
  uint32_t lastPoll = platform::clockTicks();
  while (mode != platform::VideoMode::Stopped) {
    player().service();
    const uint32_t now = platform::clockTicks();
    if (now - lastPoll > kKeyPollMs) {
      lastPoll = now;
      // A quit request (the window closed, a quit signal) ends the wait as it ends the splash's.
      if (endingKeyPressed() || gQuitGame != 0) break;
      // The mode is refreshed only on a poll, so the clip's end is noticed at the next poll, not
      // at once.
      mode = introVideoMode();
      continue;
    }
    // Ten ms after a poll this gives 31 - 10 = 21 ms. The difference is at most 30 here, so the
    // unsigned subtraction cannot wrap. The sleep ends at the poll or the next picture, whichever
    // is nearer, but lasts at least 1 ms so the loop does not spin.
    const double untilPoll = static_cast<double>(kKeyPollMs + 1 - (now - lastPoll)) / 1000.0;
    platform::sleepSeconds(std::max(0.001, std::min(untilPoll, player().secondsToNextPicture())));
  }
  fillScreenBlack();
  closeIntroVideo();
  platform::restoreMainWindow();
  qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
  if (gErrorCode != 0) FatalClientError("qv_SwapScreenBuffer error");
  return true;
}
