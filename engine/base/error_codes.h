// The engine's error codes: one enumeration with the names of error_codes.def, and the lookup from
// a code to its name. A code is a signed 16-bit value; 0 means no error.
#pragma once

#include <cstddef>
#include <cstdint>

enum qv_ErrorCode : int16_t {
#define QV_ERROR_CODE(code, name) name = code,
#define QV_ERROR_CODE_AS(code, name, constant) constant = code,
#include "engine/base/error_codes.def"
#undef QV_ERROR_CODE
#undef QV_ERROR_CODE_AS
};

// The name of a code ("qv_OutOfMemory" for 153), or null for a code without a name. Exact match only.
const char* qv_ErrorCodeName(int16_t code);

// How many codes have a name (781), and the i-th of them in rising order (for listings and tests).
size_t qv_ErrorCodeCount();
int16_t qv_ErrorCodeAt(size_t index);

// The codes of the video layer whose integer argument carries a DirectDraw result.
constexpr int16_t qvu_kFirstDirectDrawCode = 10050;
constexpr int16_t qvu_kLastDirectDrawCode = 10098;
constexpr bool qvu_IsDirectDrawCode(int16_t code) {
  return code >= qvu_kFirstDirectDrawCode && code <= qvu_kLastDirectDrawCode;
}
