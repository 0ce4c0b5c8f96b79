/*
 * Checks the six tuning options of a sled and the ratings and physics constants that follow from
 * them. The first two tests look only at storage: a value in range is kept, and any other becomes
 * 0. The rest use a fixture, because a tuning change also rescales global physics tunables,
 * starting from a base that SaveBaseConstants recorded. The fixture therefore resets the tunables
 * and saves them before each test and cleans up afterwards, so results do not depend on what ran
 * earlier.
 */
#include "game/settings/sled_tuning.h"

#include <gtest/gtest.h>

namespace {

using Setter = void (SledTuning::*)(int32_t);
using Getter = int32_t (SledTuning::*)() const;

// Pointers to the member functions let one loop test every option. The valid values run from 0 to
// count - 1, so studs, with a count of 2, take 0 and 1.
struct OptionCase {
  const char* name;
  Setter set;
  Getter get;
  int32_t count;
};

const OptionCase kOptions[] = {
    {"model", &SledTuning::setModel, &SledTuning::getModel, 3},
    {"lug height", &SledTuning::setLugHeight, &SledTuning::getLugHeight, 3},
    {"studs", &SledTuning::setStuds, &SledTuning::getStuds, 2},
    {"front couple", &SledTuning::setFrontCouple, &SledTuning::getFrontCouple, 3},
    {"stabilizer stiffness", &SledTuning::setStabilizerStiffness, &SledTuning::getStabilizerStiffness, 3},
    {"clutch", &SledTuning::setClutch, &SledTuning::getClutch, 3},
};

TEST(SledTuning, KeepsEachOptionWithinItsRange) {
  SledTuning tuning;
  for (const auto& option : kOptions) {
    for (int32_t value = 0; value < option.count; ++value) {
      (tuning.*option.set)(value);
      EXPECT_EQ((tuning.*option.get)(), value) << option.name;
    }
    // The option is set to 1, valid for all six, before each bad value. Reading 0 afterwards then
    // proves that the bad value was stored as 0 and not merely ignored.
    for (int32_t value : {option.count, -1, 1000, INT32_MIN, INT32_MAX}) {
      (tuning.*option.set)(1);
      (tuning.*option.set)(value);
      EXPECT_EQ((tuning.*option.get)(), 0) << option.name << " " << value;
    }
  }
}

TEST(SledTuning, OptionsAreIndependent) {
  SledTuning tuning;
  tuning.setModel(2);
  tuning.setLugHeight(1);
  tuning.setStuds(1);
  tuning.setFrontCouple(2);
  tuning.setStabilizerStiffness(1);
  tuning.setClutch(2);
  // Read back only after all six have been set, so a setter that disturbed another option's value
  // would show.
  EXPECT_EQ(tuning.getModel(), 2);
  EXPECT_EQ(tuning.getLugHeight(), 1);
  EXPECT_EQ(tuning.getStuds(), 1);
  EXPECT_EQ(tuning.getFrontCouple(), 2);
  EXPECT_EQ(tuning.getStabilizerStiffness(), 1);
  EXPECT_EQ(tuning.getClutch(), 2);
}

}  // namespace

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/settings/physics_tunables.h"
#include "game/settings/surface_contact.h"

namespace {

class SledTuningFactors : public ::testing::Test {
 protected:
  // The order matters: saving copies the current tunables as the base, so they must be back at
  // their start values first.
  void SetUp() override {
    resetPhysicsTunables();
    SaveBaseConstants();
  }
  // The tunables and the surface friction records are globals that outlive the test, so both are
  // put back. The records are rebuilt last because they are computed from the tunables.
  void TearDown() override {
    resetPhysicsTunables();
    SaveBaseConstants();
    PropagateContactConstants();
  }
  static void set(SledTuning& t, int32_t model, int32_t lug, int32_t studs, int32_t couple, int32_t stiffness,
                  int32_t clutch) {
    t.setModel(model);
    t.setLugHeight(lug);
    t.setStuds(studs);
    t.setFrontCouple(couple);
    t.setStabilizerStiffness(stiffness);
    t.setClutch(clutch);
  }
};

TEST_F(SledTuningFactors, StartUpDefaultsRescaleTheConstants) {
  SledTuning t;
  set(t, 0, 0, 1, 0, 0, 0);
  // The constants below follow these ratings: gas_acc goes from 55 to 60.5 and top_speed from 140
  // to 154, both times 1.1, which matches 0.5 plus the rating of 0.6. With a stability of 1.0
  // tip_fact drops from 1 to 0.
  EXPECT_FLOAT_EQ(t.getAcceleration(), 0.6f);
  EXPECT_FLOAT_EQ(t.getTopSpeed(), 0.6f);
  EXPECT_FLOAT_EQ(t.getTraction(), 0.5f);
  EXPECT_FLOAT_EQ(t.getSteering(), 0.5f);
  EXPECT_FLOAT_EQ(t.getSnowLift(), 0.5f);
  EXPECT_FLOAT_EQ(t.getStability(), 1.0f);
  EXPECT_FLOAT_EQ(gas_acc, 60.5f);
  EXPECT_FLOAT_EQ(pow_train_fric, 402400.0f);
  EXPECT_FLOAT_EQ(acc_steer_red, 0.9f);
  EXPECT_FLOAT_EQ(tip_fact, 0.0f);
  EXPECT_FLOAT_EQ(trans_fact, 40.0f);
  EXPECT_FLOAT_EQ(top_speed, 154.0f);
  EXPECT_FLOAT_EQ(ski_fric, 335000.0f);
  // The expected figure is rounded to two decimals, hence the wider tolerance.
  EXPECT_NEAR(track_speed_limit, 71.19f, 0.01f);
}

TEST_F(SledTuningFactors, ExampleCombinations) {
  SledTuning t;
  set(t, 2, 2, 0, 2, 2, 2);
  // Several of these are extremes that the range test further down expects too: the lowest
  // steering and stability, and the highest traction and snow lift.
  EXPECT_NEAR(t.getAcceleration(), 0.42f, 1e-6f);
  EXPECT_NEAR(t.getTopSpeed(), 0.4536f, 1e-6f);
  EXPECT_NEAR(t.getTraction(), 0.924f, 1e-6f);
  EXPECT_NEAR(t.getSteering(), 0.2048f, 1e-6f);
  EXPECT_NEAR(t.getSnowLift(), 0.72f, 1e-6f);
  EXPECT_NEAR(t.getStability(), 0.4f, 1e-6f);
  // The steering rating is a separate figure from getSteering: 0.3848 against 0.2048 for the same
  // options.
  EXPECT_NEAR(t.getSteeringRating(), 0.3848f, 1e-6f);

  set(t, 1, 1, 1, 0, 0, 0);
  // The same object is tuned again, so nothing of the previous combination may linger in the
  // ratings.
  EXPECT_NEAR(t.getTopSpeed(), 0.4f, 1e-6f);
  EXPECT_NEAR(t.getSteering(), 0.495f, 1e-6f);
  EXPECT_NEAR(t.getTraction(), 0.55f, 1e-6f);
  EXPECT_NEAR(t.getSnowLift(), 0.55f, 1e-6f);
}

TEST_F(SledTuningFactors, SettingAnOptionTwiceGivesTheSameConstants) {
  SledTuning t;
  set(t, 2, 1, 0, 1, 2, 1);
  // Taken after a full tuning with clutch 1, so the two calls below change no option. If they
  // scaled the already scaled values, a factor of 1.1 would push 60.5 on to 66.55. Exact equality
  // is expected because the same arithmetic starts from the same base.
  const float before[] = {gas_acc, pow_train_fric, acc_steer_red, tip_fact, trans_fact, top_speed, ski_fric,
                          track_speed_limit};
  t.setClutch(1);
  t.setClutch(1);
  const float after[] = {gas_acc, pow_train_fric, acc_steer_red, tip_fact, trans_fact, top_speed, ski_fric,
                         track_speed_limit};
  for (size_t i = 0; i < std::size(before); ++i) EXPECT_EQ(before[i], after[i]) << i;
}

TEST_F(SledTuningFactors, EveryValidCombinationStaysWithinTheRanges) {
  SledTuning t;
  // The minimums start at 9, above any expected rating, and the maximums at 0, so the first
  // combination replaces them.
  float lo[6] = {9, 9, 9, 9, 9, 9}, hi[6] = {};
  // Walks through all 486 combinations: five options with three values and one with two.
  for (int m = 0; m < 3; ++m)
    for (int g = 0; g < 3; ++g)
      for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 3; ++f)
          for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c) {
              set(t, m, g, s, f, b, c);
              // The order of these six must match that of wantLo and wantHi below.
              const float v[6] = {t.getAcceleration(), t.getTopSpeed(), t.getTraction(),
                                  t.getSteering(),     t.getSnowLift(), t.getStability()};
              for (int i = 0; i < 6; ++i) {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
              }
              EXPECT_LT(acc_steer_red, 1.0f);
              // Acceleration ratings from 0.36 to 0.8 give factors of 0.86 to 1.3 on the base of
              // 55, that is 47.3 to 71.5, just inside these limits.
              EXPECT_GT(gas_acc, 47.0f);
              EXPECT_LT(gas_acc, 71.6f);
              EXPECT_TRUE(std::isfinite(track_speed_limit));
            }
  // These are extremes that must actually be reached, not loose limits, so a range that became
  // narrower fails as well.
  const float wantLo[6] = {0.36f, 0.27f, 0.5f, 0.2048f, 0.5f, 0.4f};
  const float wantHi[6] = {0.8f, 0.84f, 0.924f, 0.55f, 0.72f, 1.0f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(lo[i], wantLo[i], 1e-5f) << i;
    EXPECT_NEAR(hi[i], wantHi[i], 1e-5f) << i;
  }
}

TEST_F(SledTuningFactors, AnOptionOutsideItsRangeIsStoredAsZero) {
  // Model 3 is stored as model 0 (the 440's factors), not as "no model branch".
  SledTuning t;
  set(t, 0, 0, 1, 0, 0, 0);
  // Model 0 is already set, so this is the value that setting model 3 must reproduce.
  const float a = t.getAcceleration();
  t.setModel(3);
  EXPECT_EQ(t.getModel(), 0);
  EXPECT_FLOAT_EQ(t.getAcceleration(), a);
  EXPECT_FLOAT_EQ(t.getSteering(), 0.5f);
}

}  // namespace
