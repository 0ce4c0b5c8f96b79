// Keys and mouse input put into the event queue as if typed and moved: the program's key script (a
// test aid beside RACING_QUIT_AFTER_FRAMES) drives the menus of a real run with them.
#pragma once

#include <string>

namespace platform {

// The game's scan code of a key name: SDL's key names ("Return", "Escape", "Tab", "Down", "A", "F1" ...,
// any letter case), or a decimal scan code from 1 to 255. 0 when the name is neither.
int scanCodeFromKeyName(const std::string& name);
// A key-down or key-up event of a game scan code in the event queue; false when it could not be queued.
bool queueKeyEvent(int scanCode, bool down);
// A relative mouse movement in the event queue; false when it could not be queued.
bool queueMouseMotion(int dx, int dy);
// The left mouse button going down or up; false when it could not be queued.
bool queueLeftButton(bool down);

}  // namespace platform
