#include "game/app/main_loop.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/strings.h"
#include "engine/scene/renderer_dispatch.h"
#include "game/frontend/front_end_standin.h"
#include "game/race/race_session_standin.h"
#include "game/shell/engine_setup.h"
#include "game/audio/music_player.h"
#include "game/app/os_tick.h"
#include "game/shell/shell_parts_standin.h"
#include "game/audio/sound_race.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/main_window.h"

float gFrameTime = 0.0f;
uint64_t gTimerStartCount = 0;
uint8_t gRaceRunning = 0;
uint8_t gMenuActive = 1;
uint32_t gMainLoopPasses = 0;
uint32_t gQuitAfterPasses = 0;

namespace {

constexpr uint64_t kCounterFrequency = 1000000;  // the counter counts microseconds

uint64_t counterNow() { return static_cast<uint64_t>(platform::clockSeconds() * 1e6); }

// The host without a view keeps its window answering between its sleeps.
void hostWindowBreak() {
  qvu_OSTick();
  platform::sleepSeconds(0.020);
}

void listenToMenuCamera() { update3dListener(gameViewCamera(), gFrameTime); }

}  // namespace

void startTimer() { gTimerStartCount = counterNow(); }

float counterSeconds(uint64_t startCount, uint64_t nowCount, uint64_t frequency) {
  const uint32_t startLow = static_cast<uint32_t>(startCount);
  const uint32_t nowLow = static_cast<uint32_t>(nowCount);
  const uint32_t lowDifference = nowLow - startLow;
  int64_t highDifference = static_cast<int64_t>(nowCount >> 32) - static_cast<int64_t>(startCount >> 32);
  if (nowLow < startLow) highDifference -= 1;
  const float low = static_cast<float>(lowDifference) / 1000000.0f;
  const float high = static_cast<float>(highDifference) * 4294.9673f;
  const float sum = low + high;
  const float scaled = sum / static_cast<float>(frequency);
  return scaled * 1000000.0f;
}

float elapsedSeconds() { return counterSeconds(gTimerStartCount, counterNow(), kCounterFrequency); }

void requestQuit() {
  if (gDedicatedHost) {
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
    if (gRaceRunning) {
      if (isHostWithoutView()) hostWindowBreak();
      runGameFrame();
    }
    gMusicPlayer.poll();
    if (gMenuActive) {
      runMenuFrame();
      if (!gRaceRunning && !isHostWithoutView()) listenToMenuCamera();
      if (isHostWithoutView()) hostWindowBreak();
    }
    if (!isHostWithoutView()) qv_SwapScreenBuffer(0, 0, 0, 0, 0, 0, 0);
    qvu_OSTick();
    ++gMainLoopPasses;
    if (gQuitAfterPasses != 0 && gMainLoopPasses >= gQuitAfterPasses) requestQuit();
  } while (!gQuitGame);
}

void resetMainLoopState() {
  gFrameTime = 0.0f;
  gTimerStartCount = 0;
  gQuitGame = 0;
  gRaceRunning = 0;
  gMenuActive = 1;
  gMainLoopPasses = 0;
}
