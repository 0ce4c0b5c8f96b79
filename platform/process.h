// The process: quit signals and starting the program anew in place of the running one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Catches SIGTERM and SIGINT: instead of ending the process they set a flag that the program's loop
// reads (takeQuitSignal). Safe to call again.
void installQuitSignalHandlers();
// True once after a quit signal arrived (the flag is cleared by reading it).
bool takeQuitSignal();
// The name of the signal that takeQuitSignal took last: "SIGTERM", "SIGINT", or "a quit signal" when
// it was raised otherwise.
const char* takenQuitSignalName();
// Raises the flag as a signal would (tests).
void raiseQuitSignalForTesting();

// The running program's own file (/proc/self/exe), "" when it cannot be read.
std::string programFilePath();

// Replaces the running program by the program file `path` started with `arguments` (arguments[0] is
// the program's name as it sees it). No shell is involved. Returns only when that fails, with the
// reason.
std::string replaceProcess(const std::string& path, const std::vector<std::string>& arguments);

// Test seam: a replacement for the exec call (nullptr: the real one). It receives what would be
// executed and returns the failure text to report ("" stands for a failure without reason).
void setReplaceProcessForTesting(
    std::function<std::string(const std::string& path, const std::vector<std::string>& arguments)> replacement);

}  // namespace platform
