// TEMPORARY STAND-IN for the software video layer's start, mode list, display palette and display
// release, which the software renderer's issue replaces (with its surfaces, SDL presentation and mode
// enumeration). The video driver switch calls them; they keep the least it relies on.
#pragma once

#include <cstdint>

struct qvu_VideoMode;
struct qvu_PaletteEntry;

// 106 for a null mode; fills the display record's size, depth and exclusive flag from the mode and
// marks it valid (no surface exists).
void qvu_InitSoftwareVRAM(qvu_VideoMode* mode);
// 106 for null pointers; a new list (std::malloc) holding only the end entry, count 0.
void qvu_GetQARVSoftResolutions(qvu_VideoMode** list, int32_t* count);
// 106 for null entries; with a display depth of 8, stores `count` entries from `first` on in the
// display palette (entries outside 0..255 are left out).
void qvu_SetPaletteEntries(int16_t first, int16_t count, const qvu_PaletteEntry* entries);
// The display palette that qvu_SetPaletteEntries fills (256 entries).
const qvu_PaletteEntry* qvu_DisplayPalette();
// Nothing to give up or take back.
void qvu_DDKillVRAM();
void qvu_DDRestoreVRAM();
