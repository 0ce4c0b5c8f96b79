// Race times as text (see race_time_text.h).
#include "game/race/race_time_text.h"

#include <cmath>
#include <cstdio>

int64_t RaceTimeTotalHundredths(float seconds) {
  const float x = seconds * 100.0f;
  // Infinity and NaN give 0, because casting them to an integer is undefined.
  if (!std::isfinite(x)) return 0;
  // Rounding works on the magnitude and the sign returns afterwards, so -0.125 s gives 12.5, then
  // 13, then -13.
  const double magnitude = std::floor(std::fabs(static_cast<double>(x)) + 0.5);
  const double limit = 9.0e15;
  const int64_t whole = static_cast<int64_t>(magnitude < limit ? magnitude : limit);
  return x < 0.0f ? -whole : whole;
}

int32_t RaceTimeMinutes(float seconds) { return static_cast<int32_t>(RaceTimeTotalHundredths(seconds) / 6000); }

// Whole minutes drop out here: 125.678 s is 12568 hundredths, so 125 seconds, then 5.
int32_t RaceTimeSeconds(float seconds) { return static_cast<int32_t>(RaceTimeTotalHundredths(seconds) / 100 % 60); }

int32_t RaceTimeHundredths(float seconds) { return static_cast<int32_t>(RaceTimeTotalHundredths(seconds) % 100); }

const char* FormatRaceTime(float seconds) {
  static char text[72];
  std::snprintf(text, sizeof text, "%02d'%02d\"%02d", RaceTimeMinutes(seconds), RaceTimeSeconds(seconds),
                RaceTimeHundredths(seconds));
  return text;
}
