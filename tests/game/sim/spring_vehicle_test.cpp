// The multi-spring vehicle on a real sled body resting on the sample venue: four springs settle the
// body, a landing gives one feedback call, and the zero-filled drive tables add no drive force; the
// drivetrain and the set-up values on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/input/force_feedback.h"
#include "game/input/input_devices.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/spring_vehicle.h"
#include "game/world/collision_hooks.h"
#include "platform/haptic_recorder.h"
#include "tests/game/sim/sled_on_venue_support.h"

namespace {

using sled_testing::SledOnVenue;

constexpr float kStep = 0.01f;

// Four springs under the corners of the sled, 60 long, from the body's floor.
void hangFourSprings(SpringVehicle& v) {
  for (float x : {-35.0f, 35.0f}) {
    for (float y : {-80.0f, 60.0f}) {
      ASSERT_GE(v.addSpring(Vector3{x, y, 0.0f}, Vector3{x, y, -60.0f}, 200.01f, 8.0f, 1.0f), 0);
    }
  }
}

void stepBody(PhysicalKVShipObject& body, SpringVehicle& v, int steps) {
  for (int i = 0; i < steps; ++i) {
    body.clearForces();
    v.step(kStep, 0.0f, 0.0f);
    body.integrate(kStep, false);
  }
}

// On firm ground: with the snow map off and no fixed snow depth the springs stand on the terrain.
class SpringVehicleOnVenue : public SledOnVenue {
 protected:
  void SetUp() override {
    SledOnVenue::SetUp();
    snow_map = 0;
    snow_depth = 0.0f;
  }
  void TearDown() override {
    snow_map = 1;
    snow_depth = 0.0f;
    SledOnVenue::TearDown();
  }
};

TEST_F(SpringVehicleOnVenue, SetUpValuesAndLimits) {
  SpringVehicle v(&body());
  EXPECT_EQ(v.racer, &racer_);
  EXPECT_FLOAT_EQ(v.weight, 100.0f);
  EXPECT_FLOAT_EQ(v.drivetrain.acceleration, 45.0f);
  EXPECT_FLOAT_EQ(v.drivetrain.lowest, -5.0f);
  EXPECT_FLOAT_EQ(v.drivetrain.responseTime, 0.25f);
  EXPECT_FLOAT_EQ(v.entries[5].responseTop, 0.3f);
  EXPECT_EQ(v.entries[5].tableRows[0], -1);
  for (int i = 0; i < kSpringVehicleEntryCount; ++i) {
    ASSERT_EQ(v.addSpring(Vector3{0, 0, 0}, Vector3{0, 0, -10}, 100.0f, 1.0f, static_cast<float>(i)), i);
  }
  EXPECT_EQ(v.addSpring(Vector3{0, 0, 0}, Vector3{0, 0, -10}, 100.0f, 1.0f, 0.0f), -1);
  EXPECT_FLOAT_EQ(v.entries[31].value, 31.0f);
  v.setActive(-1, 0);
  v.setActive(3, 1);
  EXPECT_EQ(v.entries[0].active, 0);
  EXPECT_EQ(v.entries[3].active, 1);
  v.entries[2].timer = 4.0f;
  v.inContact = v.wasInContact = 1;
  v.driverInputs[0] = 0.5f;
  v.reset();
  EXPECT_EQ(v.entries[2].timer, 0.0f);
  EXPECT_EQ(v.inContact + v.wasInContact, 0);
  EXPECT_EQ(v.driverInputs[0], 0.0f);
}

TEST_F(SpringVehicleOnVenue, SpringsSettleTheBodyAndALandingGivesOneFeedbackCall) {
  auto record = std::make_shared<platform::HapticRecord>();
  platform::useRecordingHaptics(record);
  gJoystickDevice = true;
  gJoystickHasForceFeedback = attachForceFeedbackDevice() ? 1 : 0;
  gGameSettings.force_feedback = 1;
  ASSERT_TRUE(startResistEffect());
  const int springEffect = gForceFeedbackEffects[kEffectSpring].id;
  auto springUpdates = [&] {
    int n = 0;
    for (const auto& e : record->callsOf(platform::HapticRecord::Call::Update)) n += e.id == springEffect ? 1 : 0;
    return n;
  };

  PhysicalKVShipObject& b = body();
  b.position.z += 30.0f;  // the springs' ends 10 above the ground
  SpringVehicle v(&b);
  hangFourSprings(v);
  for (int i = 0; i < v.entryCount; ++i) v.setDepthWindow(i, 0.0f, 3.0f);  // full response from 3 deep
  const int before = springUpdates();
  stepBody(b, v, 5);
  EXPECT_EQ(v.inContact, 0);
  EXPECT_EQ(springUpdates(), before);
  stepBody(b, v, 300);
  EXPECT_EQ(v.inContact, 1);
  EXPECT_EQ(springUpdates(), before + 1);  // the landing only: no bounce, no take-off

  // Settled: resting on the ground (without friction it may only slide along it), every spring
  // compressed, holding the weight and steady, and counting its time in contact.
  float extension[4];
  for (int i = 0; i < 4; ++i) extension[i] = v.entries[i].spring->extension;
  stepBody(b, v, 50);
  EXPECT_LT(std::fabs(Vector3::dot(b.velocity, groundNormal_)), 3.0f);
  for (int i = 0; i < v.entryCount; ++i) {
    EXPECT_EQ(v.entries[i].spring->inContact, 1) << i;
    EXPECT_LT(v.entries[i].spring->extension, -0.5f) << i;
    EXPECT_GT(v.entries[i].spring->extension, -5.0f) << i;
    EXPECT_NEAR(v.entries[i].spring->extension, extension[i], 0.3f) << i;
    EXPECT_GT(v.entries[i].timer, 0.4f) << i;
  }

  releaseForceFeedbackEffects();
  detachForceFeedbackDevice();
  gJoystickHasForceFeedback = 0;
  gJoystickDevice = false;
  gGameSettings.force_feedback = 0;
}

TEST_F(SpringVehicleOnVenue, ZeroTablesAddNoDriveForce) {
  PhysicalKVShipObject& b = body();
  racer_.controls.throttle = 1.0f;
  b.saveState();
  const Vector3 start = b.position;
  // The force of one step with the entries' table rows set (or not), from the same start.
  auto driveStep = [&](bool rows) {
    b.restoreState();
    b.position = start;
    SpringVehicle v(&b);
    hangFourSprings(v);
    for (int i = 0; i < v.entryCount && rows; ++i) v.setTableRows(i, 0, 1);
    b.clearForces();
    v.step(kStep, 0.0f, 0.0f);
    EXPECT_EQ(v.inContact, 1);
    EXPECT_GT(v.drivetrain.speed, 0.0f);
    return b.localForce;
  };
  const Vector3 none = driveStep(false);
  const Vector3 zeroTables = driveStep(true);
  EXPECT_EQ(zeroTables.x, none.x);
  EXPECT_EQ(zeroTables.y, none.y);
  EXPECT_EQ(zeroTables.z, none.z);
  // A filled row would drive.
  for (auto& column : gSpringVehicleTables.drive[0]) column = 1000;
  const Vector3 filled = driveStep(true);
  for (auto& column : gSpringVehicleTables.drive[0]) column = 0;
  EXPECT_GT(filled.y, none.y + 1.0f);
  racer_.controls.throttle = 0.0f;
}

TEST(SpringVehicleDrivetrain, ApproachesItsTargetWithinItsFloor) {
  SpringVehicleDrivetrain d;
  d.gasAcc = 55.0f;
  d.internalSlow = 10.0f;
  d.followGround = 20.0f;
  d.brake = 100.0f;
  d.speedLimit = 58.0f;
  for (int i = 0; i < 200; ++i) d.step(0.01f, 30.0f);
  EXPECT_NEAR(d.speed, 30.0f, 0.5f);
  EXPECT_EQ(d.outOfRange, 0);
  EXPECT_FLOAT_EQ(d.maxSpeed, 30.0f * 55.0f / 25.0f);
  for (int i = 0; i < 10; ++i) d.step(0.01f, -20.0f);  // a sudden reverse: the speed lags its target
  EXPECT_EQ(d.outOfRange, 1);
  for (int i = 0; i < 500; ++i) d.step(0.01f, -20.0f);
  EXPECT_FLOAT_EQ(d.speed, -5.0f);  // never below the lowest speed
  EXPECT_EQ(springVehicleFeedback(1.0f, 10000.0f), 10000);
  EXPECT_EQ(springVehicleFeedback(0.0f, 1000.0f), 500);
}

}  // namespace
