// Commentator remarks: groups of sound slots, random members without repeats, spacing of the
// position remarks.
#include "game/audio/commentator.h"

#include <cmath>

#include "game/settings/game_settings.h"
#include "game/audio/sound.h"
#include "engine/base/game_clock.h"
#include "game/audio/sound_hooks.h"
#include "platform/random.h"

namespace {

enum Group { kRandom, kStateChange, kRecord, kSlow, kMiddle, kFast, kOvertakes, kOvertaken, kGroupCount };

// All remark kinds share one record, so resetCommentator clears them in one assignment; the random
// source stays outside it and survives a reset.
struct CommentatorState {
  SoundId lastRemark = 0;
  int16_t lastIndex[kGroupCount] = {};
  float lastPositionTime = 0;
};
CommentatorState gCommentator;
int (*gCommentatorRandom)() = nullptr;

constexpr float kRemarkGain = 0.7f;
constexpr float kPositionSpacing = 3.0f;
constexpr float kPositionQuietStart = 5.0f;
constexpr float kSlowStateSpeed = 3200.0f;

int draw() { return gCommentatorRandom ? gCommentatorRandom() : platform::gameRandom(); }

// u / 32767 x m to the nearest whole number, halves upward.
int scaled(int m) { return static_cast<int>(std::floor(static_cast<double>(draw()) / 32767.0 * m + 0.5)); }

// A random member 0..m of a group, never the group's last one.
int member(Group group, int m) {
  // Rounding gives the two end members half the chance of the others. A draw that hits the last
  // member moves on to the next, wrapping to 0, so with m = 1 the two members strictly alternate.
  // lastIndex starts at 0, so a group's first remark after a reset is not member 0.
  int k = scaled(m);
  if (k == gCommentator.lastIndex[group]) {
    ++k;
    if (k > m) k = 0;
  }
  gCommentator.lastIndex[group] = static_cast<int16_t>(k);
  return k;
}

void remark(SoundId id) {
  // Kept for mayRemark, which holds back the next remark while this slot still sounds.
  gCommentator.lastRemark = id;
  playSound(id, false, kRemarkGain, 0);
}

bool mayRemark() {
  return gGameSettings.voice_on != 0 && !soundReplayPlaying() && !isSoundPlaying(gCommentator.lastRemark);
}

bool racing() { return !soundLocalRacerFinished() && !soundRaceOver(); }

bool mayRemarkOnPosition() {
  if (!mayRemark() || soundLocalRiderInState10() || soundRaceStateWord() != 0) return false;
  float clock = gGameClock;
  if (clock < kPositionQuietStart) return false;
  float last = gCommentator.lastPositionTime;
  // A last time later than the clock means the clock has gone back, and the spacing then does not
  // apply: last 40 and clock 6 passes, last 10 and clock 12 does not.
  return !(last <= clock && clock - last < kPositionSpacing);
}

}  // namespace

void commentRandom() {
  if (!mayRemark() || !racing()) return;
  remark(114 + member(kRandom, 5));
}

void commentStateChange(float speed) {
  if (!mayRemark() || !racing()) return;
  int r = scaled(11);
  // Draws 0 to 2 become index 2, 3 to 5 become 3, 10 becomes 0 and 11 becomes 1.
  int index = r;
  if (r <= 2) {
    index = 2;
  } else if (r <= 5) {
    index = 3;
  } else if (r == 10) {
    index = 0;
  } else if (r == 11) {
    index = 1;
  }
  if (index == gCommentator.lastIndex[kStateChange]) {
    ++index;
    if (index > 3) index = 0;
  }
  if (index == 0 && speed < kSlowStateSpeed) index = 1;
  if (index > 3) return;  // draws 6 to 9 make no remark
  gCommentator.lastIndex[kStateChange] = static_cast<int16_t>(index);
  remark(120 + index);
}

void commentLapTime(bool record, int32_t milliseconds) {
  // racing() is not asked here, so a lap time can still get a remark once the local racer has
  // finished.
  if (!mayRemark()) return;
  if (record) {
    remark(112 + member(kRecord, 1));
  } else if (milliseconds > 20000) {
    remark(member(kSlow, 1) == 0 ? 107 : 108);
  } else if (milliseconds > 5000) {
    remark(103 + member(kMiddle, 2));
  } else {
    static const SoundId kFastRemarks[] = {102, 106, 109, 110, 111};
    remark(kFastRemarks[member(kFast, 4)]);
  }
}

void commentTakesLead() {
  if (!mayRemarkOnPosition()) return;
  // The three position remarks share this time, so one of them holds back the other two as well.
  gCommentator.lastPositionTime = gGameClock;
  // scaled(5) is 0 only for draws up to 3276, about one in ten, so 124 is the usual remark.
  remark(scaled(5) == 0 ? 127 : 124);
}

void commentOvertakes() {
  if (!mayRemarkOnPosition()) return;
  gCommentator.lastPositionTime = gGameClock;
  remark(125 + member(kOvertakes, 2));
}

void commentOvertaken() {
  if (!mayRemarkOnPosition()) return;
  gCommentator.lastPositionTime = gGameClock;
  remark(99 + member(kOvertaken, 2));
}

int lastRemarkSound() { return gCommentator.lastRemark; }

void resetCommentator() { gCommentator = CommentatorState{}; }

void setCommentatorRandomSource(int (*random)()) { gCommentatorRandom = random; }
