/*
 * Owns the session's UDP socket and moves framed messages through it. A send first stamps the
 * header, then goes either to the host's address or, on the host, through the target code to one
 * slot or to a loop over the slots that take messages. Receives fill one shared buffer, so a
 * message has to be handled before the next receive or drain. Peer addresses live in gPeerBlocks,
 * and a slot whose address is cleared gets no direct sends. OpenSessionSocket has to succeed
 * before messages can flow, and it wipes those addresses, so they are set after it.
 */
#include "game/net/session_socket.h"

#include <cstdio>
#include <cstring>

#include "game/net/clock_sync_state.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/net/traffic_stats.h"
#include "game/race/hud/message_lines.h"
#include "game/settings/startup_flags.h"

SessionMessageObserver gSessionSentObserver = nullptr;
SessionMessageObserver gSessionHandledObserver = nullptr;
platform::UdpSocket gSessionSocket;
uint16_t gSessionPort = kSessionPort;
uint32_t gSessionBindAddress = platform::kUdpAnyAddress;
uint8_t gSendSequence = 0;
uint8_t gSessionReceiveBuffer[kSessionBufferSize];
uint16_t gSessionReceivedLength = 0;

namespace {

// Drops the address family and passes the endpoint its fields as address, then port;
// SessionAddress holds them the other way round.
platform::UdpEndpoint endpointOf(const SessionAddress& a) { return platform::UdpEndpoint{a.ip, a.port}; }

// A host without a view tries its ports in order and records each in gSessionPort before binding,
// so after a success the global names the port in use. If 12407 is taken and 12409 is free, it
// ends as 12409; if none binds, it is left at the last one tried.
bool bindSessionPort() {
  if (isHostWithoutView()) {
    for (uint16_t port : kHostWithoutViewPorts) {
      gSessionPort = port;
      if (platform::udpBind(&gSessionSocket, {gSessionBindAddress, port})) return true;
    }
    return false;
  }
  return platform::udpBind(&gSessionSocket, {gSessionBindAddress, gSessionPort});
}

void stamp(uint8_t* message, uint16_t length, bool reliableByte) {
  setFrameLength(message, length);
  if (reliableByte) message[kFrameReliable] = 0;
}

// Increments before returning, so the first message after program start carries 1, and 255 is
// followed by 0.
uint8_t nextSequence() { return ++gSendSequence; }

// The host's sends by target; `sequence` false keeps byte 5 as it is.
void sendAsHost(uint8_t* message, uint16_t length, int32_t target, bool includeReserved, bool sequence) {
  if (target == kTargetEveryone || target == kTargetOthers) {
    // One number serves the whole round: every recipient gets the same sequence byte, and the
    // counter advances once even if no slot qualifies.
    if (sequence) message[kFrameSequence] = nextSequence();
    for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
      if (slot == gOwnSessionSlot || !slotTakesMessages(slot, includeReserved, message[kFrameType])) continue;
      if (gPeerBlocks[slot].address.family != kAddressFamilyIPv4) continue;  // cleared: no direct sends
      // The caller's buffer is rewritten for each recipient, so after the loop it holds the slot
      // of the last one sent to.
      message[kFrameTarget] = static_cast<uint8_t>(slot);
      SendSessionDatagram(message, length, gPeerBlocks[slot].address, false);
    }
  } else if (target >= 0 && target < 8) {
    if (!slotTakesMessages(target, includeReserved, message[kFrameType])) return;
    if (gPeerBlocks[target].address.family != kAddressFamilyIPv4) return;  // cleared: no direct sends
    message[kFrameTarget] = static_cast<uint8_t>(target);
    // The number is taken only after both checks, so a refused single send leaves the counter
    // alone.
    if (sequence) message[kFrameSequence] = nextSequence();
    SendSessionDatagram(message, length, gPeerBlocks[target].address, false);
  }
  // 64, 65 and every other value: nothing is sent.
}

// A client's send to the host; a failure is silent.
void sendToHost(const uint8_t* message, uint16_t length) {
  // The observer runs before the send and therefore also sees datagrams that the socket then fails
  // to send.
  if (gSessionSentObserver != nullptr) gSessionSentObserver(message, length, hostPeerAddress());
  platform::udpSendTo(&gSessionSocket, message, length, endpointOf(hostPeerAddress()));
  CountSentTraffic(length, false);
}

}  // namespace

const SessionAddress& hostPeerAddress() {
  // A host slot outside the table falls back to slot 0, which keeps the reference valid.
  return gPeerBlocks[gHostSessionSlot < kSessionSlots ? gHostSessionSlot : 0].address;
}

bool OpenSessionSocket() {
  gReceivedChat.count = 0;
  SetSessionState(kStateIdle);
  ClearReliableTable();
  // The whole block is reset, address included, whereas ResetSessionPhase keeps the address.
  for (PeerBlock& block : gPeerBlocks) block = PeerBlock{};

  if (!platform::udpCreate(&gSessionSocket)) return false;
  bool result = false;
  // A failed bind does not return at once: broadcast is still enabled and the timers are still
  // reset, and the false comes out at the end.
  if (bindSessionPort()) result = platform::udpSetNonBlocking(&gSessionSocket);
  if (!platform::udpEnableBroadcast(&gSessionSocket)) {
    ClearSocketError();
    return false;
  }

  gChatPhase = 0;
  gPlayerTableChanged = 0;
  gHostAnswerTime = 0.0f;
  gKeepAliveTime = 0.0f;
  gHostScanTime = 0.0f;
  gRaceStartTimeReceived = 0;
  ClearDuplicateTable();
  return result;
}

void CloseSessionSocket() { platform::udpClose(&gSessionSocket); }

bool SendSessionDatagram(const uint8_t* message, uint16_t length, const SessionAddress& to, bool flag) {
  if (gSessionSentObserver != nullptr) gSessionSentObserver(message, length, to);
  const bool sent = platform::udpSendTo(&gSessionSocket, message, length, endpointOf(to)) >= 0;
  // The traffic count includes datagrams whose send failed; only the return value tells the two
  // apart.
  CountSentTraffic(length, flag);
  if (!sent && gIsSessionHost != 0) std::fputs("Message sending failed\n", stdout);
  return sent;
}

void SendSessionMessage(uint8_t* message, uint16_t length, int32_t target, bool includeReserved) {
  stamp(message, length, true);
  if (gIsSessionHost == 0) {
    // On a client the target byte carries the wanted target, while the datagram itself travels to
    // the host.
    message[kFrameTarget] = static_cast<uint8_t>(target);
    message[kFrameSequence] = nextSequence();
    sendToHost(message, length);
    return;
  }
  sendAsHost(message, length, target, includeReserved, true);
}

void SendSessionMessageAsHost(uint8_t* message, uint16_t length, int32_t target, bool includeReserved) {
  stamp(message, length, true);
  sendAsHost(message, length, target, includeReserved, true);
}

void ResendSessionMessage(uint8_t* message, uint16_t length, int32_t target, bool includeReserved) {
  // The sequence and reliable bytes stay as the caller left them, so a repeated message keeps the
  // number it first went out with.
  stamp(message, length, false);
  if (gIsSessionHost == 0) {
    message[kFrameTarget] = gHostSessionSlot;
    sendToHost(message, length);
    return;
  }
  sendAsHost(message, length, target, includeReserved, false);
}

uint8_t* ReceiveSessionMessage(SessionAddress* fromAddress, uint16_t* length) {
  platform::UdpEndpoint from;
  const int32_t received =
      platform::udpReceiveFrom(&gSessionSocket, gSessionReceiveBuffer, kSessionBufferSize, &from);
  if (received < 0) {
    const platform::UdpErrorKind error = platform::udpLastError(&gSessionSocket);
    // An empty queue and an oversized datagram are ordinary outcomes, so their error is cleared;
    // any other error stays on the socket for later code to find.
    if (error == platform::kUdpWouldBlock || error == platform::kUdpMessageTooLong) ClearSocketError();
    return nullptr;
  }
  // A datagram shorter than the header is dropped before it is counted, and gSessionReceivedLength
  // keeps its earlier value.
  if (received < static_cast<int32_t>(kFrameHeaderSize)) return nullptr;
  gSessionReceivedLength = static_cast<uint16_t>(received);
  if (fromAddress != nullptr) *fromAddress = SessionAddress{kAddressFamilyIPv4, from.port, from.ip};
  if (length != nullptr) *length = gSessionReceivedLength;
  CountReceivedTraffic(received);
  return gSessionReceiveBuffer;
}

void DrainSessionSocket() {
  if (!platform::udpIsOpen(&gSessionSocket)) return;
  for (;;) {
    platform::UdpEndpoint from;
    const int32_t received =
        platform::udpReceiveFrom(&gSessionSocket, gSessionReceiveBuffer, kSessionBufferSize, &from);
    if (received > 0) continue;
    if (received < 0) {
      const platform::UdpErrorKind error = platform::udpLastError(&gSessionSocket);
      if (error == platform::kUdpWouldBlock) {
        ClearSocketError();
        return;
      }
      if (error == platform::kUdpMessageTooLong) {
        ClearSocketError();
        continue;  // the cut datagram is gone; drain on
      }
    }
    return;
  }
}

void ClearSocketError() { platform::udpClearError(&gSessionSocket); }

bool SetPeerAddress(uint32_t ip, uint16_t port, int32_t slot) {
  if (!isSessionSlot(slot)) return false;
  gPeerBlocks[slot].address = SessionAddress{kAddressFamilyIPv4, port, ip};
  return true;
}

void ClearPeerAddress(int32_t slot) {
  if (!isSessionSlot(slot)) return;
  gPeerBlocks[slot].address = SessionAddress{};
}
