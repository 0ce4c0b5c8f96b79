/*
 * Checks venue names before they enter a path, and formats log lines that go to an installed sink
 * or, without one, to standard error.
 */
#include "game/world/venue_name.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/world/level_log_sink.h"

bool isSafeVenueName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const size_t length = std::strlen(name);
  if (length > kLevelNameMax) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

namespace {
// Built on first use, so logging also works from other static initialisers.
LevelLogSink& sink() {
  static LevelLogSink s;
  return s;
}
}  // namespace

void setLevelLogSink(LevelLogSink s) { sink() = std::move(s); }

void levelLog(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  // A longer message is cut to 511 characters and still ends with a zero.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (sink()) {
    sink()(text);
  } else {
    std::fprintf(stderr, "levels: %s\n", text);
  }
}
