// The suspension step on flat ground: spring forces with and without the suspension factors, the
// contact timers at touch-down and take-off, the impacts with and without damping, who drives track
// and skis, and the control reading with its dead zone and replay flags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/instance.h"
#include "game/settings/config_file.h"
#include "game/world/collision_hooks.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/sled_setup.h"
#include "game/sim/vehicle_physics.h"
#include "tests/game/sim/sled_parts_support.h"
#include "tests/game/sim/sled_test_support.h"

namespace {

using sled_testing::kSurface;
constexpr float kDt = 0.001f;

class SuspensionTest : public sled_testing::SledGround {
 protected:
  GameObject racer_;
  void SetUp() override {
    SledGround::SetUp();
    InitVehiclePhysics();
    SetConfigDefaults();
    SetHandlingProfileDefaults();
    sled_testing::clearRaceFlags();
    racer_.kind = kRacerLocal;
    racer_.collisionMask = CO_LAYER_B;
    racer_.instance.state = kInstanceAttached;
    racer_.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    gLocalPlayer = &racer_;
    CreateSledBody(&racer_);
    standAt(kSurface + 35.0f);  // every spring end 2 to 3 units into the ground
  }
  void TearDown() override {
    DestroyPlayerPhysics(&racer_);
    DeletePhysicalObjectList();
    sled_testing::clearRaceFlags();
    SledGround::TearDown();
  }
  PhysicalKVShipObject& body() { return *static_cast<PhysicalKVShipObject*>(racer_.body); }
  void standAt(float z) {
    OrientedObject level;
    PlaceSledOnGround(&racer_, Vector3{500, 500, z}, level, 0);
  }
  void step() {
    body().clearForces();
    body().stepSuspension(kDt);
  }
  // The compression of the springs standing on the ground, ski springs and track springs apart.
  void compressions(float* ski, float* track) {
    *ski = *track = 0.0f;
    for (int i = 0; i < kSledSpringCount; ++i) {
      const DynamicSpring* s = body().springs[i];
      if (s->inContact == 0 || s->extension > 0.0f) continue;
      (i < 2 || i > 6 ? *ski : *track) += -s->extension;
    }
  }
};

TEST_F(SuspensionTest, SpringForcesPerUnitOfCompression) {
  const struct {
    const char* name;
    uint8_t on;
    float ski, track;  // per unit
  } cases[] = {{"suspension on", 1, 46200.0f, 16800.0f}, {"suspension off", 0, 200.0f, 200.0f}};
  for (const auto& c : cases) {
    suspension = c.on;
    standAt(kSurface + 35.0f);
    step();
    float ski = 0.0f, track = 0.0f;
    compressions(&ski, &track);
    ASSERT_GT(ski, 0.0f) << c.name;
    ASSERT_GT(track, 0.0f) << c.name;
    EXPECT_NEAR(body().localForce.z + 98100.0f, c.ski * ski + c.track * track, 1.0f) << c.name;
    EXPECT_EQ(racer_.sim.trackContact, 1) << c.name;
  }
}

TEST_F(SuspensionTest, TouchDownAndTakeOffKeepTheTimers) {
  step();  // touch-down
  EXPECT_EQ(racer_.sim.trackContact, 1);
  EXPECT_EQ(racer_.sim.landingTimer, contact_scale_time);
  EXPECT_EQ(racer_.sim.airTimer, -1.0f);
  step();
  EXPECT_FLOAT_EQ(racer_.sim.landingTimer, contact_scale_time - kDt);

  body().position.z += 500.0f;  // lifted clear: take-off
  step();
  EXPECT_EQ(racer_.sim.trackContact, 0);
  EXPECT_EQ(racer_.sim.airTimer, 1.0f);
  EXPECT_EQ(racer_.sim.landingTimer, -1.0f);
  step();
  EXPECT_FLOAT_EQ(racer_.sim.airTimer, 1.0f - kDt);
}

TEST_F(SuspensionTest, SpringEndImpactsOnlyWithDamping) {
  for (uint8_t on : {uint8_t{0}, uint8_t{1}}) {
    damping = on;
    standAt(kSurface + 35.0f);
    body().velocity = Vector3{0, 0, -800};
    body().localVelocity = body().velocity;
    body().readControls();  // clears the maxima
    step();
    if (on) {
      EXPECT_GT(body().maxImpactLeft, 0.0f);
      EXPECT_GT(body().maxImpactRight, 0.0f);
      EXPECT_GT(body().maxImpactTrack, 0.0f);
      EXPECT_GT(body().velocity.z, -800.0f);
    } else {
      EXPECT_EQ(body().maxImpactLeft, -1.0f);
      EXPECT_EQ(body().maxImpactRight, -1.0f);
      EXPECT_EQ(body().maxImpactTrack, -1.0f);
      EXPECT_EQ(body().velocity.z, -800.0f);
    }
  }
}

TEST_F(SuspensionTest, AComputerRacerOnItsTargetGetsNoTrackOrSkiForce) {
  racer_.controls.throttle = 1.0f;
  body().velocity = Vector3{3000, 0, 0};  // sliding sideways: the skis and track would push back
  body().localVelocity = body().velocity;
  struct Case {
    const char* name;
    int32_t kind;
    int32_t follows;
    float stun;
    bool driven;
  } const cases[] = {
      {"local racer", kRacerLocal, 0, -1.0f, true},
      {"computer racer on its target", kRacerComputer, 1, -1.0f, false},
      {"stunned computer racer", kRacerComputer, 1, 0.5f, true},
  };
  for (const auto& c : cases) {
    racer_.kind = c.kind;
    gLocalPlayer = c.kind == kRacerLocal ? &racer_ : nullptr;
    standAt(kSurface + 35.0f);
    racer_.sim.followsTarget = c.follows;
    racer_.sim.impactLevel = c.stun;
    body().velocity = Vector3{3000, 0, 0};
    body().localVelocity = body().velocity;
    step();
    // The belt runs only where the track model runs; the sideways push shows only when it is added.
    EXPECT_EQ(body().track.speed != 0.0f, c.driven) << c.name;
    if (c.kind == kRacerLocal) {
      EXPECT_LT(body().localForce.x, -100000.0f) << c.name;
    }
    if (!c.driven) {
      EXPECT_NEAR(body().localForce.x, 0.0f, 1.0f) << c.name;
    }
  }
}

TEST_F(SuspensionTest, ControlsPassTheDeadZoneAndBrakeAndThrottleChangesAreRecorded) {
  static std::vector<int32_t> flags;
  flags.clear();
  gSimHooks.recordReplayFlagEvent = [](int32_t, int32_t kind) {
    flags.push_back(kind);
    return true;
  };
  gReplayRecording = 1;
  gGameSettings.joystick_dead_zone = 0.2f;
  const struct {
    int16_t steer, pitch;
    float steerAxis, leanAxis;
  } axes[] = {{127, 127, 0.0f, 0.0f},
              {255, 0, (128.0f / 127.0f - 0.2f) / 0.8f, -1.0f},  // 255 reads a little beyond 1
              {147, 107, 0.0f, 0.0f},                                      // inside the dead zone
              {191, 63, (64.0f / 127.0f - 0.2f) / 0.8f, -(64.0f / 127.0f - 0.2f) / 0.8f}};
  for (const auto& a : axes) {
    racer_.controls.steer = a.steer;
    racer_.controls.pitch = a.pitch;
    body().readControls();
    EXPECT_NEAR(body().steerAxis, a.steerAxis, 1e-3f) << a.steer;
    EXPECT_NEAR(body().leanAxis, a.leanAxis, 1e-3f) << a.pitch;
  }
  racer_.controls.brake = 1;
  racer_.controls.throttle = 0.8f;
  body().readControls();
  body().readControls();
  racer_.controls.brake = 0;
  racer_.controls.throttle = 0.2f;
  body().readControls();
  EXPECT_EQ(flags, (std::vector<int32_t>{1, 3, 0, 2}));

  // A rider that is down reads neutral axes with throttle and brake off.
  gRiderStateOverride = [](const GameObject*) { return 7; };
  racer_.controls.steer = 255;
  racer_.controls.throttle = 1.0f;
  body().readControls();
  EXPECT_EQ(body().steerAxis, 0.0f);
  EXPECT_EQ(racer_.controls.throttle, 0.0f);
}

// Snow of one depth everywhere (the snow map off), restored afterwards.
struct UniformSnow {
  explicit UniformSnow(float depth) {
    snow_map = 0;
    snow_depth = depth;
  }
  ~UniformSnow() {
    snow_map = 1;
    snow_depth = 0.0f;
  }
};

TEST_F(SuspensionTest, SkisSunkInSnowAreLiftedWithTheForwardSpeed) {
  const UniformSnow snow(15.0f);
  damping = 0;  // no spring-end impacts: the same spring forces at every speed
  racer_.kind = kRacerComputer;  // on its target: no track or ski forces either
  gLocalPlayer = nullptr;
  racer_.sim.followsTarget = 1;
  auto upwardAt = [&](float forward) {
    standAt(kSurface + 20.0f);
    body().velocity = Vector3{0, forward, 0};
    body().localVelocity = body().velocity;
    step();
    return body().localForce.z;
  };
  const float still = upwardAt(0.0f);
  for (int ski : {0, 1}) ASSERT_EQ(body().springs[ski]->sinkDepth, 15.0f) << ski;
  // Each front ski: snow_lift x 416.67 / 833.33 x 15 / 20 = 75000 at 416.67 units/s, 150000 at full
  // speed and above.
  EXPECT_NEAR(upwardAt(416.67f) - still, 2.0f * 75000.0f, 20.0f);
  EXPECT_NEAR(upwardAt(2000.0f) - still, 2.0f * 150000.0f, 20.0f);
}

TEST_F(SuspensionTest, SnowOf74AndDeeperLeavesThirtyPercentOfTrackAndSkiForces) {
  damping = 0;
  // The track and ski forces: the local racer's force sum less that of the same sled on its target.
  auto driveForce = [&](float depth, bool slide) {
    const UniformSnow snow(depth);
    Vector3 sums[2];
    for (int driven : {1, 0}) {
      racer_.kind = driven ? kRacerLocal : kRacerComputer;
      gLocalPlayer = driven ? &racer_ : nullptr;
      racer_.sim.followsTarget = driven ? 0 : 1;
      standAt(kSurface + 20.0f);
      racer_.controls.throttle = 1.0f;
      racer_.controls.steer = slide ? 255 : 127;
      body().readControls();
      body().velocity = Vector3{slide ? 300.0f : 0.0f, 500.0f, 0};  // too slow for the deep-snow shake
      body().localVelocity = body().velocity;
      step();
      sums[driven] = body().localForce;
    }
    return Vector3::subtract(sums[1], sums[0]);
  };
  // Straight on, the track alone: 80 against 73.9. Sliding and steering, the skis too, whose grip
  // follows how deep they sink into the snow: just past the threshold.
  const struct {
    const char* name;
    float below, deep;
    bool slide;
  } cases[] = {{"track at 80", 73.9f, 80.0f, false}, {"track and skis at 74", 73.99f, 74.0f, true}};
  for (const auto& c : cases) {
    const Vector3 below = driveForce(c.below, c.slide), deep = driveForce(c.deep, c.slide);
    ASSERT_GT(std::fabs(below.x) + std::fabs(below.y), 10000.0f) << c.name;
    if (c.slide) {
      ASSERT_GT(std::fabs(below.x), 10000.0f) << c.name;  // the skis' sideways grip
    }
    const float tolerance = 1.0f + 5e-4f * (std::fabs(below.x) + std::fabs(below.y) + std::fabs(below.z));
    EXPECT_NEAR(deep.x, 0.3f * below.x, tolerance) << c.name;
    EXPECT_NEAR(deep.y, 0.3f * below.y, tolerance) << c.name;
    EXPECT_NEAR(deep.z, 0.3f * below.z, tolerance) << c.name;
  }
}

}  // namespace
