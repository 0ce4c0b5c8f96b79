/*
 * Converts between channel masks and bit counts, in one direction for a display record and in the
 * other for three loose counts that are overwritten by their masks.
 */
#include "engine/base/color_bits.h"

#include "engine/base/errors.h"
#include "engine/base/vram.h"

namespace {

// For 0x07E0 the first loop stops at bit 10 and the second counts down to bit 5, giving 6. A zero
// mask runs bit down to -1 and gives 0.
int16_t runFromHighestBit(uint32_t mask) {
  int bit = 31;
  while (bit >= 0 && (mask & (1u << bit)) == 0) --bit;
  int16_t count = 0;
  while (bit >= 0 && (mask & (1u << bit)) != 0) {
    ++count;
    --bit;
  }
  return count;
}

}  // namespace

void qvu_CalcVRAMColorBits(qvu_VRAMRecord* vram) {
  QV_TRACE("qvu_CalcVRAMColorBits");
  QV_REQUIRE_PTRS(, vram);
  vram->redBits = runFromHighestBit(vram->redMask);
  vram->greenBits = runFromHighestBit(vram->greenMask);
  vram->blueBits = runFromHighestBit(vram->blueMask);
}

namespace {
// 2^bits - 1 shifted left, kept within 32 bits (counts outside 0..32 are clamped).
uint32_t ones(int32_t bits, int32_t shift) {
  if (bits <= 0 || shift >= 32) return 0;
  if (shift < 0) shift = 0;
  // The 64-bit run keeps the shift defined, and the cast then drops what passes bit 31.
  uint64_t run = bits >= 32 ? 0xFFFFFFFFull : ((uint64_t{1} << bits) - 1);
  return static_cast<uint32_t>(run << shift);
}
}  // namespace

void qvu_CalcColorMasks(int32_t* redBits, int32_t* greenBits, int32_t* blueBits) {
  QV_TRACE("qvu_CalcColorMasks");
  QV_REQUIRE_PTRS(, redBits, greenBits, blueBits);
  // The counts are copied first because the masks replace them in place and the shifts still need
  // them: 5, 6, 5 becomes 0xF800, 0x07E0, 0x001F.
  const int32_t r = *redBits;
  const int32_t g = *greenBits;
  const int32_t b = *blueBits;
  *blueBits = static_cast<int32_t>(ones(b, 0));
  *greenBits = static_cast<int32_t>(ones(g, b));
  *redBits = static_cast<int32_t>(ones(r, g + b));
}
