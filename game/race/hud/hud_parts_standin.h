// TEMPORARY STAND-IN for two parts of the race HUD's overlays that the pop-ups, the standings, the name
// tags and the race limits use: the HUD overlay port gHudOverlayPort, which the race HUD's set-up
// creates over the game view with every slot of the race screen, and the race-over picture of its slot
// 38. The in-race HUD overlays replace this file. Until then nothing creates the port in a race (what
// writes into it only raises the engine's error code) and the race-over picture is a remembered name.
#pragma once

#include <string>

#include "engine/draw2d/overlay_port.h"

extern qv_OverlayPort gHudOverlayPort;

// Slot 38's picture (the race-over picture): the file name last set; empty when none.
void setRaceOverOverlayPicture(const char* fileName);
extern std::string gRaceOverPictureStandIn;
