// FSMRider: the stunt combination's bookkeeping, its score, and the award and report of a landed
// combination.
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/racer/game_object.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_events.h"
#include "game/sim/sim_hooks.h"

// Books the stunt in currentStunt as the next one of the combination; once the list is full,
// further stunts are dropped.
void FSMRider::appendStunt() {
  const int32_t n = comboCount;
  if (n > kMaxComboStunts - 1) return;
  comboStunts[n] = currentStunt;
  const int16_t s0 = static_cast<int16_t>(clampStuntIndex(comboStunts[0]));
  if (n == 0) {
    // The column kStuntCount counts landings of a stunt on its own. The other columns hold the
    // stunt before it, so a pair is looked up as [second][first]. Three earlier landings set the
    // flag.
    repeatFlag = repeatCounts[s0][kStuntCount] >= 3 ? 1 : 0;
  } else if (n == 1) {
    repeatFlag = repeatCounts[clampStuntIndex(comboStunts[1])][s0] >= 3 ? 1 : 0;
  } else {
    repeatFlag = 0;
  }
  comboCount = n + 1;
}

// Works from lastComboCount, because computeStuntScore() has already set comboCount to 0; the list
// itself is still intact. Stunts A, B, C raise [B][A] and [C][B], and a single stunt raises its
// own column.
void FSMRider::countComboRepeats() {
  const int32_t n = lastComboCount;
  if (n == 1) ++repeatCounts[clampStuntIndex(comboStunts[0])][kStuntCount];
  for (int32_t i = 1; i < n && i < kMaxComboStunts; ++i) {
    ++repeatCounts[clampStuntIndex(comboStunts[i])][clampStuntIndex(comboStunts[i - 1])];
  }
}

// Closes the combination and returns its points; with scored false it is dropped for 0 points.
int32_t FSMRider::computeStuntScore(bool scored) {
  if (!scored) {
    currentStunt = -1;
    comboCount = 0;
    return 0;
  }
  const int32_t n = comboCount;
  // Becomes the spare hang time. Each stunt costs its duration twice, out and back, and the last
  // one's is credited once: 3.0 s in the air with one stunt of 0.5 s leaves 3.0 + 0.5 - 1.0 = 2.5
  // s.
  float t = comboEnd - comboStart - comboLostTime;
  int32_t g = 0;
  if (n >= 1) {
    const int32_t s0 = clampStuntIndex(comboStunts[0]);
    t += stuntDuration(comboStunts[n - 1]);
    if (n == 1) {
      const int32_t repeats = repeatCounts[clampStuntIndex(currentStunt)][kStuntCount];
      g = static_cast<int32_t>(static_cast<float>(stuntPoints(s0)) * stuntRepeatFactor(repeats));
    } else {
      g = stuntPoints(s0);
    }
    t -= 2.0f * stuntDuration(s0);
    for (int32_t i = 1; i < n; ++i) {
      const int32_t s = clampStuntIndex(comboStunts[i]);
      const int32_t p = clampStuntIndex(comboStunts[i - 1]);
      g = static_cast<int32_t>(stuntRepeatFactor(repeatCounts[s][p]) * static_cast<float>(stuntPoints(s)) +
                               static_cast<float>(g));
      t -= 2.0f * stuntDuration(s);
    }
  }
  if (t < 0.0f) t = 0.0f;
  int32_t score = static_cast<int32_t>(hangTimeBonus(t) * static_cast<float>(g) * static_cast<float>(comboMultiplier(n)));
  // Integer division rounds down to full tens: 1237 becomes 1230.
  score = score / 10 * 10;
  // Saved before the reset below, since countComboRepeats() needs the count later.
  lastComboCount = n;
  lastSpareTime = t;
  currentStunt = -1;
  comboCount = 0;
  return score;
}

// Hands the score out once: -1 afterwards marks it as taken.
int32_t FSMRider::takeLastComboScore(uint8_t* repeated) {
  const int32_t score = lastComboScore;
  if (repeated != nullptr) *repeated = repeatFlag;
  lastComboScore = -1;
  return score;
}

void FSMRider::postScoreReport() { postStuntScoreEvent(owner, lastAwardedScore, stuntScore, lastSpareTime); }

void FSMRider::award() {
  if (simStuntAwardBlocked()) return;
  KillTimer(3);
  // The repeats go up only after the score was computed, so a landing is not devalued by itself.
  // They are counted in a replay too, unlike the totals below.
  countComboRepeats();
  if (gReplayPlaying == 0) {
    lastComboScore = pendingScore.score;
    lastAwardedScore = pendingScore.score;
    stuntScore += pendingScore.score;
    pendingScore.total = stuntScore;
    if (lastSpareTime > bestSpareTime) bestSpareTime = lastSpareTime;
    if (lastComboScore > bestComboScore) bestComboScore = lastComboScore;
  }
  // Armed before the post: a report performed at once (single play) disarms it again.
  SetTimer(2.0f, 0, 4);
  postScoreReport();
}
