// Runs an installed program (ffmpeg, lame) for the sample data builder and the tools' tests.
#pragma once

#include <string>
#include <vector>

namespace tools {

// Runs the program named by args[0] (looked up on PATH) with the rest as its arguments, directly
// (an argument vector, no shell), and waits for it. True when it ends with status 0.
bool runProgram(std::vector<std::string> args);

}  // namespace tools
