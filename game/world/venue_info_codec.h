// The venue info record: file 54 ("54.LevelBalls.dat") of a venue archive's "misc" folder. It names
// the archive it belongs to and carries the venue's version, a requirement text, its venue id and the
// byte sum of the whole archive file, so that a venue can be accepted, placed in the venue table and
// compared between host and client.
//
// Stored form, 96 bytes: four text fields scrambled two characters per character, each after one
// byte of the byte sum and one filler byte that nothing reads:
//   0 sum bits 8-15, 1 filler, 2..41 venue name (20 characters),
//   42 sum bits 24-31, 43 filler, 44..59 version (8),
//   60 sum bits 0-7, 61 filler, 62..77 requirement (8),
//   78 sum bits 16-23, 79 filler, 80..95 venue-id field (8).
// Texts are padded with blanks before scrambling; trailing blanks are removed after unscrambling.
// The scrambler's position counter runs through the four fields in that order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kVenueInfoSize = 96;
inline constexpr int32_t kVenueInfoFileNumber = 54;
inline constexpr int kVenueNameChars = 20;
inline constexpr int kVenueShortFieldChars = 8;
// The oldest venue version the game accepts.
inline constexpr int32_t kVenueMinVersion = 50;

// Decoded fields, each ended by a zero.
struct VenueInfo {
  uint32_t byteSum = 0;
  char name[kVenueNameChars + 1] = {};              // the archive's file name with ".mrg"
  char version[kVenueShortFieldChars + 1] = {};     // decimal
  char requirement[kVenueShortFieldChars + 1] = {};  // not interpreted
  char venueIdField[kVenueShortFieldChars + 1] = {};  // venue id at its start, a second number from its 5th character
};

// Unscrambles a stored record. The decoder never fails: a record shorter than 96 bytes (or a null
// one) decodes to empty fields and sum 0, which no check accepts; a damaged one to texts that fail
// the checks. Any output may be null.
void decodeVenueInfo(const uint8_t* record, int32_t length, uint32_t* byteSum, char* name, char* version,
                     char* requirement, char* venueIdField);
void decodeVenueInfo(const uint8_t* record, int32_t length, VenueInfo* info);

// The number a decimal text starts with (blanks first are skipped, a sign is allowed), saturated to
// the 32-bit range; `fallback` when no digit stands there.
int32_t venueNumberAt(const char* text, int32_t fallback);
// The venue id: the number at the start of the venue-id field (-1 when none).
int32_t venueIdOf(const VenueInfo& info);
// The version number (0 when none).
int32_t venueVersionOf(const VenueInfo& info);

// ---- The writer side (the sample data builder and the tests) ------------------------------------

// Scrambles every character of `text` into two characters of `out` (which receives 2 x length + 1
// bytes), continuing the position counter `counter` and using the mixing text of `field` (0 name,
// 1 version, 2 requirement, 3 venue id).
void scrambleVenueText(const char* text, char* out, int field, int32_t* counter);
// Writes a 32-bit value as eight characters into out (9 bytes): two per byte, from the lowest byte
// upward, written from the end: base + high nibble, base + low nibble.
void encodeVenueNumber(uint32_t value, char* out);
// Fills the text with blanks up to size - 1 characters and ends it there.
void padVenueText(char* text, int32_t size);

// The 96 stored bytes of a record (texts cut to their fields). The filler bytes are given, so that a
// writer can balance the archive's byte sum with them.
std::array<uint8_t, kVenueInfoSize> encodeVenueInfo(const VenueInfo& info, const std::array<uint8_t, 4>& fillers);
// Byte offsets of the four filler bytes and of the sum bytes (most significant first).
inline constexpr int kVenueFillerOffsets[4] = {1, 43, 61, 79};
inline constexpr int kVenueSumOffsets[4] = {42, 78, 0, 60};

// The sum of the bytes as a 32-bit value (the archive byte sum's definition).
uint32_t sumBytes(const uint8_t* bytes, size_t length);

