// Other programs started beside the game (the dedicated host's editor): found on PATH and started
// with an argument vector, never through a shell; never waited for. Each started program is
// remembered until reapChildPrograms collects it after it ended, so none is left a zombie.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True when `name` is an executable file in one of PATH's folders.
bool programOnPath(const std::string& name);

// Starts arguments[0] (searched on PATH) with exactly these arguments; its standard input is
// /dev/null, its output and errors are the game's. False with the reason when it cannot be started.
bool startChildProgram(const std::vector<std::string>& arguments, std::string* error = nullptr);

// Collects the started programs that ended, without blocking; the number still running.
int reapChildPrograms();

}  // namespace platform
