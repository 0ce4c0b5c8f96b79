// What the join and lobby tests share: a join request built from its wire layout, finding a type among
// the datagrams a peer received, and a fixture that hosts a session through the real host start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/net/session_harness.h"

struct JoinRequestFields {
  std::string name = "Rider";
  std::string password;        // only in type 112
  bool withPassword = false;
  uint8_t loginValid = 0;
  uint8_t internet = 0;
  int32_t rank = 0;
  uint8_t colour = 3;          // byte 106
  uint8_t other = 0;           // byte 107
  uint8_t sledModel = 1;
  uint8_t tuning = 2;
  int32_t userId = 0;
  std::string key;
  std::string title;
};

Bytes joinRequest(const JoinRequestFields& f);
// The datagrams of `type` among `all`.
std::vector<Bytes> ofType(const std::vector<Bytes>& all, uint8_t type);

class HostedSessionTest : public SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Hosts through StartHostSession ("Snow Host", "HostRider") in the chat room.
  void host();
  // A new peer at 127.0.0.<lastByte> (not in the table).
  SessionPeer& stranger(uint8_t lastByte);
  // Sends and pumps; the join answers the peer got.
  std::vector<Bytes> join(SessionPeer& peer, const JoinRequestFields& f);
};
