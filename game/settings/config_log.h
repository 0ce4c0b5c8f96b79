// The configuration's log lines (read and write failures, passwords that could not be opened or
// sealed). They go to the standard error stream; tests may catch them. A line never holds a
// password or a sealed value.
#pragma once

#include <functional>
#include <string>

void configLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where the lines go (an empty function: back to the standard error stream).
void setConfigLogSink(std::function<void(const std::string&)> sink);
