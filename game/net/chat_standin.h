// TEMPORARY STAND-IN for two routines of the network chat that the race's message lines call: sending a
// chat line to every player (SendChatText) and the chat line wrapper (WrapChatText). The network race
// replaces SendChatText and the lobby's chat the wrapper. Until then a sent line goes nowhere (it is
// only kept, for tests), and the wrapper cuts the text into lines of exactly the width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sends a chat line to all players (at most 63 characters): kept in gSentChatStandIn.
void SendChatText(const char* text);
extern std::vector<std::string> gSentChatStandIn;

// Fills up to `lines` starts of display lines of `width` characters in `text` (the rest null); the
// last start holds the whole remainder.
void WrapChatText(int32_t lines, int32_t width, char* text, char** starts);
