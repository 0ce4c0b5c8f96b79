#include "game/net/time_stamp.h"

#include <cmath>

#include "engine/base/byte_order.h"

namespace {

// Seconds x 1000 cut toward zero, taken modulo 2^32; NaN and times beyond any clock give 0.
uint32_t wrappedMilliseconds(float seconds) {
  const float ms = seconds * 1000.0f;
  if (!std::isfinite(ms) || std::fabs(ms) >= 9.2e18f) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ms)));
}

}  // namespace

void PackTimeStamp(float seconds, uint8_t* out) { writeLe32(out, wrappedMilliseconds(seconds)); }

void UnpackTimeStamp(float* seconds, const uint8_t* in) {
  *seconds = static_cast<float>(readLe32(in)) / 1000.0f;
}
