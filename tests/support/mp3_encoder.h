// MP3 files for the music tests, encoded from WAV files with Debian's `lame` (a build dependency).
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern "C" char** environ;

namespace testing_support {

// Encodes a WAV file into an MP3 file at 128 kbit/s (host paths); `lame` runs directly, without a
// shell. True when it ran and succeeded.
inline bool encodeMp3(const std::string& wav, const std::string& mp3) {
  std::vector<std::string> args = {"lame", "--quiet", "-b", "128", wav, mp3};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "lame", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
