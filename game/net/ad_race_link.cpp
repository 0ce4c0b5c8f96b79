/*
 * Connects the race hooks to the advert servers and the picture store. The request is one short
 * TCP exchange, while the other hooks pass their call on to gAdPictures. Store and endpoint are
 * looked up at each call, so a store made again later is picked up, and without a store these
 * hooks do nothing.
 */
#include "game/net/ad_race_link.h"

#include "game/net/ad_pictures.h"
#include "game/net/online_endpoints.h"
#include "game/net/socket_connection.h"
#include "game/race/race_hooks.h"

int32_t requestAdvertList(const char* line, char* reply, int32_t capacity) {
  if (line == nullptr || reply == nullptr || capacity <= 0) return -1;
  const OnlineEndpoint endpoint = onlineEndpoints().advertList;
  SocketConnection connection = clientTcpConnection(endpoint.host.c_str(), endpoint.port, true, kAdReceiveTimeoutSec);
  int32_t length = -1;
  if (connection.ok) {
    connection.send(line, static_cast<int32_t>(std::char_traits<char>::length(line) + 1), nullptr);
    int32_t received = 0;
    // A connection no longer ok after the send is not waited on, and the result stays -1.
    if (connection.ok &&
        connection.receive(reply, capacity, &received, kAdReceiveTimeoutSec) == kSocketReceiveDone) {
      length = received;
    }
  }
  connection.close();
  return length;
}

void installAdvertRaceHooks() {
  gRaceHooks.advertRequest = requestAdvertList;
  gRaceHooks.adParseServerList = [](const char* reply, int32_t length) {
    // Drops the -1 of a failed request, which the cast would turn into a huge length.
    if (gAdPictures != nullptr && length > 0) gAdPictures->parseServerList(reply, static_cast<size_t>(length));
  };
  gRaceHooks.adStartDownload = [] {
    if (gAdPictures == nullptr) return;
    const OnlineEndpoint endpoint = onlineEndpoints().advertPictures;
    gAdPictures->startDownload(endpoint.port, endpoint.host.c_str());
  };
  gRaceHooks.adInstall = [] {
    if (gAdPictures != nullptr) gAdPictures->install();
  };
}
