// RunRecorder's playback: the per-frame step a computer rider's sled follows, the evaluation at an
// offset, due events and marks, pause, resume and delay penalties.
#include <cmath>

#include "engine/base/game_clock.h"
#include "game/race/run_out.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/sim/angles.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_queries.h"
#include "game/world/pose_transform.h"

namespace {

constexpr float kProbeLength = 1500.0f;
constexpr float kProbeBrakeTime = 0.5f;
constexpr float kDelayPenalty = 0.2f;
// A hold that holds the run back by more than this share of each frame leaves the rider all but
// standing (following a moving sled holds it back by less: the share is one less the speed ratio).
constexpr float kStandingShare = 0.5f;
// A rider that has stood held this long is stuck behind a sled that does not make way (one parked or
// fallen in its line, or one that is held by it in turn): it passes it. Its line moves kPassSide units
// to the side away from that sled over kSwerveTime while it still stands, it rides on along the moved
// line without braking for what is in front, and its line comes back over the last kSwerveTime of
// kPassTime.
constexpr float kLongestHold = 3.0f;
constexpr float kPassTime = 2.8f;
constexpr float kSwerveTime = 0.6f;
constexpr float kPassSide = 200.0f;

float length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector3 sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 add(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 scale(const Vector3& a, float f) { return Vector3{a.x * f, a.y * f, a.z * f}; }
bool finite(float v) { return std::isfinite(v); }

void setAngles(OrientedObject* o, const float a[3]) {
  if (o != nullptr) o->setAngles(a[0], a[1], a[2]);
}

// Angles turned from `from` toward `to` by the factor (held to 0 - 1).
void turnAngles(const OrientedObject& from, const OrientedObject& to, float factor, OrientedObject* out) {
  if (out == nullptr) return;
  const float f = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
  out->setAngles(from.yaw + angleDiffRadians(to.yaw, from.yaw) * f,
                 from.pitch + angleDiffRadians(to.pitch, from.pitch) * f,
                 from.roll + angleDiffRadians(to.roll, from.roll) * f);
}

// The lead-in from the start pose S to the first sample (clock t0, P0): the speed, the acceleration
// time and the wait before it. `threshold` is the shortest acceleration time (2 s for the rider's own
// step, 1 s for an evaluation ahead). False when the lead-in cannot be formed (then the target is
// the first sample itself); a start pose on the first sample holds it.
struct LeadIn {
  float speed = 0.0f, distance = 0.0f, accelTime = 0.0f, wait = -1.0f, shift = 0.0f;
  Vector3 velocity;
};
bool formLeadIn(const Vector3& S, const Vector3& P0, float t0, const Vector3& P2, float t2, float threshold,
                bool mayShift, LeadIn* out) {
  LeadIn l;
  l.distance = length(sub(P0, S));
  if (!(l.distance > 0.0f)) {
    *out = l;  // speed 0: the rider stays on the start pose, which is the first sample
    return true;
  }
  const float dt = t2 - t0;
  l.speed = dt > 0.0f ? length(sub(P2, P0)) / dt : 0.0f;
  if (!(l.speed > 0.0f) || !finite(l.speed)) return false;
  float T = (l.speed * t0 - l.distance) * 2.0f / l.speed;
  if (T < threshold) {
    // Slower, so that the acceleration takes exactly the threshold.
    const float room = threshold == 2.0f ? t0 - 1.0f : 2.0f * t0 - 1.0f;
    if (!(room > 0.0f)) return false;
    l.speed = (threshold == 2.0f ? l.distance : 2.0f * l.distance) / room;
    T = threshold;
  } else if (T > t0) {
    if (mayShift) {
      l.shift = t0 - 2.0f * l.distance / l.speed;  // the run comes earlier by this much
      T = t0 - l.shift;
    } else {
      l.wait = T - t0;
    }
  }
  if (!finite(l.speed) || !(l.speed > 0.0f) || !finite(T)) return false;
  l.accelTime = T;
  l.velocity = scale(sub(P0, S), l.speed / l.distance);
  *out = l;
  return true;
}

// The lead-in's point `e` seconds after its start.
Vector3 leadInPoint(const Vector3& S, const LeadIn& l, float leadTime, float e) {
  if (e < 0.0f) e = 0.0f;  // before the clock's start the rider stands
  if (l.wait >= 0.0f) {
    if (e < l.wait) return S;
    const float span = leadTime - l.wait;
    if (!(span > 0.0f)) return add(S, scale(l.velocity, leadTime));
    const float a = e - l.wait;
    return add(S, scale(l.velocity, a * a / (2.0f * span)));
  }
  const float T = l.accelTime;
  if (e < T) return add(S, scale(l.velocity, e * e / (2.0f * T)));
  return add(add(S, scale(l.velocity, T / 2.0f)), scale(l.velocity, e - T));
}

}  // namespace

bool RunRecorder::checkAhead(float* speedFactor) {
  *speedFactor = 1.0f;
  if (evaluateOnce) return true;
  if (pauseTimer != -1.0f) {
    pauseTimer -= gFrameStep;
    if (pauseTimer < 0.0f) {
      pauseTimer = -1.0f;
      if (paused) resume();
    }
  }
  if (paused) return false;
  if (ghost) return true;
  GameObject* rider = driven;
  float delay = 0.0f;
  if (rider != nullptr) {
    if (brakeTimer > 0.0f) {
      rider->controls.brake = 1;
      brakeTimer -= gFrameStep;
    } else {
      rider->controls.brake = 0;
    }
    DynamicOrientedPositionObject* body = rider->body;
    // On its run-out the finished rider leaves the way: nothing ahead holds it back.
    if (body != nullptr && rider->sim.collisionsOn != 0 && !inRunOut()) {
      Vector3 ahead{0.0f, kProbeLength, 0.0f};
      body->localToWorld(ahead);
      float fraction = 1.0f;
      Vector3 normal;
      GameObject* hitRacer = nullptr;
      const bool hit = CollideSegmentWithObjects(body->position, ahead, 1, 1, 0, 0,
                                                 static_cast<uint8_t>(rider->collisionMask), rider->nearby,
                                                 static_cast<int16_t>(rider->nearbyCount), &fraction, &normal,
                                                 &hitRacer) &&
                       hitRacer != rider;
      if (passTimer > 0.0f) {
        // Passing: standing while the line moves aside, then riding on.
        if (kPassTime - passTimer < kSwerveTime) delay += gFrameStep;
        passTimer -= gFrameStep;
      } else if (hit) {
        brakeTimer = kProbeBrakeTime;
        delay += (1.0f - fraction) * gFrameStep;
        holdTime = 1.0f - fraction > kStandingShare ? holdTime + gFrameStep : 0.0f;
        if (holdTime > kLongestHold) {
          // Away from the sled in the way: to the left when it lies right of the body's axis.
          const Vector3 other = hitRacer != nullptr && hitRacer->body != nullptr ? hitRacer->body->position : ahead;
          Vector3 local = other;
          body->worldToLocal(local);
          passSide = local.x > 0.0f ? -1.0f : 1.0f;
          holdTime = 0.0f;
          passTimer = kPassTime;
          brakeTimer = -1.0f;
        }
      } else {
        holdTime = 0.0f;
      }
    }
  }
  if (rampRemaining > 0.0f) {
    rampRemaining -= gFrameStep * rampRate;
    delay += rampRemaining * gFrameStep;
    *speedFactor = 1.0f - rampRemaining;
  }
  if (delay > gFrameStep) delay = gFrameStep;
  if (delay > 0.0f) timeOrigin += delay;
  return true;
}

void RunRecorder::prepareLeadIn(bool) {
  // The first call of the rider's own step fixes the lead-in (and may move the run earlier).
  Vector3 P0, P2;
  float a[3];
  float t0 = 0.0f, t2 = 0.0f;
  decodeSample(0, &t0, &P0, a, true);
  decodeSample(2, &t2, &P2, a, true);
  LeadIn l;
  if (!formLeadIn(startPosition, P0, t0, P2, t2, 2.0f, true, &l)) {
    leadSpeed = 0.0f;
    leadDistance = -1.0f;  // no lead-in: straight to the first sample
    leadTime = t0;
    return;
  }
  if (l.shift != 0.0f) {
    timeOrigin -= l.shift;
    t0 -= l.shift;
  }
  leadSpeed = l.speed;
  leadDistance = l.distance;
  leadVelocity = l.velocity;
  leadTime = t0;
  leadWait = -1.0f;
  if (l.distance > 0.0f) {
    leadOrientation.setFromDirection(l.velocity.x, l.velocity.y, l.velocity.z);
  } else {
    leadOrientation.copy(startOrientation);
  }
}

void RunRecorder::evaluate(float clock, bool forPlay, Vector3* target, OrientedObject* orientation) {
  while (samples.cursor < samples.count && sampleClock(samples.cursor) < clock) ++samples.cursor;
  float a[3] = {};
  if (samples.cursor >= samples.count) {
    endFlag = 1.0f;
    decodeSample(samples.count - 1, nullptr, target, a, true);
    setAngles(orientation, a);
    return;
  }
  if (samples.cursor > 0) {
    started = true;
    float t0 = 0.0f, t1 = 0.0f, a1[3] = {};
    Vector3 P0, P1;
    decodeSample(samples.cursor - 1, &t0, &P0, a, true);
    decodeSample(samples.cursor, &t1, &P1, a1, true);
    const float f = t1 > t0 ? (clock - t0) / (t1 - t0) : 0.0f;
    *target = add(P0, scale(sub(P1, P0), f));
    if (orientation != nullptr) {
      orientation->setAngles(a[0] + angleDiffRadians(a1[0], a[0]) * f, a[1] + angleDiffRadians(a1[1], a[1]) * f,
                             a[2] + angleDiffRadians(a1[2], a[2]) * f);
    }
    return;
  }
  // Before the first sample: the lead-in from the start pose.
  started = false;
  Vector3 P0;
  float t0 = 0.0f;
  decodeSample(0, &t0, &P0, a, true);
  if (!startPoseSet) {
    if (forPlay) {
      *target = P0;
      setAngles(orientation, a);
    }
    return;
  }
  if (forPlay) {
    Vector3 P2;
    float t2 = 0.0f, a2[3];
    decodeSample(2, &t2, &P2, a2, true);
    LeadIn l;
    OrientedObject first;
    first.setAngles(a[0], a[1], a[2]);
    if (!formLeadIn(startPosition, P0, t0, P2, t2, 1.0f, false, &l)) {
      *target = P0;
      setAngles(orientation, a);
      return;
    }
    *target = leadInPoint(startPosition, l, t0, clock);
    turnAngles(startOrientation, first, t0 > 0.0f ? clock / t0 : 1.0f, orientation);
    return;
  }
  if (leadSpeed == -1.0f) {
    prepareLeadIn(false);
    decodeSample(0, &t0, &P0, a, true);
  }
  if (leadDistance < 0.0f) {
    *target = P0;
    setAngles(orientation, a);
    return;
  }
  LeadIn l;
  l.speed = leadSpeed;
  l.distance = leadDistance;
  l.velocity = leadVelocity;
  l.accelTime = leadSpeed > 0.0f ? (leadSpeed * leadTime - leadDistance) * 2.0f / leadSpeed : 0.0f;
  const float e = clock - (t0 - leadTime);
  *target = leadSpeed > 0.0f ? leadInPoint(startPosition, l, leadTime, e) : startPosition;
  if (orientation != nullptr) {
    if (t0 > 0.0f) {
      turnAngles(startOrientation, leadOrientation, gGameClock / 0.8f, orientation);
    } else {
      orientation->copy(leadOrientation);
    }
  }
}

void RunRecorder::followStep(Vector3* position, OrientedObject* orientation, Vector3* velocity) {
  if (position == nullptr) return;
  if (runOutPending) {
    // Laid out once the race's world stands whole: its level objects enter the collision trees after
    // the riders' runs are loaded.
    runOutPending = false;
    runOutFrom = appendRunOut(*this, venueRunOutGround());
  }
  float factor = 1.0f;
  if (gGameClock > 0.0f && !checkAhead(&factor)) {
    if (velocity != nullptr) *velocity = Vector3{};
    return;
  }
  if (samples.count == 0) {
    // No run: the rider stands where it is, facing as it does.
    endFlag = 1.0f;
    if (velocity != nullptr) *velocity = Vector3{};
    if (orientation != nullptr && driven != nullptr && driven->body != nullptr) orientation->copy(*driven->body);
    return;
  }
  const Vector3 entry = *position;
  Vector3 target = entry;
  const bool leadInWaiting = samples.cursor == 0 && !startPoseSet && sampleClock(0) >= gGameClock;
  evaluate(gGameClock, false, &target, orientation);
  if (leadInWaiting) {
    // Nothing to lead in from yet: the rider keeps its pose.
    if (velocity != nullptr) *velocity = Vector3{};
    if (orientation != nullptr && driven != nullptr && driven->body != nullptr) orientation->copy(*driven->body);
    return;
  }
  passAside(&target);
  if (!reachedEnd() && velocity != nullptr) {
    if (gFrameStep > 0.0f) {
      *velocity = scale(sub(target, entry), 1.0f / gFrameStep);
      if (rampRemaining > 0.0f) *velocity = scale(*velocity, 0.5f * factor);
    } else {
      *velocity = Vector3{};
    }
  }
  *position = target;
}

void RunRecorder::passAside(Vector3* target) const {
  if (!(passTimer > 0.0f) || driven == nullptr || driven->body == nullptr) return;
  const float elapsed = kPassTime - passTimer;
  const float share = std::fmin(std::fmin(elapsed, passTimer) / kSwerveTime, 1.0f);
  // The body's right, flat: its x axis in the world.
  Vector3 right{1.0f, 0.0f, 0.0f};
  driven->body->toWorld(right);
  right.z = 0.0f;
  const float n = std::sqrt(right.x * right.x + right.y * right.y);
  if (!(n > 0.0f)) return;
  const float side = passSide * kPassSide * share / n;
  target->x += right.x * side;
  target->y += right.y * side;
}

void RunRecorder::play(Vector3* position, OrientedObject* orientation, float offset) {
  if (samples.count == 0 || position == nullptr) return;
  const int32_t cursor = samples.cursor;
  const float origin = timeOrigin;
  const float end = endFlag;
  const bool wasStarted = started;
  timeOrigin -= offset;
  evaluate(gGameClock, true, position, orientation);
  samples.cursor = cursor;
  timeOrigin = origin;
  endFlag = end;
  started = wasStarted;
}

int32_t RunRecorder::readEvent(int32_t* kind, int32_t* argument) {
  if (paused || events.cursor >= events.count) return -1;
  float time = 0.0f;
  decodeRunEvent(eventRecord(events.cursor), &time, kind, argument);
  if (!(time * timeScale + timeOrigin < gGameClock)) return -1;
  ++events.cursor;
  if (events.cursor >= events.count) return 0;
  return readRunRecordTime(eventRecord(events.cursor)) * timeScale + timeOrigin < gGameClock ? 1 : 0;
}

bool RunRecorder::readMark(float* clock) {
  if (paused || marks.cursor >= marks.count) return false;
  const float due = decodeRunMark(markRecord(marks.cursor)) * timeScale + timeOrigin;
  if (!(due < gGameClock)) return false;
  ++marks.cursor;
  if (clock != nullptr) *clock = due;
  return true;
}

void RunRecorder::pause(Vector3* position, OrientedObject* orientation) {
  pauseTimer = -1.0f;
  evaluateOnce = true;
  Vector3 velocity;
  Vector3 at = position != nullptr ? *position : Vector3{};
  followStep(&at, orientation, &velocity);
  if (position != nullptr) *position = at;
  evaluateOnce = false;
  paused = true;
  pauseTime = gGameClock;
}

void RunRecorder::resume() {
  paused = false;
  timeOrigin += gGameClock - pauseTime;
  rampRemaining = 1.0f;
  rampRate = 0.5f;
}

void RunRecorder::applyDelayPenalty(float interval) {
  if (paused || gGameClock < nextPenaltyTime) return;
  nextPenaltyTime = gGameClock + interval;
  delayRun(kDelayPenalty);
}

void RunRecorder::delayRun(float seconds) { timeOrigin += seconds; }
