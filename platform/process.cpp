/*
 * Turns quit signals into a flag that the program polls, and swaps the running program for another
 * through exec. The handler does no more than store the signal's number in an atomic.
 * takeQuitSignal moves that number into a plain variable, from which takenQuitSignalName picks its
 * text.
 */
#include "platform/process.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {
namespace {

std::atomic<int> gQuitSignal{0};

extern "C" void onQuitSignal(int number) { gQuitSignal.store(number > 0 ? number : 1); }

// The signal that the last takeQuitSignal took (0: none yet, or one raised by a test).
int gTakenSignal = 0;

std::function<std::string(const std::string&, const std::vector<std::string>&)>& replacement() {
  static std::function<std::string(const std::string&, const std::vector<std::string>&)> r;
  return r;
}

}  // namespace

void installQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Lets interrupted system calls resume where the system supports it, instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool takeQuitSignal() {
  // Reads and clears in one step, so a signal landing in between is not lost. Signals that arrive
  // before a take merge into one, and the last number stays.
  const int number = gQuitSignal.exchange(0);
  if (number == 0) return false;
  gTakenSignal = number;
  return true;
}

const char* takenQuitSignalName() {
  switch (gTakenSignal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a quit signal";
  }
}

void raiseQuitSignalForTesting() { gQuitSignal.store(1); }

std::string programFilePath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  // readlink writes no terminator; its return value gives the length.
  path.resize(static_cast<size_t>(length));
  return path;
}

std::string replaceProcess(const std::string& path, const std::vector<std::string>& arguments) {
  if (replacement()) return replacement()(path, arguments);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // execv finds the end of the list by this null. The other pointers borrow from `arguments`.
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  return std::strerror(errno);
}

void setReplaceProcessForTesting(
    std::function<std::string(const std::string&, const std::vector<std::string>&)> r) {
  replacement() = std::move(r);
}

}  // namespace platform
