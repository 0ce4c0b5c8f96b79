// The dedicated host's window on screen, when a display exists: every shown control of the model
// (game/shell/host_controls.h) drawn at its place with the engine's built-in 8 x 7 font into a
// 670 x 600 frame in memory, which is shown on the main window; the mouse and keys work the controls.
//
// Labels and check boxes stand on white; buttons are raised boxes; edit boxes show their text (the
// password box one '*' a character) with a caret while they have the keys; a drop-down list shows its
// item and opens its list below on a click; list boxes show their lines from the top line in view,
// with a scroll bar the wheel and the bar's ends move. Clicks on buttons press them, clicks on check
// boxes toggle them and on list items select them; each then runs the control's command as the
// window procedure's commands do. A key only ever types into the edit box that has the keys (Enter,
// Tab or Escape give them up); a key's code never acts as a command.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kHostViewWidth = 670;
inline constexpr int kHostViewHeight = 600;

// Draws the controls into 670 x 600 RGB565 pixels (top row first).
void drawHostWindow(std::vector<uint16_t>& pixels);

// Starts showing the window on the main window; false (nothing shown) without a display, unless
// `evenHeadless` (tests on the offscreen driver).
bool startHostWindowView(bool evenHeadless = false);
bool hostWindowViewActive();
// Draws and shows the window when something changed since it was last shown.
void updateHostWindowView();
// Asks for a redraw at the next update (a paint message).
void invalidateHostWindowView();
void stopHostWindowView();

// Input in window pixels. Mouse button 1 is the left button.
void hostWindowMouseButton(int x, int y, int button, bool down);
void hostWindowWheel(int x, int y, int notches);
// A key that went down, by its virtual key code, with the shift key's state.
void hostWindowKey(uint8_t virtualKey, bool shift);
// The control that has the keys, 0 when none; the drop-down list that is open, 0 when none.
int32_t hostWindowFocus();
int32_t hostWindowOpenList();
