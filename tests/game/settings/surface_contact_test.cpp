/*
 * Checks the friction records kept per surface class and the global physics tunables they are
 * built from. SaveBaseConstants stores eight of the tunables, RestoreBaseConstants brings them
 * back, and PropagateContactConstants writes the current values into the records. The tests change
 * the globals directly, propagate, and compare each record with an expected one built by
 * expectRecords. The last step goes through SledTuning, which runs the whole chain by itself.
 */
#include "game/settings/surface_contact.h"

#include <gtest/gtest.h>

#include "game/settings/physics_tunables.h"
#include "game/settings/sled_tuning.h"

namespace {

struct SurfaceContact : ::testing::Test {
  // Does not rebuild the records, so a test that reads them has to propagate first.
  void SetUp() override {
    resetPhysicsTunables();
    SaveBaseConstants();
  }
  void TearDown() override {
    resetPhysicsTunables();
    SaveBaseConstants();
    // Needed as well as the reset, since the records keep the values of the last propagation.
    PropagateContactConstants();
  }
};

TEST_F(SurfaceContact, TunedTunablesStartAtTheirValues) {
  const struct {
    const char* name;
    // Holds the address, so the loop reads the global itself and compares it exactly.
    const float* value;
    float expected;
  } cases[] = {
      {"pow_train_fric", &pow_train_fric, 402400.0f}, {"ski_fric", &ski_fric, 335000.0f},
      {"gas_acc", &gas_acc, 55.0f},                   {"acc_steer_red", &acc_steer_red, 0.9f},
      {"tip_fact", &tip_fact, 1.0f},                  {"trans_fact", &trans_fact, 80.0f},
      {"side_factor", &side_factor, 0.45f},           {"top_speed", &top_speed, 140.0f},
      {"track_speed_limit", &track_speed_limit, 58.333336f}, {"track_turn_ang", &track_turn_ang, 0.19635f},
      {"no_sub_frames", &no_sub_frames, 4.0f},        {"max_amp", &max_amp, 20.0f},
      {"snow_damp_min_speed", &snow_damp_min_speed, 200.0f}, {"snow_damp_max_speed", &snow_damp_max_speed, 300.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(*c.value, c.expected) << c.name;
  EXPECT_EQ(obstacles_collision, 1);
  EXPECT_EQ(damping, 1);
}

TEST_F(SurfaceContact, RestoreBringsTheEightSavedTunablesBackExactly) {
  float* saved[] = {&pow_train_fric, &ski_fric, &gas_acc, &acc_steer_red, &tip_fact, &trans_fact, &side_factor,
                    &top_speed};
  // Differs from the start value of 402400, so a restore that merely returned to the defaults
  // would fail.
  pow_train_fric = 123456.7f;  // a base of its own, saved
  SaveBaseConstants();
  float before[8];
  for (int i = 0; i < 8; ++i) before[i] = *saved[i];
  // The added 0.1 makes sure that even a tunable at zero would change. Exact equality is then only
  // to be expected from a stored copy, as undoing the scaling by arithmetic could leave rounding
  // errors.
  for (float* value : saved) *value = *value * 1.37f + 0.1f;  // as a tuning rescales them
  loose_grip_side = 0.3f;                                    // not one of the eight
  RestoreBaseConstants();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(*saved[i], before[i]) << i;
  EXPECT_EQ(loose_grip_side, 0.3f);
}

// The expected records for ski friction F and track friction P (the current tunables), with the
// deep-snow record on the saved track friction.
void expectRecords(float F, float P, float savedP) {
  // Read at the time of the call, so the expected records pick up whatever the test has just
  // assigned.
  const float G = loose_grip_side, L = loose_grip_front, K = loose_grip_ski, S = side_factor;
  // Only the classes that differ from the plain record are listed. Class 1 has fixed frictions
  // that ignore F and P. Class 2 scales both by 1.2, so 335000 and 402400 become 402000 and
  // 482880.
  struct Row {
    int index;
    SurfaceFriction expected;
  } const overrides[] = {
      {1, {283000.0f, 157800.0f, G, 0.8f, K, 0.8f}},  {2, {F * 1.2f, P * 1.2f, G, L, K, S}},
      {3, {F, P * 1.2f, G, 0.8f, K, 0.8f}},           {4, {F, P * 0.94f, G, L, K, 0.4f}},
      {5, {F * 0.73f, P * 0.76f, G, L, K, 0.35f}},    {11, {F, P * 0.88f, G, L, K, 0.36f}},
  };
  auto expectEqual = [](const SurfaceFriction& got, const SurfaceFriction& want, const char* what, int index) {
    EXPECT_EQ(got.skiFriction, want.skiFriction) << what << index;
    EXPECT_EQ(got.trackFriction, want.trackFriction) << what << index;
    EXPECT_EQ(got.looseGripSide, want.looseGripSide) << what << index;
    EXPECT_EQ(got.looseGripFront, want.looseGripFront) << what << index;
    EXPECT_EQ(got.looseGripSki, want.looseGripSki) << what << index;
    EXPECT_EQ(got.sideFactor, want.sideFactor) << what << index;
  };
  for (int i = 0; i < kSurfaceClassCount; ++i) {
    // Every class starts from the plain record, and a row with its index replaces that whole.
    SurfaceFriction want{F, P, G, L, K, S};
    for (const Row& row : overrides) {
      if (row.index == i) want = row.expected;
    }
    expectEqual(gSurfaceContact[i], want, "surface ", i);
  }
  expectEqual(gDeepSnowContact, SurfaceFriction{F, savedP, G, L, K, S}, "deep snow", 0);
  expectEqual(gDefaultContact, SurfaceFriction{F, P, G, L, K, S}, "default", 0);
}

TEST_F(SurfaceContact, RecordsFollowTheTunablesAndDeepSnowKeepsTheSavedTrackFriction) {
  PropagateContactConstants();
  // Here the current and the saved track friction are equal, so deep snow matches the default
  // record; the next step tells them apart.
  expectRecords(335000.0f, 402400.0f, 402400.0f);

  // A tuning that raised the friction: every record but deep snow follows.
  ski_fric = 300000.0f;
  // Not followed by SaveBaseConstants, so the saved value stays at 402400 and deep snow must keep
  // it.
  pow_train_fric = 500000.0f;
  loose_grip_front = 0.7f;
  side_factor = 0.5f;
  PropagateContactConstants();
  expectRecords(300000.0f, 500000.0f, 402400.0f);

  // A tuning change restores the saved values, rescales them and propagates (studs on: traction 0.6).
  SledTuning tuning;
  // The values assigned above for ski friction, track friction and side factor are dropped in
  // favour of the saved ones. Track friction becomes 402400 * 1.1 = 442640, while
  // loose_grip_front, which is not among the eight, stays at 0.7.
  tuning.setModel(1);
  EXPECT_FLOAT_EQ(ski_fric, 335000.0f);
  EXPECT_FLOAT_EQ(pow_train_fric, 402400.0f * 1.1f);
  EXPECT_EQ(side_factor, 0.45f);
  // Deep snow still expects 402400, so the tuning's factor must not reach the saved value.
  expectRecords(ski_fric, pow_train_fric, 402400.0f);
}

}  // namespace
