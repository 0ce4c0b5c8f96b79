// The snow spray's detail: one global scaler of every sled's spray particles, from the graphics detail
// setting (level 0 to 4; 0 shows no spray) and the number of sleds in the race (more sleds, less spray
// each). The race step updates it once per frame; the sled feedback applies it.
#pragma once

#include <cstdint>

class SprayDetail {
 public:
  SprayDetail();
  // Stores the level (0 to 4); the scales follow at the next update.
  void setLevel(int32_t newLevel) { level = newLevel; }
  // The scales from the level and gActiveSledCount; another level leaves them unchanged.
  void update();

  float lifetimeScale = 0.0f;
  float rateScale = 0.0f;
  int32_t level = 0;
};

extern SprayDetail gSprayDetail;
// The racers the race step counted as active this frame (0 until it does).
extern int32_t gActiveSledCount;
