/*
 * Turns the 96 stored bytes of a venue info record into its four texts and byte sum, and builds
 * such bytes from a VenueInfo. Both directions share the key, the mixing texts and the field
 * offsets, and both walk the fields in the same order with one counter, because a character's
 * scrambling depends on how many characters came before it. A caller that wants the venue id or
 * version as a number passes the decoded record on to the number reader. Nothing is kept between
 * calls.
 */
#include "game/world/venue_info_codec.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The scrambler's constants: the same for the reader and the writer.
constexpr char kKey[] = "Rv7kQz3p";
// Must equal the length of kKey without its terminator. It also bounds the shift added to each
// nibble to 0..7, so stored characters run from 'D' to 'D' + 15 + 7 = 'Z'.
constexpr int kKeyLength = 8;
constexpr uint8_t kBase = 'D';
constexpr const char* kMixing[4] = {"POWDERTRAIL", "CORNICE", "SASTRUGI", "MOGUL"};

constexpr int kNameOffset = 2;
constexpr int kVersionOffset = 44;
constexpr int kRequirementOffset = 62;
constexpr int kVenueIdOffset = 80;

// The mixing text repeats over a longer field: field 3 has five letters, so index 7 takes letter 7
// % 5 = 2, 'G'.
uint8_t mixingChar(int field, int index) {
  const char* mix = kMixing[field];
  const int length = static_cast<int>(std::strlen(mix));
  return static_cast<uint8_t>(mix[index % length]);
}

// Unscrambles `pairs` character pairs of `stored` into out (pairs + 1 bytes).
void unscrambleField(const uint8_t* stored, int pairs, int field, int32_t* counter, char* out) {
  for (int i = 0; i < pairs; ++i) {
    const int k = *counter % kKeyLength;
    const uint8_t h = stored[2 * i];
    const uint8_t l = stored[2 * i + 1];
    // Takes base and shift off both characters and joins the nibbles; the XOR below removes key
    // and mixing text. "HD" at the start of the name gives 4 and 0, so 0x40, and 0x40 ^ 'R' ^ 'P'
    // is 'B'.
    const uint8_t x = static_cast<uint8_t>(((h - kBase - k) << 4) | ((l - kBase - k) & 0xFF));
    out[i] = static_cast<char>(x ^ static_cast<uint8_t>(kKey[k]) ^ mixingChar(field, i));
    ++*counter;
  }
  out[pairs] = '\0';
}

void stripTrailingBlanks(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

// The caller's buffer must hold the field and its terminator: 21 bytes for the name, 9 for each
// other text.
void copyOut(char* out, const char* text) {
  if (out != nullptr) std::strcpy(out, text);
}

// A text cut and padded with blanks to exactly `chars` characters.
std::string fieldText(const char* text, int chars) {
  // Null counts as empty. Padding with blanks matters because scrambleVenueText measures with
  // strlen: a shorter text would advance the counter too little and shift the key for the fields
  // after it.
  std::string s(text != nullptr ? text : "");
  s.resize(static_cast<size_t>(chars), ' ');
  for (char& c : s) {
    if (c == '\0') c = ' ';
  }
  return s;
}

}  // namespace

// Decodes into zeroed locals and copies out at the end, so a short record still sets each given
// output to an empty text, and a null output does not disturb the counter for later fields.
void decodeVenueInfo(const uint8_t* record, int32_t length, uint32_t* byteSum, char* name, char* version,
                     char* requirement, char* venueIdField) {
  char nameText[kVenueNameChars + 1] = {};
  char versionText[kVenueShortFieldChars + 1] = {};
  char requirementText[kVenueShortFieldChars + 1] = {};
  char idText[kVenueShortFieldChars + 1] = {};
  uint32_t sum = 0;
  if (record != nullptr && length >= kVenueInfoSize) {
    sum = (uint32_t(record[42]) << 24) | (uint32_t(record[78]) << 16) | (uint32_t(record[0]) << 8) |
          uint32_t(record[60]);
    int32_t counter = 0;
    unscrambleField(record + kNameOffset, kVenueNameChars, 0, &counter, nameText);
    unscrambleField(record + kVersionOffset, kVenueShortFieldChars, 1, &counter, versionText);
    unscrambleField(record + kRequirementOffset, kVenueShortFieldChars, 2, &counter, requirementText);
    unscrambleField(record + kVenueIdOffset, kVenueShortFieldChars, 3, &counter, idText);
    for (char* text : {nameText, versionText, requirementText, idText}) stripTrailingBlanks(text);
  }
  if (byteSum != nullptr) *byteSum = sum;
  copyOut(name, nameText);
  copyOut(version, versionText);
  copyOut(requirement, requirementText);
  copyOut(venueIdField, idText);
}

void decodeVenueInfo(const uint8_t* record, int32_t length, VenueInfo* info) {
  if (info == nullptr) return;
  decodeVenueInfo(record, length, &info->byteSum, info->name, info->version, info->requirement, info->venueIdField);
}

int32_t venueNumberAt(const char* text, int32_t fallback) {
  if (text == nullptr) return fallback;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return fallback;
  int64_t value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + (*p - '0');
    // Held at 2147483648 while reading, so a long digit run cannot overflow; negated that is
    // exactly INT32_MIN, while a positive value is cut to INT32_MAX below.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    ++p;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Reading stops at the first character that is no digit, so a field "12  7" gives 12.
int32_t venueIdOf(const VenueInfo& info) { return venueNumberAt(info.venueIdField, -1); }
int32_t venueVersionOf(const VenueInfo& info) { return venueNumberAt(info.version, 0); }

// ---- Writer ---------------------------------------------------------------------------------------

void scrambleVenueText(const char* text, char* out, int field, int32_t* counter) {
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    const int k = *counter % kKeyLength;
    const uint8_t x = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ static_cast<uint8_t>(kKey[k]) ^
                                           mixingChar(field, static_cast<int>(i)));
    out[2 * i] = static_cast<char>(kBase + (x >> 4) + k);
    out[2 * i + 1] = static_cast<char>(kBase + (x & 15) + k);
    ++*counter;
  }
  out[2 * length] = '\0';
}

// No key or counter is involved: 0x12345678 becomes "EFGHIJKL".
void encodeVenueNumber(uint32_t value, char* out) {
  for (int byte = 0; byte < 4; ++byte) {
    const uint8_t b = static_cast<uint8_t>(value >> (8 * byte));
    out[7 - 2 * byte - 1] = static_cast<char>(kBase + (b >> 4));
    out[7 - 2 * byte] = static_cast<char>(kBase + (b & 15));
  }
  out[8] = '\0';
}

// The size counts the terminator: "50" with size 9 becomes "50" and six blanks. A text with no
// zero within the size loses its last character to the terminator.
void padVenueText(char* text, int32_t size) {
  if (text == nullptr || size <= 0) return;
  int32_t length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(size)));
  if (length > size - 1) length = size - 1;
  for (int32_t i = length; i < size - 1; ++i) text[i] = ' ';
  text[size - 1] = '\0';
}

std::array<uint8_t, kVenueInfoSize> encodeVenueInfo(const VenueInfo& info, const std::array<uint8_t, 4>& fillers) {
  std::array<uint8_t, kVenueInfoSize> record{};
  int32_t counter = 0;
  const struct {
    const char* text;
    int chars;
    int offset;
  } fields[4] = {{info.name, kVenueNameChars, kNameOffset},
                 {info.version, kVenueShortFieldChars, kVersionOffset},
                 {info.requirement, kVenueShortFieldChars, kRequirementOffset},
                 {info.venueIdField, kVenueShortFieldChars, kVenueIdOffset}};
  for (int f = 0; f < 4; ++f) {
    const std::string text = fieldText(fields[f].text, fields[f].chars);
    // One byte more than the field, for the terminator the scrambler writes; the copy below leaves
    // it out, as it would land on the byte after the field.
    std::vector<char> out(text.size() * 2 + 1);
    scrambleVenueText(text.c_str(), out.data(), f, &counter);
    std::memcpy(record.data() + fields[f].offset, out.data(), text.size() * 2);
  }
  for (int i = 0; i < 4; ++i) {
    // A sum of 0x01020304 puts 1 at offset 42, 2 at 78, 3 at 0 and 4 at 60, where the decoder
    // picks them up.
    record[static_cast<size_t>(kVenueSumOffsets[i])] = static_cast<uint8_t>(info.byteSum >> (24 - 8 * i));
    record[static_cast<size_t>(kVenueFillerOffsets[i])] = fillers[static_cast<size_t>(i)];
  }
  return record;
}

uint32_t sumBytes(const uint8_t* bytes, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += bytes[i];
  return sum;
}
