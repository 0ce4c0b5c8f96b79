/*
 * Turns the leading numbers of a text line into doubles, as directed by a string of kind letters.
 */
#include "game/world/text_lines.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "game/settings/text_utils.h"

int scanLineNumbers(std::string_view line, const char* kinds, double* values) {
  const std::string copy(line);  // the scanners need a terminated text
  const char* at = copy.c_str();
  int read = 0;
  for (const char* kind = kinds; *kind != '\0'; ++kind, ++read) {
    const char* end = nullptr;
    if (*kind == 'f') {
      double v = 0.0;
      if (!scanDecimalNumber(at, &v, &end) || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return read;
      *values++ = v;
    } else {
      int32_t v = 0;
      if (!scanDecimalInt(at, &v, &end)) return read;
      // A '*' leaves values where it is: kinds "d*f" on "3 7 1.5" returns 3 but stores just 3 and
      // 1.5.
      if (*kind == 'u') {
        *values++ = static_cast<double>(static_cast<uint32_t>(v));
      } else if (*kind == 'd') {
        *values++ = static_cast<double>(v);
      }
    }
    at = end;
  }
  return read;
}
