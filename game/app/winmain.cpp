#include "game/app/winmain.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/system/crash_report.h"
#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/memory.h"
#include "engine/base/quit.h"
#include "engine/system/video_driver.h"
#include "engine/base/vram.h"
#include "game/app/command_line.h"
#include "game/app/fatal_exit.h"
#include "game/app/init_game.h"
#include "game/app/main_loop.h"
#include "game/app/window_utilities.h"
#include "game/audio/music_player.h"
#include "game/frontend/menu_frame.h"
#include "game/input/keyboard_chars.h"
#include "game/net/country_table.h"
#include "game/net/online_endpoints.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_console.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/app/key_script.h"
#include "game/shell/host_window.h"
#include "game/shell/host_window_view.h"
#include "game/world/skins.h"
#include "platform/crash_signals.h"
#include "platform/display_modes.h"
#include "platform/main_window.h"
#include "platform/process.h"

char gWindowClassName[256] = {};
char gWindowTitle[256] = {};
void* gMainWindow = nullptr;

namespace {

constexpr const char* kProgramName = "Vizavo";

uint32_t quitAfterFromEnvironment() {
  const char* text = std::getenv("RACING_QUIT_AFTER_FRAMES");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  return (end != nullptr && *end == '\0' && value <= 0xFFFFFFFFul) ? static_cast<uint32_t>(value) : 0;
}

// What the run kept that its releases do not free. Each release starts with no engine code pending
// (an engine operation returns at once while one is).
void releaseWhatTheRunKept() {
  qv_ClearError();
  qvu_ExitVRAM();
  qv_ClearError();
  delete gSingleSkinSet;
  delete gDefaultSkinSet;
  gSingleSkinSet = nullptr;
  gDefaultSkinSet = nullptr;
  gMusicPlayer.shutdown();
  qvu_ExitExtFiles();
  qv_ClearError();
}

}  // namespace

void qvu_MainThreadExceptionFilter(const platform::FaultInfo& fault) {
  const qvu_ExceptionInfo info = qvu_ExceptionInfoFromFault(fault);
  qvu_HandleException(&info, "qvu_Win32Utils thread");
}

void qvu_FixCurrentDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return;
  const std::string name = current.filename().string();
  if (name == "Debug" || name == "Release") {
    if (chdir("..") != 0) return;
  }
}

void qvu_RecordDesktopSize() {
  const platform::DisplayMode desktop = platform::desktopDisplayMode();
  qvu_VRAM.width = desktop.width;
  qvu_VRAM.height = desktop.height;
  qvu_VRAM.depth = -1;
}

int runProgram(const std::vector<std::string>& arguments) {
  const std::string programPath = arguments.empty() ? std::string("racing") : arguments[0];
  const std::vector<std::string> options(arguments.empty() ? arguments.end() : arguments.begin() + 1,
                                         arguments.end());
  resetStartupFlags();
  resetMainLoopState();
  resetFatalExitState();
  resetFrontEndState();
  resetHostRequests();
  // The menu and dialog key readers remember the last key they delivered (so a held key is delivered
  // once): a run starts with nothing remembered, or a key the previous run in this process delivered
  // last (Enter on its splash) would never be delivered again while it is held.
  resetKeyboardChars();
  applyCommandLine(parseCommandLine(options));
  gQuitAfterPasses = quitAfterFromEnvironment();
  loadKeyScriptFromEnvironment();
  gInErrorProc = 0;
  qv_ClearError();
  platform::installQuitSignalHandlers();
  platform::installFaultHandler(qvu_MainThreadExceptionFilter);
  qvu_SetMessageHook(nullptr);

  // The window.
  std::snprintf(gWindowClassName, sizeof gWindowClassName, "%s", kProgramName);
  platform::MainWindowSpec spec;
  if (isHostWithoutView()) {
    std::snprintf(gWindowTitle, sizeof gWindowTitle, "%s Dedicated Host, Version 1.4   Config: %s", kProgramName,
                  gConfigName.c_str());
    gFullScreen = 0;
    spec.fullScreen = false;
    spec.width = kHostWindowWidth;
    spec.height = kHostWindowHeight;
  } else {
    std::snprintf(gWindowTitle, sizeof gWindowTitle, "%s", kProgramName);
    spec.fullScreen = gFullScreen != 0;
  }
  spec.title = gWindowTitle;
  std::string reason;
  if (!platform::openMainWindow(spec, &reason)) {
    std::fprintf(stderr, "racing: the window could not be opened: %s\n", reason.c_str());
    return 1;
  }
  gMainWindow = platform::mainWindowHandle();
  if (!isHostWithoutView()) {
    qvu_FixCurrentDirectory();
    qvu_RecordDesktopSize();
  } else {
    qvu_AddTrayIcon();
    // The window shows its face at once (its controls follow once the start-up is done) instead of
    // staying black through the start-up's waits.
    startHostWindowView();
  }
  // The online services' addresses (and scrambling constants) of this installation, when it names any.
  resetOnlineEndpoints();
  loadOnlineEndpointsFile();
  initCountryTable();

  // The quit point: every end of the run arrives here.
  int exitCode = 0;
  try {
    runGame();
  } catch (const QuitProgram& quit) {
    exitCode = quit.exitCode();
  }
  qv_ExitMem();

  // The shutdown.
  if (isHostWithoutView()) {
    stopHostConsole();
    stopHostWindowView();
    qvu_RemoveTrayIcon(platform::mainWindowHandle());
    clearHostControls();
  }
  releaseWhatTheRunKept();
  platform::showCursor(true);
  platform::closeMainWindow();
  gMainWindow = nullptr;
  platform::restoreDesktopDisplayMode();
  if (gRelaunchRequested) {
    const std::string failure = platform::replaceProcess(platform::programFilePath(), relaunchArguments(programPath));
    std::fprintf(stderr, "racing: the program could not be started again: %s\n", failure.c_str());
  }
  return exitCode;
}
