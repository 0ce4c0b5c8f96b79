/*
 * Takes logarithms and counts set bits by shifting one bit at a time: 10 goes to 5, 2, 1 and gives
 * 3.
 */
#include "engine/base/bit_utils.h"

int16_t qvu_Log2(uint32_t value) {
  int16_t shifts = 0;
  while (value > 1) {
    value >>= 1;
    ++shifts;
  }
  return shifts;
}

bool qvu_IsPowerOfTwo(uint32_t value) {
  int bits = 0;
  for (; value; value >>= 1) bits += static_cast<int>(value & 1u);
  return bits <= 1;
}
