// What the race world asks of the rooms above it (the race session, the front end, network play).
// Their owners fill the hooks when the game starts (game/app/init_game.cpp); an empty hook gives the
// answer its comment states, so the race world runs on its own in tests and before those parts exist.
#pragma once

struct WorldHooks {
  void (*loadHudResources)() = nullptr;  // the race session's HUD resources, loaded with the menu texts; empty: nothing
};

extern WorldHooks gWorldHooks;
