/*
 * Formats a log line and passes it to the installed sink, or to standard error when there is none.
 */
#include "game/net/session_log.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::function<void(const std::string&)> gSink;
}

void sessionLog(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Cuts a longer line to 511 characters and the terminating zero.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (gSink) {
    gSink(line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}

void setSessionLogSink(std::function<void(const std::string&)> sink) { gSink = std::move(sink); }
