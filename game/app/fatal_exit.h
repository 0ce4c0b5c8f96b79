// The one exit of the program: FatalClientError releases everything in a fixed order and leaves
// through the quit point (the QuitProgram exception, engine/base/quit.h, caught by the program start).
// With no text it is also the normal end of a run. The game's engine error procedure decides for each
// engine error whether the game goes on or takes this exit.
#pragma once

#include <cstdint>

struct qv_ErrorRecord;

// The game's engine error procedure: 401, 402 and 403 (the view port's work buffers overflowed) pass
// so that the frame can recover; any other code releases the video, shows the engine's own box and
// ends the program with no "Client code error:" box.
void gameErrorProc(qv_ErrorRecord* record);

// Releases the input devices and frees the display-mode list.
void releaseInputAndModeList();

// Leaves through the quit point with the exit code the run ends with: 0 for the normal end, 1 after
// a failure (a text given to FatalClientError or an engine error).
[[noreturn]] void qvu_QuitToWinMain();

// The exit code the next quit leaves with.
int32_t fatalExitCode();
// True while FatalClientError runs its releases (engine errors raised by them are let pass).
bool inFatalExit();
// Back to the state at program start.
void resetFatalExitState();

// Test seam: called before each release step with the step's name.
using FatalExitObserver = void (*)(const char* step);
void setFatalExitObserver(FatalExitObserver observer);
