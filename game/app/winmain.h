// The program's entry: the command line, the main window, the quit point around the game run, the
// shutdown and the optional restart.
#pragma once

#include <string>
#include <vector>

// The main window's class name and title ("Vizavo"; a dedicated host without the race view:
// "Vizavo Dedicated Host, Version 1.4   Config: <name>").
extern char gWindowClassName[256];
extern char gWindowTitle[256];
// The main window (the platform's window, opaque) while it is open, else null.
extern void* gMainWindow;

namespace platform {
struct FaultInfo;
}
// The crash filter of the game run: the fault goes to the engine's crash report with the caller text
// "qvu_Win32Utils thread".
void qvu_MainThreadExceptionFilter(const platform::FaultInfo& fault);

// Runs the program with its arguments (arguments[0] is the program path) and returns the exit code:
// 0 for a normal end, 1 after a fatal error or when the window cannot be opened. A restart request
// replaces the process (no return) unless that fails.
int runProgram(const std::vector<std::string>& arguments);

// Changes the working directory to its parent when it ends in "/Debug" or "/Release".
void qvu_FixCurrentDirectory();
// Stores the desktop's size into the video record with the colour depth unknown (-1).
void qvu_RecordDesktopSize();
