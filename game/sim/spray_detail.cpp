/*
 * Turns the graphics level and the count of active sleds into the two spray scales; the
 * constructor runs the same update, so the global starts with level 0's scales.
 */
#include "game/sim/spray_detail.h"

#include <algorithm>

int32_t gActiveSledCount = 0;
SprayDetail gSprayDetail;

SprayDetail::SprayDetail() { update(); }

void SprayDetail::update() {
  // One sled or none gives t = 1 and eight give 0, so level 2 with eight sleds yields 0.6 and 0.4.
  const float t = std::min((8.0f - static_cast<float>(gActiveSledCount)) / 7.0f, 1.0f);
  switch (level) {
    case 0:
      lifetimeScale = 0.0f;
      rateScale = 0.0f;
      break;
    case 1:
      lifetimeScale = 0.3f * t + 0.5f;
      rateScale = 0.875f * t + 0.125f;
      break;
    case 2:
      lifetimeScale = 0.4f * t + 0.6f;
      rateScale = 0.6f * t + 0.4f;
      break;
    case 3:
      lifetimeScale = 0.3f * t + 0.7f;
      rateScale = (t + 1.0f) / 2.0f;
      break;
    case 4:
      lifetimeScale = 0.2f * t + 0.8f;
      rateScale = 0.4f * t + 0.6f;
      break;
    default:
      break;
  }
}
