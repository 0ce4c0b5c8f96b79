// TEMPORARY STAND-IN for the race's received chat queue, gReceivedChat, which the session fills and
// the race's message lines and the chat room empty. The HUD's message lines replace this file. Until
// then it is only the record: nothing fills or shows it; opening the session socket empties it.
#pragma once

#include <cstdint>

struct ReceivedChatLine {
  char senderName[17] = {};
  char text[64] = {};
  int16_t senderSlot = -1;
};

struct ReceivedChat {
  ReceivedChatLine lines[5];
  int32_t count = 0;
};

extern ReceivedChat gReceivedChat;
