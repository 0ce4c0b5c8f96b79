// The start-up and closing screens: the splash (waits for Enter, Escape or the space bar), the logo,
// the version screen and the closing fade. Every wait runs on the clock service.
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"

extern qv_TextPort gVersionTextPort;

// The splash with picture set 1 (96 to 99) or 2 (150 to 153), then a wait for Enter, Escape or the
// space bar (read every 30 ms; a quit request ends the wait too). Nothing for a dedicated host without
// the race view, nor with "/host" or a valid "/join".
void showSplashScreen(bool firstSet);
void showLogoScreen();
void showVersionScreen(bool withText);
void fadeOutScreen();
// The end screen, which nothing in the game shows: common pictures 16, 17, 154 and 155 as the four
// quadrants of a 512 x 512 picture centred on the screen, drawn again every 30 ms; after the first 10
// seconds the keys are read until Enter (160), Escape (163) or the space bar, and that key is returned.
// A quit request ends the wait with 0; a dedicated host without the race view shows nothing (0).
uint8_t showEndScreen();

// The picture overlays (started by the start-up) and the version text port, released when they exist.
void startPictOverlays();
void releaseStartupScreens();
