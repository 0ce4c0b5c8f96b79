/*
 * Loads the info file whole and scans its lines for the one setting it feeds, a global flag. The
 * reader deals with the file and its errors, then hands a private copy of the text to the parser,
 * which needs no file.
 */
#include "game/world/pre_level_info.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "game/world/text_lines.h"

int32_t gPreLevelFlag = 0;

void parsePreLevelInfo(const char* text, size_t length) {
  forEachTextLine(text, length, [](std::string_view line) {
    if (line.front() == '#') return;
    double values[2] = {};
    const int read = scanLineNumbers(line, "ud", values);
    // "1 5" is dropped for its key, "0 1" sets the flag to 1. With several key-0 lines the last
    // one wins.
    if (read == 0 || values[0] != 0.0) return;
    if (read < 2) FatalClientError("Format error in PreLevelInfo file!");
    gPreLevelFlag = static_cast<int32_t>(values[1]);
  });
}

void readPreLevelInfo() {
  const int32_t index = qvu_FindExtFileIndex("1", true);
  if (index < 0) return;
  uint8_t* data = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileData(index, &data, &length);
  if (gErrorCode != 0 || length < 0) {
    std::free(data);
    FatalClientError("qv_LoadExtFileData for PreLevelInfo error");
  }
  // The extra byte keeps the text zero-terminated and the buffer non-empty even for a file of
  // length 0.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  if (length > 0 && data != nullptr) std::memcpy(text.data(), data, static_cast<size_t>(length));
  std::free(data);
  parsePreLevelInfo(text.data(), static_cast<size_t>(length));
}
