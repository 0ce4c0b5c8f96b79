// The game run: the one-time start-up (initGame), the menus and main loop, and the normal end.
#pragma once

#include <functional>
#include <string>

// The whole game run: start-up, the main loop until gQuitGame, the closing fade, the configuration
// written, and the normal end through FatalClientError with no text (which leaves through the quit
// point). Never returns.
[[noreturn]] void runGame();

// The start-up, step by step in its fixed order. A dedicated host without the race view skips the
// steps that draw, play sound or read the keyboard device.
void initGame();

// The folders the start-up creates when they are missing.
extern const char* const kUserFolders[];
extern const int kUserFolderCount;

// Test seam: sees the name of every start-up step just before it runs (and may end the program there).
using StartupStepObserver = std::function<void(const std::string& step)>;
void setStartupStepObserver(StartupStepObserver observer);
