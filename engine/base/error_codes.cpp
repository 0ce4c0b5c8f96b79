/*
 * Builds a table of codes and names by including error_codes.def with its macros defined as table
 * rows, then serves lookups by code and by index. The lookup is a binary search, which relies on
 * the rising order checked at compile time.
 */
#include "engine/base/error_codes.h"

#include <algorithm>
#include <iterator>

namespace {

struct CodeName {
  int16_t code;
  const char* name;
};

// In the order of the list, which rises by code.
constexpr CodeName kCodeNames[] = {
#define QV_ERROR_CODE(code, name) {code, #name},
#define QV_ERROR_CODE_AS(code, name, constant) {code, #name},
#include "engine/base/error_codes.def"
#undef QV_ERROR_CODE
#undef QV_ERROR_CODE_AS
};

// The >= rejects duplicates as well as codes out of order, so a code has at most one name.
constexpr bool risesByCode() {
  for (size_t i = 1; i < std::size(kCodeNames); ++i) {
    if (kCodeNames[i - 1].code >= kCodeNames[i].code) return false;
  }
  return true;
}
static_assert(risesByCode(), "error_codes.def must list the codes in rising order, each once");

}  // namespace

const char* qv_ErrorCodeName(int16_t code) {
  const CodeName* end = std::end(kCodeNames);
  const CodeName* it = std::lower_bound(std::begin(kCodeNames), end, code,
                                        [](const CodeName& entry, int16_t c) { return entry.code < c; });
  // lower_bound gives the first entry not below the code, which may be a higher one or the end,
  // hence both checks.
  return (it != end && it->code == code) ? it->name : nullptr;
}

size_t qv_ErrorCodeCount() { return std::size(kCodeNames); }

// An index past the end answers 0, the value for no error.
int16_t qv_ErrorCodeAt(size_t index) {
  return index < std::size(kCodeNames) ? kCodeNames[index].code : int16_t{0};
}
