// What the program shell's display set-up asks of the rooms above it. The owners fill the hooks when
// the game starts (game/app/init_game.cpp); an empty hook does nothing, so the display set-up runs on
// its own in tests.
#pragma once

#include <string_view>

struct ShellHooks {
  void (*setLevelFolderPath)(std::string_view levelName) = nullptr;  // the race world's level folder
};

extern ShellHooks gShellHooks;
