/*
 * Computes two linear factors, each clamped on one side only: the fall-off at 0 from below, the
 * ratio at 1 from above.
 */
#include "engine/base/clamped_ratio.h"

float ClampedFalloff(const float* k, float a) {
  float v = 1.0f - a * *k;
  return v < 0.0f ? 0.0f : v;
}

float ClampedRatio(const float* k, float a) {
  float v = a / *k;
  return v > 1.0f ? 1.0f : v;
}
