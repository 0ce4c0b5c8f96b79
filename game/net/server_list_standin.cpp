// TEMPORARY STAND-IN: see server_list_standin.h.
#include "game/net/server_list_standin.h"

ServerList gServerList;

void ServerListNode::setTimeLeft(int32_t value) {
  timeLeftValue = value;
  timeLeftsSet.push_back(value);
}

void ServerListNode::notePing(float sentTime) { pingsNoted.push_back(sentTime); }

// The search runs from the front, so the first of two equal entries wins. The pointer leads into
// the vector, and growing the vector can invalidate it.
ServerListNode* ServerList::findByAddress(uint32_t ip, uint16_t port) {
  for (ServerListNode& node : nodes) {
    if (node.ip == ip && node.port == port) return &node;
  }
  return nullptr;
}
