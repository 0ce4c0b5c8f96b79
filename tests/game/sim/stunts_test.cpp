// Stunts: the stick grid, the scoring curves, the combination score and its repeats, and the award
// half a second after landing with its cancellation.
#include "game/sim/stunts.h"

#include <gtest/gtest.h>

#include "tests/game/sim/rider_test_support.h"

namespace {

using rider_testing::RiderMachine;

TEST(Stunts, StickGrid) {
  // Rows by lean (255 top row), columns by steering (255 left column).
  const struct {
    int steer, lean;
    bool second;
    int stunt;
  } cases[] = {
      {255, 255, false, 0}, {127, 255, false, 12}, {0, 255, false, 14}, {255, 127, false, 2}, {127, 127, false, -1},
      {0, 127, false, 8},   {255, 0, false, 10},   {127, 0, false, 1},  {0, 0, false, 9},     {255, 255, true, 7},
      {127, 255, true, 6},  {0, 255, true, 11},    {255, 127, true, 4}, {127, 127, true, -1}, {0, 127, true, 11},
      {255, 0, true, 5},    {127, 0, true, 13},    {0, 0, true, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stuntFromStick(c.steer, c.lean, c.second), c.stunt) << c.steer << " " << c.lean << " " << c.second;
  }
  EXPECT_FALSE(stickOutOfNeutral(127, 127));
  EXPECT_FALSE(stickOutOfNeutral(200, 56));
  EXPECT_TRUE(stickOutOfNeutral(201, 127));
  EXPECT_TRUE(stickOutOfNeutral(127, 55));
}

TEST(Stunts, TableCurvesAndClamp) {
  EXPECT_EQ(stuntPoints(6), 2500);
  EXPECT_FLOAT_EQ(stuntDuration(6), 0.7f);
  EXPECT_EQ(stuntDef(6).keys[6].pose, 196);
  EXPECT_EQ(stuntDef(15).points, stuntDef(14).points);
  EXPECT_FLOAT_EQ(stuntDuration(99), 0.6f);
  const float factors[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.2f, 0.2f};
  for (int n = 0; n < 7; ++n) EXPECT_NEAR(stuntRepeatFactor(n), factors[n], 1e-6f) << n;
  EXPECT_FLOAT_EQ(hangTimeBonus(4.5f), 25.0f);
  EXPECT_FLOAT_EQ(hangTimeBonus(4.0f), 25.0f);
  EXPECT_FLOAT_EQ(hangTimeBonus(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(hangTimeBonus(0.3f), 1.69f);
  const int mult[] = {0, 1, 2, 5, 10, 25, 0};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(comboMultiplier(n), mult[n]) << n;
}

class StuntScore : public RiderMachine {
 protected:
  // A jump with the stunts performed back to back, the combination spanning `span` seconds.
  void jump(std::initializer_list<int> stunts, float span) {
    ride();
    send(1);
    const float start = gGameClock;
    bool first = true;
    for (int s : stunts) {
      if (!first) {
        send(3);
        m().appendStunt();  // as the return's step does before it chains the next stunt
      }
      send(2, s);
      first = false;
    }
    gGameClock = start + span;
    send(3);
    send(4);
    send(5);
  }
};

TEST_F(StuntScore, SingleStuntWithSpareTime) {
  jump({6}, 1.0f);  // t = 1.0 + 0.7 - 1.4 = 0.3
  EXPECT_EQ(m().comboCount, 1);
  EXPECT_EQ(m().computeStuntScore(true), 4220);
  EXPECT_NEAR(m().lastSpareTime, 0.3f, 1e-5f);
  EXPECT_EQ(m().comboCount, 0);
  EXPECT_EQ(m().currentStunt, -1);
}

TEST_F(StuntScore, RepeatsLowerTheSingleStuntsPoints) {
  // Spare time 0: the score is the points times the repeat factor, truncated (1 - 0.2 n in single
  // precision is just below 0.4 and 0.2 for n = 3 and 4; from n = 5 on the factor is 0.2 exactly).
  const int expected[] = {1000, 800, 600, 390, 190, 200};
  for (int round = 0; round < 6; ++round) {
    jump({2}, 0.4f);
    EXPECT_EQ(m().computeStuntScore(true), expected[round]) << round;
    m().countComboRepeats();
  }
  EXPECT_EQ(m().repeatCounts[2][kStuntCount], 6);
}

TEST_F(StuntScore, PairScoresTheSecondWithThePairsFactor) {
  m().repeatCounts[8][2] = 2;  // stunt 8 after stunt 2 twice before: factor 0.6
  m().repeatCounts[2][kStuntCount] = 4;  // not used for a pair
  jump({2, 8}, 0.0f);  // spare negative: 0
  EXPECT_EQ(m().comboCount, 2);
  EXPECT_EQ(m().computeStuntScore(true), (1000 + 600) * 2);
  EXPECT_FLOAT_EQ(m().lastSpareTime, 0.0f);
}

TEST_F(StuntScore, SixthStuntIsNotAdded) {
  ride();
  send(1);
  for (int i = 0; i < 6; ++i) {
    send(2, i);
    send(3);
    m().appendStunt();
  }
  EXPECT_EQ(m().comboCount, 5);
  EXPECT_EQ(m().comboStunts[4], 4);
}

TEST_F(StuntScore, LongSpareTimeGivesTheTopBonus) {
  jump({2}, 5.0f);  // t = 5 - 0.4 = 4.6
  EXPECT_EQ(m().computeStuntScore(true), 25000);
}

TEST_F(StuntScore, AwardComesHalfASecondAfterLandingAndIsReportedOnce) {
  jump({6}, 1.0f);
  StuntScoreRecord r{m().computeStuntScore(true), -1, m().lastSpareTime};
  send(15, reinterpret_cast<FSMPayload>(&r));
  EXPECT_EQ(m().stuntScore, 0);
  gGameClock += 0.49f;
  m().Update();
  EXPECT_EQ(m().stuntScore, 0);
  gGameClock += 0.02f;
  m().Update();
  EXPECT_EQ(m().stuntScore, 4220);
  EXPECT_EQ(m().getBestComboScore(), 4220);
  EXPECT_NEAR(m().getBestComboTime(), 0.3f, 1e-5f);
  EXPECT_FALSE(m().IsTimerActive(4)) << "the report came back at once";
  uint8_t repeated = 9;
  EXPECT_EQ(m().takeLastComboScore(&repeated), 4220);
  EXPECT_EQ(repeated, 0);
  EXPECT_EQ(m().takeLastComboScore(&repeated), -1);
}

TEST_F(StuntScore, CrashesWithinTheHalfSecondCancelTheAwardButAFallDoesNot) {
  for (int16_t crash : {6, 8, 7}) {
    SCOPED_TRACE(crash);
    m().SendEvent(-1, 0);
    racer_.kind = crash == 7 ? kRacerComputer : kRacerLocal;
    jump({6}, 1.0f);
    StuntScoreRecord r{m().computeStuntScore(true), -1, m().lastSpareTime};
    send(15, reinterpret_cast<FSMPayload>(&r));
    gGameClock += 0.2f;
    send(crash);
    gGameClock += 0.4f;
    m().Update();
    EXPECT_EQ(m().stuntScore, crash == 7 ? 4220 : 0);
  }
}

TEST_F(StuntScore, ReportOfAnotherRacerSetsItsTotal) {
  gLocalPlayer = nullptr;
  StuntScoreReport report{1500, 9000, 12.5f, 0};
  send(16, reinterpret_cast<FSMPayload>(&report));
  EXPECT_EQ(m().stuntScore, 9000);
  EXPECT_EQ(m().getBestComboScore(), 1500);
}

}  // namespace
