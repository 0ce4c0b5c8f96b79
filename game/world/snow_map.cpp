// Snow-map values and sampling.
#include "game/world/snow_map.h"

#include <cmath>

namespace {

// The integer part toward zero, of a value first brought into a range where it is one (NaN counts as
// far below).
float whole(float value) {
  // The negated test is also true for NaN, since a comparison with NaN is false. The two limits
  // keep the later casts to int64_t within range.
  if (!(value > -1e9f)) value = -1e9f;
  if (value > 1e9f) value = 1e9f;
  return std::trunc(value);
}

}  // namespace

float snowValueOfByte(uint8_t b) {
  if (b < 15) return 0.0f;
  if (b == 15) return -1000.0f;
  if (b == 32) return 75.0f;
  if (b < 64) return 70.0f;
  // The remainder restarts every 64 bytes: byte 100 gives 36 x 1.1 = 39.6, and byte 128 gives 0
  // again.
  return static_cast<float>((b - 64) % 64) * 1.1f;
}

int32_t surfaceClassOfByte(uint8_t b) { return b <= 15 ? b : 64; }

float snowMapSample(const SnowMapView& map, float x, float y, int32_t* surfaceClass) {
  const float u = x * map.scale;
  const float v = static_cast<float>(map.height) - y * map.scale;
  const float fu = u - whole(u);
  const float fv = v - whole(v);
  int64_t iu = static_cast<int64_t>(whole(u));
  int64_t iv = static_cast<int64_t>(whole(v));
  // Stopping at W - 2 and H - 2 leaves a right and a lower neighbour, so the four reads below stay
  // inside the picture.
  if (iu < 0) iu = 0;
  if (iu > map.width - 2) iu = map.width - 2;
  if (iv < 0) iv = 0;
  if (iv > map.height - 2) iv = map.height - 2;
  const uint8_t* row = map.pixels + iv * map.width;
  const uint8_t p00 = row[iu], p10 = row[iu + 1];
  const uint8_t p01 = row[iu + map.width], p11 = row[iu + 1 + map.width];
  if (surfaceClass) {
    // A fraction of exactly 0.5 keeps the left column or the upper row.
    const uint8_t nearest = fv > 0.5f ? (fu > 0.5f ? p11 : p01) : (fu > 0.5f ? p10 : p00);
    *surfaceClass = surfaceClassOfByte(nearest);
  }
  return (1.0f - fu) * (1.0f - fv) * snowValueOfByte(p00) + fu * (1.0f - fv) * snowValueOfByte(p10) +
         (1.0f - fu) * fv * snowValueOfByte(p01) + fu * fv * snowValueOfByte(p11);
}
