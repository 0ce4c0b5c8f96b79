// The data scrambler of the online traffic: a byte form (same length, used by the socket connection's
// frames) and a text form (the byte form, a key-text stage, then printable text with the seed and
// length in front; used by the online requests and their replies). Unscrambling with the same seed
// (and key text) restores every byte. The constants come from online_scheme.h.
//
// This is obfuscation, not encryption: it hides nothing from anyone who has the scheme's constants.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kScrambleForward = 0;
inline constexpr int kScrambleBackward = 1;
inline constexpr int kScrambledTextHeaderSize = 16;

// In place, same length.
void scrambleBytes(uint8_t* buffer, int32_t length, uint32_t seed);
void unscrambleBytes(uint8_t* buffer, int32_t length, uint32_t seed);

// Characters of the text form of `length` bytes (without the terminator): 16 + 4 * ceil(length / 3).
size_t scrambledTextLength(int32_t length);
// Bytes a buffer given to scrambleToText must hold: the text, its terminator and at least length + 3.
size_t scrambleToTextBufferSize(int32_t length);

// Scrambles `length` bytes of `buffer` and writes their text form over it, terminated. The buffer must
// hold scrambleToTextBufferSize(length) bytes. `keyText` has at least one character.
void scrambleToText(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed);
// Reads a terminated text form in place: the plain bytes stand at its start followed by a zero byte,
// and `outLength` receives their count. False (outLength -1, text unchanged) for a text shorter than
// its header or whose header length exceeds what its characters hold (3 bytes for every 4).
bool unscrambleFromText(char* text, int32_t* outLength, const char* keyText);
// Plain forwarders of the two above.
void scrambleToTextAlias(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed);
bool unscrambleFromTextAlias(char* text, int32_t* outLength, const char* keyText);

// The stages.
void scrambleXorStage(uint8_t* buffer, int32_t length, uint32_t seed, int direction);
void scramblePermuteStage(uint8_t* buffer, int32_t length, uint32_t seed, int direction);
void scrambleRotateStage(uint8_t* buffer, int32_t length, uint32_t seed, int direction);
void scrambleKeyStage(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed, int direction);
void keyScrambleForward(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed);
void keyScrambleBackward(uint8_t* buffer, int32_t length, const char* keyText, uint32_t seed);

// Text coding, in place. The buffer of encode holds scrambleToTextBufferSize(length) bytes.
void encodeScrambledText(uint8_t* buffer, int32_t length, uint32_t seed);
// Decodes a terminated text in place (see unscrambleFromText for the refusals).
bool decodeScrambledText(char* text, uint32_t* seed, int32_t* length);

// Position of `c` in the alphabet; 0 when it is not in it.
int alphabetIndex(char c);
uint8_t rotateByteLeft(uint8_t value, int count);
uint8_t rotateByteRight(uint8_t value, int count);

// Seeds for scrambled messages: a generator of the online code's own (thread-safe, seeded from the
// clock), so the game's random generator is never drawn from or reseeded here.
uint32_t nextScrambleSeed();
