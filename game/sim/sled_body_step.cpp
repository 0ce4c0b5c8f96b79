// The sled body's operations in the rigid-body step: the pre-step (controls, a computer racer's
// recorded run), the forces of one sub-step, the post-step, the collision step's bookkeeping with the
// world edge, and the choice of the collision mode.
#include <algorithm>
#include <cmath>

#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/startup_flags.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_hull.h"
#include "game/world/terrain.h"

namespace {

constexpr float kGravity = 1962.0f;
constexpr float kEdge = 2000.0f;  // the world edge's push starts this far inside the venue
constexpr float kEdgePush = 10.0f;
constexpr float kEdgePushStep = 0.01f;  // the collision step the push's tenth is given for
constexpr float kEdgeWall = 250.0f;     // the body stays this far inside the venue: the sled's length and more

// The world edge: within the band at either end a velocity component is pushed back by a tenth of how
// far the position lies in it for every 0.01 s of the step (so at any frame rate alike: a sled that
// takes one collision step per frame took a sixth of the push at 17 frames a second and rode off the
// venue's ground), and the position never passes the wall just inside the venue's end, where the
// velocity's outward part stops. Answers how far the position moved.
float keepInside(float& p, float& v, float worldSize, float step) {
  const float push = step / kEdgePushStep / kEdgePush;
  if (p < kEdge) v -= (p - kEdge) * push;
  if (p > worldSize - kEdge) v -= (p - (worldSize - kEdge)) * push;
  const float inside = std::clamp(p, kEdgeWall, worldSize - kEdgeWall);
  if (inside == p) return 0.0f;
  if ((p < inside && v < 0.0f) || (p > inside && v > 0.0f)) v = 0.0f;
  const float moved = inside - p;
  p = inside;
  return moved;
}

}  // namespace

float sledGravity(const GameObject* racer) {
  if (racer == nullptr || racer != gLocalPlayer || gNetworkGame != 0 || gReplayPlaying != 0 || gChampionshipRace != 0) {
    return kGravity;
  }
  if (gCheatFlyHigh != 0) return kGravity / 2.0f;
  if (gCheatGravity != 0) return kGravity * 2.0f;
  return kGravity;
}

void PhysicalKVShipObject::preStep() {
  readControls();
  GameObject* racer = owner;
  if (racer == nullptr || racer->kind != kRacerComputer) return;
  RacerSimBlock& sim = racer->sim;
  RunRecorder* run = racer->runRecorder;
  // A finished rider on its run-out leaves the racing line to stop beside the course: the sleds still
  // racing pass through it on the way there, and it through them.
  if (riderInState10(racer) && (simInRunOut(run) || simReachedEnd(run))) sim.runOver = 1;
  if (riderInState10(racer) && simReachedEnd(run) && gGameSettings.ghost_mode == 0) {
    if (sim.followsTarget != 0) {
      angularVelocity = Vector3{};
      // A run-out ends with the rider braked to a stop beside the course: its belt stands too, or it
      // would drive the sled on.
      if (simInRunOut(run)) {
        velocity = Vector3{};
        track.speed = 0.0f;
      }
    }
    sim.followsTarget = 0;
  } else {
    // Off its start run the rider is on its recorded run and its body follows the run's state, also
    // while it is simulated in full (seen near another racer): from the race start, an activation in a
    // running race or a put-back on, until the run has ended. A start run leads the body along its own
    // path, as at the first start.
    sim.followsTarget = sim.onScriptedPath == 0 ? 1 : 0;
    OrientedObject target;
    simFollowStep(run, &sim.targetPosition, &target, &sim.targetVelocity);
    simGetRampRemaining(run);
    if (simReachedEnd(run)) {
      velocity.x = sim.targetVelocity.x;
      velocity.y = sim.targetVelocity.y;
    }
    if (riderInState10(racer) && sim.trackContact == 0) {
      sim.targetAngles = Vector3{target.yaw, 0.0f, 0.0f};
    } else {
      sim.targetAngles = Vector3{target.yaw, target.pitch, target.roll};
    }
  }
  if (riderInState10(racer)) sim.targetVelocity.z = 0.0f;
}

void PhysicalKVShipObject::computeForces(float t) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  const DynamicSpring* middle = springs[kMiddleTrackSpring];

  stepSuspension(t);

  if (gReplayPlaying == 0 || sim.replayDrives != 0 || sim.onScriptedPath != 0) {
    float linearScale = 1.0f, angularScale = 1.0f;
    const float s = middle != nullptr ? middle->snowValue : 0.0f;
    if (sim.trackContact != 0 && s > 10.0f) {
      if (s < 70.0f) {
        const float f = (s / 70.0f) * (s / 70.0f) * (s / 70.0f);
        linearScale = (trans_fact - 1.0f) * f + 1.0f;
        angularScale = (rot_fact - 1.0f) * f + 1.0f;
      } else {
        linearScale = trans_fact;
        angularScale = rot_fact;
      }
    }
    applyDragForces(t, linearScale, angularScale);
  }

  if (middle != nullptr) {
    g_snow_sink = middle->sinkDepth;
    g_snow_fact = middle->sinkFraction;
  }

  // A network racer's sled follows its owner's states through a crash too (let loose, it slid on from
  // where the smoothing had it, away from where the owner's sled came to rest); once put back on the
  // course it stands where the put-back placed it until its rider rides on.
  const bool crashFollows = racer->kind == kRacerNetwork && !riderInState9(racer);
  if (sim.onScriptedPath != 0 ||
      ((!riderInStates6to9(racer) || crashFollows) && (sim.followsTarget == 1 || gReplayPlaying != 0))) {
    if (sim.onScriptedPath != 0) {
      Vector3 p, a;
      simFollowScriptedPath(racer, &p, &a);
      if (sim.onScriptedPath != 0) {
        sim.targetPosition = p;
        sim.targetAngles = a;
        sim.targetVelocity = Vector3{};
      }
    }
    if (sim.onScriptedPath == 0 && sim.followsTarget != 1 && gReplayPlaying == 0) {
      // no pull
    } else if (gReplayPlaying != 0 && sim.onScriptedPath == 0 && sim.replayDrives == 0) {
      position = sim.targetPosition;
      OrientedObject& o = orientation();
      o.yaw = sim.targetAngles.x;
      o.pitch = sim.targetAngles.y;
      o.roll = sim.targetAngles.z;
      o.dirty = 1;
    } else {
      OrientedObject target;
      target.setAngles(sim.targetAngles.x, sim.targetAngles.y, sim.targetAngles.z);
      Vector3 turn, push;
      steerTowardTarget(sim.targetPosition, target, turn, push, t);
      torque = Vector3::add(torque, turn);
      force.x += push.x;
      force.y += push.y;
    }
  }

  force.z -= mass * sledGravity(racer);
}

void PhysicalKVShipObject::postStep() {
  if (gDedicatedHost == 0) updateAfterStep(gFrameStep);
}

void PhysicalKVShipObject::collideSubStep(float step, bool collided, bool) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  checkTrackDeviation(collided ? 1 : 0);
  CheckLayerTriggers(racer);
  if (racer->sim.onTrack != 0 && HullTouchesSoftObject(racer)) shakeInSoftObject();
  const float worldSize = terrainWorldSize();
  if (worldSize > 0.0f) {  // no height field, no edge
    Vector3 p = position;
    const float dx = keepInside(p.x, velocity.x, worldSize, step);
    const float dy = keepInside(p.y, velocity.y, worldSize, step);
    if (dx != 0.0f || dy != 0.0f) {
      TranslateHullPoints(racer, dx, dy, 0.0f);  // the body and its hull together
      localVelocity = velocity;
      orientation().toLocal(localVelocity);
    }
  }
  if (racer->sim.followsTarget == 1) correctTargetHeight();
}

void PhysicalKVShipObject::setCollisionResponse() {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  const DynamicSpring* middle = springs[kMiddleTrackSpring];
  int32_t mode;
  if ((riderInStates6to9(racer) && !riderInState9(racer)) || (middle != nullptr && middle->surfaceClass == 3)) {
    mode = 3;
  } else if (racer->crashed != 0) {
    mode = 3;
  } else if (sim.onScriptedPath != 0) {
    mode = 6;
  } else if ((sim.followsTarget == 1 || gReplayPlaying != 0) && sim.impactLevel < 0.0f) {
    mode = 6;
  } else if (sim.impactLevel > 0.0f) {
    mode = sim.racerContact != 0 ? 5 : 2;
  } else {
    mode = 0;
  }
  sim.contactMode = mode;
  if (mode == 0 || mode == 2 || mode == 5) setContactMode(mode);
}
