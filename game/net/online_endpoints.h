// Where the online code reaches its outside services: the online service, the master server, the
// advert list and picture servers and the translation host, each a host name and a port, and where a
// LAN game's query and announcement are broadcast (255.255.255.255 unless set). The built-in
// names lie under the reserved ".invalid" domain, so a game that nobody configured reaches nobody's
// server. An optional "endpoints.cfg" in the game root replaces them, and may replace the scrambling
// scheme's constants (online_scheme.h) too; the program never writes that file.
//
// File form: one "key value" or "key = value" per line; blank lines and lines starting with '#' are
// skipped, unknown keys and values that do not read are ignored. Keys: service_host, service_port,
// master_host, master_port, advert_list_host, advert_list_port, advert_pictures_host,
// advert_pictures_port, translation_host, translation_port, lan_broadcast_address (a dotted IPv4
// address, for instance a subnet's broadcast or 127.0.0.1 to keep LAN traffic on this machine),
// scheme_multiplier, scheme_increment,
// scheme_xor_table (20 bytes as 40 hexadecimal digits), scheme_alphabet, scheme_frame_constant,
// scheme_http_key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/net/online_scheme.h"
#include "platform/udp.h"

struct OnlineEndpoint {
  std::string host;
  uint16_t port = 0;
};

struct OnlineEndpoints {
  OnlineEndpoint service{"online.racing.invalid", 80};
  OnlineEndpoint masterServer{"master.racing.invalid", 12401};
  OnlineEndpoint advertList{"adverts.racing.invalid", 12404};
  OnlineEndpoint advertPictures{"adverts.racing.invalid", 12403};
  OnlineEndpoint translation{"translate.racing.invalid", 80};
  uint32_t lanBroadcastAddress = platform::kUdpBroadcastAddress;  // host byte order
};

inline constexpr const char* kOnlineEndpointsFileName = "endpoints.cfg";
inline constexpr size_t kEndpointHostCapacity = 253;

// A copy of the endpoints in use.
OnlineEndpoints onlineEndpoints();
void setOnlineEndpoints(const OnlineEndpoints& endpoints);
// Back to the built-in endpoints and scheme.
void resetOnlineEndpoints();

// Reads the lines of an endpoints file into `endpoints` and `scheme` (which keep what the text does not
// name). Returns how many lines were taken. A scheme that would not be usable as a whole is left as it
// was (see isValidOnlineScheme).
int32_t parseOnlineEndpointsText(std::string_view text, OnlineEndpoints* endpoints, OnlineScheme* scheme);

// Reads `gamePath` (endpoints.cfg by default) when it exists and puts what it names in use, the LAN
// broadcast address included (gLanBroadcastAddress). False when there is no such file (the built-in
// values stay).
bool loadOnlineEndpointsFile(std::string_view gamePath = kOnlineEndpointsFileName);
