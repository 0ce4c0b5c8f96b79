// The session's log lines: reliable messages dropped because the table is full, and the like. They go
// to the standard error stream; tests may catch them. (The host's "Message sending failed" line goes to
// the standard output as it always has.)
#pragma once

#include <functional>
#include <string>

void sessionLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where the lines go (an empty function: back to the standard error stream).
void setSessionLogSink(std::function<void(const std::string&)> sink);
