// The race screen's character text ports: the racer list of a network race waiting for its start, the
// producer's camera label line, three ports nothing draws into, and per race a network statistics line
// and the red port into which the sled simulation prints its speeds. Also the diagnostic displays
// that no path calls (health line, score board, radar, statistics and vector lines).
//
// Sizes are pixels (8 x 8 cells). SW, SH and TM are the used display's width, height and vertical
// margin (gViewSize); W and H the game view's size.
#pragma once

#include <cstdint>

#include "engine/draw2d/text_port.h"

// Created at program start by InitTextPortHud.
extern qv_TextPort gWaitingTextPort;      // 240 x 80 at (SW/2 - 136, H/4 + 128)
extern qv_TextPort gHudTextPort2;         // 192 x 96 at (SW/2 - 112, TM + 48)
extern qv_TextPort gHudTextPort3;         // 176 x 96 at (SW/2 + 80, TM + 48)
extern qv_TextPort gCameraLabelTextPort;  // SW - 8 x 16 at (1, SH - 16)
extern qv_TextPort gHudTextPort5;         // 200 x 128 at (SW/2 - 200, TM + 192)
extern qv_TextPort gHudTextPort6;         // 256 x 32 at (SW/2 - 104, TM + SH - 80)
// Created at every race set-up by prepareRaceTextPorts.
extern qv_TextPort gStatisticsTextPort;   // 224 x 24 at (SW/2 - 108, SH/2 + 12), black on black
extern qv_TextPort gSpeedTextPort;        // 224 x 160 at (0, SH/2 + 12), red on black

// A failed port operation ends the program with the operation's name and " error".
void InitTextPortHud();
// The two race ports (created again when a previous race left them); the speed port is current after.
void prepareRaceTextPorts();
// The race teardown's part: the two race ports released (those that exist).
void releaseRaceTextPorts();
// The program's end: every port of this file released (those that exist).
void releaseTextPortHud();

// The diagnostic displays that nothing calls. Each ends with a redraw of its port.
// " HEALTH: " and the local racer's health in three digits, on the current port.
void printHealthLine();
// The statistics port moved to (SW/2 - 160, SH/2), 320 wide, the screen filled black, then "SCORE BOARD"
// and one line per racer of the race order: place, name and score.
void printScoreBoard();
// While the own view or the chase camera is shown without the producer: each other racer with flag
// bit 2 within 200000 units as a 4 x 4 square in its slot colour around (W - 70, 66).
void drawRadar();
// The radar's screen point of a racer relative to the local racer (x, y of the square's corner); false
// when it lies beyond the radar's 60 pixels.
bool radarPoint(float dx, float dy, float heading, int32_t* x, int32_t* y);
// "FPS: " and the counters of the session on the statistics port; two counters reset after.
void printNetworkStatistics();
// "gMecul=%d mid=%d vec=%d %d %d" of five values of a session record, on the current port.
void printVectorLine();
