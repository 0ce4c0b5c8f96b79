// The run walk that the fills and the blur share.
#pragma once

#include <cstdint>

#include "engine/base/errors.h"
#include "engine/soft/soft_work_buffers.h"

namespace soft_fill {

// Skips consumed pairs; the pointer then stands on the next live pair or on the line's end.
inline const int32_t* live(const int32_t* p) {
  while (p[0] == kConsumedX) p += 2;
  return p;
}

// Calls fill(y, x, x', v) for every run of lines 0 .. lines - 1 with a flat value and x < x'.
template <typename Fill>
void forEachRun(const int32_t* delta, int32_t lines, Fill fill) {
  const int32_t* p = delta;
  for (int32_t y = 0; y < lines; ++y) {
    p = live(p);
    if (p[0] < 0) {
      ++p;
      continue;
    }
    int32_t x = p[0];
    int32_t v = p[1];
    for (p += 2;; p += 2) {
      p = live(p);
      if (p[0] < 0) break;
      if (p[0] > x && v < kNoDrawValue && v >= 0) fill(y, x, p[0], v);
      x = p[0];
      v = p[1];
    }
    ++p;
  }
}

// Steps past line `count` lines from p.
inline const int32_t* skipLines(const int32_t* p, int32_t count) {
  for (int32_t y = 0; y < count; ++y) {
    p = live(p);
    while (p[0] >= 0) p = live(p + 2);
    ++p;
  }
  return p;
}

}  // namespace soft_fill
