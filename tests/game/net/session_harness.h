// The session tests' harness: a scriptable peer (a UDP socket on a loopback address of its own that
// builds any frame of the message table, sends it to the session socket and records what arrives)
// and a fixture that opens the session socket on 127.0.0.1 and a port of its own, on the manual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/racer/session_player.h"
#include "platform/udp.h"

using Bytes = std::vector<uint8_t>;

// A message the dispatcher handed to a handler: its type, the session state, its sender byte and
// source address.
struct HandledCall {
  uint8_t type;
  int32_t state;
  uint8_t sender;
  SessionAddress from;
};

inline constexpr uint32_t kLoopback = 0x7F000001u;

// A frame of `type` at its table size (or `length`), header filled, payload zero.
Bytes buildFrame(uint8_t type, uint8_t sender, uint8_t sequence, uint8_t target, bool reliable = false,
                 int length = -1);
// A bundle of the given inner messages (count byte = their number unless `count` is given).
Bytes buildBundle(const std::vector<Bytes>& inner, int count = -1);

class SessionPeer {
 public:
  // A socket on 127.0.0.<lastByte> and a port the system picks.
  explicit SessionPeer(uint8_t lastByte);
  ~SessionPeer();
  SessionPeer(const SessionPeer&) = delete;
  SessionPeer& operator=(const SessionPeer&) = delete;

  SessionAddress address() const { return address_; }
  // Sends to the session socket.
  void send(const Bytes& datagram);
  // Everything that arrived since the last call.
  std::vector<Bytes> received();

 private:
  platform::UdpSocket socket_;
  SessionAddress address_;
};

// A free UDP port on the loopback address (bound once and released).
uint16_t freeLoopbackPort();

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the clock service and the frame time to `seconds` since the start.
  void setTime(double seconds);
  // This program hosts with its own slot 0 (a playing host) and `clients` connected peers in slots
  // 1, 2 ... at 127.0.0.2, .3 ...; the session in `state`.
  void hostWith(int clients, int32_t state);
  // This program is the client in `ownSlot`; the host (slot 0) is a peer at 127.0.0.2.
  void clientOf(int32_t ownSlot, int32_t state);
  // Connects slot `slot` to a new peer at 127.0.0.<lastByte>.
  SessionPeer& connect(int32_t slot, uint8_t lastByte);
  // Receives and dispatches every pending datagram (and relays on the host).
  void pump();
  // The messages handed to handlers since the last call.
  std::vector<HandledCall> takeCalls();

  std::vector<std::unique_ptr<SessionPeer>> peers_;
  std::vector<std::string> logLines_;
};
