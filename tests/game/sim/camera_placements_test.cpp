// The camera placements nothing installs, as a table of where each puts the game view's camera for a
// local racer at (1000, 2000, 300) facing +y; and the smoothed chase's estimate and snap.
#include "game/sim/camera_placements.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/sim_hooks.h"
#include "tests/game/world/collision_test_support.h"

namespace {

// Checks camera placements by calling each one and reading back the camera of the game view. The
// fixture links three racers into a list, puts the second also in slot 2, and freezes the frame
// time at 50 so that timed behaviour is repeatable. The table test compares eye position and
// angles, the next one removes the racers and expects an untouched camera, and the last follows
// the smoothed chase over successive calls through its shared global state.
class CameraPlacements : public ::testing::Test {
 protected:
  collision_testing::MathTables math_;
  GameObject me_, next_, second_;
  // Copied when the fixture is constructed, before SetUp or a placement can change the globals,
  // and put back in TearDown.
  qv_Pos savedCamera_ = gGameViewPort.camera;
  SimHooks savedHooks_ = gSimHooks;

  void SetUp() override {
    me_.instance.pos = qv_Pos{1000.0f, 2000.0f, 300.0f, {0, 0, 0}};
    // A yaw of 16384 is a quarter turn of 65536, from +y to -x. The pitch of 100 exceeds the
    // tolerance of 40, so the slot-2 row, which expects pitch 0, would fail if the camera copied
    // the racer's tilt.
    next_.instance.pos = qv_Pos{5000.0f, 5000.0f, 100.0f, {16384, 100, 200}};
    second_.instance.pos = qv_Pos{-3000.0f, 4000.0f, 0.0f, {0, 0, 0}};
    me_.next = &next_;
    next_.next = &second_;
    gLocalPlayer = &me_;
    gRacersBySlot[2] = &next_;
    gFrameFactor = 1.0f;
    gSimHooks.frameTime = [] { return 50.0f; };
    gSmoothedChase = SmoothedChaseState{};
  }
  void TearDown() override {
    // The racers are members of the fixture and die with it, so the globals must let go of them.
    gLocalPlayer = nullptr;
    gRacersBySlot[2] = nullptr;
    gGameViewPort.camera = savedCamera_;
    gSimHooks = savedHooks_;
    gSmoothedChase = SmoothedChaseState{};
  }
};

// 16-bit angle of degrees, as the look-at gives it.
int32_t angleOf(double degrees) { return static_cast<int32_t>(std::lround(degrees * 65536.0 / 360.0)) & 0xFFFF; }

// Takes the shorter way round the circle: 10 and 65530 give 16 in either order, not 65520.
int32_t angleDistance(int32_t a, int32_t b) {
  const int32_t d = (a - b) & 0xFFFF;
  return d > 32768 ? 65536 - d : d;
}

TEST_F(CameraPlacements, EachPutsTheEyeAndTurnsItAsItsTableSays) {
  const double kDeg = 180.0 / 3.14159265358979;
  const struct {
    const char* name;
    void (*place)();
    float x, y, z;
    // A yaw of -1 means it is not compared, as for the row pitched a full quarter turn, 16384.
    int32_t yaw, pitch;
  } cases[] = {
      {"behind", placeBehindCamera, 1000.0f, 1650.0f, 360.0f, 32768, 0},
      {"in front", placeInFrontCamera, 1000.0f, 1550.0f, 300.0f, 0, 0},
      {"high fixed", placeHighFixedCamera, 103140.0f, 147438.0f, 20596.0f, -1, 16384},
      {"fixed on terrain", placeFixedOnTerrainCamera, 168000.0f, 171000.0f, 512.0f,
       angleOf(std::atan2(1670.0, -1690.0) * kDeg), angleOf(std::atan(88.0 / std::hypot(167000.0, 169000.0)) * kDeg)},
      {"slot 2", placeSlotTwoCamera, 6750.0f, 5000.0f, 400.0f, 16384, 0},
      {"far front", placeFarFrontCamera, 1000.0f, -1750.0f, 800.0f, 0, angleOf(-std::atan(550.0 / 3750.0) * kDeg)},
      {"overhead", placeOverheadCamera, 1000.0f, 1200.0f, 450.0f, 0, angleOf(-std::atan(150.0 / 800.0) * kDeg)},
      {"fixed sky", placeFixedSkyCamera, 146072.0f, 133472.0f, 12000.0f, angleOf(std::atan2(15000.0, -2400.0) * kDeg),
       angleOf(-std::atan(7000.0 / std::hypot(15000.0, 2400.0)) * kDeg)},
      {"fixed low", placeFixedLowCamera, 139072.0f, 133672.0f, 4000.0f, angleOf(std::atan2(11000.0, -5600.0) * kDeg),
       angleOf(std::atan(400.0 / std::hypot(11000.0, 5600.0)) * kDeg)},
      {"side high", placeSideHighCamera, 2800.0f, -4400.0f, 8000.0f, angleOf(std::atan2(1800.0, 6400.0) * kDeg),
       angleOf(-std::atan(7700.0 / std::hypot(1800.0, 6400.0)) * kDeg)},
      // The racer after the local one faces -x: its own (2000, 150) is (-150, 2000) on the map.
      {"next racer", placeNextRacerCamera, 4850.0f, 7000.0f, 9000.0f, angleOf(std::atan2(-150.0, -2000.0) * kDeg),
       angleOf(-std::atan(8600.0 / std::hypot(150.0, 2000.0)) * kDeg)},
      {"second next racer", placeSecondNextRacerCamera, -5000.0f, 2000.0f, 7000.0f,
       angleOf(std::atan2(-2000.0, 2000.0) * kDeg), angleOf(-std::atan(6700.0 / std::hypot(2000.0, 2000.0)) * kDeg)},
      {"front high", placeFrontHighCamera, 1000.0f, 800.0f, 1050.0f, 0, angleOf(-std::atan(750.0 / 1200.0) * kDeg)},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so a placement that writes nothing cannot pass on the previous row's
    // result.
    gGameViewPort.camera = qv_Pos{};
    c.place();
    const qv_Pos& eye = gGameViewPort.camera;
    EXPECT_NEAR(eye.x, c.x, 0.5f) << c.name;
    EXPECT_NEAR(eye.y, c.y, 0.5f) << c.name;
    EXPECT_NEAR(eye.z, c.z, 0.5f) << c.name;
    if (c.yaw >= 0) {
      // 40 units are about 0.22 degrees.
      EXPECT_LE(angleDistance(eye.angles[0], c.yaw), 40) << c.name << " yaw " << eye.angles[0];
    }
    EXPECT_LE(angleDistance(eye.angles[1], c.pitch), 40) << c.name << " pitch " << eye.angles[1];
  }
  EXPECT_EQ(next_.viewFlags & 1, 1);  // shown from the slot-2 camera
  EXPECT_EQ(me_.viewFlags & 1, 1);    // and from the front-high one
}

TEST_F(CameraPlacements, NothingWithoutTheirRacer) {
  gLocalPlayer = nullptr;
  gRacersBySlot[2] = nullptr;
  for (void (*place)() : {placeSmoothedChaseCamera, placeBehindCamera, placeInFrontCamera, placeFixedOnTerrainCamera,
                          placeSlotTwoCamera, placeFarFrontCamera, placeOverheadCamera, placeSideHighCamera,
                          placeNextRacerCamera, placeSecondNextRacerCamera, placeFrontHighCamera}) {
    // Distinct nonzero values, so that both a reset and a partial write to the checked fields
    // would show.
    gGameViewPort.camera = qv_Pos{1.0f, 2.0f, 3.0f, {4, 5, 6}};
    place();
    EXPECT_EQ(gGameViewPort.camera.x, 1.0f);
    EXPECT_EQ(gGameViewPort.camera.angles[2], 6);
  }
}

TEST_F(CameraPlacements, SmoothedChaseEstimatesEveryThirteenHundredthsAndSnapsBack) {
  // The target eye: 100 up, turned round with pitch 20 degrees, 1000 along its own y:
  // (1000, 2000 - 939.69, 400 + 342.02).
  placeSmoothedChaseCamera();
  // The velocity is a fifth of the way from the zero eye to the target, in whole units: 1060.31 /
  // 5 = 212.06 gives 212, and 742.02 / 5 = 148.4 gives 148. With a frame factor of 1, one call
  // moves the eye by all of it.
  EXPECT_FLOAT_EQ(gSmoothedChase.velocity[0], 200.0f);
  EXPECT_FLOAT_EQ(gSmoothedChase.velocity[1], 212.0f);
  EXPECT_FLOAT_EQ(gSmoothedChase.velocity[2], 148.0f);
  EXPECT_FLOAT_EQ(gSmoothedChase.eye.x, 200.0f);
  // The frozen time of 50 plus 0.13.
  EXPECT_FLOAT_EQ(gSmoothedChase.nextEstimate, 50.13f);
  placeSmoothedChaseCamera();  // the same velocity until 50.13
  EXPECT_FLOAT_EQ(gSmoothedChase.eye.x, 400.0f);
  EXPECT_FLOAT_EQ(gSmoothedChase.eye.y, 424.0f);
  // The camera looks at the racer from the eye, 100 further along its look.
  const qv_Pos& c = gGameViewPort.camera;
  // After two calls the eye is at (400, 424, 296), twice the velocity.
  const float dx = 1000.0f - 400.0f, dy = 2000.0f - 424.0f, dz = 300.0f - 296.0f;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // d is about 1686.4, so the step of 100 adds about 35.6 in x and 93.5 in y.
  EXPECT_NEAR(c.x, 400.0f + 100.0f * dx / d, 1.0f);
  EXPECT_NEAR(c.y, 424.0f + 100.0f * dy / d, 1.0f);

  gSmoothedChase.eye.x = -90000.0f;  // off the map: back at the racer
  placeSmoothedChaseCamera();
  EXPECT_EQ(gSmoothedChase.eye.x, 1000.0f);
  EXPECT_EQ(gSmoothedChase.eye.y, 2000.0f);

  me_.instance.pos.z = 30000.0f;  // never higher than 20000
  gSmoothedChase = SmoothedChaseState{};
  gSmoothedChase.eye = me_.instance.pos;
  // Far beyond the frozen time of 50, so no new estimate is made and the eye starts from the
  // racer's own height, above the cap.
  gSmoothedChase.nextEstimate = 1000.0f;
  placeSmoothedChaseCamera();
  EXPECT_EQ(gGameViewPort.camera.z, 20000.0f);
}

}  // namespace
