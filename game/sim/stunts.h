// The stunts: fifteen stunts, each with its points and its pose track (the track's last key time is
// the stunt's duration), the stick grid that picks a stunt from the local racer's controls, the
// combination multipliers, and the two scoring curves. The combination bookkeeping lives in the rider
// state machine (fsm_rider.h).
#pragma once

#include <cstdint>

#include "engine/scene/anim_instance.h"

inline constexpr int32_t kStuntCount = 15;
inline constexpr int32_t kMaxComboStunts = 5;

struct StuntDef {
  int32_t points;
  int32_t keyCount;
  anim_PoseKey keys[7];
};

// Index 15 or more counts as 14; below 0 as 0.
int32_t clampStuntIndex(int32_t stunt);
const StuntDef& stuntDef(int32_t stunt);
float stuntDuration(int32_t stunt);
int32_t stuntPoints(int32_t stunt);

// The stunt the stick picks: row (255 - lean) x 3 / 256, column (255 - steer) x 3 / 256, plus 9 with
// the second stunt button; -1 for the centred stick. Only meaningful when one axis is out of neutral.
int32_t stuntFromStick(int32_t steer, int32_t lean, bool secondButton);
// One axis out of neutral: above 200 or below 56.
bool stickOutOfNeutral(int32_t steer, int32_t lean);

// 1, 2, 5, 10, 25 for 1 to 5 stunts; 0 otherwise.
int32_t comboMultiplier(int32_t stunts);
// 1 - 0.2 n for n below 5, else 0.2.
float stuntRepeatFactor(int32_t n);
// 25 above 4 s, else (t + 1) squared.
float hangTimeBonus(float t);
