// Shared by the log's source files.
#pragma once

#include <cstdint>

namespace trace_log {

// Bytes as kilobytes; -1 stays -1 (unknown).
int32_t kilobytes(int32_t bytes);
// "<message> <month>/<day>/<year> <hh>:<mm>:<ss>" (seconds in steps of two) and an empty line.
void writeTimeLine(const char* message);

}  // namespace trace_log
