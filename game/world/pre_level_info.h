// A venue's pre-level info: file 1 of its "misc" folder, read when the venue is selected in the menus.
//
// The text is lines ended by carriage returns and line feeds. A line beginning with '#' is a comment.
// Every other line starts with a key ("%u"); only key 0 is used, and its line must carry a second
// number ("%u %d"), which becomes gPreLevelFlag. Lines whose first word is not a number, and lines of
// other keys, are ignored. A key-0 line without its second number ends the program ("Format error in
// PreLevelInfo file!").
#pragma once

#include <cstddef>
#include <cstdint>

// Non-zero for a venue without its backdrop and weather: the backdrop is created hidden, the race
// set-up clears the weather and the host page disables its weather option. Reset to 0 by every
// venue selection.
extern int32_t gPreLevelFlag;

// Reads the lines of text[0 .. length) (a zero byte also ends it) into gPreLevelFlag.
void parsePreLevelInfo(const char* text, size_t length);

// When the current folder holds a file named "1" (any extension), loads and parses it; otherwise
// gPreLevelFlag keeps its value. A file that cannot be loaded ends the program
// ("qv_LoadExtFileData for PreLevelInfo error").
void readPreLevelInfo();
