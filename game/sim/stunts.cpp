/*
 * Keeps the table of stunts with their pose keys, and the functions that pick a stunt from the
 * stick, time it and score it. Lookups clamp the index, so any number yields an entry; a caller
 * must therefore test for the -1 of stuntFromStick first, or it becomes stunt 0.
 */
#include "game/sim/stunts.h"

namespace {

// Poses are numbered consecutively from firstPose: 28 with four keys gives 28 to 31. Only the
// first keyCount times are used.
constexpr StuntDef makeStunt(int32_t points, int32_t keyCount, const float (&times)[7], int16_t firstPose) {
  StuntDef d{points, keyCount, {}};
  for (int32_t i = 0; i < keyCount; ++i) d.keys[i] = anim_PoseKey{times[i], 1, static_cast<int16_t>(firstPose + i)};
  return d;
}

const StuntDef kStunts[kStuntCount] = {
    makeStunt(1500, 4, {0, 0.1f, 0.2f, 0.5f}, 28),
    makeStunt(1500, 4, {0, 0.1f, 0.3f, 0.5f}, 32),
    makeStunt(1000, 4, {0, 0.1f, 0.2f, 0.4f}, 36),
    makeStunt(1500, 5, {0, 0.1f, 0.2f, 0.3f, 0.5f}, 40),
    makeStunt(1500, 6, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 45),
    makeStunt(2000, 4, {0, 0.2f, 0.4f, 0.6f}, 51),
    makeStunt(2500, 7, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f}, 190),
    makeStunt(2500, 5, {0, 0.2f, 0.4f, 0.6f, 0.7f}, 102),
    makeStunt(1000, 4, {0, 0.1f, 0.2f, 0.4f}, 125),
    makeStunt(1000, 4, {0, 0.1f, 0.2f, 0.4f}, 129),
    makeStunt(1500, 6, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 160),
    makeStunt(2000, 5, {0, 0.1f, 0.3f, 0.5f, 0.6f}, 166),
    makeStunt(1000, 5, {0, 0.1f, 0.2f, 0.3f, 0.4f}, 171),
    makeStunt(2000, 6, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f}, 176),
    makeStunt(2000, 5, {0, 0.1f, 0.2f, 0.4f, 0.6f}, 182),
};

// [second button][row][column].
constexpr int8_t kStickGrid[2][3][3] = {
    {{0, 12, 14}, {2, -1, 8}, {10, 1, 9}},
    {{7, 6, 11}, {4, -1, 11}, {5, 13, 3}},
};

constexpr int32_t kMultipliers[kMaxComboStunts] = {1, 2, 5, 10, 25};

}  // namespace

int32_t clampStuntIndex(int32_t stunt) {
  if (stunt < 0) return 0;
  return stunt >= kStuntCount ? kStuntCount - 1 : stunt;
}

const StuntDef& stuntDef(int32_t stunt) { return kStunts[clampStuntIndex(stunt)]; }

float stuntDuration(int32_t stunt) {
  const StuntDef& d = stuntDef(stunt);
  // The last key ends the stunt, so the times must ascend.
  return d.keys[d.keyCount - 1].time;
}

int32_t stuntPoints(int32_t stunt) { return stuntDef(stunt).points; }

int32_t stuntFromStick(int32_t steer, int32_t lean, bool secondButton) {
  auto cell = [](int32_t axis) {
    // The axis runs backward: 170 and up gives cell 0, 85 to 169 the middle, lower values cell 2.
    // Steer 255 with lean 0 and no second button picks stunt 10.
    const int32_t v = (255 - axis) * 3 / 256;
    return v < 0 ? 0 : (v > 2 ? 2 : v);
  };
  return kStickGrid[secondButton ? 1 : 0][cell(lean)][cell(steer)];
}

bool stickOutOfNeutral(int32_t steer, int32_t lean) { return steer > 200 || steer < 56 || lean > 200 || lean < 56; }

int32_t comboMultiplier(int32_t stunts) { return stunts >= 1 && stunts <= kMaxComboStunts ? kMultipliers[stunts - 1] : 0; }

// Falls by 0.2 per repeat; n = 4 already reaches the floor of 0.2.
float stuntRepeatFactor(int32_t n) { return n < 5 ? 1.0f - 0.2f * static_cast<float>(n) : 0.2f; }

// Two seconds give 9; the square reaches 25 at 4, so the cap joins without a jump.
float hangTimeBonus(float t) { return t > 4.0f ? 25.0f : (t + 1.0f) * (t + 1.0f); }
