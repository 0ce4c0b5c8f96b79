// A small LAN of network namespaces for the session tests: one namespace holds a bridge, and each node
// namespace is joined to it by a veth pair, with an address 10.213.0.<n + 1>/24 and a default route
// through its link, so that datagrams to 255.255.255.255 reach every other node. Made with iproute2
// ("ip netns", root only); where that is refused the tests skip with the reason. Programs run inside a
// node through "ip netns exec" with their output read back. Everything is deleted again at the end.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class NetnsLan {
 public:
  NetnsLan() = default;
  ~NetnsLan();
  NetnsLan(const NetnsLan&) = delete;
  NetnsLan& operator=(const NetnsLan&) = delete;

  // Builds the bridge and `nodes` nodes; "" when done, otherwise why it could not.
  std::string create(int nodes);
  const std::string& node(int n) const { return nodes_[static_cast<size_t>(n)]; }
  std::string address(int n) const { return "10.213.0." + std::to_string(n + 1); }

  // A program started in node n; its output (stdout and stderr) is read by finish().
  struct Run {
    FILE* pipe = nullptr;
  };
  Run start(int n, const std::string& commandLine);
  // Reads one line of the program's output ("" at its end).
  static std::string readLine(Run& run);
  // Reads the program's output, appending it to `read`, until `times` lines have held `piece` (true) or
  // the output ends (false: the program ended without it, at the latest at its own time limit).
  static bool readUntil(Run& run, const std::string& piece, std::string* read, int times = 1);
  // Reads the program's output to its end and waits for it; `exitCode` gets its status.
  static std::string finish(Run& run, int* exitCode = nullptr);
  // finish() for several programs at once, each read on a thread of its own, so that no program waits
  // on a full pipe while another is read; outputs and exit codes in the order given.
  static std::vector<std::string> finishAll(const std::vector<Run*>& runs, std::vector<int>* exitCodes = nullptr);

  // For its life, the calling thread is in node n's network namespace: the sockets it opens (and the
  // threads it starts) belong there, so a test's fakes can serve beside a program in that node.
  class InNode {
   public:
    InNode(const NetnsLan& lan, int n);
    ~InNode();
    InNode(const InNode&) = delete;
    InNode& operator=(const InNode&) = delete;
    bool ok() const { return entered_; }

   private:
    int home_ = -1;
    bool entered_ = false;
  };

 private:
  bool sh(const std::string& command, std::string* error);
  std::string prefix_;
  std::string bridge_;
  std::vector<std::string> nodes_;
};

// The rest of each line of a driver's output that holds `piece` right after its time stamp.
std::vector<std::string> driverLinesAfter(const std::string& out, const std::string& piece);
// How often `piece` stands in `text`.
size_t countOf(const std::string& text, const std::string& piece);
// Copies the sample game root's data (archive, levels, data folder) into `root`.
void copySampleData(const std::string& root);

// A program's output, read on a thread of its own as it comes.
class ProgramOutput {
 public:
  explicit ProgramOutput(NetnsLan::Run run);
  ~ProgramOutput() { finish(); }
  ProgramOutput(const ProgramOutput&) = delete;
  ProgramOutput& operator=(const ProgramOutput&) = delete;

  // Waits at most `seconds` until `piece` is printed after the first `after` (from the start when that
  // is empty); false when the time ran out or the program ended without it.
  bool waitFor(const std::string& piece, double seconds, const std::string& after = "");
  std::string text();
  // Waits for the program's end; its exit code.
  int finish();

 private:
  void read();

  NetnsLan::Run run_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  bool ended_ = false;
  int code_ = -1;
  std::thread reader_;  // last: it reads the members above
};

// A dedicated host's standard input, a named pipe made at `path`; "exit" is typed when it goes.
class HostConsolePipe {
 public:
  explicit HostConsolePipe(std::string path);
  ~HostConsolePipe();
  HostConsolePipe(const HostConsolePipe&) = delete;
  HostConsolePipe& operator=(const HostConsolePipe&) = delete;
  // Opens the pipe once the host's shell reads it (a real-time guard of 300 s against a hang).
  bool open();
  void type(const std::string& line);
  void close();

 private:
  std::string path_;
  int fd_ = -1;
};
