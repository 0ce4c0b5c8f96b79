/*
 * Manages a configuration's numbered text files of "venue,laps" lines: writes them with the
 * available venues, offers them in the host's list, opens them for editing and takes the next race
 * from the selected one. A name from the list is used as a file only when mapcycleFileNumber
 * recognises it. startDedicatedHost copies the controls into the settings, so the code here
 * selects list items first and calls it afterwards.
 */
#include "game/shell/map_cycle.h"

#include <cstdio>
#include <string_view>

#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_window.h"
#include "game/shell/shell_hooks.h"
#include "platform/child_programs.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace {

// Indexed by laps, giving the duration list's item: 1, 3, 5 and 9 laps are items 0 to 3, and -1
// marks counts without an item.
constexpr int32_t kLapItemForLaps[] = {-1, 0, -1, 1, -1, 2, -1, -1, -1, 3};

MapcycleEntry entryOf(std::string_view line) {
  MapcycleEntry entry;
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    entry.venue = std::string(line);
    return entry;
  }
  entry.venue = std::string(line.substr(0, comma));
  // Four characters at most cap laps at 9999, which still fits the 16-bit lap limit. "X,12a" gives
  // 12, and "X," gives 0.
  const std::string_view digits = line.substr(comma + 1, 4);
  int32_t laps = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    laps = laps * 10 + (c - '0');
  }
  entry.laps = laps;
  return entry;
}

// The level-name table's spelling of a venue (letter case ignored), "" when it holds none.
std::string tableName(const std::string& venue, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!venue.empty() && sameHostText(name, venue) && name.size() == trimmedHostText(venue).size()) return name;
  }
  return {};
}

bool writeNewFile(const std::string& name, const std::string& text) {
  return writeFileAtomically(platform::resolvePath(name), text);
}

// Makes the file with every available venue when it is missing or empty.
void fillWhenEmpty(const std::string& name) {
  if (platform::fileSize(name) > 0) return;
  writeNewFile(name, newMapcycleText());
}

}  // namespace

std::vector<MapcycleEntry> parseMapcycleText(const uint8_t* bytes, size_t size) {
  std::vector<MapcycleEntry> entries;
  bool commentSkipped = false;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && bytes[end] != '\n') ++end;
    size_t length = end - start;
    if (length > 0 && bytes[start + length - 1] == '\r') --length;
    if (length > kMapcycleLineCap) length = kMapcycleLineCap;
    const std::string_view line(reinterpret_cast<const char*>(bytes + start), length);
    start = end + 1;
    if (line.empty()) continue;
    // Before the first entry every '#' line is skipped; after an entry only one in a row is. The
    // lines "#a", "X", "#b", "#c" yield the entries X and #c.
    if (line.front() == '#' && (entries.empty() || !commentSkipped)) {
      commentSkipped = true;
      continue;
    }
    commentSkipped = false;
    entries.push_back(entryOf(line));
  }
  return entries;
}

std::string mapcycleFileName(int32_t number) { return gConfigName + "-mapcycle " + std::to_string(number) + ".txt"; }

std::string hostPlayerListFileName() { return gConfigName + "-playerlist.txt"; }

// Compares with each name built from the current gConfigName instead of reading the digits, so a
// path, another configuration's file or "01" for 1 gives -1.
int32_t mapcycleFileNumber(const std::string& name) {
  for (int32_t n = 0; n < kMapcycleFileCount; ++n) {
    if (name == mapcycleFileName(n)) return n;
  }
  return -1;
}

std::string newMapcycleText() {
  std::string text;
  if (gShellHooks.availableVenueNames == nullptr) return text;
  char line[96];
  for (const std::string& venue : gShellHooks.availableVenueNames()) {
    if (venue.empty()) continue;
    std::snprintf(line, sizeof line, "%.64s,%d\n", venue.c_str(), static_cast<int>(gGameSettings.host_laplimit));
    text += line;
  }
  return text;
}

void openHostFileInEditor(const std::string& name) {
  const std::string path = platform::resolvePath(name);
  // The tests run left to right, so the editor starts only when the others pass; if one fails, or
  // the start does, the path goes to the log list.
  if (currentHostCommandOrigin() == HostCommandOrigin::Window && !platform::isHeadless() &&
      platform::programOnPath("xdg-open") && platform::startChildProgram({"xdg-open", path})) {
    return;
  }
  insertHostListBoxLine(kHostListLog, ("Edit " + path).c_str());
}

void editMapcycleFile() {
  const std::string name = hostControlText(kHostListMapcycle).substr(0, 254);
  if (mapcycleFileNumber(name) < 0) return;  // only the files this program names
  fillWhenEmpty(name);
  openHostFileInEditor(name);
}

void editPlayerListFile() {
  const std::string name = hostPlayerListFileName();
  if (!platform::fileExists(name)) writeNewFile(name, "");
  openHostFileInEditor(name);
}

void fillMapcycleList() {
  bool any = false;
  for (int32_t n = 0; n < kMapcycleFileCount; ++n) {
    const std::string name = mapcycleFileName(n);
    if (!platform::fileExists(name)) continue;
    addHostItem(kHostListMapcycle, name.c_str());
    any = true;
  }
  // This also runs startDedicatedHost, so the other controls must already hold their values.
  if (!any) newMapcycleFile();
}

// Takes the lowest free number: with 0, 1 and 3 present it makes 2. When all are taken it makes
// nothing and returns kMapcycleFileCount.
int32_t newMapcycleFile() {
  int32_t number = 0;
  while (number < kMapcycleFileCount && platform::fileExists(mapcycleFileName(number))) ++number;
  if (number == kMapcycleFileCount) return number;
  const std::string name = mapcycleFileName(number);
  addHostItem(kHostListMapcycle, name.c_str());
  // The new name went to the end of the list: select it there, whatever the numbers before it.
  selectHostItemText(kHostListMapcycle, name);
  // Runs before the text is made, because newMapcycleText writes the lap limit that this reads
  // from the controls.
  startDedicatedHost();
  writeNewFile(name, newMapcycleText());
  openHostFileInEditor(name);
  return number;
}

void loadMapcycle() {
  GameSettings& s = gGameSettings;
  const std::string name = hostControlText(kHostListMapcycle).substr(0, 254);
  if (mapcycleFileNumber(name) >= 0 && !platform::fileExists(name)) writeNewFile(name, newMapcycleText());
  std::vector<uint8_t> bytes;
  if (mapcycleFileNumber(name) >= 0) platform::readWholeFile(name, bytes);
  const std::vector<MapcycleEntry> entries = parseMapcycleText(bytes.data(), bytes.size());
  const std::vector<std::string> names =
      gShellHooks.levelNames != nullptr ? gShellHooks.levelNames() : std::vector<std::string>{};

  std::string venue;
  int32_t laps = s.host_laplimit;
  if (!entries.empty()) {
    // The cycle's start: the first entry, when it names a known venue.
    venue = tableName(entries.front().venue, names);
    if (!venue.empty()) laps = entries.front().laps;
    // Entries after the current venue are tried in order, passing over unknown ones: with A, B, C
    // at A and B unknown, C is next. When the current venue is last or not listed, the loop finds
    // nothing and the first entry stays, so the cycle wraps.
    size_t current = 0;
    while (current < entries.size() && !sameHostText(entries[current].venue, s.host_venue)) ++current;
    for (size_t i = current + 1; i < entries.size(); ++i) {
      const std::string next = tableName(entries[i].venue, names);
      if (!next.empty()) {
        venue = next;
        laps = entries[i].laps;
        break;
      }
    }
  }
  if (venue.empty()) venue = s.host_venue;  // no known venue to go to: the current one stays

  std::snprintf(s.host_venue, sizeof s.host_venue, "%s", venue.c_str());
  HostSessionRace race;
  race.venue = venue;
  if (gShellHooks.setSessionRace != nullptr) gShellHooks.setSessionRace(race);
  if (gShellHooks.setLevelFolderPath != nullptr) gShellHooks.setLevelFolderPath(venue);
  selectHostItemText(kHostListVenue, s.host_venue);
  s.host_laplimit = static_cast<int16_t>(laps);
  // Counts without an item fall back to item 2, so 7 laps selects the item for 5.
  const int32_t lapItem = laps >= 0 && laps < 10 && kLapItemForLaps[laps] >= 0 ? kLapItemForLaps[laps] : 2;
  selectHostItem(kHostListDuration, lapItem);
  // Comes last, because it copies the controls into the settings and would otherwise bring back
  // the old venue and laps.
  startDedicatedHost();
}
