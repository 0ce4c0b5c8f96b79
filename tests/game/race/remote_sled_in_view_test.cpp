// A network racer's sled seen near the local racer: on the sample venue the local sled stands and a
// remote rider passes beside it while its sender's racer states come in every 0.125 s, as a host
// takes them. Drawn that near, the remote sled is simulated in full, and it must still go where its
// sender put it (the smoothing's target), on screen as off it. A fast one is shown where its sender is,
// not a moment behind, whether it is simulated in full or only follows its target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/race_hooks.h"
#include "game/race/remote_racers.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/body_step.h"
#include "game/sim/physical_object.h"
#include "game/sim/sled_setup.h"
#include "game/world/collision_hooks.h"
#include "game/world/terrain.h"
#include "tests/game/race/remote_sled_fixture.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr float kSendInterval = sled_testing::kRemoteStateInterval;
constexpr float kStart = 100.0f;  // the clocks when the remote rider sets off

float flatGap(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class RemoteSledInView : public sled_testing::RemoteSledOnVenue {
 protected:
  // Where the sender's racer is t seconds after it set off: 300 units beside the standing sled, from
  // 700 behind it to 1100 past it at 600 units a second, its body as high above the terrain as the
  // standing sled's.
  Vector3 senderAt(float t, float lift) const {
    Vector3 p{spot_.x + 300.0f, spot_.y - 700.0f + 600.0f * t, 0.0f};
    p.z = terrainHeightUnder(p) + lift;
    return p;
  }
  // The racer state the sender sends at t, taken as the newest of the three the smoothing reads.
  void receive(float t, float lift) {
    RacerNetBlock& n = remote_.net;
    n.snapshots[0] = n.snapshots[1];
    n.snapshots[1] = n.snapshots[2];
    n.snapshots[2] = RacerSnapshot{senderAt(t, lift), Vector3{0.0f, 600.0f, 0.0f}, Vector3{}, kStart + t};
    n.previousEffectiveTime = n.effectiveTime;
    n.effectiveTime = kStart + t;
    n.lastStateTime = kStart + t;
    n.newSnapshot = 1;
    ++n.statesReceived;
  }
};

TEST_F(RemoteSledInView, FollowsItsSenderWhileDrawnNearTheLocalSled) {
  const float lift = body().position.z - terrainHeightUnder(body().position);
  // The remote sled stands where its sender's first state puts it, with the states before it.
  OrientedObject heading;
  heading.setAngles(0.0f, 0.0f, 0.0f);
  PlaceSledOnGround(&remote_, senderAt(0.0f, lift), heading, 1);
  for (int i = 4; i >= 0; --i) receive(-kSendInterval * static_cast<float>(i), lift);

  auto* remoteBody = static_cast<PhysicalObject*>(remote_.body);
  auto* localBody = static_cast<PhysicalObject*>(racer_.body);
  float nextSend = kSendInterval, worst = 0.0f;
  int fullFrames = 0;
  gFrameStep = kStep;
  for (float t = kStep; t <= 3.0f; t += kStep) {
    gFrameTime = kStart + t;
    gGameClock = 10.0f + t;
    if (t >= nextSend) {
      receive(nextSend, lift);
      nextSend += kSendInterval;
    }
    extrapolateRemoteRacers();
    localBody->step(kStep);
    remoteBody->step(kStep);
    // Both sleds were in the frame just drawn.
    racer_.drawnThisFrame = 1;
    remote_.drawnThisFrame = 1;
    if (remote_.sim.fullSimulation != 0) ++fullFrames;
    const float gap = flatGap(remoteBody->position, senderAt(t, lift));
    worst = std::fmax(worst, gap);
    ASSERT_LT(flatGap(localBody->position, remoteBody->position), 2000.0f) << "near each other at " << t;
    if (gap > 1000.0f) break;
  }
  EXPECT_GT(fullFrames, 60) << "simulated in full while seen";
  EXPECT_LT(worst, 150.0f) << "the remote sled keeps to where its sender is";
  EXPECT_GT(flatGap(remoteBody->position, senderAt(0.0f, lift)), 1500.0f) << "it rode on";
}

// A remote rider at 4000 units a second, its states arriving every 0.125 s: shown where its sender is
// now, both beside the local sled (simulated in full) and out of sight (it only follows its target), at
// 30 and at 120 frames a second. (Following its target alone, it trailed its sender by 270 to 370
// units, a tenth of a second less the frame.)
TEST_F(RemoteSledInView, AFastRemoteSledIsShownWhereItsSenderIsNow) {
  constexpr float kSpeed = 4000.0f;
  struct Case {
    bool drawn;
    float step;
  };
  const std::vector<Case> cases = {{true, 1.0f / 30.0f}, {true, 1.0f / 120.0f}, {false, 1.0f / 30.0f},
                                   {false, 1.0f / 120.0f}};
  const float lift = body().position.z - terrainHeightUnder(body().position);
  auto senderAt = [&](float t) {
    Vector3 p{spot_.x + 300.0f, spot_.y - 1500.0f + kSpeed * t, 0.0f};
    p.z = terrainHeightUnder(p) + lift;
    return p;
  };
  auto receive = [&](float t) {
    RacerNetBlock& n = remote_.net;
    n.snapshots[0] = n.snapshots[1];
    n.snapshots[1] = n.snapshots[2];
    n.snapshots[2] = RacerSnapshot{senderAt(t), Vector3{0.0f, kSpeed, 0.0f}, Vector3{}, kStart + t};
    n.previousEffectiveTime = n.effectiveTime;
    n.effectiveTime = kStart + t;
    n.lastStateTime = kStart + t;
    n.newSnapshot = 1;
    ++n.statesReceived;
  };
  auto* remoteBody = static_cast<PhysicalObject*>(remote_.body);
  auto* localBody = static_cast<PhysicalObject*>(racer_.body);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drawn ? "drawn beside the local sled" : "out of sight") + ", frames of " +
                 std::to_string(c.step) + " s");
    remote_.net = RacerNetBlock{};
    remote_.sim.fullSimulation = 0;
    remote_.sim.modeHoldTime = 0.0f;
    remote_.drawnThisFrame = c.drawn ? 1 : 0;
    OrientedObject heading;
    heading.setAngles(0.0f, 0.0f, 0.0f);
    PlaceSledOnGround(&remote_, senderAt(0.0f), heading, 1);
    remoteBody->velocity = Vector3{0.0f, kSpeed, 0.0f};
    for (int i = 4; i >= 0; --i) receive(-kSendInterval * static_cast<float>(i));
    float nextSend = kSendInterval, worst = 0.0f;
    int fullFrames = 0;
    gFrameStep = c.step;
    for (float t = c.step; t <= 1.5f; t += c.step) {
      gFrameTime = kStart + t;
      gGameClock = 10.0f + t;
      if (t >= nextSend) {
        receive(nextSend);
        nextSend += kSendInterval;
      }
      extrapolateRemoteRacers();
      // The local sled rides 300 units beside the sender.
      localBody->position = Vector3::add(senderAt(t), Vector3{-600.0f, 0.0f, 0.0f});
      remoteBody->step(c.step);
      racer_.drawnThisFrame = 1;
      remote_.drawnThisFrame = c.drawn ? 1 : 0;
      if (remote_.sim.fullSimulation != 0) ++fullFrames;
      if (t >= 0.5f) worst = std::fmax(worst, flatGap(remoteBody->position, senderAt(t)));
    }
    EXPECT_EQ(fullFrames > 0, c.drawn) << "simulated in full only while drawn near";
    EXPECT_LT(worst, 80.0f) << "the remote sled is shown where its sender is (80 units: 0.02 s)";
  }
}

}  // namespace
