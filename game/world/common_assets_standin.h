// TEMPORARY STAND-IN for the race world's start-up part that is not built yet: the menu graphics. The
// level selection with its front-end scene replaces this file. Until then it makes nothing (the menu
// graphics' texture band is empty: the first level-texture id is the highest common texture or sprite id
// below 1000).
#pragma once

#include <cstdint>

// The menu graphics and menus (the flag: a second set-up).
void setUpMenuGraphics(bool again);
