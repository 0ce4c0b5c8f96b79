// Handling profiles, their derived records, the fixed presets, the speed-distance table, and the
// full-deflection values reaching the input layer.
#include "game/sim/handling_profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/racer/game_object.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/sim/test_body.h"
#include "tests/game/support/input_fixture.h"

namespace {

using Deflection = std::array<int16_t, 4>;

// The order is lean back, lean forward, steer left, steer right. controlsOf() lists the control
// block in the same order, so the two results can be compared directly.
Deflection deflectionOf(const HandlingRecord& r) {
  return Deflection{r.fullDeflection[0], r.fullDeflection[1], r.fullDeflection[2], r.fullDeflection[3]};
}
Deflection controlsOf(const GameObject& racer) {
  const RacerControls& c = racer.controls;
  return Deflection{c.leanBackValue, c.leanForwardValue, c.steerLeftValue, c.steerRightValue};
}

// Rebuilds the profile rows and records before each test, because tests overwrite rows 6 and 7.
// The settings are reset first, since SetHandlingProfileDefaults() reads the configuration rows
// from them.
struct HandlingTest : ::testing::Test {
  void SetUp() override {
    gGameSettings = GameSettings{};
    gReplayPlaying = 0;
    SetHandlingProfileDefaults();
  }
  void TearDown() override { gReplayPlaying = 0; }
};

// Shows that zero settings do not give zero forces: the turning force is still 0.5 * 0.25 *
// 18750000 = 2343750. Full deflection is 127 on the four directions, which is the centre, so a
// held key would not move the stick at all.
TEST_F(HandlingTest, RowEightIsAllZeroAndDerivesTheSmallestRecord) {
  const HandlingRecord& r = gHandlingRecords[8];
  EXPECT_EQ(r.stabilizationType, 0);
  EXPECT_FLOAT_EQ(r.linearDampingA, 1.5f);  // I = 0.25
  EXPECT_FLOAT_EQ(r.linearDampingB, 1.5f);
  EXPECT_FLOAT_EQ(r.angularDampingA, 2.9f);  // R = 0.25
  EXPECT_FLOAT_EQ(r.angularDampingB, 2.9f);
  EXPECT_FLOAT_EQ(r.angularDampingC, 2.8f);
  EXPECT_FLOAT_EQ(r.turnForce, 0.5f * 0.25f * 18750000.0f);
  EXPECT_EQ(r.rollProtection, 0.0f);
  EXPECT_FLOAT_EQ(r.rollProtectionAngle, 0.7854f);
  EXPECT_EQ(deflectionOf(r), (Deflection{127, 127, 127, 127}));
  EXPECT_EQ(r.speedHigh, 22000.0f);
  EXPECT_EQ(r.speedLow, 400.0f);

  // Row 2's rotational inertia gives R = 0.85, which scales the turning forces; row 1's R = 1 does not.
  EXPECT_FLOAT_EQ(gHandlingRecords[2].turnForce, 1.0f * 0.85f * 18750000.0f);
  EXPECT_FLOAT_EQ(gHandlingRecords[1].turnForce, 18750000.0f);
  // The protection angle differs by row: 1.5708 is 90 degrees here, against 45 degrees (0.7854) in
  // row 8.
  EXPECT_FLOAT_EQ(gHandlingRecords[3].rollProtectionAngle, 1.5708f);
  EXPECT_FLOAT_EQ(gHandlingRecords[3].rollProtection, 1.5f);
}

// The values lie at 127 * (1 - k) and 127 * (1 + k) with the fraction cut off. For k = 0.8 these
// are 25.4 and 228.6, giving 25 and 228; for 0.65 they are 44.45 and 209.55, giving 44 and 209.
// Leaning back and steering right take the low side, leaning forward and steering left the high
// side.
TEST_F(HandlingTest, KeysImpactGivesTheFullDeflectionValues) {
  const struct {
    float keysimpact;
    Deflection expected;
  } cases[] = {{1.0f, {0, 254, 254, 0}}, {0.8f, {25, 228, 228, 25}}, {0.65f, {44, 209, 209, 44}}, {0.0f, {127, 127, 127, 127}}};
  for (const auto& c : cases) {
    HandlingProfile p{};
    p.keysimpact = c.keysimpact;
    SetHandlingProfile(7, p);
    EXPECT_EQ(deflectionOf(gHandlingRecords[7]), c.expected) << c.keysimpact;
  }
}

TEST_F(HandlingTest, RollProtectionStrengthOutsideZeroToThreeKeepsTheRecordsValue) {
  HandlingProfile p{};
  p.rollprotectionstrength = 2;
  SetHandlingProfile(6, p);
  EXPECT_FLOAT_EQ(gHandlingRecords[6].rollProtection, 0.93f);
  // 5 has no strength of its own, so the 0.93 written for strength 2 stays. The changed keysimpact
  // shows that the call still rebuilds other fields and does not give up early.
  p.rollprotectionstrength = 5;
  p.keysimpact = 1.0f;
  SetHandlingProfile(6, p);
  EXPECT_FLOAT_EQ(gHandlingRecords[6].rollProtection, 0.93f);
  EXPECT_EQ(deflectionOf(gHandlingRecords[6]), (Deflection{0, 254, 254, 0}));  // the rest rebuilt
}

TEST_F(HandlingTest, ConfigurationRowsComeFromTheCfmKeys) {
  gGameSettings.cfm2.keysimpact = 0.8f;
  gGameSettings.cfm2.stabilizationtype = 7;
  // SetUp() built the rows from the default settings, so they must be built again before the cfm2
  // values appear in row 6.
  SetHandlingProfileDefaults();
  EXPECT_EQ(gHandlingProfiles[6].stabilizationtype, 7);
  EXPECT_EQ(gHandlingRecords[6].stabilizationType, 7);
  EXPECT_EQ(deflectionOf(gHandlingRecords[6]), (Deflection{25, 228, 228, 25}));
}

// The copy goes to two places, the handling record and the racer's control block, and leaves
// presetFactor alone. That field belongs to the racer and not to the profile row.
TEST_F(HandlingTest, CopyToPlayerKeepsThePresetFactorAndHoldsTheProfileNumberInRange) {
  GameObject racer;
  racer.sim.handling.presetFactor = 3.5f;
  CopyHandlingProfileToPlayer(&racer, 3);
  EXPECT_EQ(racer.sim.handling.presetFactor, 3.5f);
  EXPECT_EQ(racer.sim.handling.stabilizationType, 1);
  EXPECT_EQ(racer.sim.handling.turnForce, gHandlingRecords[3].turnForce);
  EXPECT_EQ(controlsOf(racer), (Deflection{44, 209, 209, 44}));

  // Pairs of the number asked for and the row expected: 9 and 12 fall back to 8, the last row, and
  // -3 to row 0.
  for (const auto& [asked, used] : {std::pair{12, 8}, std::pair{-3, 0}, std::pair{9, 8}}) {
    CopyHandlingProfileToPlayer(&racer, asked);
    EXPECT_EQ(controlsOf(racer), deflectionOf(gHandlingRecords[used])) << asked;
    EXPECT_EQ(racer.sim.handling.stabilizationType, gHandlingRecords[used].stabilizationType) << asked;
  }
}

// The arguments stay the same while the preset changes, so the differences in the table come from
// the preset alone. The factor argument is 2 so that values scaled by it stand out: preset 5 has a
// helpTurnRate of 2 * -4.5e8 = -9e8 and preset 2 an extraRollForce of 2 * 3.465e9.
TEST_F(HandlingTest, EachPresetWritesItsOwnValues) {
  const struct {
    int32_t preset;
    float thrust, throttleLow, turnForce, helpTurnRate, extraRollForce, brakeFlaps;
    Deflection deflection;
  } cases[] = {
      {0, 100000, 30, 1.2e8f, 2e8f, 3.4e9f, 14, {25, 228, 190, 63}},
      {1, 50000, 30, 3e8f, 2e8f, 3.4e9f, 14, {65, 191, 191, 65}},
      {2, 250000, 30, 1.5e8f, 2e8f, 2.0f * 3.465e9f, 1, {0, 255, 255, 0}},
      {3, 25000, 10, 3e8f, 0, 3.4e9f, 14, {0, 255, 255, 0}},
      {4, 50000, 10, 3e8f, 0, 3.4e9f, 14, {50, 203, 228, 25}},
      {5, 100000, 10, 4.5e8f, 2.0f * -4.5e8f, 3.4e9f, 14, {0, 255, 255, 0}},
      {6, 100000, 10, 3e8f, 0, 3.4e9f, 14, {0, 255, 255, 0}},
      {7, 100000, 10, 3e8f, 0, 3.4e9f, 14, {0, 255, 255, 0}},
      {8, 100000, 10, 4.5e8f, 2.0f * -4.5e8f, 3.4e9f, 14, {0, 255, 255, 0}},
  };
  for (const auto& c : cases) {
    // A new racer per case, so that a value the preset failed to write cannot be left over from
    // the one before.
    GameObject racer;
    EXPECT_EQ(ApplyHandlingProfile(c.preset, 1, 2, 20000.0f, 300.0f, 9.0f, 9.0f, 2.0f, &racer), 1);
    const HandlingRecord& h = racer.sim.handling;
    const std::string what = "preset " + std::to_string(c.preset);
    EXPECT_EQ(h.stabilizationType, 1) << what;
    EXPECT_EQ(h.speedHigh, 20000.0f) << what;
    EXPECT_EQ(h.speedLow, 300.0f) << what;
    EXPECT_EQ(h.presetFactor, 2.0f) << what;
    // Roll level 2 from the arguments gives 0.93, the same as strength 2 in a profile.
    EXPECT_FLOAT_EQ(h.rollProtection, 0.93f) << what;
    EXPECT_EQ(h.thrust, c.thrust) << what;
    EXPECT_EQ(h.thrustB, 100000.0f) << what;
    EXPECT_EQ(h.throttleLow, c.throttleLow) << what;
    EXPECT_EQ(h.turnForce, c.turnForce) << what;
    EXPECT_EQ(h.helpTurnRate, c.helpTurnRate) << what;
    EXPECT_EQ(h.extraRollForce, c.extraRollForce) << what;
    EXPECT_EQ(h.brakeFlaps, c.brakeFlaps) << what;
    EXPECT_FLOAT_EQ(h.rollProtectionAngle, 0.7854f) << what;
    EXPECT_EQ(deflectionOf(h), c.deflection) << what;
    EXPECT_EQ(controlsOf(racer), c.deflection) << what;
  }
}

// The thrust of 7 and the steering value of 200 are marks that must survive. The speeds, the
// stabilisation type, the factor and the roll protection are still taken from the arguments, with
// level 1 giving 0.7.
TEST_F(HandlingTest, PresetNineWritesOnlyTheArgumentFieldsAndAnswersZero) {
  GameObject racer;
  racer.sim.handling.thrust = 7.0f;
  racer.controls.steerLeftValue = 200;
  EXPECT_EQ(ApplyHandlingProfile(9, 3, 1, 21000.0f, 410.0f, 1.0f, 1.0f, 0.5f, &racer), 0);
  EXPECT_EQ(racer.sim.handling.stabilizationType, 3);
  EXPECT_EQ(racer.sim.handling.speedHigh, 21000.0f);
  EXPECT_EQ(racer.sim.handling.speedLow, 410.0f);
  EXPECT_EQ(racer.sim.handling.presetFactor, 0.5f);
  EXPECT_FLOAT_EQ(racer.sim.handling.rollProtection, 0.7f);
  EXPECT_EQ(racer.sim.handling.thrust, 7.0f);
  EXPECT_EQ(racer.controls.steerLeftValue, 200);
}

TEST_F(HandlingTest, PresetByShipTypeFollowsKindTypeAndReplay) {
  // Presets told apart by their thrust and first deflection value; stabilisation type and roll level
  // show the arguments.
  const struct {
    int32_t kind;
    int32_t shipType;
    uint8_t replay;
    float thrust;  // 0: nothing written
    int16_t firstDeflection;
    int32_t stabilization;
  } cases[] = {
      {kRacerComputer, 2, 0, 100000, 0, 2},  // preset 7
      {kRacerLocal, 1, 0, 100000, 0, 2},     // preset 6
      {kRacerLocal, 2, 0, 50000, 50, 0},     // preset 4
      {kRacerLocal, 3, 0, 100000, 25, 1},    // preset 0
      {kRacerLocal, 0, 0, 25000, 0, 2},      // preset 3
      {kRacerLocal, 5, 0, 0, 0, 0},          // nothing
      {kRacerNetwork, 2, 0, 25000, 0, 2},    // preset 3
      {kRacerLocal, 2, 1, 25000, 0, 2},      // replay: preset 3
  };
  for (const auto& c : cases) {
    // Starts with a zero thrust, which is how the case that writes nothing is recognised.
    GameObject racer;
    racer.kind = c.kind;
    racer.sim.shipType = c.shipType;
    // A replay overrides the ship type: local type 2 gets preset 4 in play but preset 3 here. The
    // flag must be set before the call.
    gReplayPlaying = c.replay;
    ApplyHandlingPresetByShipType(&racer);
    const std::string what = "kind " + std::to_string(c.kind) + " type " + std::to_string(c.shipType);
    EXPECT_EQ(racer.sim.handling.thrust, c.thrust) << what;
    EXPECT_EQ(racer.sim.handling.fullDeflection[0], c.firstDeflection) << what;
    EXPECT_EQ(racer.sim.handling.stabilizationType, c.stabilization) << what;
  }
}

// The distance of one entry computed plainly from the block's values.
float plainDistance(const HandlingRecord& b, int i, int j, int k) {
  // Speeds run in ten steps from 1.1 times the low speed to 0.9 times the high one. For 400 and
  // 22000 that is 440 to 19800, a span of 19360.
  const float h = b.speedHigh, lo = 1.1f * b.speedLow, span = 0.9f * h - lo;
  const float s0 = lo + span * i / 9.0f, v = lo + span * j / 9.0f;
  float t = b.throttleLow + (b.throttleHigh - b.throttleLow) * k / 9.0f;
  float s = s0, time = 0.0f, d = 0.0f;
  for (;;) {
    time += 1.0f / 30.0f;
    // Slowing down closes the throttle by 20 a step and speeding up opens it by 10. The choice
    // compares the target with the starting speed, so it stays the same for the whole run.
    t = std::clamp(t + (v < s0 ? -20.0f : 10.0f), b.throttleLow, b.throttleHigh);
    // The push fades evenly from full at standstill to nothing at the high speed.
    const float p = std::max(0.0f, (h - s) / h);
    const float f = 1.0f - (v < s0 ? b.brakeFlaps * b.drag : b.drag) / 30.0f;
    // Strong braking can make the factor negative, which would turn the speed round, so the speed
    // is set to 0 instead. Drag comes before thrust, and the distance uses the speed after both;
    // changing that order changes the result.
    s = f < 0.0f ? 0.0f : f * s;
    s += p * b.thrust * t / 4000.0f / 30.0f;
    d += s / 30.0f;
    const bool reached = v > s0 ? s >= v : s <= v;
    // Equal speeds end after one step. The 10 s limit ends runs whose target is out of reach.
    if (s0 == v || time >= 10.0f || reached) return d;
  }
}

TEST_F(HandlingTest, PresetTwoBuildsTheSpeedDistanceTable) {
  // Filled with a value no distance can have, so an entry the preset did not compute fails the
  // comparison.
  std::fill(std::begin(gSpeedDistanceTable), std::end(gSpeedDistanceTable), -1.0f);
  TestRacer r;
  ApplyHandlingProfile(2, 2, 3, 22000.0f, 400.0f, 1.0f, 1.0f, 1.0f, &r.racer);
  const HandlingRecord& b = r.racer.sim.handling;
  for (int index : {0, 9, 90, 99, 455, 509, 990, 999}) {
    // The index holds three digits: starting speed, target speed, throttle. 455 is start 4, target
    // 5, throttle 5.
    const int i = index / 100, j = index / 10 % 10, k = index % 10;
    EXPECT_FLOAT_EQ(gSpeedDistanceTable[index], plainDistance(b, i, j, k)) << index;
  }
  // Both entries start and aim at 440 and so stop after one step; entry 9 goes further because its
  // throttle is at the top of the range.
  EXPECT_GT(gSpeedDistanceTable[9], gSpeedDistanceTable[0]);  // speeding up covers ground

  // The look-up: the body's speed, the target speed and the throttle, each held to 0-9.
  const float lo = 440.0f, span = 0.9f * 22000.0f - lo;
  // The extra 1 keeps the speed just above the edge of step 4, where rounding could otherwise give
  // 3. The huge throttle is held to 9 and the hugely negative target to 0, so entry 409 is read.
  r.body.velocity.y = lo + span * 4.0f / 9.0f + 1.0f;
  r.racer.controls.throttle = 1e9f;
  EXPECT_EQ(LookUpSpeedDistance(&r.racer, -1e9f), gSpeedDistanceTable[400 + 0 + 9]);
  r.racer.controls.throttle = b.throttleLow;
  EXPECT_EQ(LookUpSpeedDistance(&r.racer, lo + span * 7.0f / 9.0f + 1.0f), gSpeedDistanceTable[470]);
}

// Copies row 3 over row 7, rebuilds record 7 from it and returns the row through the first
// argument. A keysimpact of 0.65 gives the 44 and 209 again.
TEST_F(HandlingTest, CopyRowRebuildsTheTargetAndHandsTheRowBack) {
  HandlingProfile out{};
  CopyHandlingProfileRow(&out, 3, 7);
  EXPECT_EQ(out.keysimpact, 0.65f);
  EXPECT_EQ(gHandlingProfiles[7].turnforce, 0.8f);
  EXPECT_EQ(gHandlingRecords[7].turnForce, gHandlingRecords[3].turnForce);
  EXPECT_EQ(deflectionOf(gHandlingRecords[7]), (Deflection{44, 209, 209, 44}));
}

// The input layer reads the full-deflection values from the racer's control block.
class HandlingInputTest : public testing_support::InputDevicesTest {
 protected:
  // Static, because the controls hook below is a lambda without captures. It reads the pointer
  // when the hook runs, so the pointer must be set while input is updated and cleared before the
  // record it points to goes away.
  static inline GameObject* racer = nullptr;
};

TEST_F(HandlingInputTest, ProfileThreeSteersAHeldLeftKeyTo209) {
  GameObject record;
  racer = &record;
  gInputHooks.localControls = [] { return &racer->controls; };
  SetHandlingProfileDefaults();
  CopyHandlingProfileToPlayer(&record, 3);
  press(203);  // the left arrow
  updateNow();
  EXPECT_EQ(record.controls.steer, 209);
  // Left is let go before down is pressed, so the pitch is read with a single key held.
  release(203);
  press(208);  // the down arrow: lean back
  updateNow();
  EXPECT_EQ(record.controls.pitch, 44);
  release(208);
  racer = nullptr;
}

}  // namespace
