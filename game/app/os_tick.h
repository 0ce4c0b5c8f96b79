// The message pump and the main window's procedure, with the small window utilities around them.
//
// SDL's events stand in for the window messages: qvu_OSTick takes at most one pending event, hands it
// to qvu_WindowProc and says whether another is waiting; a quit signal (SIGTERM, SIGINT) that arrived
// since the last pump counts as a window close. What the procedure does with each event:
//  - window close and the system's quit request: a normal game is asked to quit as its quit page does
//    (gQuitGame); a dedicated host gets gHostWindowExitRequest (the window is not closed here);
//  - key down: gLastKeyCode = the key's virtual key code; the host window's activity flag;
//  - mouse motion: gMouseScreenPos;
//  - expose (a paint): the host window's activity flag.
#pragma once

#include <cstdint>

namespace platform {
struct MainWindowEvent;
}

extern int16_t gMouseScreenPos[2];  // the mouse in screen coordinates, as the window procedure last saw it
extern uint8_t gLastKeyCode;        // the virtual key code of the last key that went down

// Handles at most one pending event; true when another is waiting.
bool qvu_OSTick();
// Handles one event.
void qvu_WindowProc(const platform::MainWindowEvent& event);

// A message box's caption and text are cut to 511 characters each.
constexpr int kMessageBoxBufferSize = 512;

// Back to the state at program start (keys, mouse, frame-rate window).
void resetWindowUtilities();
