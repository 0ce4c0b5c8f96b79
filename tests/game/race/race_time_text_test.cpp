// Race times as text: one rounding to whole hundredths, carried into the seconds and minutes.
#include <gtest/gtest.h>

#include <string>

#include "game/race/race_time_text.h"

namespace {

TEST(RaceTimeText, PartsAndTextComeFromOneRounding) {
  struct Case {
    float seconds;
    int minutes, secs, hundredths;
    const char* text;
  } cases[] = {
      {0.0f, 0, 0, 0, "00'00\"00"},
      {61.234f, 1, 1, 23, "01'01\"23"},
      {83.45f, 1, 23, 45, "01'23\"45"},
      {59.999f, 1, 0, 0, "01'00\"00"},   // the hundredths round up and carry
      {119.996f, 2, 0, 0, "02'00\"00"},
      {0.004f, 0, 0, 0, "00'00\"00"},
      {0.005f, 0, 0, 1, "00'00\"01"},    // a half rounds up
      {2580.0f, 43, 0, 0, "43'00\"00"},
      {6000.5f, 100, 0, 50, "100'00\"50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(RaceTimeMinutes(c.seconds), c.minutes);
    EXPECT_EQ(RaceTimeSeconds(c.seconds), c.secs);
    EXPECT_EQ(RaceTimeHundredths(c.seconds), c.hundredths);
    EXPECT_EQ(std::string(FormatRaceTime(c.seconds)), c.text);
  }
}

TEST(RaceTimeText, NegativeAndEndlessTimesStayInRange) {
  EXPECT_EQ(RaceTimeMinutes(-61.5f), -1);
  EXPECT_EQ(RaceTimeSeconds(-61.5f), -1);
  EXPECT_EQ(RaceTimeHundredths(-61.5f), -50);
  EXPECT_EQ(RaceTimeTotalHundredths(1.0f / 0.0f), 0);
  EXPECT_LE(std::string(FormatRaceTime(3.0e38f)).size(), 71u);
}

}  // namespace
