// TEMPORARY STAND-IN for the Internet server list's entries that the ping answers update, until the
// master-server client and its list. The list holds what tests put into it; the node's operations
// only store and record what they were given.
#pragma once

#include <cstdint>
#include <vector>

struct ServerListNode {
  uint32_t ip = 0;       // host byte order
  uint16_t port = 0;
  uint8_t players = 0;
  uint8_t maxPlayers = 0;
  uint8_t sessionState = 0;
  int32_t timeLeftValue = 0;
  std::vector<float> pingsNoted;  // every sent time notePing was given
  std::vector<int32_t> timeLeftsSet;

  void setTimeLeft(int32_t value);
  void notePing(float sentTime);
};

class ServerList {
 public:
  // The node of that address and port, or null.
  ServerListNode* findByAddress(uint32_t ip, uint16_t port);
  std::vector<ServerListNode> nodes;
};
extern ServerList gServerList;
