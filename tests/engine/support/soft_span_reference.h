// The plain per-pixel reading of the perspective stepping the span loops share: the texel
// coordinates of every pixel of one segment, with boundary values computed as the loops compute them,
// and the texel index they address. Tests compare the loops' pixels with formulas over these.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/soft/soft_float.h"
#include "engine/soft/span_loop_common.h"

namespace soft_testing {

// The plain reading of the stepping: per pixel, with the boundary values computed as the family does.
struct Reference {
  std::vector<uint32_t> U, V;  // per pixel of the segment
};
// truncEnds: start, head end and tail end truncate; truncTail: only the tail end truncates, from the
// exact product.
inline Reference reference(const TexGradient& g, int32_t W, int32_t y, int32_t x, int32_t n, bool truncEnds,
                           bool truncTail = false) {
  const float f = static_cast<float>(int64_t{1} << (W + 12));
  const auto round = [](float v) { return static_cast<uint32_t>(qv_SoftRound(v)); };
  const auto end = [&](float v) { return truncEnds ? static_cast<uint32_t>(qv_SoftTrunc(v)) : round(v); };
  const float dx = static_cast<float>(x) - g.x0, dy = static_cast<float>(y) - g.y0;
  float z = dx * g.dZdx + dy * g.dZdy + g.zAtOrigin;
  float uz = (dx * g.dUdx + dy * g.dUdy + g.uAtOrigin) * 4096.0f;
  float vz = (dx * g.dVdx + dy * g.dVdy + g.vAtOrigin) * f;
  Reference r;
  uint32_t u = end(uz * (1.0f / z)), v = end(vz * (1.0f / z));
  // Boundary values: the first boundary after x, then every 8 pixels.
  const int32_t head = 8 - (x & 7);
  z += static_cast<float>(head) * g.dZdx;
  uz += static_cast<float>(head) * 4096.0f * g.dUdx;
  vz += static_cast<float>(head) * f * g.dVdx;
  int32_t px = x;
  bool first = true;
  while (px < x + n) {
    const int32_t next = (px & ~7) + 8;  // the boundary this piece runs to
    const float rz = 1.0f / z;
    const bool isHead = first && (x & 7) != 0;
    const bool isTail = !isHead && x + n < next;
    const auto exact = [&](float a) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<double>(a) * rz)); };
    const uint32_t ue = isTail && truncTail ? exact(uz) : isHead || isTail ? end(uz * rz) : round(uz * rz);
    const uint32_t ve = isTail && truncTail ? exact(vz) : isHead || isTail ? end(vz * rz) : round(vz * rz);
    const int32_t len = next - px;
    int32_t su, sv;
    if (isHead) {
      su = static_cast<int32_t>(ue - u) / len;
      sv = static_cast<int32_t>(ve - v) / len;
    } else {
      su = static_cast<int32_t>(ue - u) >> 3;
      sv = static_cast<int32_t>(ve - v) >> 3;
    }
    for (int32_t i = 0; i < len && px < x + n; ++i, ++px) {
      r.U.push_back(u + static_cast<uint32_t>(i) * static_cast<uint32_t>(su));
      r.V.push_back(v + static_cast<uint32_t>(i) * static_cast<uint32_t>(sv));
    }
    u = ue;
    v = ve;
    z += 8.0f * g.dZdx;
    uz += 32768.0f * g.dUdx;
    vz += 8.0f * f * g.dVdx;
    first = false;
  }
  return r;
}

inline uint32_t texelIndex(uint32_t U, uint32_t V, int32_t W, int32_t H) {
  return ((V & (((1u << H) - 1u) << (W + 12))) | (U & (((1u << W) - 1u) << 12))) >> 12;
}

}  // namespace soft_testing
