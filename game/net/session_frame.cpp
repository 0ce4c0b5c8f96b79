/*
 * Describes every message type once in a constant table and answers lookups and length checks from
 * it. A 256-entry index, built at compile time, turns a type byte into a table position, so a
 * lookup costs one array read. frameIsWhole uses that lookup to turn away unknown types and short
 * frames before a caller reads beyond the header. No function here keeps state between calls.
 */
#include "game/net/session_frame.h"

#include <initializer_list>

namespace {

// Builds the mask that stateActsOn tests, one bit per session state: states({5, 7}) gives 32 + 128
// = 160. The mask has 16 bits, so a state above 15 would be lost in the cast.
constexpr uint16_t states(std::initializer_list<int> list) {
  uint16_t mask = 0;
  for (int s : list) mask = static_cast<uint16_t>(mask | (1u << s));
  return mask;
}

constexpr uint8_t kHost = kSentByHost;
constexpr uint8_t kClient = kSentByClient;
constexpr uint8_t kBoth = kSentByHost | kSentByClient;
using D = SessionDelivery;

// Keep the rows in ascending type order, because sessionMessageTable hands the array out as it
// stands. Each type may have one row only: the index would keep just the last of two. A states
// value of 0 makes stateActsOn false in every state.
constexpr SessionMessageInfo kTable[] = {
    {kMsgChatText, "ChatText", 76, kBoth, D::Reliable, 5, 1000, states({5, 7})},
    {kMsgRaceStartTime, "RaceStartTime", 16, kHost, D::Reliable, 7, 750, states({7})},
    {kMsgRiderState, "RiderState", 24, kBoth, D::Plain, 0, 0, states({7})},
    {kMsgStartSignal, "StartSignal", 12, kHost, D::Plain, 0, 0, states({6, 7})},
    {kMsgClientNotice6, "(type 6)", 8, kClient, D::Plain, 0, 0, 0},
    {kMsgRaceRoster, "RaceRoster", 720, kHost, D::Plain, 0, 0, states({5, 6})},
    {kMsgReadyReport, "ReadyReport", 12, kClient, D::Plain, 0, 0, states({6})},
    {kMsgGoSignal, "GoSignal", 8, kHost, D::Plain, 0, 0, states({6})},
    {kMsgGameEventToHost, "GameEventToHost", 24, kClient, D::Queued, 0, 0, states({7})},
    {kMsgGameEventToAll, "GameEventToAll", 24, kHost, D::Queued, 0, 0, states({7})},
    {kMsgGameEventAck, "GameEventAck", 12, kBoth, D::Queued, 0, 0, states({7})},
    {kMsgTimeSyncRequest, "TimeSyncRequest", 28, kClient, D::Plain, 0, 0, states({5, 6, 7})},
    {kMsgTimeSyncAnswer, "TimeSyncAnswer", 28, kHost, D::Plain, 0, 0, states({5, 6, 7})},
    {kMsgClientNotice17, "(type 17)", 8, kClient, D::Plain, 0, 0, 0},
    {kMsgSessionSettings, "SessionSettings", 176, kHost, D::Reliable, 5, 1000, states({2, 5})},
    {kMsgPlayerTable, "PlayerTable", 728, kHost, D::Reliable, 5, 1000, states({2, 5})},
    {kMsgBundle, "Bundle", 14, kBoth, D::Plain, 0, 0, states({7})},
    {kMsgShortEventToHost, "ShortEventToHost", 14, kClient, D::Queued, 0, 0, states({7})},
    {kMsgShortEventToAll, "ShortEventToAll", 14, kHost, D::Queued, 0, 0, states({7})},
    {kMsgHostInfo, "HostInfo", 232, kHost, D::Plain, 0, 0, states({5})},
    {kMsgMatchOver, "MatchOver", 14, kHost, D::Reliable, 5, 1000, states({4})},
    // Never sent; its handler reads the results layout of type 116.
    {kMsgResultsUnsent25, "(type 25)", 536, 0, D::Never, 0, 0, states({2, 5})},
    {kMsgRaceStandings, "RaceStandings", 216, kHost, D::Plain, 0, 0, states({4})},
    {kMsgJoinRequest, "JoinRequest", 112, kClient, D::Plain, 0, 0, states({5, 6, 7})},
    {kMsgJoinAnswer, "JoinAnswer", 28, kHost, D::Direct, 0, 0, states({2})},
    {kMsgLeaveRequest, "LeaveRequest", 10, kClient, D::Plain, 0, 0, states({5, 6, 7})},
    {kMsgLeaveConfirm, "LeaveConfirm", 8, kHost, D::Direct, 0, 0, states({3})},
    {kMsgLanQuery, "LanQuery", 12, kClient, D::Broadcast, 0, 0, states({5, 6, 7})},
    {kMsgLanInfo, "LanInfo", 76, kHost, D::Broadcast, 0, 0, states({1})},
    {kMsgPlayerStatusReport, "PlayerStatusReport", 36, kClient, D::Plain, 0, 0, states({5, 6, 7})},
    {kMsgStatusAnswer, "StatusAnswer", 8, kHost, D::Plain, 0, 0, states({5})},
    {kMsgHostAbandon, "HostAbandon", 8, kHost, D::Plain, 0, 0, states({2, 3, 4, 5, 7})},
    {kMsgAck, "Ack", 8, kBoth, D::Ack, 0, 0, states({5, 7})},
    {kMsgPing, "Ping", 12, kClient, D::Direct, 0, 0, states({5, 6, 7})},
    {kMsgPingAnswer, "PingAnswer", 18, kHost, D::Direct, 0, 0, states({1})},
    {kMsgJoinRequestWithPassword, "JoinRequestWithPassword", 128, kClient, D::Plain, 0, 0, states({5, 6, 7})},
    {kMsgLanInfoWithFlags, "LanInfoWithFlags", 76, kHost, D::Direct, 0, 0, states({1})},
    {kMsgLongResults115, "(type 115)", 1336, kHost, D::Reliable, 5, 1000, states({2, 5})},
    {kMsgRaceResults, "RaceResults", 536, kHost, D::Reliable, 5, 1000, states({2, 5})},
};

constexpr size_t kTableSize = sizeof kTable / sizeof kTable[0];

// Maps each possible type byte to its row in kTable, or to -1 for a type without one. The int8_t
// positions limit the table to 128 rows.
struct Index {
  int8_t slot[256];
  constexpr Index() : slot() {
    // The fill with -1 has to come before the rows are entered: slot() leaves zeros, and 0 is a
    // real position, that of ChatText.
    for (int i = 0; i < 256; ++i) slot[i] = -1;
    for (size_t i = 0; i < kTableSize; ++i) slot[kTable[i].type] = static_cast<int8_t>(i);
  }
};
constexpr Index kIndex;

}  // namespace

// Type 5 finds row 3, since types 3 and 4 have no row; type 3 finds -1 and gives null. The entry
// is static, so the pointer stays valid and the caller must not free it.
const SessionMessageInfo* findSessionMessage(uint8_t type) {
  const int8_t i = kIndex.slot[type];
  return i < 0 ? nullptr : &kTable[i];
}

const SessionMessageInfo* sessionMessageTable(size_t* count) {
  *count = kTableSize;
  return kTable;
}

bool frameIsWhole(const uint8_t* message, size_t received) {
  // The header must be complete before its type and length bytes can be read.
  if (received < kFrameHeaderSize) return false;
  const SessionMessageInfo* info = findSessionMessage(message[kFrameType]);
  if (info == nullptr) return false;
  const uint16_t length = frameLength(message);
  // A RiderState (size 24) with length 24 passes even in a datagram of 30 bytes. Length 23 fails
  // on the type's size, and length 31 claims more bytes than arrived.
  return length >= kFrameHeaderSize && length <= received && length >= info->size;
}
