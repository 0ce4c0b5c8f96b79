/*
 * Brings in device events, routes key presses, turns a quit signal into a quit request and hands
 * at most one window event per call to the window procedure. The procedure records keys and mouse
 * position in state shared by the whole file, and the key queries answer from that state without
 * pumping. It is therefore only as fresh as the last qvu_OSTick. The message boxes drain the
 * pending events before they open, and a frame counter measures its rate over windows of about a
 * second.
 */
#include "game/app/os_tick.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "game/app/main_loop.h"
#include "game/app/window_utilities.h"
#include "game/input/input_focus.h"
#include "game/shell/host_console.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/shell/host_window_view.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/main_window.h"
#include "platform/message_box.h"
#include "platform/process.h"

int16_t gMouseScreenPos[2] = {0, 0};
uint8_t gLastKeyCode = 0;

namespace {

constexpr int kCapsLock = 20;
constexpr int kShift = 16;

// down follows key down and key up by virtual key code. capsToggled flips on each fresh press of
// key 20, and newKey holds one press until qvu_GetNewKey fetches it.
struct KeyState {
  bool down[256] = {};
  bool capsToggled = false;
  uint8_t newKey = 0;
};

KeyState& keys() {
  static KeyState k;
  return k;
}

// rate is the result of the last full window and stays 1 until the first one ends; frames and
// windowStart belong to the window in progress.
struct FrameRate {
  uint32_t windowStart = 0;
  int32_t frames = 0;
  int32_t rate = 1;
  bool started = false;
};

FrameRate& frameRate() {
  static FrameRate f;
  return f;
}

// The loop ends at the first false, which qvu_OSTick also returns after a Quit event, even if more
// events wait behind it.
void pumpUntilEmpty() {
  while (qvu_OSTick()) {
  }
}

// Copies a text into a box buffer, cut to the buffer.
void copyCut(char (&buffer)[kMessageBoxBufferSize], const char* text) {
  std::strncpy(buffer, text, kMessageBoxBufferSize - 1);
  // strncpy writes no terminator when the text fills the space it is given, so a text of 511
  // characters or more depends on this line.
  buffer[kMessageBoxBufferSize - 1] = '\0';
}

// Pumps the pending events, shows the cursor and shows the box with both texts cut to the box
// buffers; the main window is restored after it.
platform::MessageBoxAnswer showCutMessageBox(const char* title, const char* text, platform::MessageBoxButtons buttons) {
  pumpUntilEmpty();
  qvu_ShowCursor();
  char caption[kMessageBoxBufferSize];
  char body[kMessageBoxBufferSize];
  copyCut(caption, title);
  copyCut(body, text);
  const platform::MessageBoxAnswer answer = platform::showMessageBox(caption, body, buttons);
  platform::restoreMainWindow();
  return answer;
}

}  // namespace

bool qvu_OSTick() {
  // The devices' events come in here, between two passes: no reader of a pass pumps them itself.
  platform::pumpInputEvents();
  routeKeyPresses();
  // A quit signal counts as a window close.
  if (platform::takeQuitSignal()) {
    // The dedicated host's operator reads in its log why it goes.
    if (gDedicatedHost) {
      const std::string line = std::string("Leaving: ") + platform::takenQuitSignalName() + " asked the host to stop";
      insertHostListBoxLine(kHostListLog, line.c_str());
    }
    requestQuit();
  }
  // The console is polled on each call, before the early return below, so it is served even when
  // no window event is pending.
  pollHostConsole();
  if (!platform::mainWindowEventPending()) return false;
  bool more = false;
  const platform::MainWindowEvent event = platform::pollMainWindowEvent(&more);
  qvu_WindowProc(event);
  // False here ends the callers' drain loops at once, so that they can look at the quit flags that
  // requestQuit has just set.
  if (event.kind == platform::MainWindowEventKind::Quit) return false;
  return more;
}

void qvu_WindowProc(const platform::MainWindowEvent& event) {
  using Kind = platform::MainWindowEventKind;
  // This runs before the switch, so the message hook and the left button state are up to date by
  // the time the event is handled below.
  noteWindowEventForUtilities(event);
  switch (event.kind) {
    case Kind::Quit:
    case Kind::Close:
      requestQuit();
      break;
    case Kind::KeyDown:
      gLastKeyCode = event.virtualKey;
      // The test of down must come before the next line sets it: a repeated key down while the key
      // is held would otherwise flip the toggle again.
      if (event.virtualKey == kCapsLock && !keys().down[kCapsLock]) keys().capsToggled = !keys().capsToggled;
      keys().down[event.virtualKey] = true;
      // Only codes 32 to 90 reach qvu_GetNewKey, and a second press before the fetch replaces the
      // first.
      if (event.virtualKey >= 32 && event.virtualKey <= 90) keys().newKey = event.virtualKey;
      gHostWindowActivity = 1;
      hostWindowKey(event.virtualKey, keys().down[kShift]);
      break;
    case Kind::KeyUp:
      keys().down[event.virtualKey] = false;
      break;
    case Kind::MouseMove:
      gMouseScreenPos[0] = static_cast<int16_t>(event.x);
      gMouseScreenPos[1] = static_cast<int16_t>(event.y);
      break;
    case Kind::MouseButton:
      hostWindowMouseButton(event.x, event.y, event.button, event.down);
      break;
    case Kind::MouseWheel:
      // The wheel is reported at the position of the last mouse move, not at one taken from the
      // wheel event.
      hostWindowWheel(gMouseScreenPos[0], gMouseScreenPos[1], event.wheel);
      break;
    case Kind::Exposed:
      gHostWindowActivity = 1;
      invalidateHostWindowView();
      break;
    default:
      break;
  }
}

bool qvu_Alert(const char* title, const char* text) {
  if (title == nullptr || text == nullptr) return qv_Error(qv_NILPointerInParameter);
  showCutMessageBox(title, text, platform::MessageBoxButtons::Ok);
  // Events that arrived while the box was open are handled before the caller goes on. The result
  // is false even though the box was shown.
  pumpUntilEmpty();
  return false;
}

int32_t qvu_AskOkCancel(const char* title, const char* text) {
  if (title == nullptr || text == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  const platform::MessageBoxAnswer answer = showCutMessageBox(title, text, platform::MessageBoxButtons::OkCancel);
  // Any answer other than Ok counts as cancel; 0 is kept for a null parameter.
  return answer == platform::MessageBoxAnswer::Ok ? qvu_kAnswerOk : qvu_kAnswerCancel;
}

void qvu_ShowCursor() { platform::showCursor(true); }

bool qvu_GetClientScreenRect(void* window, qvu_ScreenRect* rect) {
  if (window == nullptr || rect == nullptr) return qv_Error(qv_NILPointerInParameter);
  int width = 0;
  int height = 0;
  platform::mainWindowClientSize(&width, &height);
  *rect = qvu_ScreenRect{0, 0, width, height};
  return true;
}

bool qvu_RedrawAllWindows() { return true; }

// The processor's clock as the system reports it (the first "cpu MHz" line); 0 when unknown.
int32_t qvu_MeasureCpuMHz() {
  FILE* info = std::fopen("/proc/cpuinfo", "r");
  if (info == nullptr) return 0;
  char line[256];
  int32_t mhz = 0;
  while (std::fgets(line, sizeof line, info) != nullptr) {
    if (std::strncmp(line, "cpu MHz", 7) == 0) {
      const char* colon = std::strchr(line, ':');
      // strtod skips the blanks after the colon and the cast drops the fraction, so "cpu MHz :
      // 2400.9" gives 2400.
      if (colon != nullptr) mhz = static_cast<int32_t>(std::strtod(colon + 1, nullptr));
      break;
    }
  }
  std::fclose(info);
  return mhz;
}

void qvu_DebugHook() {}

// Fetching clears the key, so each press is reported once; 0 means that no new key has come.
uint8_t qvu_GetNewKey() {
  const uint8_t key = keys().newKey;
  keys().newKey = 0;
  return key;
}

bool qvu_IsKeyDown(int32_t key) {
  if (key < 0 || key > 255) return false;
  // Caps Lock answers with its toggle state, not with whether the key is physically down.
  if (key == kCapsLock) return keys().capsToggled;
  return keys().down[key];
}

bool qvu_IsKeyHeld(int32_t key) {
  if (key >= 112 && key <= 123) return gLastKeyCode == key;
  return qvu_IsKeyDown(key);
}

// Counts one frame per call, so it must be called exactly once per frame; a second caller would
// double the rate.
int32_t qvu_CalcFrameRate() {
  FrameRate& f = frameRate();
  const uint32_t now = platform::clockTicks();
  if (!f.started) {
    f.started = true;
    f.windowStart = now;
    f.frames = 0;
  }
  ++f.frames;
  // The unsigned difference stays right when the tick counter wraps around between the two
  // readings.
  const uint32_t elapsed = now - f.windowStart;
  if (elapsed >= 960) {
    // 48 frames in 960 ms give 48 * 1000 / 960 = 50. Dividing by the real elapsed time keeps the
    // rate right when a slow frame stretches the window, and 2 frames in 3000 ms give 0, which the
    // next line raises to 1.
    f.rate = static_cast<int32_t>(static_cast<int64_t>(f.frames) * 1000 / elapsed);
    if (f.rate < 1) f.rate = 1;
    f.windowStart = now;
    f.frames = 0;
  }
  return f.rate;
}

void resetWindowUtilities() {
  keys() = KeyState{};
  frameRate() = FrameRate{};
  gMouseScreenPos[0] = gMouseScreenPos[1] = 0;
  gLastKeyCode = 0;
  resetWindowUtilityExtras();
}
