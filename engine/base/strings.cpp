/*
 * Copies, joins, measures, compares, searches and trims zero-terminated texts in buffers that the
 * caller supplies. Equality tests run down a chain, from qv_StringsEqual through qv_StringsCompare
 * to qv_strcomp_Alphabetical, and qv_FindString hands its search to qv_FindSubString. The two
 * length-prefix conversions and the window check keep static data between calls; the other
 * routines here have no statics of their own.
 */
#include "engine/base/strings.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"

namespace {

// Folding goes up to capitals, which matters for order: without case 'a' becomes 65 and sorts
// before '_' (95), while with case it is 97 and sorts after it.
char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters compare as signed 8-bit values.
int8_t asSigned(char c) { return static_cast<int8_t>(c); }

bool charsMatch(char a, char b, bool caseSensitive) {
  return caseSensitive ? a == b : foldCase(a) == foldCase(b);
}

}  // namespace

int16_t qv_strcpy(char* destination, const char* source) {
  QV_TRACE("qv_strcpy");
  QV_REQUIRE_PTRS(0, destination, source);
  size_t length = std::strlen(source);
  // The length is taken first and memmove allows overlap, so a text may be shifted within its own
  // buffer.
  std::memmove(destination, source, length + 1);
  return static_cast<int16_t>(length);
}

void qv_strcpyMax(char* destination, const char* source, int32_t max) {
  QV_TRACE("qv_strcpy w maxlen");
  QV_REQUIRE_PTRS(, destination, source);
  int32_t n = 0;
  // The limit is tested before source[n] is read, so a source of max characters needs no
  // terminator. "Terrain" with max 3 gives "Ter"; a max of 0 or less gives an empty text.
  while (n < max && source[n] != 0) {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = 0;
}

void qv_strcat(char* destination, const char* source) {
  QV_TRACE("qv_strcat");
  QV_REQUIRE_PTRS(, destination, source);
  std::strcat(destination, source);
}

// The limit counts the appended characters, not the total: "ab" plus "cdef" with max 2 gives
// "abcd".
void qv_strcatMax(char* destination, const char* source, int32_t max) {
  QV_TRACE("qv_strcat w max");
  QV_REQUIRE_PTRS(, destination, source);
  char* end = destination + std::strlen(destination);
  int32_t n = 0;
  while (n < max && source[n] != 0) {
    end[n] = source[n];
    ++n;
  }
  end[n] = 0;
}

void qv_strcatChar(char* destination, char character) {
  QV_REQUIRE_PTRS(, destination);
  size_t length = std::strlen(destination);
  destination[length] = character;
  destination[length + 1] = 0;
}

void qv_strcatInt(char* destination, int32_t value) {
  QV_REQUIRE_PTRS(, destination);
  char work[256];
  qv_IntToString(work, value);
  std::strcat(destination, work);
}

void qv_IntToString(char* out, int32_t value) {
  QV_REQUIRE_PTRS(, out);
  // Digits of the magnitude, in 64 bits so that the most negative value has one too.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  // Ten digits are the most a 32-bit magnitude needs (2147483648).
  char digits[12];
  int count = 0;
  // Digits come out lowest first and are written back in reverse: -305 collects 5, 0, 3, then
  // gives "-305". Testing after the first pass is what makes 0 yield one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char* p = out;
  if (value < 0) *p++ = '-';
  while (count > 0) *p++ = digits[--count];
  *p = 0;
}

// A `from` of 0 changes nothing, since the loop stops at the terminator; a `to` of 0 ends the text
// at the first match.
void qv_ReplaceChar(char* text, char from, char to) {
  QV_REQUIRE_PTRS(, text);
  for (char* p = text; *p != 0; ++p) {
    if (*p == from) *p = to;
  }
}

int32_t qv_strlen(const char* text) {
  QV_TRACE("qv_strlen");
  QV_REQUIRE_PTRS(0, text);
  return static_cast<int32_t>(std::strlen(text));
}

int16_t qv_strlenMax(const char* text, int16_t max) {
  QV_REQUIRE_PTRS(0, text);
  int16_t n = 0;
  while (n < max && text[n] != 0) ++n;
  return n;
}

int16_t qv_strcomp_Alphabetical(const char* a, uint32_t count, const char* b, bool caseSensitive,
                                bool whole) {
  QV_TRACE("qv_strcomp_Alphabetical");
  QV_REQUIRE_PTRS(0, a, b);
  uint32_t n = 0;
  while (a[n] != 0 && n < count) {
    char ca = a[n], cb = b[n];
    if (!caseSensitive) {
      ca = foldCase(ca);
      cb = foldCase(cb);
    }
    // A b that ends early also stops here, because its terminator differs from a's nonzero
    // character; b is thus never read past its end. With signed order, 0xE9 counts as -23 and
    // sorts before 'A' (65).
    if (ca != cb) return asSigned(ca) < asSigned(cb) ? -1 : 1;
    ++n;
  }
  return (whole && b[n] != 0) ? -1 : 0;
}

bool qv_StringsCompare(const char* a, uint32_t count, const char* b, bool caseSensitive, bool whole) {
  int16_t order = qv_strcomp_Alphabetical(a, count, b, caseSensitive, whole);
  // A null argument also makes the comparison return 0, so the error code must be checked to keep
  // it from passing as a match.
  return order == 0 && gErrorCode == 0;
}

bool qv_StringsEqual(const char* a, const char* b, bool caseSensitive) {
  return qv_StringsCompare(a, UINT32_MAX, b, caseSensitive, true);
}

// Tries each start in turn and compares forward from it. In "abcab" the pattern "cab" is found at
// 2; in "abca" the try at 2 matches two characters, meets the terminator and ends the search with
// -1. A patternLength of 0 matches at 0 unless the text is empty.
int32_t qv_FindSubString(const char* text, const char* pattern, int16_t patternLength,
                         bool caseSensitive, int32_t maxStart) {
  QV_REQUIRE_PTRS(0, text, pattern);
  for (int32_t i = 0; i < maxStart && text[i] != 0; ++i) {
    int32_t k = 0;
    while (k < patternLength && text[i + k] != 0 && charsMatch(text[i + k], pattern[k], caseSensitive)) {
      ++k;
    }
    if (k >= patternLength) return i;
    if (text[i + k] == 0) return -1;  // the text ran out: no later start can fit the pattern either
  }
  return -1;
}

int32_t qv_FindString(const char* text, const char* pattern, bool caseSensitive) {
  QV_REQUIRE_PTRS(0, text, pattern);
  return qv_FindSubString(text, pattern, static_cast<int16_t>(std::strlen(pattern)), caseSensitive,
                          INT32_MAX);
}

void qv_StripPrefix(char* name) {
  QV_REQUIRE_PTRS(, name);
  size_t digits = 0;
  while (name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || name[digits] != '.') return;
  // The ranges overlap, hence memmove. For "12.Terrain" it moves 8 bytes, the 7 letters and the
  // terminator, from index 3 to the front.
  std::memmove(name, name + digits + 1, std::strlen(name + digits + 1) + 1);
}

int32_t qv_StripExtension(char* name) {
  QV_REQUIRE_PTRS(0, name);
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr || dot == name) return length;
  const int32_t at = static_cast<int32_t>(dot - name);
  // The difference includes the dot: "photo.jpeg" has 10 - 5 = 5 and becomes "photo", while
  // "map.terrain" has 11 - 3 = 8 and stays whole.
  if (length - at > 5) return length;
  name[at] = 0;
  return at;
}

const char* qv_OSString(const char* text) { return text; }

const uint8_t* qv_CtoPString(const char* text) {
  static uint8_t buffer[256];
  QV_REQUIRE_PTRS(nullptr, text);
  size_t length = std::strlen(text);
  QV_REQUIRE_STR(length <= 255, qv_CtoPStringSizeOverflow, text, nullptr);
  if (length > 255) length = 255;  // a continued report keeps to the buffer
  // The count takes one byte, leaving 255 for characters. No terminator is written, so readers
  // must rely on the count.
  buffer[0] = static_cast<uint8_t>(length);
  std::memcpy(buffer + 1, text, length);
  return buffer;
}

const char* qv_PtoCString(const uint8_t* text) {
  static char buffer[256];
  QV_REQUIRE_PTRS(nullptr, text);
  // The count byte is at most 255, so the terminator lands at index 255 at the latest, the last
  // byte of the buffer.
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  return buffer;
}

int16_t qv_CountMaskBits(uint32_t mask) {
  if (mask == 0) return 0;
  // The zero test above guarantees that this search finds a bit. For 0xF800 it stops at 15, and
  // the next loop counts bits 15 to 11; a second group lower down is not counted, so 0xF0F0 gives
  // 4.
  int bit = 31;
  while ((mask >> bit & 1u) == 0) --bit;
  int16_t count = 0;
  while (bit >= 0 && (mask >> bit & 1u) != 0) {
    ++count;
    --bit;
  }
  return count;
}

void qvu_TrackWindowRect(void* window) {
  // One rectangle serves all callers, not one per window, so passing windows with different
  // rectangles in turn counts as a change each time.
  static qvu_ScreenRect remembered{-1, -1, -1, -1};
  QV_REQUIRE_PTRS(, window);
  qvu_ScreenRect rect{};
  QV_CALL(qvu_GetClientScreenRect(window, &rect), );
  if (rect.left == remembered.left && rect.top == remembered.top && rect.right == remembered.right &&
      rect.bottom == remembered.bottom) {
    return;
  }
  QV_CALL(qvu_RedrawAllWindows(), );
  remembered = rect;
}
