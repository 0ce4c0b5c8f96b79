// Small bit utilities of the engine.
#pragma once

#include <cstdint>

// The floor of the base-2 logarithm: the number of one-bit right shifts that bring the value to 1;
// 0 for 0 and 1.
int16_t qvu_Log2(uint32_t value);

// True when at most one bit is set, so 0 counts as a power of two.
bool qvu_IsPowerOfTwo(uint32_t value);
