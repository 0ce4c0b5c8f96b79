// Chat lines on the wire (type 0, 76 bytes, reliable: five transmissions 1 s apart): bytes 12-75 hold
// the text, at most 63 characters, zero-terminated and zero-padded. A received line goes into the
// race's five-line inbox (gReceivedChat, game/race/hud/message_lines.h), which the race's message lines
// and the chat room read and empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr size_t kChatMessageSize = 76;
inline constexpr size_t kChatTextOffset = 12;
inline constexpr size_t kChatTextMax = 63;

// Sends the text (cut to 63 characters; null sends an empty line) to every other player, reserved
// players not included.
void SendChatText(const char* text);
// A received line: dropped when five unread lines wait; otherwise stored (64 bytes, always
// terminated) with the sender's name from the player table, or "unknown" and slot -1 for a sender
// outside slots 0-8.
void HandleChatText(const uint8_t* message, const SessionAddress& from);
