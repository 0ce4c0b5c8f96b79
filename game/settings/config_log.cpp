/*
 * Formats each line into a 1024-byte buffer, which cuts longer text, then hands it to the
 * installed sink or, when none is set, prints it to stderr.
 */
#include "game/settings/config_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> current;
  return current;
}

}  // namespace

void configLog(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (sink()) {
    sink()(text);
  } else {
    std::fprintf(stderr, "config: %s\n", text);
  }
}

void setConfigLogSink(std::function<void(const std::string&)> newSink) { sink() = std::move(newSink); }
