// The two 16-bit pixel formats the software blends run in, and the blend globals set for one of them
// the way a port of that format sets them (masks, the packed green-high form and the carry bits).
#pragma once

#include <cstdint>

#include "engine/soft/span_loop_common.h"

namespace soft_testing {

struct PixelFormat {
  const char* name;
  uint32_t packed, red, green, blue;
  int redShift, greenShift, greenBits;
};
inline constexpr PixelFormat k565{"5:6:5", 0x07E0F81Fu, 0xF800u, 0x07E0u, 0x001Fu, 11, 5, 6};
inline constexpr PixelFormat k555{"5:5:5", 0x03E07C1Fu, 0x7C00u, 0x03E0u, 0x001Fu, 10, 5, 5};

inline void useFormat(const PixelFormat& f) {
  gPackedColorMask = f.packed;
  gRedMask = f.red;
  gGreenMask = f.green;
  gBlueMask = f.blue;
  gGreenMaskHigh = f.green << 16;
  gRedCarry = 1u << (f.redShift + 5);
  gGreenCarry = 1u << (f.greenShift + f.greenBits + 16);
  gBlueCarry = 1u << 5;
}

}  // namespace soft_testing
