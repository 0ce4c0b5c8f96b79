// The smoothing of network racers on synthetic racer states: nothing before the fifth state, the
// extrapolation from the newest state on every link, a braking or crashed sled, the blend of a new state, a silent racer laid on the
// ground, the bounds, values that are not numbers, and the start assistance.
#include "game/race/remote_racers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/race/race_hooks.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"
#include "tests/game/sim/sled_test_support.h"
#include "tests/game/sim/test_body.h"

namespace {

constexpr float kNow = 100.0f;

struct Link {
  static bool& host() {
    static bool h = true;
    return h;
  }
  static float& interval() {
    static float i = 0.125f;
    return i;
  }
  static int32_t& link() {
    static int32_t l = 0;
    return l;
  }
};

class RemoteRacers : public sled_testing::SledGround {
 protected:
  GameObject remote_;
  RaceHooks savedHooks_ = gRaceHooks;
  float savedFrameTime_ = gFrameTime;
  float savedClock_ = gGameClock;

  void SetUp() override {
    SledGround::SetUp();
    gFrameTime = kNow;
    gGameClock = 10.0f;  // past the start: no start assistance
    Link::host() = true;
    Link::interval() = 0.125f;
    Link::link() = 0;
    gRaceHooks.isHost = [] { return Link::host(); };
    gRaceHooks.sendInterval = [] { return Link::interval(); };
    gRaceHooks.playerLinkValue = [](int32_t) { return Link::link(); };
    remote_.kind = kRacerNetwork;
    remote_.slot = 3;
    // Five states, the newest sent 0.5 s ago, moving along x at 100 units a second.
    RacerNetBlock& n = remote_.net;
    n.statesReceived = 5;
    for (int i = 0; i < 3; ++i) {
      const float sent = kNow - 0.5f - 0.125f * static_cast<float>(2 - i);
      n.snapshots[i] = RacerSnapshot{Vector3{500.0f + 12.5f * static_cast<float>(i), 500.0f, 200.0f},
                                     Vector3{100.0f, 0.0f, 0.0f}, Vector3{0.5f, 0.0f, 0.0f}, sent};
    }
    n.effectiveTime = n.snapshots[2].sendTime;
    n.previousEffectiveTime = n.snapshots[1].sendTime;
    remote_.sim.targetPosition = Vector3{-1.0f, -1.0f, -1.0f};
  }
  void TearDown() override {
    gRaceHooks = savedHooks_;
    gFrameTime = savedFrameTime_;
    gGameClock = savedClock_;
    gRiderStateOverride = nullptr;
    SledGround::TearDown();
  }
};

TEST_F(RemoteRacers, FourStatesMoveNothing) {
  remote_.net.statesReceived = 4;
  extrapolateRemoteRacer(&remote_);
  EXPECT_EQ(remote_.sim.targetPosition.x, -1.0f);
  EXPECT_EQ(remote_.sim.targetVelocity.x, 0.0f);
  remote_.net.statesReceived = 5;
  extrapolateRemoteRacer(&remote_);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, 525.0f + 50.0f);
}

// Every link extrapolates from the newest state, whatever the send interval, the side and the link
// value: the newest state (x 525, moving at 100 units a second) was taken in 0.5 s ago, so the racer
// stands at 575, never ahead of it (a client's play-back, with its delay adjustment of -1 s, aimed at
// half a second after now).
TEST_F(RemoteRacers, EveryLinkExtrapolatesFromTheNewestState) {
  const struct {
    bool host;
    float interval;
    int32_t link;
  } cases[] = {{true, 0.125f, 0}, {false, 0.125f, 0}, {false, 0.125f, 1}, {true, 0.2f, 0}, {false, 0.62f, 0}};
  for (const auto& c : cases) {
    Link::host() = c.host;
    Link::interval() = c.interval;
    Link::link() = c.link;
    extrapolateRemoteRacer(&remote_);
    EXPECT_NEAR(remote_.sim.targetPosition.x, 575.0f, 0.001f) << c.host << " " << c.interval << " " << c.link;
    EXPECT_FLOAT_EQ(remote_.sim.targetPosition.y, 500.0f);
  }
}

// A racer braking to a stop is extrapolated to where it stops, never past it nor back; one that
// speeds up or flies (its height's acceleration) runs on; a crashed rider's sled stays at the newest
// state's place, at 30 and 120 frames a second alike.
TEST_F(RemoteRacers, ABrakingSledStopsWhereItStopsAndACrashedOneStaysAtItsNewestPlace) {
  RacerNetBlock& n = remote_.net;
  const struct {
    Vector3 acceleration;
    float x, z, vx;
  } cases[] = {
      {Vector3{-400.0f, 0.0f, 0.0f}, 525.0f + 100.0f * 0.25f / 2.0f, 200.0f, 0.0f},  // stops after 0.25 s
      {Vector3{-100.0f, 0.0f, 0.0f}, 525.0f + 0.5f * (100.0f - 25.0f), 200.0f, 50.0f},  // still moving at 0.5 s
      {Vector3{40.0f, 0.0f, -80.0f}, 525.0f + 0.5f * (100.0f + 10.0f), 190.0f, 120.0f},
  };
  for (const auto& c : cases) {
    n.acceleration = n.previousAcceleration = c.acceleration;
    extrapolateRemoteRacer(&remote_);
    EXPECT_NEAR(remote_.sim.targetPosition.x, c.x, 0.01f) << c.acceleration.x;
    EXPECT_NEAR(remote_.sim.targetPosition.z, c.z, 0.01f) << c.acceleration.x;
    EXPECT_NEAR(remote_.sim.targetVelocity.x, c.vx, 0.01f) << c.acceleration.x;
  }
  n.acceleration = n.previousAcceleration = Vector3{};
  gRiderStateOverride = [](const GameObject*) { return 8; };  // lying in the snow
  for (const float frame : {1.0f / 30.0f, 1.0f / 120.0f}) {
    for (float since = 0.0f; since < 0.5f; since += frame) {
      gFrameTime = kNow + since;
      extrapolateRemoteRacer(&remote_);
      EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, 525.0f) << frame << " " << since;
    }
  }
}

TEST_F(RemoteRacers, ANewStateBlendsInOverAnEighthOfASecond) {
  // The newest state arrived with a jump of 30 units sideways from what the state before predicts.
  RacerNetBlock& n = remote_.net;
  n.snapshots[2].position.y = 530.0f;
  n.snapshots[2].sendTime = n.effectiveTime = kNow;
  n.newSnapshot = 1;
  const struct {
    float since;
    float y;
  } cases[] = {{0.001f, 500.24f}, {0.0625f, 515.0f}, {0.125f, 530.0f}, {0.5f, 530.0f}};
  for (const auto& c : cases) {
    gFrameTime = kNow + c.since;
    extrapolateRemoteRacer(&remote_);
    EXPECT_NEAR(remote_.sim.targetPosition.y, c.y, 0.01f) << c.since;
  }
  EXPECT_EQ(n.newSnapshot, 0);
}

TEST_F(RemoteRacers, ASilentRacerKeepsItsYawAndLiesOnTheGround) {
  RacerNetBlock& n = remote_.net;
  n.snapshots[2].angles = Vector3{1.25f, 0.4f, -0.3f};
  n.angularVelocity = Vector3{2.0f, 1.0f, 1.0f};
  n.snapshots[2].sendTime = n.effectiveTime = kNow - 3.0f;
  extrapolateRemoteRacer(&remote_);
  EXPECT_FLOAT_EQ(remote_.sim.targetAngles.x, 1.25f);
  EXPECT_FLOAT_EQ(remote_.sim.targetAngles.y, 0.0f);
  EXPECT_FLOAT_EQ(remote_.sim.targetAngles.z, 0.0f);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, 525.0f + 200.0f);  // extrapolated 2 s at the most

  // At 2.25 s half-way from the extrapolated angles toward the ground's.
  n.snapshots[2].sendTime = n.effectiveTime = kNow - 2.25f;
  n.angularVelocity = Vector3{};
  n.angularAcceleration = Vector3{};
  extrapolateRemoteRacer(&remote_);
  EXPECT_NEAR(remote_.sim.targetAngles.x, 1.25f, 1e-5f);
  EXPECT_NEAR(remote_.sim.targetAngles.y, 0.2f, 1e-5f);
  EXPECT_NEAR(remote_.sim.targetAngles.z, -0.15f, 1e-5f);
}

TEST_F(RemoteRacers, ASilentRacerOnASlopeTakesItsPitch) {
  sled_testing::SledGround::slope(0.5f);
  RacerNetBlock& n = remote_.net;
  n.snapshots[2].position.z = 600.0f;
  n.snapshots[2].angles = Vector3{0.0f, 0.0f, 0.0f};
  n.snapshots[2].sendTime = n.effectiveTime = kNow - 3.0f;
  extrapolateRemoteRacer(&remote_);
  EXPECT_NEAR(remote_.sim.targetAngles.y, std::atan(0.5f), 1e-4f);  // nose up the slope along +y
  EXPECT_NEAR(remote_.sim.targetAngles.z, 0.0f, 1e-4f);
}

TEST_F(RemoteRacers, SpeedHeightAndNumbersAreBounded) {
  RacerNetBlock& n = remote_.net;
  n.snapshots[2].velocity = Vector3{3600.0f, 4800.0f, 0.0f};  // 6000 units a second
  extrapolateRemoteRacer(&remote_);
  const Vector3 v = remote_.sim.targetVelocity;
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 5277.78f, 0.01f);
  EXPECT_NEAR(v.x / v.y, 0.75f, 1e-6f);

  n.snapshots[2].velocity = Vector3{0.0f, 0.0f, 0.0f};
  n.snapshots[2].position.z = 90000.0f;
  extrapolateRemoteRacer(&remote_);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.z, 60000.0f);
  n.snapshots[2].position.z = -90000.0f;
  extrapolateRemoteRacer(&remote_);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.z, -30000.0f);
}

// A sled driven against the world's edge stands where the edge's push holds it, at the edge or a
// little past it: the other screens show it there (not 2000 units inside, where the push begins); only
// a runaway extrapolation is held, 2000 units past the edge.
TEST_F(RemoteRacers, ASledAtTheWorldsEdgeIsShownWhereItStands) {
  const float savedSize = gTerrain.grid.worldSize;
  gTerrain.grid.worldSize = 16384.0f;
  RacerNetBlock& n = remote_.net;
  struct Case {
    Vector3 at;
    Vector3 shown;
  };
  const Case cases[] = {
      {{-400.0f, 8000.0f, 200.0f}, {-400.0f, 8000.0f, 200.0f}},
      {{8000.0f, 16600.0f, 200.0f}, {8000.0f, 16600.0f, 200.0f}},
      {{1200.0f, 15900.0f, 200.0f}, {1200.0f, 15900.0f, 200.0f}},
      {{-50000.0f, 50000.0f, 200.0f}, {-2000.0f, 18384.0f, 200.0f}},
  };
  for (const Case& c : cases) {
    for (RacerSnapshot& s : n.snapshots) {
      s.position = c.at;
      s.velocity = Vector3{};
    }
    n.acceleration = n.previousAcceleration = Vector3{};
    extrapolateRemoteRacer(&remote_);
    EXPECT_NEAR(remote_.sim.targetPosition.x, c.shown.x, 0.01f) << c.at.x << " " << c.at.y;
    EXPECT_NEAR(remote_.sim.targetPosition.y, c.shown.y, 0.01f) << c.at.x << " " << c.at.y;
  }
  gTerrain.grid.worldSize = savedSize;
}

TEST_F(RemoteRacers, NotANumberFallsBackToTheLastGoodValues) {
  RacerNetBlock& n = remote_.net;
  extrapolateRemoteRacer(&remote_);
  const Vector3 good = remote_.sim.targetPosition;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  n.snapshots[2].position = Vector3{nan, 510.0f, nan};
  n.snapshots[2].velocity = Vector3{nan, 0.0f, 0.0f};
  remote_.sim.bodyPosition = Vector3{nan, 1.0f, nan};
  extrapolateRemoteRacer(&remote_);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, good.x);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.y, 510.0f);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.z, good.z);
  EXPECT_EQ(remote_.sim.targetVelocity.x, 0.0f);
  EXPECT_FLOAT_EQ(remote_.sim.bodyPosition.x, good.x);
  EXPECT_FLOAT_EQ(remote_.sim.bodyPosition.y, 1.0f);
  EXPECT_FLOAT_EQ(remote_.sim.bodyPosition.z, good.z);
}

TEST_F(RemoteRacers, ImpactsClearAndTimeDecaysTheAccelerations) {
  RacerNetBlock& n = remote_.net;
  n.acceleration = Vector3{10.0f, 0.0f, 0.0f};
  n.previousAcceleration = Vector3{10.0f, 0.0f, 0.0f};
  n.angularAcceleration = Vector3{1.0f, 0.0f, 0.0f};
  extrapolateRemoteRacer(&remote_);  // t = 0.5 s
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, 525.0f + 0.5f * (100.0f + 10.0f * 0.25f));
  EXPECT_FLOAT_EQ(n.acceleration.x, 10.0f * 0.6f);
  EXPECT_FLOAT_EQ(n.angularAcceleration.x, 0.0f);
  remote_.sim.impactLevel = 0.5f;
  extrapolateRemoteRacer(&remote_);
  EXPECT_EQ(n.acceleration.x, 0.0f);
  EXPECT_EQ(n.previousAcceleration.x, 0.0f);
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, 575.0f);
}

TEST_F(RemoteRacers, AtTheStartRemoteRacersKeepUpWithTheLocalOne) {
  SimBody localBody;
  GameObject me;
  me.kind = kRacerLocal;
  me.slot = 0;
  me.body = &localBody;
  localBody.localVelocity = Vector3{0.0f, 1000.0f, 0.0f};
  gLocalPlayer = &me;
  gRaceHooks.playerSledModel = [](int32_t slot) -> uint8_t { return slot == 3 ? 2 : 1; };
  const struct {
    float clock;
    float forward;
  } cases[] = {
      {0.0f, 1400.0f},   // 1.2 + 0.2 x (2 - 1) times the local 1000
      {1.0f, 700.0f},    // half of it at 1 s
      {2.0f, -100.0f * std::sin(0.5f)},  // from 2 s on its own velocity
      {-6.0f, 5600.0f},  // the countdown: (1 + 3) x 1400
  };
  for (const auto& c : cases) {
    gGameClock = c.clock;
    extrapolateRemoteRacer(&remote_);
    // Yaw 0.5 + t x 0: forward is (-sin 0.5, cos 0.5, 0).
    const Vector3 v = remote_.sim.targetVelocity;
    EXPECT_NEAR(-std::sin(0.5f) * v.x + std::cos(0.5f) * v.y, c.forward, 0.05f) << c.clock;
  }
  gLocalPlayer = nullptr;
}

TEST_F(RemoteRacers, OnlyNetworkRacersOutOfStuntsAreSmoothed) {
  GameObject local, computer, stunt;
  local.kind = kRacerLocal;
  computer.kind = kRacerComputer;
  stunt.kind = kRacerNetwork;
  for (GameObject* r : {&local, &computer, &stunt}) {
    r->net = remote_.net;
    r->sim.targetPosition = Vector3{-1.0f, -1.0f, -1.0f};
  }
  local.kind = kRacerNetwork;  // as the local racer it is skipped whatever its kind
  stunt.slot = 5;
  gRiderStateOverride = [](const GameObject* r) { return r->slot == 5 ? 3 : 1; };
  remote_.next = &local;
  local.next = &computer;
  computer.next = &stunt;
  gPlayerList = &remote_;
  gLocalPlayer = &local;
  extrapolateRemoteRacers();
  EXPECT_FLOAT_EQ(remote_.sim.targetPosition.x, 575.0f);
  EXPECT_EQ(local.sim.targetPosition.x, -1.0f);
  EXPECT_EQ(computer.sim.targetPosition.x, -1.0f);
  EXPECT_EQ(stunt.sim.targetPosition.x, -1.0f);
}

}  // namespace
