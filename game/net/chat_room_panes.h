// The key handling of the chat room's list panes 2 to 6: the keyboard and mouse selection over the
// pane's 11 controls, Select on a tab control switches panes (the selection carried into the new
// pane's list), Select on the leave control or Escape opens the leave-race question.
#pragma once

#include <cstdint>

inline constexpr uint8_t kChatKeySelect = 160;
inline constexpr uint8_t kChatKeyEscape = 163;

// One frame of pane `pane` (2 to 6): `keyTyped` whether a key was read this frame, `keyCode` that key,
// `selection` the pane's selected control (gChatControl; read and written), `paneChanged` the flag the
// frame hands over once after a pane switch (the selection then starts on the chat edit line). Returns
// whether the frame acted on Select or Escape (the chat room does not use it).
bool ChatPaneKeyHandler(int32_t pane, bool keyTyped, uint32_t time, uint8_t keyCode, int16_t* selection,
                        bool paneChanged);

// The pane that control `control` of pane `pane` (2 to 6) leads to; 0 for the pane's own tab and for
// any control that is not a tab.
int32_t chatPaneTabTarget(int32_t pane, int16_t control);

// Switches to pane `to`, carrying the keyboard selection from pane `from`'s control list into the new
// one. Pane 1 entered from pane 2 or 3 restarts the world-record ticker.
void switchChatPane(int32_t from, int32_t to, int16_t* selection);

// Opens the leave-race question whose yes leaves the network session.
void openChatLeaveDialog();
