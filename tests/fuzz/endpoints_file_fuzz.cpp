// Fuzz entry point of the endpoints file reader: any text leaves endpoints whose hosts are short names
// of safe characters, ports that are not 0, and a usable scheme.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/net/online_endpoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OnlineEndpoints endpoints;
  OnlineScheme scheme = defaultOnlineScheme();
  parseOnlineEndpointsText(std::string_view(reinterpret_cast<const char*>(data), size), &endpoints,
                                      &scheme);
  if (!isValidOnlineScheme(scheme)) __builtin_trap();
  for (const OnlineEndpoint* e : {&endpoints.service, &endpoints.masterServer, &endpoints.advertList,
                                             &endpoints.advertPictures, &endpoints.translation}) {
    if (e->port == 0 || e->host.empty() || e->host.size() > kEndpointHostCapacity) __builtin_trap();
    for (const char c : e->host) {
      if (c == ' ' || c == '/' || c == ';' || c == '\n') __builtin_trap();
    }
  }
  return 0;
}
