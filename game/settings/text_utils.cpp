/*
 * Supplies the game shell's number scanning and printing, name ordering and log closing. The
 * scanners skip blanks, parse by hand and write their outputs only on success, so a caller's
 * default survives bad input. Number conversion goes through from_chars and to_chars, which ignore
 * the locale; fixDecimalPoint instead adapts text to the locale for other readers.
 */
#include "game/settings/text_utils.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/base/game_hooks.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Newline counts as blank, so a scan can run on into the next line.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

}  // namespace

FILE* gDebugLogFiles[kDebugLogFileCount] = {};

void fixDecimalPoint(char* text) {
  if (!text || !text[0]) return;
  const lconv* conventions = std::localeconv();
  const char point = conventions && conventions->decimal_point && conventions->decimal_point[0]
                         ? conventions->decimal_point[0]
                         : '.';
  if (point == '.') return;
  // Starts at 1 because a digit must come before the point. With a comma locale "1.5" becomes
  // "1,5", while ".5" stays.
  for (size_t i = 1; text[i] != '\0'; ++i) {
    if (text[i] == '.' && isDigit(text[i - 1]) && isDigit(text[i + 1])) text[i] = point;
  }
}

int compareLevelNames(const char* a, const char* b) {
  // Unsigned bytes put characters from 128 up after ASCII. A prefix sorts first, since its
  // terminating zero is the smaller byte: "ab" before "abc".
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  if (*x == *y) return 0;
  return *x < *y ? -1 : 1;
}

void closeLogFiles() {
  // Taken by reference so the slot itself is cleared, which makes a second call harmless.
  for (FILE*& file : gDebugLogFiles) {
    if (file) {
      std::fclose(file);
      file = nullptr;
    }
  }
}

void debugLogTextNoop(const char*) {}
void debugTraceNoop(const char*, ...) {}

bool scanDecimalNumber(const char* text, double* value, const char** end) {
  if (!text) return false;
  const char* p = text;
  while (isBlank(*p)) ++p;
  std::string digits;  // the number with '.' as its point, for from_chars
  if (*p == '+' || *p == '-') {
    if (*p == '-') digits += '-';
    ++p;
  }
  int mantissaDigits = 0;
  while (isDigit(*p)) {
    digits += *p++;
    ++mantissaDigits;
  }
  // A comma is a decimal point here, not a separator: "1,234" reads as 1.234. ".5" and "5." are
  // accepted, "." alone is not.
  if ((*p == '.' || *p == ',') && (mantissaDigits > 0 || isDigit(p[1]))) {
    digits += '.';
    ++p;
    while (isDigit(*p)) {
      digits += *p++;
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    std::string exponent = "e";
    if (*q == '+' || *q == '-') exponent += *q++;
    // The exponent counts only if it has a digit; "5e+" reads as 5 and stops at the 'e'.
    if (isDigit(*q)) {
      while (isDigit(*q)) exponent += *q++;
      digits += exponent;
      p = q;
    }
  }
  double result = 0.0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // from_chars takes no '+' and no leading point; "-.5" and ".5" are written "-0.5" and "0.5".
  std::string normalized;
  {
    size_t signLength = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    if (digits.size() > signLength && digits[signLength] == '.') {
      normalized = digits.substr(0, signLength) + "0" + digits.substr(signLength);
      first = normalized.data();
      last = normalized.data() + normalized.size();
    }
  }
  auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
  if (ec != std::errc() || ptr != last || !std::isfinite(result)) return false;
  *value = result;
  if (end) *end = p;
  return true;
}

bool scanDecimalInt(const char* text, int32_t* value, const char** end) {
  if (!text) return false;
  const char* p = text;
  while (isBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!isDigit(*p)) return false;
  int64_t magnitude = 0;
  while (isDigit(*p)) {
    magnitude = magnitude * 10 + (*p++ - '0');
    // Checked per digit so a long number cannot overflow 64 bits. The limit of 2147483648 lets the
    // lowest negative value through; the test below refuses it when positive.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min()) return false;
  *value = static_cast<int32_t>(result);
  if (end) *end = p;
  return true;
}

size_t formatFixedNumber(double value, char* buffer) {
  // The longest finite value needs a sign, 309 digits, a point and 6 decimals, 317 characters, so
  // it fits with room for the terminator.
  auto [ptr, ec] = std::to_chars(buffer, buffer + kFixedNumberBufferSize - 1, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) {
    std::strcpy(buffer, "0.000000");
    return 8;
  }
  *ptr = '\0';
  return static_cast<size_t>(ptr - buffer);
}
