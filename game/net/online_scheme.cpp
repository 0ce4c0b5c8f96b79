// The built-in scrambling scheme and the one in use.
#include "game/net/online_scheme.h"

#include <cstring>
#include <mutex>

namespace {

constexpr OnlineScheme kBuiltInScheme = {
    0x41C64E6Du,
    0x3039u,
    {220, 238, 241, 117, 253, 114, 53, 228, 212, 215, 113, 127, 186, 110, 195, 43, 158, 30, 110, 51},
    "Ivgk6XMl2ZDQic4mNRfPwCJe_TG5Yb0yu3SEFojLtns-q7pha9AUzVWBHKxOd18r",
    0x5A17C0DEu,
    "QRNT",
};

// The scheme is set at start-up (before any request) and read by the main thread and the request
// worker; the lock makes a replacement safe all the same.
std::mutex gSchemeMutex;
OnlineScheme gScheme = kBuiltInScheme;

bool isAllowedAlphabetCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
}

}  // namespace

OnlineScheme onlineScheme() {
  std::lock_guard<std::mutex> lock(gSchemeMutex);
  return gScheme;
}

const OnlineScheme& defaultOnlineScheme() { return kBuiltInScheme; }

bool isValidOnlineScheme(const OnlineScheme& scheme) {
  if (std::strlen(scheme.alphabet) != kScrambleAlphabetSize) return false;
  bool seen[256] = {};
  for (int i = 0; i < kScrambleAlphabetSize; ++i) {
    const auto c = static_cast<unsigned char>(scheme.alphabet[i]);
    if (!isAllowedAlphabetCharacter(scheme.alphabet[i]) || seen[c]) return false;
    seen[c] = true;
  }
  const size_t keyLength = strnlen(scheme.httpKeyText, sizeof scheme.httpKeyText);
  return keyLength > 0 && keyLength <= kOnlineHttpKeyCapacity;
}

bool setOnlineScheme(const OnlineScheme& scheme) {
  if (!isValidOnlineScheme(scheme)) return false;
  std::lock_guard<std::mutex> lock(gSchemeMutex);
  gScheme = scheme;
  return true;
}

void resetOnlineScheme() {
  std::lock_guard<std::mutex> lock(gSchemeMutex);
  gScheme = kBuiltInScheme;
}
