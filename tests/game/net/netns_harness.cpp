/*
 * Builds a LAN out of network namespaces by running "ip" commands through the shell, then runs
 * programs inside it and gathers their output through popen pipes. A started program is a Run: its
 * pipe is read line by line while a test waits for some text, and then drained and closed for the
 * exit code. ProgramOutput does the same reading on its own thread, so that a test can wait with a
 * time limit. What has been read from a pipe is gone from it, so one reader at a time must own a
 * Run.
 */
#include "tests/game/net/netns_harness.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/test_paths.h"

bool NetnsLan::sh(const std::string& command, std::string* error) {
  const std::string quiet = command + " 2>&1";
  FILE* p = popen(quiet.c_str(), "r");
  if (p == nullptr) {
    *error = "cannot run: " + command;
    return false;
  }
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  const int status = pclose(p);
  if (status != 0) {
    *error = command + ": " + out;
    return false;
  }
  return true;
}

// With process id 4321 the bridge's namespace is "rcn4321sw" and the first node's "rcn4321n0", so
// test programs running side by side don't collide. When a step fails, what was made so far stays
// recorded for the destructor to delete.
std::string NetnsLan::create(int nodes) {
  if (geteuid() != 0) return "namespaces need root";
  prefix_ = "rcn" + std::to_string(getpid());
  bridge_ = prefix_ + "sw";
  std::string error;
  if (!sh("ip netns add " + bridge_, &error)) {
    // The namespace was not made here, so the destructor must not delete one of that name.
    bridge_.clear();
    return error;
  }
  const std::string inBridge = "ip -n " + bridge_ + " ";
  if (!sh(inBridge + "link add br0 type bridge", &error) || !sh(inBridge + "link set br0 up", &error)) return error;
  for (int n = 0; n < nodes; ++n) {
    const std::string name = prefix_ + "n" + std::to_string(n);
    if (!sh("ip netns add " + name, &error)) return error;
    // Recorded before the links are made, so that a failure further down still gets this namespace
    // deleted.
    nodes_.push_back(name);
    const std::string in = "ip -n " + name + " ";
    const std::string port = "p" + std::to_string(n);
    // The peer end is created directly in the bridge's namespace. Each node can therefore call its
    // own end eth0, while the port names p0, p1 and so on must differ.
    if (!sh(in + "link add eth0 type veth peer name " + port + " netns " + bridge_, &error) ||
        !sh(inBridge + "link set " + port + " master br0", &error) || !sh(inBridge + "link set " + port + " up", &error) ||
        !sh(in + "addr add " + address(n) + "/24 dev eth0", &error) || !sh(in + "link set eth0 up", &error) ||
        !sh(in + "link set lo up", &error) || !sh(in + "route add default dev eth0", &error)) {
      return error;
    }
  }
  return "";
}

NetnsLan::~NetnsLan() {
  std::string ignored;
  for (const std::string& name : nodes_) sh("ip netns del " + name, &ignored);
  if (!bridge_.empty()) sh("ip netns del " + bridge_, &ignored);
}

NetnsLan::Run NetnsLan::start(int n, const std::string& commandLine) {
  const std::string command = "ip netns exec " + node(n) + " " + commandLine + " 2>&1";
  return Run{popen(command.c_str(), "r")};
}

// The newline is kept, so a blank line comes back as "\n" and only the end of output, or a pipe
// that never opened, gives "". A line of more than 511 characters comes back in pieces.
std::string NetnsLan::readLine(Run& run) {
  char buffer[512];
  if (run.pipe == nullptr || std::fgets(buffer, sizeof buffer, run.pipe) == nullptr) return "";
  return buffer;
}

bool NetnsLan::readUntil(Run& run, const std::string& piece, std::string* read, int times) {
  int seen = 0;
  while (seen < times) {
    const std::string line = readLine(run);
    if (line.empty()) return false;
    *read += line;
    if (line.find(piece) != std::string::npos) ++seen;
  }
  return true;
}

std::string NetnsLan::finish(Run& run, int* exitCode) {
  std::string out;
  if (run.pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, run.pipe) != nullptr) out += buffer;
  const int status = pclose(run.pipe);
  // A second finish() then returns at once and leaves its exitCode untouched, instead of closing
  // the pipe twice.
  run.pipe = nullptr;
  if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::vector<std::string> NetnsLan::finishAll(const std::vector<Run*>& runs, std::vector<int>* exitCodes) {
  std::vector<std::string> outs(runs.size());
  std::vector<int> codes(runs.size(), -1);
  std::vector<std::thread> readers;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Both vectors have their full size before the first thread starts and each thread writes only
    // its own element, so no lock is needed.
    readers.emplace_back([&, i] { outs[i] = finish(*runs[i], &codes[i]); });
  }
  for (std::thread& t : readers) t.join();
  if (exitCodes != nullptr) *exitCodes = codes;
  return outs;
}

// setns moves only the calling thread, so the way home is taken from thread-self, and the object
// must be destroyed on the thread that made it.
NetnsLan::InNode::InNode(const NetnsLan& lan, int n) {
  home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int there = open(("/run/netns/" + lan.node(n)).c_str(), O_RDONLY | O_CLOEXEC);
  entered_ = home_ >= 0 && there >= 0 && setns(there, CLONE_NEWNET) == 0;
  if (there >= 0) close(there);
}

NetnsLan::InNode::~InNode() {
  if (entered_) setns(home_, CLONE_NEWNET);
  if (home_ >= 0) close(home_);
}

std::vector<std::string> driverLinesAfter(const std::string& out, const std::string& piece) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(piece);
    // In "12.345 found Snowfield" the piece "found " stands at 7, so "Snowfield" is kept; a first
    // match beyond position 9 is taken as part of the message and skipped.
    if (at != std::string::npos && at <= 9) found.push_back(line.substr(at + piece.size()));
  }
  return found;
}

size_t countOf(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

void copySampleData(const std::string& root) {
  namespace fs = std::filesystem;
  for (const char* entry : {"data.mrg", "LEVELS", "data"}) {
    // With an error code the copy doesn't throw, so an entry that cannot be copied leaves the
    // others to be tried.
    std::error_code error;
    fs::copy(fs::path(testing_support::sampleRoot()) / entry, fs::path(root) / entry, fs::copy_options::recursive,
             error);
  }
}

ProgramOutput::ProgramOutput(NetnsLan::Run run) : run_(run), reader_([this] { read(); }) {}

bool ProgramOutput::waitFor(const std::string& piece, double seconds, const std::string& after) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto found = [&] {
    const size_t from = text_.find(after);
    return from != std::string::npos && text_.find(piece, from) != std::string::npos;
  };
  // The end of the program also wakes the wait, so found() is asked again to tell a match from an
  // ending without one. The search begins at the start of `after`, so a `piece` contained in
  // `after` itself matches at once.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return found() || ended_; }) && found();
}

std::string ProgramOutput::text() {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

int ProgramOutput::finish() {
  // The reader uses the pipe until the output ends, so it is joined before the pipe is closed.
  // Later calls skip both steps and return the stored code.
  if (reader_.joinable()) reader_.join();
  if (run_.pipe != nullptr) NetnsLan::finish(run_, &code_);
  return code_;
}

void ProgramOutput::read() {
  // The blocking read is done without the lock, so waitFor() and text() can go on while the
  // program is silent.
  for (std::string line = NetnsLan::readLine(run_); !line.empty(); line = NetnsLan::readLine(run_)) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ += line;
    changed_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

HostConsolePipe::HostConsolePipe(std::string path) : path_(std::move(path)) {
  // A host that has ended leaves the pipe without a reader: a line typed then fails instead of
  // ending the test program.
  signal(SIGPIPE, SIG_IGN);
  mkfifo(path_.c_str(), 0600);
}

HostConsolePipe::~HostConsolePipe() {
  type("exit\n");
  close();
}

bool HostConsolePipe::open() {
  // The open succeeds once the host's shell has the pipe open for reading; until then it is polled,
  // with a real-time guard of 300 s against a host that never starts.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (fd_ < 0 && std::chrono::steady_clock::now() < guard) {
    // Without O_NONBLOCK this open would block until a reader came, and the time guard would never
    // be checked.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fd_ >= 0;
}

void HostConsolePipe::type(const std::string& line) {
  // A failed write closes the pipe, and lines typed after that are dropped silently, as they are
  // before open() has succeeded.
  if (fd_ >= 0 && ::write(fd_, line.data(), line.size()) < 0) close();
}

void HostConsolePipe::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
