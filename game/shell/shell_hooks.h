// What the program shell asks of the rooms above it. The owners fill the hooks when the game starts
// (game/app/init_game.cpp, game/world/host_window_link.h); an empty hook does nothing or answers
// nothing, so the shell runs on its own in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The session race's values the dedicated host's window sets; an empty one stays as it is.
struct HostSessionRace {
  std::optional<std::string> venue;
  std::optional<int16_t> raceStyle;            // 0 lap race, 1 stunts (the field after it becomes 0)
  std::optional<int16_t> finishTimeoutChoice;  // 0-5
  std::optional<uint8_t> laps;
  std::optional<uint8_t> maxRacers;
  std::optional<uint8_t> weather;
  std::optional<int16_t> scoreLimitChoice;     // the stunt field: 0 with a time limit, else 0-4
  std::optional<int32_t> timeLimit;            // seconds
};

struct ShellHooks {
  void (*setLevelFolderPath)(std::string_view levelName) = nullptr;  // the race world's level folder
  // The level-name table's names, without the free entries.
  std::vector<std::string> (*levelNames)() = nullptr;
  // The names of the venue table's available venues, by venue id.
  std::vector<std::string> (*availableVenueNames)() = nullptr;
  // Puts the window's values into the network session's race parameters.
  void (*setSessionRace)(const HostSessionRace& values) = nullptr;
  // The network session, its race and its players as lines for the console's status; none when empty.
  std::vector<std::string> (*sessionStatus)() = nullptr;
};

extern ShellHooks gShellHooks;
