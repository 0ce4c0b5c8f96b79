// TEMPORARY STAND-IN for the terrain height field (its description record, its venue-load operations
// and its per-frame generator step). The terrain height field and its level-of-detail meshing replace
// this file. Until then: the description's grid size, tile vertices and world size are read for the
// tile span (the engine generator's block size), the colour map handed over is freed, no height array,
// tile or tile texture is made, and the per-frame step draws nothing.
#pragma once

#include <cstdint>

#include "engine/core/picture_decode_pixels.h"

struct qvu_HeightGen {
  float* heights;
  int32_t width;
  int32_t height;
  int32_t depth;
  uint8_t* colourMap;
  qvu_PaletteEntry* colourMapPalette;
  int16_t colourMapColours;
  int32_t colourMapWidth;
  int32_t colourMapHeight;
  int32_t colourMapRowLength;
  int16_t colourMapDepth;
  int16_t firstTile;
  int32_t cleared;
  int16_t setting0;   // set to 11
  int16_t setting1;   // set to 2
  int16_t setting2;
  int32_t setting3;   // set to 0
  int32_t setting4;   // set to eight times the tile span
  int32_t setting5;   // set to 5
  int16_t state;      // 17 after init, 34 once new, 0 after free
  // What the description gives (module state of the real height field).
  int32_t gridSize;
  int32_t tileVertices;
  float worldSize;
  int32_t tileSpan;
};

// Resets the record and reads the terrain description (file 5 of the current folder): fatal
// "qvu_InitHeightGen: qv_LoadExtFileData for heigth data error" / "qvu_InitHeightGen: Error in
// terrain description.".
void qvu_InitHeightGen(qvu_HeightGen* record);
void readHeightData(qvu_HeightGen* record);
void qvu_NewHeightGen(qvu_HeightGen* record);
void qvu_DoHeightGen(qvu_HeightGen* record);
void qvu_FreeHeightGen(qvu_HeightGen* record);
