// The front end's 3D view and display sled skins, the way out of the program from the front end, and
// the release of the front-end scene and its text ports at exit.
#pragma once

#include <cstdint>

// Renders the display sled's view (nothing on a dedicated host without the race view); an engine error
// that the overflow recovery leaves ends the program.
void renderMenuViewPort();
// The display sled and rider in skin n: the rider wears suit n - 3 (the player's own skin first), the
// sled the skin of the current model.
void setMenuSledSkin(int32_t n);
// The skin by the skin mode: 0 the player's own skin when there is one; 0 without it and 1 to 4 the
// player colour's suit; above 4 nothing.
void chooseMenuSledSkin();
extern int16_t gMenuSkinMode;

// The display choices a graphics page leaves pending (-1: none), applied by quitGame before the
// configuration is written; a renderer of 0 stands for the renderer running now.
struct PendingDisplayChoice {
  int16_t width = -1;
  int16_t height = -1;
  int16_t depth = -1;
  int16_t renderer = -1;
};
extern PendingDisplayChoice gPendingDisplayChoice;
// Leaves the program from the front end to start again with the pending display choices: they are
// stored, the configuration written, a restart requested and the normal exit taken.
[[noreturn]] void quitGame();

// At exit: the menus, the display sled, the menu world and view, the menu pictures, the menu sprites'
// entries and both overlay ports, then releaseMenuTextPorts.
void releaseMenuScene();
// The six text ports that were created and the menu edit control.
void releaseMenuTextPorts();
