// Float-to-integer conversions of the software rasterizer. Every loop of the rasterizer converts
// through these (never a bare cast), so that a value outside the 32-bit range or not a number gives
// one known answer, kSoftBadInt (0x80000000), instead of undefined behaviour.
//
// All arithmetic stays in single precision: no double literals, no widening calls.
#pragma once

#include <cmath>
#include <cstdint>

inline constexpr int32_t kSoftBadInt = INT32_MIN;  // 0x80000000

// True when the float truncates (or rounds) into a 32-bit integer: -2^31 <= v < 2^31; false for NaN.
inline bool qv_SoftFitsInt(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// Truncation toward zero; kSoftBadInt for NaN or out of range.
inline int32_t qv_SoftTrunc(float v) { return qv_SoftFitsInt(v) ? static_cast<int32_t>(v) : kSoftBadInt; }

// Rounding to the nearest integer, ties to even (the processor's default rounding); kSoftBadInt for
// NaN or out of range.
inline int32_t qv_SoftRound(float v) {
  const float r = std::nearbyint(v);
  return qv_SoftFitsInt(r) ? static_cast<int32_t>(r) : kSoftBadInt;
}

// Floor and ceiling division of 64-bit integers by a positive divisor (exact for negative numerators).
inline int64_t qv_SoftFloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t qv_SoftCeilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}
