// The race results table (screen 13), shown after a plain race: one line per racer in race order with
// position, name, laps, race time, best lap and stunt score, each in its racer slot's colour. Back (or
// Escape) goes to the single-play menu. Also returnToMenu, which brings the player from a race or a
// replay back to the menu it came from, and the racer slots' colours.
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/controls.h"

struct GameObject;

// The colour of each racer slot 0 to 7 (the results lines, the championship lists and the network
// pages mark lines with them).
inline constexpr int kSlotColourCount = 8;
extern const ControlColor gSlotColours[kSlotColourCount];

// The results text has been built for this visit of the table.
extern uint8_t gResultsFilled;
// The table's highlighted row (0 back, 1 the results text, 2 save; -1 none).
extern int16_t gResultsRow;

// Screen 13's handler, once a frame.
void showResultsTable();

// The line of the racer at a position, "  %d  %-16.16s   %d   %8.8s   %8.8s %7d": position, name, laps,
// the race time and the best lap (each "-" when the racer has none) and the stunt score. In the stunt
// contest (gRaceStyle 1) the racer's bestLap is first overwritten with its finish time, or 0 when it
// has not finished.
std::string resultsLine(int32_t position, GameObject* racer);
// The results text anew: one line per member of the race, positions 1 up.
void fillResultsTable();

// From a race or replay back to the menus: after a replay the saved-games page, after a championship
// race the championship page, else the single-play menu; in every case a new free-for-all team
// manager, the sounds stopped, the menus active with the held key ignored, the race ended and the
// menu music chosen.
void returnToMenu();

// The table's state at program start.
void resetResultsTable();
