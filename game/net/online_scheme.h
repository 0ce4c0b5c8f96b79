// The constants of the online scrambling scheme, shared by the program and every peer it talks to
// (the online service, the advert server and the test peers, which all read them from here). They can
// be replaced from "endpoints.cfg" (online_endpoints.h) so that a deployment can use its own set.
//
// This scheme is obfuscation, not encryption: anyone holding these constants reads the traffic.
#pragma once

#include <cstdint>

inline constexpr int kScrambleXorTableSize = 20;
inline constexpr int kScrambleAlphabetSize = 64;
inline constexpr int kOnlineHttpKeyCapacity = 32;

struct OnlineScheme {
  uint32_t keystreamMultiplier;  // one generator step: state = state * multiplier + increment
  uint32_t keystreamIncrement;
  uint8_t xorTable[kScrambleXorTableSize];
  // The 64 characters of the text form: digits, both letter cases and '-' and '_'; the first 16 also
  // write the header's nibbles.
  char alphabet[kScrambleAlphabetSize + 1];
  uint32_t frameSeedConstant;  // protects the seed of a framed socket message
  char httpKeyText[kOnlineHttpKeyCapacity + 1];  // key text of the online requests' text form
};

// A copy of the scheme in use (the built-in one unless endpoints.cfg replaced parts of it).
OnlineScheme onlineScheme();
// The built-in scheme.
const OnlineScheme& defaultOnlineScheme();
// Replaces the scheme in use; false (nothing changed) when the alphabet is not 64 distinct characters
// of the allowed set or the key text is empty.
bool setOnlineScheme(const OnlineScheme& scheme);
// Back to the built-in scheme.
void resetOnlineScheme();
// True when `scheme` can be used (see setOnlineScheme).
bool isValidOnlineScheme(const OnlineScheme& scheme);
