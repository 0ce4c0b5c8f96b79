/*
 * Turns raw bytes from a descriptor into whole lines and writes lines out with short writes
 * completed. Each poll reads what is waiting and passes it to the splitter, which keeps an
 * unfinished line in the reader until a later poll brings its end. Once the input ends or fails,
 * the reader stays closed.
 */
#include "platform/console_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace platform {

bool ConsoleReader::poll(std::vector<std::string>& lines) {
  if (!open_) return false;
  // A program in the background of a terminal would be stopped by reading it.
  if (::isatty(fd_) == 1 && ::tcgetpgrp(fd_) != ::getpgrp()) return true;
  // At most 16 reads of 4096 bytes, 64 KiB in one call, so a steady flood of input cannot hold up
  // the caller; the rest waits for the next poll.
  for (int reads = 0; reads < 16; ++reads) {
    pollfd p{fd_, POLLIN, 0};
    // The zero timeout makes this a mere question, so the read below is tried only when something
    // is there, even on a blocking descriptor.
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0) {
      if (errno == EINTR) continue;
      open_ = false;
      return false;
    }
    if (ready == 0) return true;
    if ((p.revents & POLLNVAL) != 0) {
      open_ = false;
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      take(buffer, static_cast<size_t>(n), lines);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // The end of the input (or an error reading it): a last unended line still counts.
    if (!partial_.empty()) lines.push_back(partial_);
    partial_.clear();
    open_ = false;
    return false;
  }
  return true;
}

// Splits at '\n' and drops one '\r' before it; empty lines are delivered too. Of a 300-byte line
// the first 255 are kept, the 256th turns dropping on, and the line end delivers the cut line and
// turns it off.
void ConsoleReader::take(const char* bytes, size_t size, std::vector<std::string>& lines) {
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
      lines.push_back(partial_);
      partial_.clear();
      dropping_ = false;
    } else if (!dropping_) {
      if (partial_.size() < kLineCap) {
        partial_.push_back(c);
      } else {
        dropping_ = true;
      }
    }
  }
}

void writeConsoleLine(std::string_view line) {
  // Joining the text and its line end first lets them go out in one write where the system takes
  // it whole.
  std::string text(line);
  text.push_back('\n');
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(1, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<size_t>(n);
  }
}

std::string consoleTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Without this, writing to a pipe whose reader has gone raises SIGPIPE, whose default action ends
// the process before writeConsoleLine can see the error.
void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
