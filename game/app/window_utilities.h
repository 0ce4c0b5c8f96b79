// The window-utility routines that nothing in the game calls, beside the pump and the window procedure
// (os_tick.h): a message hook, the hard quit, a yes/no/cancel box, key, mouse and cursor helpers, time
// readings and a palette of the program's own.
#pragma once

#include <cstdint>

namespace platform {
struct MainWindowEvent;
}

// A hook the window procedure offers the window's moves, size changes (minimised, restored) and focus
// changes before its own handling; null for none. The program start clears it.
using qvu_MessageHook = void (*)(const platform::MainWindowEvent& event);
void qvu_SetMessageHook(qvu_MessageHook hook);
qvu_MessageHook qvu_GetMessageHook();

// Shows the cursor, prints "Hard Quit" and ends the program through the quit point (exit code 1).
[[noreturn]] void qvu_HardQuit();
// A warning box with Yes, No and Cancel: 1 yes, 2 no, 3 cancel, 5 anything else (headless: 5). Null
// caption or text: 106 and 0.
constexpr int32_t qvu_kAnswerYes = 1;
constexpr int32_t qvu_kAnswerNo = 2;
int32_t qvu_AskYesNoCancel(const char* caption, const char* text);

// The key that types this character (a letter of either case, a digit or the space) is down; false for
// other characters.
bool qvu_IsCharKeyDown(char character);
// gLastKeyCode, and whether it is this key.
uint8_t qvu_GetLastKeyCode();
bool qvu_IsLastKey(int32_t key);
// Waits, pumping window messages, until a key goes down; returns at once when no main window is open and
// as soon as the game is asked to quit.
void qvu_DebugWaitKey();

// The mouse in screen coordinates (as the window procedure last saw it, or as last set).
void qvu_GetMousePos(int16_t* x, int16_t* y);
// Moves the pointer; false without a main window.
bool qvu_SetCursorPos(int16_t x, int16_t y);
// The left mouse button is down (from the window's button messages).
bool qvu_IsLeftButtonDown();
void qvu_SetArrowCursor();
void qvu_SetWaitCursor();

// The millisecond clock's low 16 bits.
uint16_t qvu_TickCount16();
// The processor's time-stamp counter (a nanosecond counter where the processor has none).
uint64_t qvu_ReadTimeStamp();
// Seconds since midnight of the local clock, hour 23 counted as 0; the rule on its own for a given time.
int32_t qvu_SecondsOfDay();
int32_t qvu_SecondsOfDayAt(int32_t hour, int32_t minute, int32_t second);

// The system palette: 256 entries of red, green, blue and a flag byte. There is none here, so the two
// keep and return one of the program's own (all zero at start).
struct qvu_SystemPaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t flags;
};
constexpr int qvu_kSystemPaletteSize = 256;
void qvu_GetSystemPalette(qvu_SystemPaletteEntry palette[qvu_kSystemPaletteSize]);
void qvu_SetSystemPalette(const qvu_SystemPaletteEntry palette[qvu_kSystemPaletteSize]);

// Sets exactly this display mode; true when it was set.
bool qvu_SetDisplayModeExact(int32_t width, int32_t height, int32_t bitsPerPixel);
bool qvu_ReturnTrue();

// Back to the state at program start (hook, palette, button).
void resetWindowUtilityExtras();
// The window procedure's part for them: the hook's events and the left button.
void noteWindowEventForUtilities(const platform::MainWindowEvent& event);
