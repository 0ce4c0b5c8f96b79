// TEMPORARY STAND-IN: see terrain_standin.h.
#include "game/world/terrain_standin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/ext_files.h"
#include "engine/core/game_hooks.h"
#include "game/shell/text_utils.h"
#include "game/world/level_archive.h"

// The record is overwritten, not freed, so colour map buffers it still holds must be released
// first with qvu_FreeHeightGen.
void qvu_InitHeightGen(qvu_HeightGen* record) {
  if (record == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  *record = qvu_HeightGen{};
  record->width = record->height = record->depth = -1;
  record->setting0 = -1;
  record->state = 17;
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileDataFromID(static_cast<int32_t>(LevelArchiveFileId::kTerrainDescription), &bytes, &length);
  if (gErrorCode != 0) {
    std::free(bytes);
    FatalClientError("qvu_InitHeightGen: qv_LoadExtFileData for heigth data error");
  }
  // The copy gives each line a terminated string for strtof and lets the file buffer go before
  // parsing.
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  std::free(bytes);
  float values[3] = {0, 0, 0};
  int found = 0;
  size_t start = 0;
  while (start < text.size() && found < 3) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A carriage return and line feed pair yields an empty line in between, which is skipped here
    // like the '#' lines.
    if (line.empty() || line[0] == '#') continue;
    char* stop = nullptr;
    // Only the number at the start of the line counts; text after it is ignored.
    const float value = std::strtof(line.c_str(), &stop);
    if (stop == line.c_str()) FatalClientError("qvu_InitHeightGen: Error in terrain description.");
    values[found++] = value;
  }
  if (found < 3) FatalClientError("qvu_InitHeightGen: Error in terrain description.");
  // The order of the number lines is fixed: grid size, vertices per tile side, world size.
  record->gridSize = static_cast<int32_t>(values[0]);
  record->tileVertices = static_cast<int32_t>(values[1]);
  record->worldSize = values[2];
  const int32_t cells = record->tileVertices - 1;
  // At least two grid samples are needed, since the cell size divides by gridSize - 1.
  if (record->gridSize < 2 || cells < 1) FatalClientError("qvu_InitHeightGen: Error in terrain description.");
  const float cell = record->worldSize / static_cast<float>(record->gridSize - 1);
  // For 257 samples, 17 vertices and a world size of 6400, a cell is 25 and the span 16 * 25 =
  // 400; fractions are cut off.
  record->tileSpan = static_cast<int32_t>(static_cast<float>(cells) * cell);
}

void readHeightData(qvu_HeightGen*) {}

void qvu_NewHeightGen(qvu_HeightGen* record) {
  if (record == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  std::free(record->colourMap);
  std::free(record->colourMapPalette);
  // Cleared so that a later qvu_FreeHeightGen does not free the same buffers again.
  record->colourMap = nullptr;
  record->colourMapPalette = nullptr;
  record->state = 34;
}

void qvu_DoHeightGen(qvu_HeightGen*) {}

void qvu_FreeHeightGen(qvu_HeightGen* record) {
  // A null record is accepted quietly here, while qvu_InitHeightGen and qvu_NewHeightGen raise an
  // error.
  if (record == nullptr) return;
  std::free(record->colourMap);
  std::free(record->colourMapPalette);
  record->colourMap = nullptr;
  record->colourMapPalette = nullptr;
  record->state = 0;
}
