// The endpoints in use and the reader of endpoints.cfg.
#include "game/net/online_endpoints.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "game/net/lan_discovery.h"
#include "platform/paths.h"

namespace {

// Guards gEndpoints. Readers get a whole copy made under the lock, so a host and its port always
// come from the same setting.
std::mutex gEndpointsMutex;
OnlineEndpoints gEndpoints;

// The result is a view into the caller's text, not a copy. Trailing '\r' counts as white space, so
// a file with CRLF line ends reads the same. The casts are needed because isspace is undefined for
// negative char values.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A host name or dotted address: letters, digits, '.', '-' and '_', at most 253 characters.
bool readHost(std::string_view value, std::string* host) {
  if (value.empty() || value.size() > kEndpointHostCapacity) return false;
  for (const char c : value) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  }
  // Written only after every character has passed, so a refused value leaves the former host in
  // place.
  host->assign(value);
  return true;
}

// Decimal, or hexadecimal after "0x"; at most 32 bits.
bool readNumber(std::string_view value, uint32_t* number) {
  int base = 10;
  // A bare "0x" is too short for this branch; it is read as decimal and refused at the 'x'.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    base = 16;
    value.remove_prefix(2);
  }
  if (value.empty()) return false;
  uint64_t result = 0;
  for (const char c : value) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    } else {
      return false;
    }
    result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checking after each digit also keeps the 64-bit sum from overflowing, since it is at most
    // 0xFFFFFFFF before the next multiplication. 4294967295 passes; 4294967296 is refused at its
    // last digit.
    if (result > 0xFFFFFFFFull) return false;
  }
  *number = static_cast<uint32_t>(result);
  return true;
}

// Accepts 1 to 65535 in either number form, so "80" and "0x50" give the same port. A refused value
// leaves `port` unchanged.
bool readPort(std::string_view value, uint16_t* port) {
  uint32_t number = 0;
  if (!readNumber(value, &number) || number == 0 || number > 65535) return false;
  *port = static_cast<uint16_t>(number);
  return true;
}

bool readXorTable(std::string_view value, uint8_t* table) {
  if (value.size() != 2 * kScrambleXorTableSize) return false;
  // The digits are gathered here first, so a bad pair late in the text cannot leave `table` half
  // replaced.
  uint8_t parsed[kScrambleXorTableSize];
  for (int i = 0; i < kScrambleXorTableSize; ++i) {
    uint32_t byte = 0;
    // The prefix sends each pair through readNumber's hexadecimal branch: "1F" becomes "0x1F" and
    // gives 31.
    if (!readNumber(std::string("0x") + std::string(value.substr(2 * i, 2)), &byte)) return false;
    parsed[i] = static_cast<uint8_t>(byte);
  }
  std::memcpy(table, parsed, sizeof parsed);
  return true;
}

// False means either an unknown key or a value that did not read. The caller then tries
// readSchemeKey, which knows none of these names, so a bad value here is simply not counted.
bool readEndpointKey(std::string_view key, std::string_view value, OnlineEndpoints* endpoints) {
  const struct {
    const char* name;
    OnlineEndpoint OnlineEndpoints::*member;
  } kEndpoints[] = {{"service", &OnlineEndpoints::service},
                    {"master", &OnlineEndpoints::masterServer},
                    {"advert_list", &OnlineEndpoints::advertList},
                    {"advert_pictures", &OnlineEndpoints::advertPictures},
                    {"translation", &OnlineEndpoints::translation}};
  for (const auto& entry : kEndpoints) {
    const std::string name = entry.name;
    OnlineEndpoint& endpoint = endpoints->*entry.member;
    if (key == name + "_host") return readHost(value, &endpoint.host);
    if (key == name + "_port") return readPort(value, &endpoint.port);
  }
  if (key == "lan_broadcast_address") {
    const std::string text(value);
    return platform::udpParseAddress(text.c_str(), &endpoints->lanBroadcastAddress);
  }
  return false;
}

// Changes a copy and stores it only when the whole scheme is still valid. The check runs for each
// line, so every single change must fit the values already in use at that point.
bool readSchemeKey(std::string_view key, std::string_view value, OnlineScheme* scheme) {
  OnlineScheme changed = *scheme;
  bool read = false;
  if (key == "scheme_multiplier") {
    read = readNumber(value, &changed.keystreamMultiplier);
  } else if (key == "scheme_increment") {
    read = readNumber(value, &changed.keystreamIncrement);
  } else if (key == "scheme_frame_constant") {
    read = readNumber(value, &changed.frameSeedConstant);
  } else if (key == "scheme_xor_table") {
    read = readXorTable(value, changed.xorTable);
  } else if (key == "scheme_alphabet") {
    if (value.size() == kScrambleAlphabetSize) {
      std::memcpy(changed.alphabet, value.data(), kScrambleAlphabetSize);
      changed.alphabet[kScrambleAlphabetSize] = '\0';
      read = true;
    }
  } else if (key == "scheme_http_key") {
    if (!value.empty() && value.size() <= kOnlineHttpKeyCapacity) {
      // Clearing the whole field first keeps the tail of a longer former key from staying behind a
      // shorter new one.
      std::memset(changed.httpKeyText, 0, sizeof changed.httpKeyText);
      std::memcpy(changed.httpKeyText, value.data(), value.size());
      read = true;
    }
  }
  if (!read || !isValidOnlineScheme(changed)) return false;
  *scheme = changed;
  return true;
}

}  // namespace

OnlineEndpoints onlineEndpoints() {
  std::lock_guard<std::mutex> lock(gEndpointsMutex);
  return gEndpoints;
}

void setOnlineEndpoints(const OnlineEndpoints& endpoints) {
  std::lock_guard<std::mutex> lock(gEndpointsMutex);
  gEndpoints = endpoints;
}

void resetOnlineEndpoints() {
  setOnlineEndpoints(OnlineEndpoints{});
  // The broadcast address in use and the scheme live outside gEndpoints, so each has to be reset
  // on its own.
  gLanBroadcastAddress = OnlineEndpoints{}.lanBroadcastAddress;
  resetOnlineScheme();
}

int32_t parseOnlineEndpointsText(std::string_view text, OnlineEndpoints* endpoints, OnlineScheme* scheme) {
  int32_t taken = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // A last line without '\n' uses up the rest of the text, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    size_t split = 0;
    // The key ends at the first '=' or white space, so "master_port 80", "master_port=80" and
    // "master_port = 80" all split alike.
    while (split < line.size() && line[split] != '=' && !std::isspace(static_cast<unsigned char>(line[split]))) {
      ++split;
    }
    const std::string_view key = line.substr(0, split);
    std::string_view value = trim(line.substr(split));
    // Only one '=' is dropped; a further one stays part of the value.
    if (!value.empty() && value.front() == '=') value = trim(value.substr(1));
    // When a key is repeated, the last value that reads wins, and each line that was taken adds to
    // the count.
    if (readEndpointKey(key, value, endpoints) || readSchemeKey(key, value, scheme)) ++taken;
  }
  return taken;
}

// Parsing works on copies of the values in use, which are put back once the whole text has been
// read. Keys the file leaves out therefore keep their current values, not the built-in ones. True
// means the file was read, even if no line was taken; a file that cannot be read gives false.
bool loadOnlineEndpointsFile(std::string_view gamePath) {
  std::vector<uint8_t> bytes;
  if (!platform::fileExists(gamePath) || !platform::readWholeFile(gamePath, bytes)) return false;
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.lanBroadcastAddress = gLanBroadcastAddress;  // a file without the key keeps the one in use
  OnlineScheme scheme = onlineScheme();
  parseOnlineEndpointsText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &endpoints,
                           &scheme);
  setOnlineEndpoints(endpoints);
  gLanBroadcastAddress = endpoints.lanBroadcastAddress;
  setOnlineScheme(scheme);
  return true;
}
