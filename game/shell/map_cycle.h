// The dedicated host's map cycles and player list: the text files the operator edits.
//
// A map-cycle file is "<configuration name>-mapcycle N.txt" (N 0 to 9) in the game root: lines of a
// venue name, a comma and a lap count ("%s,%d"); '#' starts a comment line (every one before the
// first entry, and one between entries, is skipped). The player list is "<configuration
// name>-playerlist.txt"; the session code reads it. Files this program makes are written atomically.
//
// The editor: from the window, with a display and `xdg-open` on PATH, the file is opened with it
// (started without a shell, the path as its one argument); otherwise, and for every console command,
// the file's full path is put into the log list instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MapcycleEntry {
  std::string venue;
  int32_t laps = 3;  // 3 when the line has no comma
};

inline constexpr int kMapcycleFileCount = 10;
inline constexpr size_t kMapcycleLineCap = 255;  // longer lines are cut

// Reads the entries of a map-cycle file's bytes (lines end with LF or CR LF). The laps are the
// decimal digits among the first four characters after the first comma (0 without any).
std::vector<MapcycleEntry> parseMapcycleText(const uint8_t* bytes, size_t size);

// "<configuration name>-mapcycle N.txt"; "<configuration name>-playerlist.txt".
std::string mapcycleFileName(int32_t number);
std::string hostPlayerListFileName();
// The number of a map-cycle file name of this configuration, -1 for any other name.
int32_t mapcycleFileNumber(const std::string& name);

// The text of a new map-cycle file: one line per available venue with host_laplimit laps.
std::string newMapcycleText();

// The file named by the map-cycle list's selection, made with every available venue when it is
// missing or empty; then opened in the editor.
void editMapcycleFile();
// The player-list file, made empty when missing; then opened in the editor.
void editPlayerListFile();
// Lists the map-cycle files 0 to 9 that exist; when none does, makes one (newMapcycleFile).
void fillMapcycleList();
// Makes the first missing map-cycle file (every available venue), adds it to the list and selects it,
// reads the controls into the settings (startDedicatedHost) and opens the file in the editor. Answers
// its number, or 10 (and does nothing) when files 0 to 9 all exist.
int32_t newMapcycleFile();
// The next venue of the selected map cycle after host_venue: into host_venue, the session race and the
// level folder, its laps into host_laplimit and the lap list; then startDedicatedHost. When the
// current venue is not in the file (or nothing valid follows it) the cycle starts again at its first
// entry; when that names no known venue, the current venue and laps stay.
void loadMapcycle();

// Opens a file this program made in the editor, or logs its full path (see above).
void openHostFileInEditor(const std::string& name);
