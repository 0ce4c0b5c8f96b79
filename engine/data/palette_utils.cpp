/*
 * Scales the colours of a palette by a percentage in 8.8 fixed point, entry by entry.
 */
#include "engine/data/palette_utils.h"

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"

namespace {

uint16_t scaled(uint16_t value, uint32_t factor) {
  const uint32_t v = (static_cast<uint32_t>(value) * factor) >> 8;
  return v > 0xFFFFu ? 0xFFFF : static_cast<uint16_t>(v);
}

}  // namespace

void qvu_ScalePaletteBrightness(const qvu_PaletteEntry* in, qvu_PaletteEntry* out, int32_t count, int32_t percent) {
  QV_TRACE("qvu_ScalePaletteBrightness");
  QV_REQUIRE_PTRS(, in, out);
  if (percent < 0) percent = 0;
  // 150 percent gives 384, which turns 0x8000 into 0xC000; the 64-bit product keeps a large
  // percent from overflowing.
  const uint32_t factor = static_cast<uint32_t>(static_cast<int64_t>(percent) * 256 / 100);
  for (int32_t i = 0; i < count; ++i) {
    out[i].red = scaled(in[i].red, factor);
    out[i].green = scaled(in[i].green, factor);
    out[i].blue = scaled(in[i].blue, factor);
    out[i].alpha = in[i].alpha;
  }
}
