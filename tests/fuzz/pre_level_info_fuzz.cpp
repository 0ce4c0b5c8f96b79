// Fuzz entry point of the pre-level info reader: any bytes are read into the venue's pre-level flag.
// A key-0 line without its value leaves through the quit point; nothing else may stop the reader.
#include <cstddef>
#include <cstdint>

#include "engine/base/quit.h"
#include "game/world/pre_level_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gPreLevelFlag = 0;
  try {
    parsePreLevelInfo(reinterpret_cast<const char*>(data), size);
  } catch (const QuitProgram&) {
  }
  return 0;
}
