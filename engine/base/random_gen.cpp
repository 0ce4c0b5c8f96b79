#include "engine/base/random_gen.h"

namespace {

uint32_t gRandomSeed = 0;
uint32_t gRandomSeed2 = 0;

// The remainder of a 32-bit seed taken as signed, by n, truncated toward zero. Computed in 64 bits,
// so that n = -1 with the most negative seed cannot overflow.
int32_t signedRemainder(uint32_t seed, int32_t n) {
  return static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(seed)) % static_cast<int64_t>(n));
}

}  // namespace

void qvu_SetRandomSeed(uint32_t seed) { gRandomSeed = seed; }

uint32_t qvu_Random() {
  gRandomSeed = gRandomSeed * 8983313u + 4411687u;
  return gRandomSeed;
}

int32_t qvu_RandomRange(int32_t n) {
  if (n == 0) return 0;
  return signedRemainder(qvu_Random(), n);
}

uint32_t qvu_RandomRangeUnsigned(uint32_t n) {
  if (n == 0) return 0;
  return qvu_Random() % n;
}

void qvu_SetRandomSeed2(uint32_t seed) { gRandomSeed2 = seed; }

uint32_t qvu_Random2() {
  gRandomSeed2 = gRandomSeed2 * 4411687u + 8983313u;
  return gRandomSeed2;
}

// Like the first generator's, both give 0 for n = 0 without moving the seed.
int32_t qvu_RandomRange2(int32_t n) {
  if (n == 0) return 0;
  return signedRemainder(qvu_Random2(), n);
}

uint32_t qvu_RandomRange2Unsigned(uint32_t n) {
  if (n == 0) return 0;
  return qvu_Random2() % n;
}
