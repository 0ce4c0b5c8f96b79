/*
 * Takes received datagrams through checks, state handlers and the host's relay.
 * PumpSessionMessages first settles held race results, then reads until nothing is pending;
 * DispatchSessionMessage checks each message and passes it to the handler of gSessionState. The
 * state handlers end in actIfListed, which consults the message table before actOn calls the
 * handler of the type. In a race, bundles are opened and their inner messages take the same last
 * step. What dispatch accepts on the host, bundles aside, is then offered to RelayHostMessage.
 */
#include "game/net/session_dispatch.h"

#include <vector>

#include "game/net/chat_wire.h"
#include "game/net/clock_sync.h"
#include "game/net/event_wire.h"
#include "game/net/join_exchanges.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_messages.h"
#include "game/net/race_start_handshake.h"
#include "game/net/reliable_delivery.h"
#include "game/net/rider_state_wire.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/standings_wire.h"
#include "game/net/traffic_stats.h"
#include "game/settings/startup_flags.h"

namespace {

// The range test comes first because the slot number is read from the message and indexes
// gPeerBlocks.
bool fromSlot(int32_t slot, const SessionAddress& from) {
  return isSessionSlot(slot) && SameAddress(gPeerBlocks[slot].address, from);
}

// `senders` is a bit mask: a type that both sides may send has the client bit set and does not
// count as host-only.
bool hostOnlyType(const SessionMessageInfo& info) { return (info.senders & kSentByClient) == 0; }

bool senderCheckOnHost(const uint8_t* message, const SessionAddress& from) {
  const uint8_t type = message[kFrameType];
  switch (type) {
    case kMsgBundle:
      // A bundle header has the message count where other messages have the sender, so the sender
      // is read from the first inner message. unpackBundle relies on this when it compares the
      // others with it.
      return message[kBundleHeaderSize + kFrameSender] < 8 && fromSlot(message[kBundleHeaderSize + kFrameSender], from);
    case kMsgJoinRequest:
    case kMsgLeaveRequest:
    case kMsgLanQuery:
    case kMsgPing:
    case kMsgJoinRequestWithPassword:
      // These are accepted from any address, since whoever asks to join, searches or pings need
      // not have a slot yet.
      return true;
    case kMsgAck:  // viewers acknowledge too
      // There is no limit of 8 here; fromSlot alone bounds the slot. The host's own slot is
      // refused.
      return message[kFrameSender] != gOwnSessionSlot && fromSlot(message[kFrameSender], from);
    default:
      return message[kFrameSender] < 8 && fromSlot(message[kFrameSender], from);
  }
}

bool senderCheckOnClient(const uint8_t* message, const SessionAddress& from) {
  switch (message[kFrameType]) {
    case kMsgLanInfo:
    case kMsgPingAnswer:
    case kMsgLanInfoWithFlags:
      // Hosts found in a search or by a ping are not the joined host, so their answers are
      // accepted from any address.
      return true;
    case kMsgRiderState:  // from the host, or directly from the player whose slot it names
      return SameAddress(hostPeerAddress(), from) || fromSlot(message[kFrameSender], from);
    default:
      return SameAddress(hostPeerAddress(), from);
  }
}

// The handler of one type; the caller made sure that the state acts on it.
void actOn(uint8_t* message, const SessionAddress& from) {
  const uint8_t type = message[kFrameType];
  // The observer runs before the handler, so it sees the message as the handler will get it.
  if (gSessionHandledObserver != nullptr && type != kMsgClientNotice6 && type != kMsgClientNotice17) {
    gSessionHandledObserver(message, frameLength(message), from);
  }
  switch (message[kFrameType]) {
    case kMsgChatText: HandleChatText(message, from); break;
    case kMsgRaceStartTime: HandleRaceStartTime(message, from); break;
    case kMsgRiderState: ApplyRemoteRiderState(message, from); break;
    case kMsgStartSignal: HandleStartSignal(message, from); break;
    case kMsgRaceRoster: HandleRaceSetup(message, from); break;
    case kMsgReadyReport: HandleReadyReport(message, from); break;
    case kMsgGoSignal: HandleGoSignal(message, from); break;
    case kMsgGameEventToHost:
    case kMsgShortEventToHost: HandleEventToHost(message, from); break;
    case kMsgGameEventToAll:
    case kMsgShortEventToAll: HandleEventFromHost(message, from); break;
    case kMsgGameEventAck: HandleEventAck(message, from); break;
    case kMsgTimeSyncRequest: HandleTimeSyncRequest(message, from); break;
    case kMsgTimeSyncAnswer: HandleTimeSyncAnswer(message, from); break;
    case kMsgSessionSettings: HandleSessionSettings(message, from); break;
    case kMsgPlayerTable: HandlePlayerList(message, from); break;
    case kMsgHostInfo: HandlePlayerStatus(message, from); break;
    case kMsgMatchOver: HandleMatchOverWhileWaiting(message, from); break;
    case kMsgResultsUnsent25:
    case kMsgLongResults115:
    case kMsgRaceResults: HandleRaceResults(message, from); break;
    case kMsgRaceStandings: HandleRaceStandings(message, from); break;
    case kMsgJoinRequest: HandleJoinRequest(message, from, false); break;
    case kMsgJoinRequestWithPassword: HandleJoinRequest(message, from, true); break;
    case kMsgJoinAnswer: HandleJoinAnswer(message, from); break;
    case kMsgLeaveRequest: HandleLeaveRequest(message, from); break;
    case kMsgLeaveConfirm: HandleLeaveConfirm(message, from); break;
    case kMsgLanQuery: HandleLanQuery(message, from); break;
    case kMsgLanInfo: HandleLanInfo(message, from, false); break;
    case kMsgLanInfoWithFlags: HandleLanInfo(message, from, true); break;
    case kMsgPlayerStatusReport: HandlePlayerStatusReport(message, from); break;
    case kMsgStatusAnswer: HandleStatusAnswer(message, from); break;
    case kMsgHostAbandon: HandleHostAbandon(message, from); break;
    case kMsgAck: HandleAck(message); break;
    case kMsgPing: AnswerPing(message, from); break;
    case kMsgPingAnswer: HandlePingAnswer(message, from); break;
    default: break;  // types 6, 17 and the bundle have no handler of their own
  }
}

// The one gate before actOn: types that are unknown or not listed for the state are dropped
// silently. Bundles are excluded here too, because only unpackBundle may open them.
void actIfListed(int32_t state, uint8_t* message, const SessionAddress& from) {
  const SessionMessageInfo* info = findSessionMessage(message[kFrameType]);
  if (info != nullptr && stateActsOn(*info, state) && message[kFrameType] != kMsgBundle) actOn(message, from);
}

// States 5 and 7 acknowledge reliable messages before anything else.
void acknowledge(const uint8_t* message) {
  const uint8_t type = message[kFrameType];
  // An acknowledgement is never acknowledged itself, or two programs could answer each other
  // without end.
  if (message[kFrameReliable] == 1 && type != kMsgBundle && type != kMsgAck) SendAck(message);
}

// In states 5-7 the host leaves a client's message to one of slots 1-7 to the relay.
bool onlyForRelay(const uint8_t* message) {
  const uint8_t target = message[kFrameTarget];
  // Target 3 is left to the relay alone; target 0 and the group targets 66 and 67 also reach the
  // host's own handler. A bundle's short header has no target, so bundles are exempt.
  return isSessionHost() && message[kFrameType] != kMsgBundle && target >= 1 && target <= 7;
}

void unpackBundle(uint8_t* message, uint16_t length, const SessionAddress& from) {
  const uint8_t count = message[kFrameSender];
  size_t offset = kBundleHeaderSize;
  const uint8_t firstSender = message[kBundleHeaderSize + kFrameSender];
  for (uint8_t i = 0; i < count; ++i) {
    // The header must fit before its length field is read. In a 100-byte bundle a 14-byte message
    // at offset 86 passes: 94 and 100 are both within the length.
    if (offset + kFrameHeaderSize > length) return;
    uint8_t* inner = message + offset;
    const uint16_t innerLength = frameLength(inner);
    // A bad length ends the whole bundle, because the start of the next message is then unknown.
    // The lower bound also keeps the offset moving forward.
    if (innerLength < kFrameHeaderSize || offset + innerLength > length) return;
    const SessionMessageInfo* info = findSessionMessage(inner[kFrameType]);
    if (info == nullptr || innerLength < info->size) return;
    // Advanced before the skips below, so that a skipped message does not hold up those behind it.
    offset += innerLength;
    if (inner[kFrameType] == kMsgBundle) continue;  // never unpacked a second time
    // Only the first sender was compared with the datagram's address, so a message naming another
    // slot is skipped. Host-only types are refused again because dispatch saw only the bundle's
    // own type.
    if (isSessionHost() && (inner[kFrameSender] != firstSender || hostOnlyType(*info))) continue;
    actIfListed(kStateRacing, inner, from);
  }
}

// The host's results that reached a client still in its race (a client whose clock runs far behind
// the host's finishes later): acknowledged there, so the host sends them no more, and kept until the
// client is back in the chat room, where they are taken as if they had come then. One of each type,
// the newest.
struct HeldResults {
  // Empty means that nothing is held.
  std::vector<uint8_t> message;
  SessionAddress from{};
};
// The order must match the indices in heldResultsOf; it is also the order in which the results are
// taken.
HeldResults gHeldResults[2];  // 116, then 115

HeldResults* heldResultsOf(uint8_t type) {
  if (type == kMsgRaceResults) return &gHeldResults[0];
  if (type == kMsgLongResults115) return &gHeldResults[1];
  return nullptr;
}

void holdResultsWhileRacing(const uint8_t* message, const SessionAddress& from) {
  if (isSessionHost()) return;
  HeldResults* held = heldResultsOf(message[kFrameType]);
  if (held == nullptr) return;
  const uint16_t length = frameLength(message);
  // The bytes are copied, so they outlive the receive buffer; assign replaces an earlier message
  // of the same type.
  held->message.assign(message, message + length);
  held->from = from;
}

// Back in the chat room: the held results are taken; in any state but the race and the chat room they
// are dropped (the session was left or a new race is being set up).
void takeHeldResults() {
  for (HeldResults& held : gHeldResults) {
    if (held.message.empty()) continue;
    // The state is read anew for each entry, since the handler of the first may have changed it.
    if (gSessionState == kStateChatRoom && !isSessionHost()) {
      std::vector<uint8_t> message;
      // The swap empties the entry before the handler runs, so a call of ClearHeldRaceResults from
      // there cannot free the bytes being read.
      message.swap(held.message);
      actIfListed(kStateChatRoom, message.data(), held.from);
    } else if (gSessionState != kStateRacing) {
      held.message.clear();
    }
  }
}

}  // namespace

void ClearHeldRaceResults() {
  // The stored addresses may stay, as they are read only together with a message that is not
  // empty.
  for (HeldResults& held : gHeldResults) held.message.clear();
}

bool DispatchSessionMessage(uint8_t* message, uint16_t received, const SessionAddress& fromAddress) {
  // Must come first: the next line dereferences the table entry without a null test and so relies
  // on unknown types being refused here.
  if (!frameIsWhole(message, received)) return false;
  const SessionMessageInfo& info = *findSessionMessage(message[kFrameType]);
  const uint16_t length = frameLength(message);
  if (isSessionHost() && hostOnlyType(info)) return false;
  // The sender is checked before the duplicate filter notes the message, so that datagrams from
  // wrong addresses cannot block a real one.
  if (!(isSessionHost() ? senderCheckOnHost(message, fromAddress) : senderCheckOnClient(message, fromAddress)))
    return false;
  const uint8_t type = message[kFrameType];
  if (message[kFrameReliable] == 1 && type != kMsgBundle && type != kMsgAck) {
    // Bounds the slot before the duplicate filter gets it; the sender checks alone do not do so
    // for every type.
    if (message[kFrameSender] >= kSessionSlots) return false;
    if (IsDuplicate(message[kFrameSender], message[kFrameSequence])) return false;
  }
  // Reached only after all checks, so a refused or repeated message does not count as a sign of
  // life from its slot.
  NoteSlotHeard(message, fromAddress);
  // The result is true even when the state ignores the type. Types 6 and 17 depend on this: they
  // have no handler here but must still reach the relay.
  switch (gSessionState) {
    case kStateBrowsing: HandleInLanSearch(message, length, fromAddress); return true;
    case kStateJoining: HandleWhileJoining(message, length, fromAddress); return true;
    case kStateLeaving: HandleWhileLeaving(message, length, fromAddress); return true;
    case kStateWaitingForMatch: HandleWhileWaiting(message, length, fromAddress); return true;
    case kStateChatRoom: HandleInChatRoom(message, length, fromAddress); return true;
    case kStateLoading: HandleWhileLoading(message, length, fromAddress); return true;
    case kStateRacing: HandleWhileRacing(message, length, fromAddress); return true;
    default: return false;  // idle and closing: every message is dropped
  }
}

void HandleInLanSearch(uint8_t* message, uint16_t, const SessionAddress& fromAddress) {
  actIfListed(kStateBrowsing, message, fromAddress);
}

void HandleWhileJoining(uint8_t* message, uint16_t, const SessionAddress& fromAddress) {
  actIfListed(kStateJoining, message, fromAddress);
}

void HandleWhileLeaving(uint8_t* message, uint16_t, const SessionAddress& fromAddress) {
  actIfListed(kStateLeaving, message, fromAddress);
}

void HandleWhileWaiting(uint8_t* message, uint16_t, const SessionAddress& fromAddress) {
  actIfListed(kStateWaitingForMatch, message, fromAddress);
}

void HandleInChatRoom(uint8_t* message, uint16_t, const SessionAddress& fromAddress) {
  // Comes before the relay test, so that the host also acknowledges messages it only passes on.
  acknowledge(message);
  if (onlyForRelay(message)) return;
  actIfListed(kStateChatRoom, message, fromAddress);
}

// Unlike the chat room and the race, loading acknowledges nothing.
void HandleWhileLoading(uint8_t* message, uint16_t, const SessionAddress& fromAddress) {
  if (onlyForRelay(message)) return;
  actIfListed(kStateLoading, message, fromAddress);
}

void HandleWhileRacing(uint8_t* message, uint16_t length, const SessionAddress& fromAddress) {
  acknowledge(message);
  // Bundles branch off before the relay and holding steps, which read fields of a single message.
  if (message[kFrameType] == kMsgBundle) {
    unpackBundle(message, length, fromAddress);
    return;
  }
  if (onlyForRelay(message)) return;
  // Runs whether or not the racing state acts on the type, so results are kept even if the next
  // line drops them.
  holdResultsWhileRacing(message, fromAddress);
  actIfListed(kStateRacing, message, fromAddress);
}

void RelayHostMessage(uint8_t* message, uint16_t length, const SessionAddress& fromAddress) {
  const uint8_t type = message[kFrameType];
  if (type != kMsgChatText && type != kMsgClientNotice6 && type != kMsgClientNotice17) return;
  const uint8_t sender = message[kFrameSender];
  // The sender is checked here as well, so the relay does not depend on its caller having done it.
  if (sender >= 8 || !fromSlot(sender, fromAddress)) return;
  const SessionMessageInfo& info = *findSessionMessage(type);
  // Both the message's flag and its type must say reliable; otherwise the message goes out once as
  // a plain datagram.
  const bool reliable = message[kFrameReliable] == 1 && info.delivery == SessionDelivery::Reliable;
  const uint8_t target = message[kFrameTarget];
  auto relayTo = [&](int32_t slot) -> bool {
    // Writes the target into the caller's buffer, so each receiver finds its own slot there
    // instead of the group value.
    message[kFrameTarget] = static_cast<uint8_t>(slot);
    if (reliable) {
      SendReliableMessage(message, length, slot, info.transmissions, info.intervalMs, true, false);
      return true;
    }
    return SendSessionDatagram(message, length, gPeerBlocks[slot].address, false);
  };
  if (target == kTargetEveryone || target == kTargetOthers) {
    for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
      if (slot == gOwnSessionSlot || gSessionPlayers[slot].connected == 0) continue;
      if (target == kTargetOthers && slot == sender) continue;
      // A plain send that fails ends the round for the remaining slots; a reliable one always lets
      // it go on.
      if (!relayTo(slot)) break;
    }
    // Puts back the group target that relayTo overwrote for each slot.
    message[kFrameTarget] = target;
  } else if (target < 8) {
    if (target == gOwnSessionSlot || gSessionPlayers[target].connected == 0) return;
    message[kFrameTarget] = target;
    if (reliable) {
      SendReliableMessage(message, length, target, info.transmissions, info.intervalMs, true, false);
    } else {
      platform::udpSendTo(&gSessionSocket, message, length,
                          platform::UdpEndpoint{gPeerBlocks[target].address.ip, gPeerBlocks[target].address.port});
      CountRelayedTraffic(length);
    }
  }
}

void PumpSessionMessages() {
  // Held results are taken before new datagrams are read, so they are handled ahead of anything
  // that arrived later.
  takeHeldResults();
  SessionAddress from;
  uint16_t received = 0;
  while (uint8_t* message = ReceiveSessionMessage(&from, &received)) {
    const bool accepted = DispatchSessionMessage(message, received, from);
    // Relaying follows the host's own handling and uses the frame's length rather than `received`,
    // so surplus bytes behind the frame are not passed on.
    if (accepted && isSessionHost() && message[kFrameType] != kMsgBundle)
      RelayHostMessage(message, frameLength(message), from);
  }
}
