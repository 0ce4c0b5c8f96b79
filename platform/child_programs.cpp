/*
 * Looks programs up on PATH, spawns them and keeps their process ids in one list that lasts as
 * long as the process. A successful start adds an id, and a later reaping pass removes it once the
 * child has ended. Reaping has to be called from time to time, since nothing here does it on its
 * own.
 */
#include "platform/child_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

std::vector<pid_t>& children() {
  static std::vector<pid_t> pids;
  return pids;
}

}  // namespace

bool programOnPath(const std::string& name) {
  // A name with a slash would be a path of its own and not a search, so it is refused.
  if (name.empty() || name.find('/') != std::string::npos) return false;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string folders = path;
  size_t start = 0;
  // `<=` lets a trailing colon count as an empty entry, and an empty entry means the current
  // folder. For "/bin:" the second round starts at 5, the string's length, and tries ".".
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool startChildProgram(const std::vector<std::string>& arguments, std::string* error) {
  if (arguments.empty() || arguments[0].empty()) {
    if (error != nullptr) *error = "no program named";
    return false;
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the caller's strings, which stay alive through the spawn call; the list
  // must end with a null.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    // posix_spawnp returns the error number itself, so the message comes from `failed` and not
    // from errno.
    if (error != nullptr) *error = std::strerror(failed);
    return false;
  }
  children().push_back(pid);
  return true;
}

int reapChildPrograms() {
  std::vector<pid_t>& pids = children();
  for (size_t i = 0; i < pids.size();) {
    int status = 0;
    // Waiting for each remembered id, rather than for any child, leaves children started elsewhere
    // to their own owners. 0 means still running; ECHILD means there is nothing left to collect,
    // so the id is dropped too.
    const pid_t done = ::waitpid(pids[i], &status, WNOHANG);
    if (done == pids[i] || (done < 0 && errno == ECHILD)) {
      pids.erase(pids.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return static_cast<int>(pids.size());
}

}  // namespace platform
