// The saved-games menu (screen 4) of the older page system: three sub-pages (1 the tabs, 2 the list of
// saved games with load and delete, 3 the game in memory with its information and play). The list
// shows each saved game's whole name (its venue localized, then the date and time it was saved), as
// much of it as the list's width holds, and keeps the file name of each line: loading and deleting use
// that name, so every listed game loads and a delete never hits another file. File names with
// separators are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sub-page shown: 1, 2 or 3; 2 at program start, kept across visits.
extern int16_t gSavedGamesSubPage;
// The remembered highlighted row of each sub-page (-1 none).
extern int16_t gSavedGamesRows[3];
// The file name (in "Saved games") of each line of the saved-games list.
extern std::vector<std::string> gSavedGameFiles;

// Screen 4's handler: the current sub-page, then the menu title.
void runGameMenu();
// Refills the saved-games list from the folder.
void listSavedGames();
// Fills the information list of sub-page 3: the venue, racers, computer riders and length of the
// race in the replay buffers, or "No game".
void showSavedGameInfo();
// "Saved games\<file>" of list line n; empty for no such line.
std::string savedGamePath(int16_t line);
