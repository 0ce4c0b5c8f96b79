/*
 * Tests the random sequence, the clock and the message box, with results that do not depend on
 * real time or a user. The clock and the message box keep process-wide settings, so their tests
 * end by returning to the running clock and by removing the recorder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/random.h"

namespace {

TEST(GameRandomTest, FollowsTheGamesSequence) {
  platform::GameRandom random(1);
  // These are the values the Microsoft C runtime's rand() gives after srand(1); the order matters
  // as much as the values.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(random.next(), value);

  platform::gameSeedRandom(1);
  EXPECT_EQ(platform::gameRandom(), 41);
  platform::GameRandom fromZero(0);
  for (int i = 0; i < 10000; ++i) {
    int v = fromZero.next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::GameRandom::kMax);
  }
}

TEST(ClockTest, ManualClockMovesOnlyWhenAdvanced) {
  platform::setManualClock(true);
  double start = platform::clockSeconds();
  EXPECT_EQ(platform::clockSeconds(), start);
  platform::advanceClock(1.5);
  EXPECT_DOUBLE_EQ(platform::clockSeconds(), start + 1.5);
  uint32_t ticks = platform::clockTicks();
  platform::sleepSeconds(0.25);  // a sleep on the manual clock advances it instead
  // Ticks are milliseconds, so 0.25 s gives 250. The unsigned difference stays right even if the
  // counter wraps between the two readings.
  EXPECT_EQ(platform::clockTicks() - ticks, 250u);
  platform::advanceClock(-3.0);  // time never runs backwards
  // The total is 1.5 + 0.25 = 1.75; the negative step takes nothing off.
  EXPECT_DOUBLE_EQ(platform::clockSeconds(), start + 1.75);

  platform::setManualClock(false);
  EXPECT_GE(platform::clockSeconds(), start + 1.75);
  EXPECT_FALSE(platform::isManualClock());
}

TEST(MessageBoxTest, HeadlessBoxAnswersOkWithoutBlocking) {
  std::vector<std::string> shown;
  platform::setMessageBoxRecorder([&](const std::string& title, const std::string& text) {
    shown.push_back(title + "|" + text);
  });
  platform::setMessageBoxAnswer(std::nullopt);  // the real path: headless, so stderr and OK
  ASSERT_TRUE(platform::isHeadless());
  testing::internal::CaptureStderr();
  auto answer = platform::showMessageBox("QARV Error", "qv_OutOfMemory", platform::MessageBoxButtons::OkCancel);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, platform::MessageBoxAnswer::Ok);
  EXPECT_NE(printed.find("QARV Error"), std::string::npos);
  EXPECT_NE(printed.find("qv_OutOfMemory"), std::string::npos);

  platform::setMessageBoxAnswer(platform::MessageBoxAnswer::Cancel);
  EXPECT_EQ(platform::showMessageBox("t", "x", platform::MessageBoxButtons::OkCancel),
            platform::MessageBoxAnswer::Cancel);
  // The recorder sees both boxes: the one printed to stderr and the one answered by the preset
  // Cancel.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "QARV Error|qv_OutOfMemory");
  platform::setMessageBoxRecorder(nullptr);
  platform::setMessageBoxAnswer(platform::MessageBoxAnswer::Ok);
}

}  // namespace
