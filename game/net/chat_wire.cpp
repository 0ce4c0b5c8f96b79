/*
 * Carries chat lines between the programs of a session. SendChatText builds a zeroed fixed-size
 * message with the own slot as sender and passes it to the reliable delivery with the repeat count
 * and interval from the message table. HandleChatText appends a received line to gReceivedChat,
 * copying the sender's name at arrival, so the line does not depend on the player table
 * afterwards. Text in both directions goes through one bounded copy.
 */
#include "game/net/chat_wire.h"

#include <cstring>

#include "game/net/reliable_delivery.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/race/hud/message_lines.h"

namespace {

// Copies at most size - 1 bytes of a possibly unterminated source and terminates the target.
void copyBounded(char* to, size_t size, const char* from, size_t available) {
  size_t n = 0;
  // size must be at least 1, or size - 1 wraps and the limit is lost.
  const size_t limit = available < size - 1 ? available : size - 1;
  while (n < limit && from[n] != '\0') {
    to[n] = from[n];
    ++n;
  }
  // n is at most size - 1, so at least one zero is written; clearing the whole rest also removes
  // what an earlier line left in a reused inbox entry.
  std::memset(to + n, 0, size - n);
}

}  // namespace

void SendChatText(const char* text) {
  uint8_t message[kChatMessageSize] = {};
  message[kFrameType] = kMsgChatText;
  message[kFrameSender] = static_cast<uint8_t>(gOwnSessionSlot);
  if (text != nullptr) {
    copyBounded(reinterpret_cast<char*>(message + kChatTextOffset), kChatTextMax + 1, text, kChatTextMax);
  }
  const SessionMessageInfo& info = *findSessionMessage(kMsgChatText);
  SendReliableMessage(message, static_cast<uint16_t>(kChatMessageSize), kTargetOthers, info.transmissions,
                      info.intervalMs, true, false);
}

void HandleChatText(const uint8_t* message, const SessionAddress&) {
  if (gReceivedChat.count >= kReceivedChatCapacity) return;
  if (gReceivedChat.count < 0) gReceivedChat.count = 0;
  ReceivedChatLine& line = gReceivedChat.lines[gReceivedChat.count];
  copyBounded(line.text, sizeof line.text, reinterpret_cast<const char*>(message + kChatTextOffset),
              kChatMessageSize - kChatTextOffset);
  const uint8_t sender = message[kFrameSender];
  // The slot comes from the message, so it is checked before it indexes the player table.
  if (sender <= kDedicatedHostSlot) {
    copyBounded(line.senderName, sizeof line.senderName, gSessionPlayers[sender].name,
                sizeof gSessionPlayers[sender].name);
    line.senderSlot = static_cast<int16_t>(sender);
  } else {
    copyBounded(line.senderName, sizeof line.senderName, "unknown", 8);
    line.senderSlot = -1;
  }
  ++gReceivedChat.count;
}
