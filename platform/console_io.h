// The dedicated host's console: lines read from standard input without blocking, lines written to
// standard output. The input's descriptor is never changed (no non-blocking flag, no terminal mode),
// so a terminal stays as it was; a program in the background of a terminal does not read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ConsoleReader {
 public:
  static constexpr size_t kLineCap = 255;  // longer lines are cut; the rest of such a line is dropped

  explicit ConsoleReader(int fd = 0) : fd_(fd) {}
  // Appends the complete lines that can be read now (without their end) to `lines`, never blocking.
  // False once the input ended, is closed or absent; nothing is read after that.
  bool poll(std::vector<std::string>& lines);
  bool open() const { return open_; }

 private:
  void take(const char* bytes, size_t size, std::vector<std::string>& lines);

  int fd_;
  bool open_ = true;
  bool dropping_ = false;  // inside the cut-off rest of an over-long line
  std::string partial_;
};

// Writes the line and a line end to standard output at once. A closed output is ignored.
void writeConsoleLine(std::string_view line);
// The local time of day, "HH:MM:SS".
std::string consoleTimeOfDay();
// A write to a closed pipe fails instead of ending the program.
void ignoreBrokenPipes();

}  // namespace platform
