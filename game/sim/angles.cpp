/*
 * Wraps and folds angles in radians and in 16-bit units, and converts between the two. Both forms
 * reduce an angle to within a turn first, so that a single turn added or taken away is enough
 * afterwards. Where a pitch passes a pole, yaw and roll gain half a turn, so they are wrapped
 * after the fold.
 */
#include "game/sim/angles.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kFoldHalfTurn = 3.1415920f;   // half a turn added when the pitch folds over a pole
constexpr double kTurnRemainder = 6.2831854820251465;
constexpr float kQuarterTurn = 1.5708f;
constexpr float kThreeQuarterTurn = 4.71239f;

// The remainder by a turn; an angle already inside a turn is its own remainder (fmod gives it back
// exactly), which spares the division in the common case.
float remainderOfTurn(float angle) {
  const double a = static_cast<double>(angle);
  // A NaN fails these comparisons and goes on to fmod, which gives a NaN back.
  if (a > -kTurnRemainder && a < kTurnRemainder) return angle;
  return static_cast<float>(std::fmod(a, kTurnRemainder));
}

int32_t wrap16(int32_t angle) {
  int32_t low = angle & 0xFFFF;
  return low >= 32768 ? low - 65536 : low;
}

}  // namespace

int16_t radiansToAngle16(float radians) {
  const float units = radians * 32768.0f / kHalfTurnRadians;
  // Only a finite value inside the 32-bit range converts; everything else is 0.
  if (!(units > -2147483648.0f && units < 2147483648.0f)) return 0;
  const int32_t whole = static_cast<int32_t>(units);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
}

float angle16ToRadians(int32_t angle) { return static_cast<float>(angle) * kHalfTurnRadians / 32768.0f; }

int32_t angleDiff16(int32_t a, int32_t b) {
  // Subtracting as unsigned lets the difference wrap instead of overflowing: 100 minus 65500 comes
  // out as 136.
  return wrap16(static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

float wrapHalfTurnRadians(float angle) {
  angle = remainderOfTurn(angle);
  if (angle > kHalfTurnRadians) {
    angle -= kTurnRadians;
  } else if (angle < -kHalfTurnRadians) {
    angle += kTurnRadians;
  }
  return angle;
}

float angleDiffRadians(float a, float b) { return wrapHalfTurnRadians(a - b); }

void foldPitchRadians(float& yaw, float& pitch, float& roll) {
  pitch = remainderOfTurn(pitch);
  if (pitch > kQuarterTurn) {
    if (pitch >= kThreeQuarterTurn) {
      pitch -= kTurnRadians;
    } else {
      yaw += kFoldHalfTurn;
      // A pitch of 2.0 becomes 1.141592, the same direction once yaw has turned by half a turn.
      pitch = kFoldHalfTurn - pitch;
      roll += kFoldHalfTurn;
    }
  } else if (pitch < -kQuarterTurn) {
    if (pitch <= -kThreeQuarterTurn) {
      pitch += kTurnRadians;
    } else {
      yaw += kFoldHalfTurn;
      pitch = -kFoldHalfTurn - pitch;
      roll += kFoldHalfTurn;
    }
  }
}

void wrapAnglesRadians(float& yaw, float& pitch, float& roll) {
  foldPitchRadians(yaw, pitch, roll);
  yaw = wrapHalfTurnRadians(yaw);
  roll = wrapHalfTurnRadians(roll);
}

void wrapEulerAngles16(int32_t& yaw, int32_t& pitch, int32_t& roll) {
  // Yaw and roll are reduced before the fold so that adding 32768 cannot overflow.
  yaw %= 65536;
  roll %= 65536;
  pitch = wrap16(pitch);
  if (pitch > 16384) {
    pitch = 32768 - pitch;
    yaw += 32768;
    roll += 32768;
  } else if (pitch < -16384) {
    pitch = -32768 - pitch;
    yaw += 32768;
    roll += 32768;
  }
  for (int32_t* angle : {&yaw, &roll}) {
    // The fold may have pushed the angle past a turn again: a yaw of 40000 with a folded pitch is
    // 72768 here and ends as 7232.
    int32_t a = *angle % 65536;
    if (a > 32768) {
      a -= 65536;
    } else if (a < -32768) {
      a += 65536;
    }
    *angle = a;
  }
}
