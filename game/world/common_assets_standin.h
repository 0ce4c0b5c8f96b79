// TEMPORARY STAND-IN for the race world's start-up parts that are not built yet: the effect quads'
// alpha steps and the menu graphics. The effect quads and the level selection with its front-end scene
// replace this file. Until then both make nothing (the menu graphics' texture band is empty: the first
// level-texture id is the highest common texture or sprite id below 1000).
#pragma once

#include <cstdint>

void InitAlphaSteps();
// The menu graphics and menus (the flag: a second set-up).
void setUpMenuGraphics(bool again);
