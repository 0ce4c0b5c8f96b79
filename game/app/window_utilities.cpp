/*
 * Small window, key, mouse and clock helpers on top of the event pump. qvu_WindowProc passes each
 * event to noteWindowEventForUtilities, which keeps the left button state and forwards some kinds
 * to an optional hook. The key and mouse position queries read what the pump recorded, so they
 * change only when someone calls qvu_OSTick. The system palette is a plain table in memory that is
 * stored and read back here.
 */
#include "game/app/window_utilities.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/quit.h"
#include "game/app/os_tick.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_requests.h"
#include "platform/clock.h"
#include "platform/display_modes.h"
#include "platform/main_window.h"
#include "platform/message_box.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

constexpr double kWaitKeyPoll = 0.010;

qvu_MessageHook gMessageHook = nullptr;
bool gLeftButtonDown = false;
qvu_SystemPaletteEntry gSystemPalette[qvu_kSystemPaletteSize] = {};

}  // namespace

void qvu_SetMessageHook(qvu_MessageHook hook) { gMessageHook = hook; }
qvu_MessageHook qvu_GetMessageHook() { return gMessageHook; }

void noteWindowEventForUtilities(const platform::MainWindowEvent& event) {
  using Kind = platform::MainWindowEventKind;
  switch (event.kind) {
    case Kind::Moved:
    case Kind::Minimized:
    case Kind::Restored:
    case Kind::FocusGained:
    case Kind::FocusLost:
      // The hook is told of moves, minimizing, restoring and focus changes only; it runs inside
      // the pump, before qvu_WindowProc looks at the event.
      if (gMessageHook != nullptr) gMessageHook(event);
      break;
    case Kind::MouseButton:
      if (event.button == 0) gLeftButtonDown = event.down;
      break;
    default:
      break;
  }
}

void qvu_HardQuit() {
  qvu_ShowCursor();
  std::fputs("Hard Quit\n", stderr);
  // Leaves by an exception: the call does not return, and objects on the stack are destroyed on
  // the way to the handler.
  throw QuitProgram(1, "Hard Quit");
}

int32_t qvu_AskYesNoCancel(const char* caption, const char* text) {
  if (caption == nullptr || text == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  // Pending events are handled before the box opens, so they are not left waiting while it blocks.
  while (qvu_OSTick()) {
  }
  qvu_ShowCursor();
  char title[kMessageBoxBufferSize];
  char body[kMessageBoxBufferSize];
  // snprintf cuts the text to 511 characters and always terminates it; the "%s" keeps percent
  // signs in a caption from being read as formats.
  std::snprintf(title, sizeof title, "%s", caption);
  std::snprintf(body, sizeof body, "%s", text);
  const platform::MessageBoxAnswer answer =
      platform::showMessageBox(title, body, platform::MessageBoxButtons::YesNoCancel);
  platform::restoreMainWindow();
  switch (answer) {
    case platform::MessageBoxAnswer::Yes: return qvu_kAnswerYes;
    case platform::MessageBoxAnswer::No: return qvu_kAnswerNo;
    case platform::MessageBoxAnswer::Cancel: return qvu_kAnswerCancel;
    default: return qvu_kAnswerOther;
  }
}

bool qvu_IsCharKeyDown(char character) {
  int key = static_cast<unsigned char>(character);
  // Virtual key codes of letters are those of the capitals, so 'w' (119) becomes 87; digits and
  // the space match their characters already. Other characters give false.
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  const bool typed = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ' ';
  return typed && qvu_IsKeyDown(key);
}

uint8_t qvu_GetLastKeyCode() { return gLastKeyCode; }
bool qvu_IsLastKey(int32_t key) { return gLastKeyCode == key; }

void qvu_DebugWaitKey() {
  // An earlier key must be forgotten first, or the wait would end at once. The code stays set
  // afterwards for qvu_GetLastKeyCode.
  gLastKeyCode = 0;
  while (platform::isMainWindowOpen()) {
    while (qvu_OSTick()) {
    }
    if (gLastKeyCode != 0 || gQuitGame != 0 || gHostWindowExitRequest != 0) return;
    platform::sleepSeconds(kWaitKeyPoll);
  }
}

void qvu_GetMousePos(int16_t* x, int16_t* y) {
  if (x != nullptr) *x = gMouseScreenPos[0];
  if (y != nullptr) *y = gMouseScreenPos[1];
}

bool qvu_SetCursorPos(int16_t x, int16_t y) {
  if (!platform::warpMouse(x, y)) return false;
  // The new position is stored at once, so qvu_GetMousePos is right before any motion event
  // arrives; after a failed warp the old one stays.
  gMouseScreenPos[0] = x;
  gMouseScreenPos[1] = y;
  return true;
}

bool qvu_IsLeftButtonDown() { return gLeftButtonDown; }
void qvu_SetArrowCursor() { platform::setCursorShape(platform::CursorShape::Arrow); }
void qvu_SetWaitCursor() { platform::setCursorShape(platform::CursorShape::Wait); }

// Wraps to 0 every 65536 ticks, so compare two readings by their difference cast to 16 bits: from
// 65530 to 4 is 10 ticks.
uint16_t qvu_TickCount16() { return static_cast<uint16_t>(platform::clockTicks() & 0xFFFFu); }

// The unit depends on the processor: time stamp counter ticks on x86, nanoseconds elsewhere. Only
// differences between readings from the same machine mean anything.
uint64_t qvu_ReadTimeStamp() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
#endif
}

int32_t qvu_SecondsOfDayAt(int32_t hour, int32_t minute, int32_t second) {
  return (hour == 23 ? 0 : hour) * 3600 + minute * 60 + second;
}

int32_t qvu_SecondsOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // A failed conversion gives 0, which a caller cannot tell from midnight.
  if (localtime_r(&now, &local) == nullptr) return 0;
  return qvu_SecondsOfDayAt(local.tm_hour, local.tm_min, local.tm_sec);
}

void qvu_GetSystemPalette(qvu_SystemPaletteEntry palette[qvu_kSystemPaletteSize]) {
  // The size comes from the table because an array parameter is only a pointer; the caller must
  // provide room for all qvu_kSystemPaletteSize entries.
  std::memcpy(palette, gSystemPalette, sizeof gSystemPalette);
}

void qvu_SetSystemPalette(const qvu_SystemPaletteEntry palette[qvu_kSystemPaletteSize]) {
  std::memcpy(gSystemPalette, palette, sizeof gSystemPalette);
}

bool qvu_SetDisplayModeExact(int32_t width, int32_t height, int32_t bitsPerPixel) {
  return platform::setDisplayMode({width, height, bitsPerPixel});
}

bool qvu_ReturnTrue() { return true; }

// Called by resetWindowUtilities, which resets the key and mouse position state itself; a hook has
// to be set again afterwards.
void resetWindowUtilityExtras() {
  gMessageHook = nullptr;
  gLeftButtonDown = false;
  std::memset(gSystemPalette, 0, sizeof gSystemPalette);
}
