/*
 * Starts a child with this process's environment and blocks until that child ends.
 */
#include "tools/process/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

extern "C" char** environ;

namespace tools {

bool runProgram(std::vector<std::string> args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A child killed by a signal has no exit status, so WIFEXITED makes it a failure.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tools
