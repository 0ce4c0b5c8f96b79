// Fuzz entry point of the master-server client's reply handling: the bytes are one datagram from the
// master's address, handed to the client's dispatch. The server list stays consistent (linked both
// ways, its count the number of its nodes, at most 256), and every node holds terminated texts within
// their sizes and player counts of at most 8.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/net/master_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MasterServerClient& client = gMasterServer;
  client.masterAddress = platform::UdpEndpoint{0x0A000001u, 12401};
  client.dispatchReply(data, static_cast<int32_t>(size), client.masterAddress);
  const ServerList& list = client.serverList;
  int32_t walked = 0;
  const ServerListNode* previous = nullptr;
  for (const ServerListNode* n = list.head; n != nullptr; n = n->next) {
    if (n->prev != previous) __builtin_trap();
    if (std::memchr(n->name, 0, sizeof n->name) == nullptr) __builtin_trap();
    if (std::memchr(n->venue, 0, sizeof n->venue) == nullptr) __builtin_trap();
    if (n->maxPlayers > 8 || n->players > 8) __builtin_trap();
    previous = n;
    ++walked;
  }
  if (list.tail != previous || walked != list.count || list.count > kServerListCapacity) __builtin_trap();
  if (client.registered > 1 || client.infoPending > 1) __builtin_trap();
  if (list.count > 200) client.clearServerList();
  return 0;
}
