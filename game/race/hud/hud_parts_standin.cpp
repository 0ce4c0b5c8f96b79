// TEMPORARY STAND-IN: see hud_parts_standin.h.
#include "game/race/hud/hud_parts_standin.h"

qv_OverlayPort gHudOverlayPort{};
std::string gRaceOverPictureStandIn;

void setRaceOverOverlayPicture(const char* fileName) { gRaceOverPictureStandIn = fileName != nullptr ? fileName : ""; }
