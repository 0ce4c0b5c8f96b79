// Where a network racer's sled comes to stand against its smoothed target on the sample venue, its
// sender's racer states coming in every 0.125 s as a host takes them: it settles on a target that
// stands (a silent link's extrapolation ended, a target held at the world's edge, a sender that braked
// to a stop), and a sled that a rock holds away from its target reaches it, while one riding around the
// rock as its sender did keeps to its sender's path. At 30 and at 120 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/race_hooks.h"
#include "game/race/remote_racers.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/body_step.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_state.h"
#include "game/sim/sled_setup.h"
#include "game/world/collision_hooks.h"
#include "game/world/terrain.h"
#include "tests/game/race/remote_sled_fixture.h"
#include "tests/game/sim/sled_on_venue_support.h"

namespace {

namespace ct = collision_testing;

constexpr float kStateInterval = sled_testing::kRemoteStateInterval;
constexpr float kSetOff = 100.0f;  // the clocks when the sender sets off
const float kFrameSteps[] = {1.0f / 30.0f, 1.0f / 120.0f};

float gapOverGround(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What the sender's racer is doing t seconds after it set off; `sends` false once its link is silent.
struct Sender {
  Vector3 position, velocity, acceleration;
  bool sends = true;
};

int32_t gRemoteRiderState = 1;

class RemoteSledTarget : public sled_testing::RemoteSledOnVenue {
 protected:
  float lift_ = 0.0f;  // the standing sled's body height above the terrain

  void SetUp() override {
    RemoteSledOnVenue::SetUp();
    if (HasFatalFailure()) return;
    installSimWorldHooks();
    gWorldHooks.riderInStates6to9 = [](GameObject* racer) { return riderInStates6to9(racer); };
    gRemoteRiderState = 1;
    gRiderStateOverride = [](const GameObject* racer) { return racer->slot == 1 ? gRemoteRiderState : 1; };
    lift_ = body().position.z - terrainHeightUnder(body().position);
  }
  void TearDown() override {
    gRiderStateOverride = nullptr;
    RemoteSledOnVenue::TearDown();
  }

  PhysicalObject& remoteBody() { return *racerBody(&remote_); }

  // A place on the venue with the standing sled's height above the terrain there.
  Vector3 ground(float x, float y) const {
    Vector3 p{x, y, 0.0f};
    p.z = terrainHeightUnder(p) + lift_;
    return p;
  }

  void receive(const Sender& s, float t) {
    RacerNetBlock& n = remote_.net;
    n.snapshots[0] = n.snapshots[1];
    n.snapshots[1] = n.snapshots[2];
    // Heading along its velocity (along y while it stands).
    const float yaw = s.velocity.x != 0.0f || s.velocity.y != 0.0f ? std::atan2(-s.velocity.x, s.velocity.y) : 0.0f;
    n.snapshots[2] = RacerSnapshot{s.position, s.velocity, Vector3{yaw, 0.0f, 0.0f}, kSetOff + t};
    n.previousAcceleration = n.acceleration;
    n.acceleration = s.acceleration;
    n.previousEffectiveTime = n.effectiveTime;
    n.effectiveTime = kSetOff + t;
    n.lastStateTime = kSetOff + t;
    n.newSnapshot = 1;
    ++n.statesReceived;
  }

  // The remote sled put where the sender's first state is, with the states before it (the sender's
  // motion carried back), its smoothing and simulation mode anew.
  void begin(const std::function<Sender(float)>& sender, bool drawn) {
    remote_.net = RacerNetBlock{};
    remote_.sim.fullSimulation = 0;
    remote_.sim.modeHoldTime = 0.0f;
    remote_.sim.blendedTargetKept = 0;
    remote_.drawnThisFrame = drawn ? 1 : 0;
    const Sender first = sender(0.0f);
    OrientedObject heading;
    heading.setAngles(std::atan2(-first.velocity.x, first.velocity.y), 0.0f, 0.0f);
    PlaceSledOnGround(&remote_, first.position, heading, 1);
    remoteBody().velocity = first.velocity;
    for (int i = 4; i >= 0; --i) {
      const float back = -kStateInterval * static_cast<float>(i);
      Sender s = first;
      s.position = ground(first.position.x + first.velocity.x * back, first.position.y + first.velocity.y * back);
      receive(s, back);
    }
  }

  // One race frame at `t`: the sender's state when one is due, the smoothing, then the remote sled's
  // step (the local sled stands).
  void frame(const std::function<Sender(float)>& sender, float t, float step, float* nextSend, bool drawn) {
    gFrameTime = kSetOff + t;
    gGameClock = 10.0f + t;
    gFrameStep = step;
    while (t >= *nextSend) {
      const Sender s = sender(*nextSend);
      if (s.sends) receive(s, *nextSend);
      *nextSend += kStateInterval;
    }
    extrapolateRemoteRacers();
    remoteBody().step(step);
    racer_.drawnThisFrame = 1;
    remote_.drawnThisFrame = drawn ? 1 : 0;
  }
};

// A sled out of sight follows its target alone; the target stands while its velocity is not zero when
// the sender's link goes silent (its extrapolation ends 2 s after the newest state) or its
// extrapolation runs off the venue (held 2000 units past the edge while the sled stays at the venue's
// wall), and with no velocity left when the sender brakes to a stop. The sled settles on its target
// and stands there (it settled its speed times a tenth of a second less the frame past it).
TEST_F(RemoteSledTarget, ARemoteSledSettlesWhereItsTargetStands) {
  const float size = terrainWorldSize();
  ASSERT_GT(size, 12000.0f);  // room for the rides below
  struct Case {
    const char* what;
    std::function<Sender(float)> sender;
    float standsFrom;  // the target stands from then on
    bool atTheWall;    // the target lies past the venue's west wall: the sled stands there, on it along the wall
  };
  const float mid = size / 2.0f;
  const std::vector<Case> cases = {
      {"silent after 0.5 s at 3000 units a second",
       [&](float t) {
         const float run = std::min(t, 0.5f);
         return Sender{ground(mid - 4000.0f, mid - 4000.0f + 3000.0f * run), Vector3{0.0f, 3000.0f, 0.0f}, {}, t < 0.5f};
       },
       2.5f, false},
      {"silent after 0.5 s, heading off the venue's west edge",
       [&](float t) {
         const float run = std::min(t, 0.5f);
         return Sender{ground(2500.0f - 3000.0f * run, mid + 1500.0f * run), Vector3{-3000.0f, 1500.0f, 0.0f}, {},
                       t < 0.5f};
       },
       2.5f, true},
      {"braking from 3000 units a second to a stop in 1 s",
       [&](float t) {
         const float run = std::min(t, 1.0f);
         const float speed = 3000.0f - 3000.0f * run;
         return Sender{ground(mid + 3000.0f, mid - 3000.0f + 3000.0f * run - 1500.0f * run * run),
                       Vector3{0.0f, speed, 0.0f}, Vector3{0.0f, t < 1.0f ? -3000.0f : 0.0f, 0.0f}, true};
       },
       1.0f, false},
  };
  constexpr float kSettle = 0.5f;  // from the target's stand on, the sled is on it
  for (const float step : kFrameSteps) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", frames of " + std::to_string(step) + " s");
      begin(c.sender, false);
      float nextSend = kStateInterval, worst = 0.0f, lastMove = 0.0f, worstAcross = 0.0f;
      for (float t = step; t <= c.standsFrom + kSettle + 0.5f; t += step) {
        const Vector3 before = remoteBody().position;
        frame(c.sender, t, step, &nextSend, false);
        ASSERT_EQ(remote_.sim.fullSimulation, 0) << "out of sight: it follows its target alone";
        const Vector3& p = remoteBody().position;
        lastMove = gapOverGround(p, before);
        if (t < c.standsFrom + kSettle) continue;
        const Vector3& target = remote_.sim.targetPosition;
        if (c.atTheWall) {
          worst = std::max(worst, std::fabs(p.y - target.y));
          worstAcross = std::max(worstAcross, p.x);
        } else {
          worst = std::max(worst, gapOverGround(p, target));
        }
      }
      EXPECT_LT(worst, 5.0f) << "on its target once it has stood for " << kSettle << " s";
      EXPECT_LT(lastMove, 0.1f) << "standing with its target";
      if (c.atTheWall) {
        EXPECT_LT(remote_.sim.targetPosition.x, 0.0f) << "the target ran off the venue";
        EXPECT_LT(worstAcross, 300.0f) << "at the venue's wall, as near its target as the venue lets it";
      }
    }
  }
}

// A rock of the venue: a box of x half size `halfX` and y half size `halfY` about (x, y), from 300 units
// below the terrain to 900 above it, its faces turned outward.
void placeRock(float x, float y, float halfX, float halfY) {
  const float low = terrainHeightUnder(Vector3{x, y, 0.0f}) - 300.0f, high = low + 1200.0f;
  const Vector3 c[8] = {{x - halfX, y - halfY, low},  {x + halfX, y - halfY, low},  {x + halfX, y + halfY, low},
                        {x - halfX, y + halfY, low},  {x - halfX, y - halfY, high}, {x + halfX, y - halfY, high},
                        {x + halfX, y + halfY, high}, {x - halfX, y + halfY, high}};
  // Each side as two triangles whose normal ((b - a) x (c - a)) points out of the box.
  const int sides[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
  std::vector<ct::Tri> triangles;
  for (const auto& s : sides) {
    triangles.push_back(ct::tri(c[s[0]], c[s[1]], c[s[2]]));
    triangles.push_back(ct::tri(c[s[0]], c[s[2]], c[s[3]]));
  }
  ASSERT_NE(ct::makeObject(triangles, CO_LAYER_B), nullptr);
  coBuildRecursiveBoundingBoxes();
}

// A rock between the remote sled and where its sender's sled stands holds the sled, pulled toward its
// target, against its face: riding, simulated in full beside the local sled; and sliding on after its
// rider was thrown. It reaches its target all the same, within a few seconds, and stands there. Riding
// around the rock as its sender did, a sled keeps to its sender's path: it never jumps ahead and never
// enters the rock.
TEST_F(RemoteSledTarget, ASledHeldBehindARockReachesItsTarget) {
  const float rockX = spot_.x, rockY = spot_.y + 1500.0f, halfX = 500.0f, halfY = 150.0f;
  placeRock(rockX, rockY, halfX, halfY);
  if (HasFatalFailure()) return;
  struct Case {
    const char* what;
    int32_t riderState;
    std::function<Sender(float)> sender;
    bool held;  // the rock holds the sled away from its target
  };
  const Vector3 behind = ground(rockX, rockY + 900.0f);
  const std::vector<Case> cases = {
      {"riding beside the local sled", 1,
       [&](float) { return Sender{behind, Vector3{}, Vector3{}, true}; }, true},
      {"its rider thrown", 7, [&](float) { return Sender{behind, Vector3{}, Vector3{}, true}; }, true},
      {"riding around the rock as its sender did", 1,
       [&](float t) {
         // At 1200 units a second: along the rock's east side, 400 units clear of it, then across
         // behind it.
         const float along = std::min(t, 1.6f);
         const float across = std::max(t - 1.6f, 0.0f);
         const Vector3 v = t < 1.6f ? Vector3{0.0f, 1200.0f, 0.0f} : Vector3{-1200.0f, 0.0f, 0.0f};
         return Sender{ground(rockX + halfX + 400.0f - 1200.0f * across, rockY - 900.0f + 1200.0f * along), v, {},
                       true};
       },
       false},
  };
  for (const float step : kFrameSteps) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", frames of " + std::to_string(step) + " s");
      // The held sled sets off from in front of the rock, sliding at its sender's last speed when its
      // rider was thrown.
      const std::function<Sender(float)> sender = c.held ? std::function<Sender(float)>([&](float t) {
        if (t > 0.0f) return c.sender(t);
        return Sender{ground(rockX, rockY - 700.0f), Vector3{0.0f, 1500.0f, 0.0f}, {}, true};
      })
                                                         : c.sender;
      gRemoteRiderState = c.riderState;
      begin(sender, true);
      float nextSend = kStateInterval, longestMove = 0.0f, gap = 0.0f;
      bool entered = false;
      float reachedAt = -1.0f;
      for (float t = step; t <= 4.0f; t += step) {
        const Vector3 before = remoteBody().position;
        frame(sender, t, step, &nextSend, true);
        const Vector3& p = remoteBody().position;
        longestMove = std::max(longestMove, gapOverGround(p, before) / step);
        entered = entered || (std::fabs(p.x - rockX) < halfX && std::fabs(p.y - rockY) < halfY);
        gap = gapOverGround(p, sender(t).position);
        if (gap < 150.0f && reachedAt < 0.0f) reachedAt = t;
      }
      EXPECT_LT(gap, 150.0f) << "at its sender's sled at the end";
      if (c.held) {
        EXPECT_GE(reachedAt, 0.0f) << "it reached its target";
        EXPECT_GE(reachedAt, 0.5f) << "once the rock had held it";
      } else {
        EXPECT_FALSE(entered) << "never in the rock";
        EXPECT_LT(longestMove, 2400.0f) << "no jump: at most twice its sender's speed";
      }
    }
  }
}

}  // namespace
