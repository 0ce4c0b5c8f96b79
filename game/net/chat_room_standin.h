// TEMPORARY STAND-IN for the chat room, until the chat room is built: entering it only counts the
// call; its page (screen 20) polls the session and, on Escape, opens the leave-race question whose yes
// leaves the session. The chat room's current pane is only kept.
#pragma once

#include <cstdint>

void EnterChatRoom();
void ChatRoomFrame();
extern int32_t gChatRoomEntries;
extern int16_t gChatPane;
