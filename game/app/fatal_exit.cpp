#include "game/app/fatal_exit.h"

#include <cstdlib>
#include <string>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/quit.h"
#include "engine/system/video_driver.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/menu_teardown.h"
#include "game/net/session_open.h"
#include "game/race/race_frame.h"
#include "game/shell/display_modes.h"
#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/settings/startup_flags.h"
#include "game/app/startup_screens.h"
#include "game/settings/text_utils.h"
#include "game/sim/rider_anim.h"
#include "game/sim/vehicle_physics.h"
#include "platform/main_window.h"

namespace {

bool gInFatalExit = false;
int32_t gExitCode = 0;
std::string gExitText;
FatalExitObserver gFatalExitObserver = nullptr;

void step(const char* name) {
  if (gFatalExitObserver != nullptr) gFatalExitObserver(name);
}

}  // namespace

void gameErrorProc(qv_ErrorRecord* record) {
  if (record == nullptr) return;
  const int16_t code = record->code;
  if (code == qv_PrimitiveBufferOverflow || code == qv_MainWorkBufferOverflow || code == qv_ViewPortWorkBufferOverflow) {
    return;
  }
  // A release step of the fatal exit that fails ends nothing: the exit is already under way.
  if (gInFatalExit) return;
  gExitCode = 1;
  qvu_KillVRAM();
  qvu_PrintQARVError(record);
  FatalClientError(nullptr);
}

void GameEngineErrorProc(qv_ErrorRecord* record) { gameErrorProc(record); }

void releaseInputAndModeList() {
  releaseInputDevices();
  std::free(gDisplayModeList);
  gDisplayModeList = nullptr;
  gDisplayModeCount = 0;
}

void FatalClientError(const char* text) {
  if (gInFatalExit) qvu_QuitToWinMain();
  gInFatalExit = true;
  if (text != nullptr) {
    gExitCode = 1;
    gExitText = text;
  }
  // The error that brought the program here is taken: a release step that checks for a pending error
  // must not take it for a second failure and cut the exit short.
  qv_ClearError();
  step("endGame");
  // The front end goes first: its scene holds menu pictures, sprites and a display sled.
  releaseMenuScene();
  destroyMenuWidgets();
  endGame();
  step("selectMusic");
  selectMusic(kMusicStop, 1.0f);
  step("shutdownA3dSound");
  shutdownA3dSound();
  step("DeletePhysicalObjectList");
  DeletePhysicalObjectList();
  step("FreeRiderAnimation");
  FreeRiderAnimation();
  step("CloseGameSession");
  CloseGameSession();
  if (gGameSettings.renderer == 4 && !isHostWithoutView()) {
    step("restoreDesktopMode");
    restoreDesktopMode();
  }
  step("releaseInputAndModeList");
  releaseInputAndModeList();
  if (text != nullptr) {
    step("qvu_Alert");
    qvu_Alert("Client code error:", text);
  }
  step("qv_ClearError");
  qv_ClearError();
  qvu_DebugHook();
  // The picture overlays and the version screen's text port hold engine memory: released here, while
  // the engine still runs.
  step("releaseStartupScreens");
  releaseStartupScreens();
  qv_ClearError();
  step("qvu_ExitVRAM");
  qvu_ExitVRAM();
  releaseInputDevices();
  qvu_ExitVRAM();
  step("qv_ExitQARV");
  qv_ExitQARV();
  step("screenSaver");
  platform::enableScreenSaver(true);
  step("closeLogFiles");
  closeLogFiles();
  qvu_QuitToWinMain();
}

void qvu_QuitToWinMain() {
  gInFatalExit = false;
  throw QuitProgram(gExitCode, gExitText);
}

int32_t fatalExitCode() { return gExitCode; }
bool inFatalExit() { return gInFatalExit; }

void resetFatalExitState() {
  gInFatalExit = false;
  gExitCode = 0;
  gExitText.clear();
}

void setFatalExitObserver(FatalExitObserver observer) { gFatalExitObserver = observer; }
