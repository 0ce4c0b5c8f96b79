// The data scrambler's stages and text coding.
#include "game/net/data_scrambler.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "game/net/online_scheme.h"

namespace {

// A linear congruential generator modulo 2^32; the unsigned arithmetic wraps by definition, so
// both ends get the same sequence. The stages call advance() before they read a byte, so the seed
// itself is never used as output.
struct Keystream {
  uint32_t state;
  uint32_t multiplier;
  uint32_t increment;
  void advance() { state = state * multiplier + increment; }
  uint8_t s0() const { return static_cast<uint8_t>(state & 0xFFu); }
  uint8_t s1() const { return static_cast<uint8_t>((state >> 8) & 0xFFu); }
};

// Each stage builds its own generator from the seed, so the stages don't depend on how far another
// one has advanced.
Keystream keystreamFrom(const OnlineScheme& scheme, uint32_t seed) {
  return Keystream{seed, scheme.keystreamMultiplier, scheme.keystreamIncrement};
}

// |(length + seed) mod 20| with the sum in wrapping signed 32-bit arithmetic.
int32_t startPosition(int32_t length, uint32_t seed) {
  // The addition is done unsigned because signed overflow is undefined. The remainder lies in
  // -19..19, so abs can't overflow: length 5 with seed 0xFFFFFFF0 gives 5 - 16 = -11 and position
  // 11.
  const auto sum = static_cast<int32_t>(static_cast<uint32_t>(length) + seed);
  return std::abs(sum % 20);
}

// Both the cycle length of the XOR table and the block size of the permutation; startPosition's
// modulus has to agree with it, since its result indexes that table.
constexpr int kBlock = 20;

// Writes the high half first and uses the first 16 characters of the scheme's alphabet as digits.
void writeHexByte(const OnlineScheme& scheme, uint8_t value, char* out) {
  out[0] = scheme.alphabet[value >> 4];
  out[1] = scheme.alphabet[value & 15];
}

// The zero character is excluded up front so that a terminator can't count as a match. An unknown
// character yields 0, the same as the alphabet's first character, so callers can't tell the two
// apart.
int alphabetIndexIn(const OnlineScheme& scheme, char c) {
  const void* found = c == '\0' ? nullptr : std::memchr(scheme.alphabet, c, kScrambleAlphabetSize);
  return found == nullptr ? 0 : static_cast<int>(static_cast<const char*>(found) - scheme.alphabet);
}

}  // namespace

// The shift runs in int and the cast drops what left the byte: 0x81 by 1 gives 0x102 | 0x01,
// stored as 0x03. Counts are taken modulo 8.
uint8_t rotateByteLeft(uint8_t value, int count) {
  count &= 7;
  if (count == 0) return value;
  return static_cast<uint8_t>((value << count) | (value >> (8 - count)));
}

// Right by 3 is left by 5. The outer mask turns the 8 that a count of 0 would give back into 0.
uint8_t rotateByteRight(uint8_t value, int count) { return rotateByteLeft(value, (8 - (count & 7)) & 7); }

int alphabetIndex(char c) { return alphabetIndexIn(onlineScheme(), c); }

// Forward computes (byte ^ s0 ^ table) + s1 modulo 256; backward must subtract s1 before the XORs.
// With s0 0x22, table 0x03 and s1 0xF0, 0x10 becomes 0x31 and then 0x21; backward, 0x21 - 0xF0
// wraps to 0x31 and the XORs give 0x10.
void scrambleXorStage(uint8_t* buffer, int32_t length, uint32_t seed, int direction) {
  const OnlineScheme scheme = onlineScheme();
  Keystream ks = keystreamFrom(scheme, seed);
  // Short data uses the end of the table: 5 bytes start at 15 and take entries 15-19. From 20
  // bytes on the start depends on length and seed, so both directions need the same length.
  int32_t t = length >= kBlock ? startPosition(length, seed) : (kBlock - length) % kBlock;
  for (int32_t i = 0; i < length; ++i) {
    ks.advance();
    const uint8_t table = scheme.xorTable[t];
    if (direction == kScrambleForward) {
      buffer[i] = static_cast<uint8_t>((buffer[i] ^ ks.s0() ^ table) + ks.s1());
    } else {
      buffer[i] = static_cast<uint8_t>(static_cast<uint8_t>(buffer[i] - ks.s1()) ^ ks.s0() ^ table);
    }
    t = (t + 1) % kBlock;
  }
}

// Builds one order of 20 positions from the seed and applies it to each block it handles. The
// order is built the same way for both directions; only its use differs.
void scramblePermuteStage(uint8_t* buffer, int32_t length, uint32_t seed, int direction) {
  const OnlineScheme scheme = onlineScheme();
  Keystream ks = keystreamFrom(scheme, seed);
  uint8_t p[kBlock];
  for (int i = 0; i < kBlock; ++i) p[i] = static_cast<uint8_t>(i);
  for (int round = 0; round < 50; ++round) {
    ks.advance();
    // k is in 1..18, so neither end is picked and both moves below shift at least one entry and
    // stay inside the array.
    const int k = static_cast<int>((ks.state & 0x7FFFu) % 18u) + 1;
    const uint8_t moved = p[k];
    // One state bit decides whether entry k goes to the front or the back, and the entries between
    // close the gap. With k = 3 and the front chosen, 0 1 2 3 4 becomes 3 0 1 2 4. The ranges
    // overlap, hence memmove.
    if ((ks.state & 0x400u) != 0) {
      std::memmove(p + 1, p, static_cast<size_t>(k));
      p[0] = moved;
    } else {
      std::memmove(p + k, p + k + 1, static_cast<size_t>(kBlock - 1 - k));
      p[kBlock - 1] = moved;
    }
  }
  uint8_t old[kBlock];
  // The strict comparison leaves the last 1-20 bytes alone, even a full block: 40 bytes permute
  // one block, 41 permute two. Both directions share this bound, and changing it would change the
  // data format. The 64-bit offset can't overflow near the largest length.
  for (int64_t offset = 0; offset + kBlock < static_cast<int64_t>(length); offset += kBlock) {
    uint8_t* block = buffer + offset;
    std::memcpy(old, block, kBlock);
    for (int j = 0; j < kBlock; ++j) {
      if (direction == kScrambleForward) {
        block[j] = old[p[j]];
      } else {
        // The inverse of the forward line: what came from position p[j] goes back there.
        block[p[j]] = old[j];
      }
    }
  }
}

// Rotates each byte by its own amount, with the direction swapped when going backward.
void scrambleRotateStage(uint8_t* buffer, int32_t length, uint32_t seed, int direction) {
  const OnlineScheme scheme = onlineScheme();
  Keystream ks = keystreamFrom(scheme, seed);
  for (int32_t i = 0; i < length; ++i) {
    ks.advance();
    // Four state bits reduced to 0..13: 0-7 mean right by d, 8-13 mean left by d - 8. A value of
    // 10 rotates left by 2 forward and right by 2 backward.
    const int d = static_cast<int>((ks.state >> 4) & 15u) % 14;
    const bool right = (d < 8) == (direction == kScrambleForward);
    const int count = d < 8 ? d : d - 8;
    buffer[i] = right ? rotateByteRight(buffer[i], count) : rotateByteLeft(buffer[i], count);
  }
}

void scrambleKeyStage(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed, int direction) {
  // An empty key text would make n zero and the remainders below undefined. Both directions skip
  // the stage under the same conditions, so the round trip still holds.
  if (length <= 0 || keyText == nullptr || keyText[0] == '\0') return;
  const OnlineScheme scheme = onlineScheme();
  const auto n = static_cast<int32_t>(std::strlen(keyText));
  Keystream ks = keystreamFrom(scheme, seed);
  // The start is reduced to the key's length: length 5 and seed 7 give 12, which for a key of 5
  // characters is character 2. From there the key repeats.
  int32_t k = startPosition(length, seed) % n;
  for (int32_t i = 0; i < length; ++i) {
    ks.advance();
    const int r = ks.s1() & 7;
    const auto key = static_cast<uint8_t>(keyText[k]);
    if (direction == kScrambleForward) {
      // Rotate, then XOR; the other branch has to undo the XOR before rotating back.
      buffer[i] = static_cast<uint8_t>(rotateByteLeft(buffer[i], r) ^ ks.s0() ^ key);
    } else {
      buffer[i] = rotateByteRight(static_cast<uint8_t>(buffer[i] ^ ks.s0() ^ key), r);
    }
    k = (k + 1) % n;
  }
}

void keyScrambleForward(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed) {
  scrambleKeyStage(buffer, length, keyText, seed, kScrambleForward);
}

void keyScrambleBackward(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed) {
  scrambleKeyStage(buffer, length, keyText, seed, kScrambleBackward);
}

void scrambleBytes(uint8_t* buffer, int32_t length, uint32_t seed) {
  scrambleXorStage(buffer, length, seed, kScrambleForward);
  scramblePermuteStage(buffer, length, seed, kScrambleForward);
  scrambleRotateStage(buffer, length, seed, kScrambleForward);
}

// Undoes the stages last to first. They don't commute, so another order would not restore the
// bytes.
void unscrambleBytes(uint8_t* buffer, int32_t length, uint32_t seed) {
  scrambleRotateStage(buffer, length, seed, kScrambleBackward);
  scramblePermuteStage(buffer, length, seed, kScrambleBackward);
  scrambleXorStage(buffer, length, seed, kScrambleBackward);
}

// Adding 2 before dividing rounds up to whole groups: 3 bytes need 16 + 4 = 20 characters, 4 or 5
// need 24. A negative length counts as 0.
size_t scrambledTextLength(int32_t length) {
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  return kScrambledTextHeaderSize + 4 * ((n + 2) / 3);
}

// The n + 3 covers the three zero bytes the encoder writes behind the data. For 5 bytes the text
// needs 25 and the padding 8, so the result is 25.
size_t scrambleToTextBufferSize(int32_t length) {
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t text = scrambledTextLength(length) + 1;
  return text > n + 3 ? text : n + 3;
}

void encodeScrambledText(uint8_t* buffer, int32_t length, uint32_t seed) {
  const OnlineScheme scheme = onlineScheme();
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  // A last group of one or two bytes reads on into these zeros, so its padding bits don't depend
  // on what the buffer held before.
  buffer[n] = buffer[n + 1] = buffer[n + 2] = 0;
  const size_t textLength = scrambledTextLength(length);
  // The text is longer than the bytes and starts with the header, so it is built in a copy.
  char* text = new char[textLength + 1];
  // The seed's eight digits come first, highest byte first, then the length's eight; the decoder
  // reads them in that order.
  for (int i = 0; i < 4; ++i) writeHexByte(scheme, static_cast<uint8_t>(seed >> (24 - 8 * i)), text + 2 * i);
  const auto len32 = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) writeHexByte(scheme, static_cast<uint8_t>(len32 >> (24 - 8 * i)), text + 8 + 2 * i);
  char* out = text + kScrambledTextHeaderSize;
  // Three bytes become four 6-bit alphabet indices: 0x4D 0x61 0x6E gives 19, 22, 5 and 46.
  for (size_t i = 0; i < n; i += 3) {
    const uint8_t b0 = buffer[i], b1 = buffer[i + 1], b2 = buffer[i + 2];
    *out++ = scheme.alphabet[b0 >> 2];
    *out++ = scheme.alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = scheme.alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *out++ = scheme.alphabet[b2 & 63];
  }
  *out = '\0';
  std::memcpy(buffer, text, textLength + 1);
  delete[] text;
}

// Checks everything before the first write, which is why a refused text stays unchanged. The text
// must be terminated, as its length comes from strlen.
bool decodeScrambledText(char* text, uint32_t* seed, int32_t* length) {
  const OnlineScheme scheme = onlineScheme();
  const size_t textLength = std::strlen(text);
  if (textLength < kScrambledTextHeaderSize) return false;
  uint32_t header[2] = {0, 0};
  for (int field = 0; field < 2; ++field) {
    for (int i = 0; i < 4; ++i) {
      const char* pair = text + 8 * field + 2 * i;
      const auto byte = static_cast<uint32_t>((alphabetIndexIn(scheme, pair[0]) << 4) | alphabetIndexIn(scheme, pair[1]));
      // Shifting in one byte at a time rebuilds the big-endian numbers: header[0] is the seed,
      // header[1] the byte count.
      header[field] = (header[field] << 8) | byte;
    }
  }
  const size_t characters = textLength - kScrambledTextHeaderSize;
  // At most 3 bytes for every 4 characters: anything more would be read from beyond the text.
  if (static_cast<uint64_t>(header[1]) * 4 > static_cast<uint64_t>(characters) * 3) return false;
  const auto n = static_cast<size_t>(header[1]);
  // Decoding moves forwards and never overtakes its reading position (3 bytes out per 4 characters
  // read, 16 characters ahead), so it can run in place.
  const char* in = text + kScrambledTextHeaderSize;
  size_t written = 0;
  for (size_t group = 0; written < n; ++group) {
    int c[4];
    for (int i = 0; i < 4; ++i) {
      const size_t at = group * 4 + i;
      // The length check lets an incomplete last group through: one byte may come with two
      // characters. The absent ones count as 0 instead of being read.
      c[i] = at < characters ? alphabetIndexIn(scheme, in[at]) : 0;
    }
    const uint8_t bytes[3] = {static_cast<uint8_t>((c[0] << 2) | (c[1] >> 4)),
                              static_cast<uint8_t>((c[1] << 4) | (c[2] >> 2)),
                              static_cast<uint8_t>((c[2] << 6) | c[3])};
    // Stopping at n drops the encoder's padding: for 5 bytes the second group decodes three and
    // keeps two.
    for (int i = 0; i < 3 && written < n; ++i) text[written++] = static_cast<char>(bytes[i]);
  }
  // There is always room, since n is at most three quarters of the characters after the header.
  text[n] = '\0';
  *seed = header[0];
  *length = static_cast<int32_t>(n);
  return true;
}

// The key stage runs on the scrambled bytes, and the encoder comes last because it needs the final
// bytes and puts the seed in front of them.
void scrambleToText(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed) {
  scrambleBytes(buffer, length, seed);
  keyScrambleForward(buffer, length, keyText, seed);
  encodeScrambledText(buffer, length, seed);
}

// Takes the seed from the text's header, so the caller supplies only the key text. True means that
// the text form could be read; another key text also returns true, with different bytes.
bool unscrambleFromText(char* text, int32_t* outLength, const char* keyText) {
  uint32_t seed = 0;
  int32_t length = 0;
  if (!decodeScrambledText(text, &seed, &length)) {
    *outLength = -1;
    return false;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(text);
  keyScrambleBackward(bytes, length, keyText, seed);
  unscrambleBytes(bytes, length, seed);
  *outLength = length;
  return true;
}

void scrambleToTextAlias(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed) {
  scrambleToText(buffer, length, keyText, seed);
}

bool unscrambleFromTextAlias(char* text, int32_t* outLength, const char* keyText) {
  return unscrambleFromText(text, outLength, keyText);
}

// The static generator is seeded once, at the first call. The lock is needed because each draw
// changes the generator's state.
uint32_t nextScrambleSeed() {
  static std::mutex mutex;
  static std::mt19937 generator(static_cast<uint32_t>(
      std::chrono::system_clock::now().time_since_epoch().count() ^
      std::chrono::steady_clock::now().time_since_epoch().count()));
  std::lock_guard<std::mutex> lock(mutex);
  return generator();
}
