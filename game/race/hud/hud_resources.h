// The HUD's program-wide resources: the two font sheets of the standings name tags, decoded from the
// menu texts' folder whenever the menu texts are loaded, and the credits scroller that is made with
// them (through the race's hooks; the front end fills them).
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;

// A decoded font sheet: glyph cells of 11 x 14 pixels, 16 to a row, from character 32.
struct HudFontSheet {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int16_t depth = 0;
  qvu_PaletteEntry* palette = nullptr;
  int32_t paletteSize = 0;
  int16_t textureMode = 0;
  bool prepared = false;  // decoded, reduced and its palette prepared
};

extern HudFontSheet gHudFontSheetA;  // the file with the number 2 of the current folder
extern HudFontSheet gHudFontSheetB;  // the file at position 2

// Releases what was loaded, makes the credits scroller, then loads both sheets from the current
// folder. Failures end the program with the step's text; a failed reduction to 8 bits leaves that
// sheet unprepared and stops.
void loadHudResources();
// Deletes the credits scroller and frees both sheets.
void releaseHudResources();
