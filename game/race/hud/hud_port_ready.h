// What the pop-ups, standings and name tags check before they write into the race HUD's overlay port:
// that the port exists (a machine that does not draw the race never creates it), and that a slot has a
// picture (a picture missing from the data leaves its slot unwritten instead of raising an engine
// error).
#pragma once

#include "game/race/hud/hud_overlays.h"

inline bool hudPortReady() { return gHudOverlayPort.state == 34; }

// Writes the slot's record when it has a picture.
inline void writeHudSlot(int32_t slot, qv_Overlay* overlay) {
  if (overlay->texture >= 0) qv_SetOverlayInfo(slot, overlay);
}
