// The pull of a sled the local player does not drive toward its target state (a computer racer's
// recorded run, a network racer's extrapolated state, a scripted pose, a replayed state): the force and
// torque toward the target, the height correction toward the target and out of the ground, and the
// flags that say whether the racer is still on its target line.
#include <algorithm>
#include <cmath>

#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/sim/angles.h"
#include "game/sim/ground_ray.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/terrain.h"

namespace {

constexpr float kRampStart = 400.0f;
constexpr float kRampFull = 800.0f;
constexpr float kTimeBase = 0.02f;
constexpr float kDampingFactor = 0.5f;
constexpr float kPositionGain = 1.0f;
constexpr float kNearDistance = 1000.0f;
constexpr float kLimitDistance = 3000.0f;
constexpr float kForceLimit = 8750000.0f;
constexpr float kAngleGain = 472500000.0f;
constexpr float kDeadBand = 50.0f;
constexpr float kContactClearance = 50.0f;
// Start value for the search for the lowest hull point. It is so high that a sled without hull
// points neither sets the contact flag nor gets lifted.
constexpr float kNoClearance = 3000000.0f;

// Corrects by a single turn, which is enough for the difference of two angles that each lie within
// half a turn of zero: 350 degrees becomes -10.
float wrapAngle(float x) {
  if (x < -kHalfTurnRadians) return x + kTurnRadians;
  if (x > kHalfTurnRadians) return x - kTurnRadians;
  return x;
}

float horizontalDistanceSq(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool followerKind(const GameObject* racer) {
  return racer->kind == kRacerNetwork || racer->kind == kRacerComputer || racer->kind == kRacerReplay;
}

}  // namespace

// Adds a horizontal force to forceOut but overwrites torqueOut. The force has two parts, one
// matching the target's velocity when close and one pulling toward its position. Velocity and spin
// are also damped directly here.
void PhysicalKVShipObject::steerTowardTarget(const Vector3& targetPosition, OrientedObject& target, Vector3& torqueOut,
                                             Vector3& forceOut, float t) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  float ta[3] = {target.yaw, target.pitch, target.roll};
  // A recent impact weakens the pull: level 0.5 leaves 0.6 of it and level 1 leaves 0.2. The -1
  // that ResetPlayerBody sets counts as no impact.
  const float k = sim.impactLevel > 0.0f ? 1.0f - 0.8f * sim.impactLevel : 1.0f;
  // Height is left out because correctTargetHeight moves the sled vertically by itself.
  const Vector3 e{targetPosition.x - position.x, targetPosition.y - position.y, 0.0f};
  float d = e.length();

  if (d > kRampStart && racer->kind == kRacerNetwork && sim.onTrack == 0 && sim.lostTarget != 0) {
    // A network sled that lost its target turns its nose toward the target instead of copying the
    // target's yaw. The change is blended in with distance, so at 600 the heading lies halfway
    // between the two.
    const float w = d >= kRampFull ? 1.0f : (d - kRampStart) / (kRampFull - kRampStart);
    OrientedObject direction;
    direction.setFromDirection(e.x, e.y, e.z);
    ta[0] += w * wrapAngle(direction.yaw - ta[0]);
  }
  if (d < 0.0001f) d = 0.0001f;

  const float r = std::min(t / kTimeBase, 1.0f);
  // The velocity to match eases toward the target's, so a jump in the incoming state is spread
  // out: a step of 0.01 closes half the gap, and 0.02 or more closes all of it.
  sim.steerVelocity = Vector3::add(sim.steerVelocity,
                                   Vector3::scale(Vector3::subtract(sim.targetVelocity, sim.steerVelocity), r));
  const Vector3 v = Vector3::subtract(sim.steerVelocity, velocity);
  // Both forces divide by this time, so the lower bound keeps a very short step from producing
  // enormous ones.
  const float tb = std::max(t, kTimeBase);

  Vector3 f1;
  if (d < kNearDistance && k > 0.99f) {
    // Fades out linearly toward kNearDistance. At distance 0 the force would remove half the
    // velocity difference over the time tb. It also stays off until the impact level has dropped
    // below about 0.0125.
    const float b = k * (kNearDistance - d) * mass * kDampingFactor / (tb * kNearDistance);
    f1 = Vector3{v.x * b, v.y * b, 0.0f};
  }
  // The cap grows from a fifth of kForceLimit at the target to all of it at 3000; at 1500 it is
  // 0.6, or 5250000. Without it the pull, which divides by tb squared, would be huge even for
  // small errors.
  const float limit = d >= kLimitDistance ? kForceLimit : (d * 0.8f / kLimitDistance + 0.2f) * kForceLimit;
  Vector3 f2 = Vector3::scale(e, kPositionGain * mass * k / (tb * tb));
  const float size = f2.length();
  if (size > limit) {
    f2.x *= limit / size;
    f2.y *= limit / size;
  }
  forceOut.x += f1.x + f2.x;
  forceOut.y += f1.y + f2.y;

  const float keep = std::max(0.0f, 1.0f - t);
  velocity.x *= keep;
  velocity.y *= keep;
  angularVelocity = Vector3::scale(angularVelocity, std::max(0.0f, 1.0f - 11.2f * t));

  const OrientedObject& o = orientation();
  const float now[3] = {o.yaw, o.pitch, o.roll};
  float a[3];
  for (int32_t i = 0; i < 3; ++i) a[i] = wrapAngle(ta[i] - now[i]) * k * kAngleGain;
  // The matrix is rebuilt only on demand, so it must be brought up to date before its elements are
  // read.
  if (integratedOrientation.dirty) integratedOrientation.updateMatrix();
  const float* m = integratedOrientation.m;
  // Turns the yaw, pitch and roll errors into torque about the body's own axes. The yaw error
  // feeds all three because the body may be tilted, while the roll error acts on y alone.
  torqueOut.x = (m[5] * a[1] - m[2] * m[4] * a[0]) * 0.272f;
  torqueOut.y = (m[1] * a[0] + a[2]) * 0.144f;
  torqueOut.z = (m[2] * a[1] + m[5] * m[4] * a[0]) * 0.17f;

  if (racer->kind == kRacerComputer) {
    // A computer sled that is ahead of its target is held back with only a third of the force.
    // That needs the sled's own frame, where y is forward, so the force is turned there and back.
    orientation().toLocal(forceOut);
    if (forceOut.y < 0.0f) forceOut.y /= 3.0f;
    orientation().toWorld(forceOut);
  }
  // The trip through a tilted frame can put part of the force into height, so z is cleared last.
  forceOut.z = 0.0f;
  if (racer->kind == kRacerComputer && simReachedEnd(racer->runRecorder)) velocity = sim.targetVelocity;
}

void PhysicalKVShipObject::correctTargetHeight() {
  GameObject* racer = owner;
  if (racer == nullptr || !followerKind(racer)) return;
  RacerSimBlock& sim = racer->sim;
  const float g = gFrameStep;
  const bool down = riderInStates6to9(racer) || riderInState10(racer);
  // The state times are compared on the host's clock; a state 1.5 or more old no longer steers the
  // height.
  const float hostClock = gHostClockOffset + simFrameTime();

  // A. Height toward the target.
  if (!down && hostClock - racer->net.lastStateTime < 1.5f) {
    const float d = std::sqrt(horizontalDistanceSq(sim.targetPosition, position));
    float ground = sim.targetPosition.z;
    if (d > 800.0f) {
      // The ray starts 4000 above the terrain and ends 1000 below it. With terrain at 100 it
      // starts at 4100, a hit at fraction 0.8 is at 100, and the result is 140. On a miss the
      // target's own height stays in use.
      const Vector3 start{sim.targetPosition.x, sim.targetPosition.y, terrainHeightUnder(sim.targetPosition) + 4000.0f};
      const Vector3 end{start.x, start.y, start.z - 5000.0f};
      Vector3 normal;
      float fraction = 0.0f;
      if (CastCollisionRay(racer, start, end, &normal, 1, &fraction)) ground = start.z - fraction * 5000.0f + 40.0f;
    }
    float desired, gain;
    if (d > 2000.0f) {
      desired = ground;
      gain = 0.3f;
    } else if (d > 800.0f) {
      // Blends from the target's height near 800 to the ground height near 2000 and meets both
      // neighbouring branches without a jump. At 1400 w is 0.5 and gain is 0.65. A smaller gain
      // means a faster correction, since the step is divided by it.
      const float w = (2000.0f - d) / 1200.0f;
      desired = ground + (sim.targetPosition.z - ground) * w;
      gain = w * 0.7f + 0.3f;
    } else {
      desired = sim.targetPosition.z;
      gain = 1.0f;
    }
    float o = position.z - desired;
    if (sim.lostTarget == 0 || sim.onTrack != 0) {
      if (std::fabs(o) > kDeadBand) {
        // Only the part beyond the dead band is corrected, so an error of 80 counts as 30 and the
        // sled is not jerked when it crosses the band's edge.
        o += o > 0.0f ? -kDeadBand : kDeadBand;
        if (d > 2000.0f && velocity.z > 0.0f) {
          velocity.z -= std::min(g, 1.0f) * velocity.z;
          savedVelocity = velocity;
        }
        position.z -= std::min(g / gain, 1.0f) * o;
      }
    } else {
      // A network sled that lost its target gets no dead band, and its upward speed is stopped at
      // once so that it cannot climb away from the wanted height.
      if (velocity.z > 0.0f) {
        velocity.z = 0.0f;
        savedVelocity.z = 0.0f;
      }
      position.z -= std::min(g / 0.3f, 1.0f) * o;
    }
  }

  // B. Out of the ground: the lowest hull point's clearance above the snow decides the contact flag and
  // the lift.
  float lowest = kNoClearance;
  for (int32_t i = 0; i < sim.hullPointCount && sim.hullPoints != nullptr; ++i) {
    const Vector3& p = sim.hullPoints[i].current;
    // The snow value lowers the surface: with terrain at 100, snow 30 and a point at 60 the
    // clearance is 60 - 70 = -10, and the sled has to rise by 10.
    const float clearance = p.z - (terrainHeightUnder(p) - snowMapValueAt(p.x, p.y));
    lowest = std::min(lowest, clearance);
  }
  if (lowest < kContactClearance) sim.trackContact = 1;
  if (lowest < 0.0f) {
    // The local player and sleds without full simulation are lifted out in one step; the others
    // rise over several frames to avoid a visible jump. Clearance is negative here, so subtracting
    // it raises the sled.
    const bool full = racer == gLocalPlayer || sim.fullSimulation == 0;
    position.z -= (full ? 1.0f : std::min(g / 0.1f, 1.0f)) * lowest;
  }
}

void PhysicalKVShipObject::checkTrackDeviation(uint8_t hadContact) {
  GameObject* racer = owner;
  if (racer == nullptr) return;
  RacerSimBlock& sim = racer->sim;
  const float z = position.z - sim.targetPosition.z;
  if (racer->kind == kRacerComputer) {
    // The flag is set above 800 and cleared below 100; between them it keeps its value, so it does
    // not flicker at one height. The branch for network and replay racers does the same with 400
    // and 200.
    if (z > 800.0f || sim.onTrack == 0) {
      sim.farAbove = 1;
    } else if (z < 100.0f && sim.onTrack != 0) {
      sim.farAbove = 0;
    }
  } else if (racer->kind == kRacerNetwork || racer->kind == kRacerReplay) {
    if (z > 400.0f || sim.onTrack == 0) {
      sim.farAbove = 1;
    } else if (z < 200.0f && sim.onTrack != 0) {
      sim.farAbove = 0;
    }
  }
  sim.trackCounters = 1;
  // In these rider states distance from the line says nothing useful, so the sled counts as on its
  // line and pending falls, contacts and timers are dropped before any distance test can run.
  if (riderInStates6to9(racer) || (racer->kind == kRacerComputer && riderInState10(racer))) {
    sim.fallRequest = 0;
    sim.onTrack = 1;
    sim.contactPartnerFrames = 0;
    sim.lastContact = nullptr;
    sim.farAbove = 0;
    sim.offLineTime = 0.0f;
    if (riderInState9(racer)) sim.trackCounters = 0;
    return;
  }
  if (racer->kind == kRacerLocal || !followerKind(racer)) return;
  // Counts only an unbroken stretch of strong impact; one frame at 0.7 or below starts it again
  // from zero.
  if (sim.impactLevel > 0.7f) {
    sim.offLineTime += gFrameStep;
  } else {
    sim.offLineTime = 0.0f;
  }
  const bool touching = sim.inContact != 0 || hadContact != 0;
  const float d2 = horizontalDistanceSq(position, sim.targetPosition);
  const Vector3 e = Vector3::subtract(position, sim.targetPosition);
  const float e2 = Vector3::dot(e, e);
  const bool ghost = gGameSettings.ghost_mode != 0;
  if (racer->kind == kRacerComputer && !ghost) {
    // The limits are squared: 2000 while touching something, or about 447 after 3.5 of continued
    // impact. hadContact lets a touch that has just ended still count.
    if ((d2 > 4000000.0f && touching) || (d2 > 200000.0f && sim.offLineTime > 3.5f)) sim.fallRequest = 1;
  } else if (racer->kind == kRacerNetwork) {
    // Leaves the line beyond 3000, or beyond 1000 after a long impact, and returns only within
    // 200, height included. Only the first case sets lostTarget, which makes steerTowardTarget
    // turn the sled toward the target and correctTargetHeight drop its dead band.
    if (sim.onTrack == 0) {
      if (e2 < 40000.0f) sim.onTrack = 1;
    } else if (d2 > 9000000.0f) {
      sim.onTrack = 0;
      sim.lostTarget = 1;
      sim.offLineTime = 0.0f;
    } else if (d2 > 1000000.0f && sim.offLineTime > 1.0f) {
      sim.onTrack = 0;
      sim.lostTarget = 0;
      sim.offLineTime = 0.0f;
    }
  } else {
    // Replay racers, and computer racers in ghost mode, leave the line at 800 while touching or at
    // 500 after a long impact. They return within 200.
    if ((e2 > 640000.0f && touching) || (e2 > 250000.0f && sim.offLineTime > 1.0f)) {
      sim.onTrack = 0;
      sim.lostTarget = 0;
      sim.offLineTime = 0.0f;
    } else if (e2 < 40000.0f && sim.onTrack == 0) {
      sim.onTrack = 1;
    }
  }
}
