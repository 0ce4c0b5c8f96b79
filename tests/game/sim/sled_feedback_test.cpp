// The sled's feedback after the step on a free sled with a rider record: the spray detail's scales,
// the two spray emitters (detail 0, standstill and belt, the take-off fade, the ski spray's start in
// snow), the pose values and what the rider update gets of them, and the impact rumble on a recording
// force-feedback device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "engine/base/game_clock.h"
#include "game/input/force_feedback.h"
#include "game/input/input_devices.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/rider_state.h"
#include "game/sim/spray_detail.h"
#include "game/world/collision_hooks.h"
#include "game/world/particles.h"
#include "platform/haptic_recorder.h"
#include "platform/input.h"
#include "tests/game/sim/rider_test_support.h"

namespace {

using rider_testing::RiderMachine;

// Runs updateAfterStep on a free sled and reads its effects from the outside: the two spray
// emitters, the rider's pose values, the racer's stored values and the calls made to a recording
// haptic device. A test writes springs, belt, skis and timers directly, calls step() once or many
// times and checks the results. The spray also depends on the global detail scales, which are
// worked out from the level and the number of active sleds. Pose values ease toward their targets,
// so what an earlier step left behind matters to the next one.
class SledFeedback : public RiderMachine {
 protected:
  void SetUp() override {
    RiderMachine::SetUp();
    releaseParticleEmitters();
    rider_.sprayEmitters[2] = CreateEmitter(Vector3{0.0f, -83.0f, -37.0f}, 21, &racer_.instance);
    rider_.sprayEmitters[3] = CreateEmitter(Vector3{0.0f, -125.0f, -37.0f}, 21, &racer_.instance);
    ride();
    // The count must be set before the level, because setLevel() here also runs the update that
    // works out the scales from it. One sled at level 4 gives 1 and 1.
    gActiveSledCount = 1;
    setLevel(4);
    gFrameStep = 1.0f / 30.0f;
    racer_.sim.trackContact = 1;
    racer_.sim.airTimer = -1.0f;
  }
  void TearDown() override {
    // The loop takes the slots by reference so that the record itself is cleared and holds no
    // pointer to a released emitter.
    for (ParticleEmitter*& e : rider_.sprayEmitters) e = nullptr;
    releaseParticleEmitters();
    gActiveSledCount = 0;
    setLevel(0);
    gRiderStateOverride = nullptr;
    RiderMachine::TearDown();
  }
  static void setLevel(int32_t level) {
    gSprayDetail.setLevel(level);
    // A new level has no effect on the scales until the update.
    gSprayDetail.update();
  }
  ParticleEmitter& trackSpray() { return *rider_.sprayEmitters[3]; }
  ParticleEmitter& skiSpray() { return *rider_.sprayEmitters[2]; }
  void step() { body().updateAfterStep(gFrameStep); }
};

// At level 4 every seven further sleds take 0.2 off the lifetime and 0.4 off the rate: 1 and 1 for
// one sled, 0.8 and 0.6 for eight, 0.6 and 0.2 for fifteen. At level 3 four sleds give a share of
// 4/7, hence about 0.871 and 0.786.
TEST(SprayDetail, ScalesByLevelAndSledCount) {
  struct Case {
    int32_t level, sleds;
    float lifetime, rate;
  } cases[] = {
      {0, 1, 0.0f, 0.0f},   {1, 1, 0.8f, 1.0f},    {2, 1, 1.0f, 1.0f},      {3, 1, 1.0f, 1.0f},
      {4, 1, 1.0f, 1.0f},   {4, 8, 0.8f, 0.6f},    {4, 15, 0.6f, 0.2f},     {1, 8, 0.5f, 0.125f},
      {3, 4, 0.3f * 4.0f / 7.0f + 0.7f, (4.0f / 7.0f + 1.0f) / 2.0f},
  };
  for (const Case& c : cases) {
    gActiveSledCount = c.sleds;
    SprayDetail d;
    d.setLevel(c.level);
    EXPECT_EQ(d.lifetimeScale, 0.0f) << "the level takes effect at the next update";
    d.update();
    EXPECT_FLOAT_EQ(d.lifetimeScale, c.lifetime) << c.level << " " << c.sleds;
    EXPECT_FLOAT_EQ(d.rateScale, c.rate) << c.level << " " << c.sleds;
    d.setLevel(7);
    d.update();
    EXPECT_FLOAT_EQ(d.rateScale, c.rate) << "another level leaves the scales";
  }
  gActiveSledCount = 8;
  SprayDetail d;
  d.setLevel(4);
  d.update();
  EXPECT_LE(d.lifetimeScale, 0.8f);
  EXPECT_LE(d.rateScale, 0.6f);
  // A plain TEST has no teardown, so the global count is put back by hand.
  gActiveSledCount = 0;
}

TEST_F(SledFeedback, TrackSprayFromTheBeltAndAfterTakeOff) {
  moving(Vector3{0, 0, 0});
  body().track.speed = 0.0f;
  step();
  EXPECT_EQ(trackSpray().rate, 0) << "at rest, belt stopped";
  body().track.speed = 1.0f;
  step();
  EXPECT_EQ(trackSpray().rate, 100) << "belt at 1 m/s";
  EXPECT_FLOAT_EQ(trackSpray().position[1], -125.03181f);
  EXPECT_FLOAT_EQ(trackSpray().lifetime, 0.7f);
  EXPECT_EQ(trackSpray().endSize, 75);
  EXPECT_FLOAT_EQ(trackSpray().velocity[2], 0.81f * 10.0f) << "the belt excess below 10 counts as 10";
  // Level 0: nothing, whatever the sled does.
  setLevel(0);
  // Moving sled and running belt would both throw spray, so the zeros below come from the level.
  moving(Vector3{0, 3000, 0});
  body().track.speed = 40.0f;
  step();
  EXPECT_EQ(trackSpray().rate, 0);
  EXPECT_EQ(skiSpray().rate, 0);
  EXPECT_EQ(trackSpray().endSize, 0);
  // After take-off the rate falls from 100 to 0 over the half second the air timer counts.
  setLevel(4);
  racer_.sim.trackContact = 0;
  // The rate is (timer - 0.5) / 0.5 of 100, held at 0 below: 0.75 gives 50 and 0.6 gives 20.
  struct Case {
    float airTimer;
    int32_t rate;
  } cases[] = {{1.0f, 100}, {0.75f, 50}, {0.6f, 20}, {0.5f, 0}, {0.2f, 0}};
  for (const Case& c : cases) {
    racer_.sim.airTimer = c.airTimer;
    step();
    EXPECT_EQ(trackSpray().rate, c.rate) << c.airTimer;
  }
  // In the air the emitter sits further forward than the -125.03 it has on the ground.
  EXPECT_FLOAT_EQ(trackSpray().position[1], -27.0f);
  EXPECT_EQ(skiSpray().rate, 0) << "no ski spray without contact";
}

TEST_F(SledFeedback, SkiSprayStartsFromTheTrackInShallowSnow) {
  // Spring 6 supplies both the snow value and the surface class that the sprays go by.
  body().springs[6]->snowValue = 15.0f;
  moving(Vector3{0, 2000, 0});
  body().track.speed = 20.0f;
  step();
  // Snow at 15 puts the emitter halfway between the track's -125.03 and the skis' 70, at about
  // -27.5, with the starting alpha at 0.7. At 40 it has reached 70 and full alpha.
  EXPECT_NEAR(skiSpray().position[1], -27.5f, 0.05f);
  EXPECT_EQ(skiSpray().startAlpha, static_cast<int32_t>(0.7f * 65535.0f));
  EXPECT_EQ(skiSpray().spriteIndex, 72);
  EXPECT_EQ(skiSpray().rate, 100);
  EXPECT_EQ(skiSpray().endSize, 750);
  body().springs[6]->snowValue = 40.0f;
  step();
  EXPECT_FLOAT_EQ(skiSpray().position[1], 70.0f);
  EXPECT_EQ(skiSpray().startAlpha, 65535);
  // A soft surface class throws none; the track spray shows its own picture for it.
  body().springs[6]->surfaceClass = 3;
  step();
  EXPECT_EQ(skiSpray().rate, 0);
  // Each surface class's track spray picture, none of them a name tag's (common sprites 80 to 87).
  for (const auto& [surface, sprite] : {std::pair{3, 74}, {2, 74}, {4, 75}, {5, 75}, {11, 75}, {0, 76}, {7, 76}}) {
    // The table holds plain integers, so each is cast to whatever type the field has.
    body().springs[6]->surfaceClass = static_cast<decltype(body().springs[6]->surfaceClass)>(surface);
    step();
    EXPECT_EQ(trackSpray().spriteIndex, sprite) << "surface class " << surface;
  }
  // The own view of the local racer throws none.
  body().springs[6]->surfaceClass = 0;
  // The base teardown puts the saved hooks back, so this one does not outlive the test.
  gSimHooks.ownViewShown = [] { return true; };
  step();
  EXPECT_EQ(skiSpray().rate, 0);
  EXPECT_EQ(trackSpray().rate, 0);
}

TEST_F(SledFeedback, PoseValuesReachTheRider) {
  // Springs 0 and 7 are on the left, 1 and 8 on the right, with 7 and 8 at the ski tips; 6 is the
  // middle one under the track. Each gets its own extension so that a mixed-up index shows.
  DynamicSpring** s = body().springs;
  s[0]->extension = 3.0f;
  s[1]->extension = -2.0f;
  s[6]->extension = 4.0f;
  s[7]->extension = 1.0f;
  s[8]->extension = -1.0f;
  s[6]->snowValue = 0.0f;
  body().track.pitchSway = 0.05f;
  body().track.rollSway = -0.03f;
  body().skis.steerOut = 0.5f;
  body().skis.leanOut = 0.25f;
  body().skis.skiSway = 0.01f;
  body().orientation().setAngles(0.3f, 0.1f, 0.2f);
  body().position = Vector3{100, 200, 300};
  body().localAcceleration = Vector3{0, 0, 0};
  body().riderLean = 0.0f;
  step();
  const float tp = std::tan(0.05f), tr = std::tan(-0.03f);
  // The left pose comes to about -0.375 and is held at -0.22, while the right one, about -0.174,
  // passes unchanged; the two checks thus cover both sides of the limit.
  const float left = (-1.0f - (tp * 70.24f + 3.0f - tr * 51.0f) / 7.0f) * 0.174533f;
  const float right = (-1.0f - (tr * 51.0f + tp * 70.24f - 2.0f) / 7.0f) * 0.174533f;
  const float trackPose = (-1.0f - (4.0f - tp * 83.0f) / 6.0f) * 6.0f;
  EXPECT_FLOAT_EQ(rider_.tiltB, std::fmax(left, -0.22f)) << "the left ski pose, third";
  EXPECT_FLOAT_EQ(rider_.tiltA, std::fmax(right, -0.22f)) << "the right ski pose, second";
  EXPECT_FLOAT_EQ(rider_.rearTravel, trackPose) << "the track pose, first";
  EXPECT_FLOAT_EQ(rider_.barAngle, 0.5f * 0.7854f);
  EXPECT_NEAR(racer_.storedValues[1], (tr * 51.0f + tp * 70.24f + 1.0f) / max_amp * 0.34f - 0.05f, 1e-6f);
  EXPECT_NEAR(racer_.storedValues[2], (tp * 70.24f - 1.0f - tr * 51.0f) / max_amp * 0.34f - 0.05f, 1e-6f);
  // The lean starts at 0 and covers dt / 0.2, a sixth, of the way to 0.25, so about 0.042. The cap
  // at 1 keeps a frame longer than 0.2 s from overshooting.
  const float lean = 0.25f * std::fmin((1.0f / 30.0f) / 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(body().riderLean, lean);
  EXPECT_FLOAT_EQ(racer_.storedValues[0], lean);
  EXPECT_FLOAT_EQ(racer_.storedPosition.z, 305.0f);
  EXPECT_FLOAT_EQ(racer_.storedOrientation.yaw, 0.3f);
  // The track's sway is added to the body's own pitch and roll, giving 0.15 and 0.17, while yaw is
  // passed on as it is.
  EXPECT_FLOAT_EQ(racer_.storedOrientation.pitch, 0.1f + 0.05f);
  EXPECT_FLOAT_EQ(racer_.storedOrientation.roll, 0.2f - 0.03f);
  // The crouch follows the track pose (the seventh value).
  EXPECT_NE(rider_.crouch, 0.0f);
  // In deep snow the poses move a tenth of the way (dt / 0.3) toward their targets.
  s[6]->snowValue = 20.0f;
  s[6]->extension = -6.0f;
  const float before = rider_.rearTravel;
  const float target = (-1.0f - (-6.0f - tp * 83.0f) / 6.0f) * 6.0f;
  step();
  // A frame of 1/30 s over 0.3 s is a ninth of the way. The target lies 10 above the old value of
  // about -5.85, so the pose moves by about 1.11.
  EXPECT_NEAR(rider_.rearTravel, before + (target - before) / 9.0f, 1e-4f);
  // A followed racer's handlebar follows its yaw rate.
  racer_.sim.followsTarget = 1;
  body().angularVelocity.z = 3.0f;
  step();
  // The steering output of 0.5 would give half this angle, so the value shows that the yaw rate
  // has taken over.
  EXPECT_FLOAT_EQ(rider_.barAngle, 0.7854f);
  // A hard braking leans the rider forward, never past -1.
  body().localAcceleration.y = -300000.0f;
  // Each step leaves five sixths of the distance, so after 60 steps what remains is well under the
  // tolerance. The lean settles at 0.25 + 0.8 = 1.05, and at -0.55 with the acceleration reversed.
  for (int i = 0; i < 60; ++i) step();
  EXPECT_NEAR(body().riderLean, 0.25f + 0.8f, 1e-4f);
  body().localAcceleration.y = 300000.0f;
  for (int i = 0; i < 60; ++i) step();
  EXPECT_GE(body().riderLean, -1.0f);
  EXPECT_NEAR(body().riderLean, 0.25f - 0.8f, 1e-4f);
}

TEST_F(SledFeedback, ImpactRumblesTheLocalRacersDevice) {
  auto record = std::make_shared<platform::HapticRecord>();
  // The recorder has to be in place before the device is attached, and the device before the
  // effect is started, or the calls would not reach the record.
  platform::useRecordingHaptics(record);
  gJoystickDevice = true;
  gJoystickHasForceFeedback = attachForceFeedbackDevice() ? 1 : 0;
  gGameSettings.force_feedback = 1;
  startResistEffect();
  gViewedRacer = &racer_;
  gRiderStateOverride = [](const GameObject*) { return 1; };
  moving(Vector3{0, 1000, 0});
  body().maxImpactRight = 1500.0f;
  const size_t before = record->callsOf(platform::HapticRecord::Call::Update).size();
  step();
  bool kicked = false;
  // Other effects may send updates as well, so the impact effect is looked for by its id.
  for (const auto& e : record->callsOf(platform::HapticRecord::Call::Update)) {
    kicked = kicked || e.id == gForceFeedbackEffects[kEffectImpact].id;
  }
  EXPECT_TRUE(kicked);
  EXPECT_GT(record->callsOf(platform::HapticRecord::Call::Update).size(), before);
  // In state 0 (before the start) nothing.
  gRiderStateOverride = [](const GameObject*) { return 0; };
  const size_t after = record->callsOf(platform::HapticRecord::Call::Update).size();
  // Clearing the next allowed time and the last strength removes two other causes for silence,
  // leaving the rider's state as the reason no update is sent.
  gFeedbackNextTime = 0.0f;
  gFeedbackLastStrength = 0.0f;
  step();
  EXPECT_EQ(record->callsOf(platform::HapticRecord::Call::Update).size(), after);
  // The effects are released while their device is still attached, and the recorder is taken out
  // last so that it sees the whole shutdown.
  releaseForceFeedbackEffects();
  detachForceFeedbackDevice();
  gJoystickHasForceFeedback = 0;
  gJoystickDevice = false;
  platform::useRecordingHaptics(nullptr);
}

}  // namespace
