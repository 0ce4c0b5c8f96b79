// Scene cameras: placement when a scene starts, the follow and path steps, and aiming.
#include "game/race/camera/scene_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/geometry.h"
#include "engine/scene/shape_ops.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/camera/line_of_sight.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/curve_pool.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/camera_path_tables.h"
#include "game/world/collision_hooks.h"
#include "game/world/collision_queries.h"
#include "game/world/terrain.h"

namespace {

// Moves and aims the producer's cameras. SetUpOneCamera or startPathCamera gives a camera its
// starting state; after that followStep or pathStep moves it each frame, mostly through
// springStep, and aimSceneCamera turns it and copies it into the game view. The steps share the
// camera's velocity, its obstruction deadline and lastClear, the place to fall back on when
// scenery is in the way. Aiming has to follow the step, because it works on the position the step
// leaves behind.
constexpr float kProbeLength = 200.0f;
constexpr int32_t kPitchAdjustLimit = 15473;

Vector3 posPoint(const qv_Pos& p) { return Vector3{p.x, p.y, p.z}; }
void setPosPoint(qv_Pos& p, const Vector3& v) {
  p.x = v.x;
  p.y = v.y;
  p.z = v.z;
}

// The factor is not clamped: pointAtCameraDistance relies on values above 1 to go past b.
Vector3 lerp(const Vector3& a, const Vector3& b, float f) {
  return Vector3::add(a, Vector3::scale(Vector3::subtract(b, a), f));
}

float lengthSq(const Vector3& v) { return Vector3::dot(v, v); }

// A zero vector has no direction and comes back unchanged, which avoids a division by zero.
Vector3 scaledTo(const Vector3& v, float length) {
  const float l = v.length();
  return l > 0.0f ? Vector3::scale(v, length / l) : v;
}

// Null when there is no racer or it has no body; springStep then uses limits so high that they
// hardly matter.
const PhysicalObject* subjectBody(const SceneCamera* camera) {
  const GameObject* racer = camera->subjectRacer;
  return racer != nullptr && racer->body != nullptr ? static_cast<const PhysicalObject*>(racer->body) : nullptr;
}

// Prefers the physics body's velocity, then the one in the racer's sim state, and gives zero for a
// camera without a racer.
Vector3 subjectVelocity(const SceneCamera* camera) {
  if (const PhysicalObject* body = subjectBody(camera)) return body->frameVelocity;
  if (camera->subjectRacer != nullptr) return camera->subjectRacer->sim.bodyVelocity;
  return Vector3{};
}

// The subject's record with the camera's attitude rules: pitch and roll 0 unless the attitude is kept,
// heading 0 too when world-aligned.
qv_Pos subjectFrame(const SceneCamera* camera, const qv_Pos& record, bool keepAttitude) {
  qv_Pos r = record;
  if (!keepAttitude) r.angles[1] = r.angles[2] = 0;
  if (camera->worldAligned) r.angles[0] = 0;
  return r;
}

// Turns an offset into a world position. Unless worldPoint is set, the subject must not be null;
// both callers check this first. The heading and pitch adjustments are applied for followStep
// alone.
Vector3 wantedPoint(const SceneCamera* camera, const Vector3& offset, bool adjusted) {
  if (camera->worldPoint) return offset;
  qv_Pos r = subjectFrame(camera, *camera->subject, camera->keepAttitude != 0);
  // Has to come before the adjustments, which are added to the angles this turn produces.
  if (camera->turnTowardSecond && camera->secondSubject != nullptr) {
    qv_LookAt(&r, camera->secondSubject->x, camera->secondSubject->y, camera->secondSubject->z);
  }
  if (adjusted) {
    r.angles[0] = static_cast<uint16_t>(r.angles[0] + camera->headingAdjust);
    // The cast reads the stored angle as signed, so 65000 counts as -536. Without it, a slight
    // negative pitch would be clamped to the upper limit.
    const int32_t pitch = std::clamp(static_cast<int16_t>(r.angles[1]) + camera->pitchAdjust, -kPitchAdjustLimit,
                                     kPitchAdjustLimit);
    r.angles[1] = static_cast<uint16_t>(pitch);
  }
  qv_MovePosRelative(&r, offset.x, offset.y, offset.z);
  return posPoint(r);
}

float raisedAboveTerrain(const Vector3& point, float clearance) {
  return std::max(point.z, terrainHeightUnder(point) + clearance);
}

// The point of the line subject -> wanted at the camera's distance from the subject.
Vector3 pointAtCameraDistance(const Vector3& s, const Vector3& w, const Vector3& c) {
  const float span = Vector3::subtract(w, s).length();
  // With the wanted point 1000 units from the subject and the camera 1500, the factor is 1.5 and
  // the result lies 500 units beyond the wanted point. When the span is 0, any factor gives the
  // subject's own position.
  const float factor = span > 0.0f ? Vector3::subtract(c, s).length() / span : 1000000.0f;
  return lerp(s, w, factor);
}

// One spring step toward the goal (the follow step's and the path step's motion).
void springStep(SceneCamera* camera, const Vector3& goal) {
  const float dt = gFrameStep;
  Vector3 p = posPoint(camera->position);
  Vector3 v = camera->velocity;
  const PhysicalObject* body = subjectBody(camera);

  // The distance this frame's motion will cover is taken off first, so the pull weakens as the
  // camera closes in on the goal.
  Vector3 a = Vector3::scale(Vector3::subtract(Vector3::subtract(goal, p), Vector3::scale(v, dt)),
                             camera->gains[0] * 3.5f);
  const float aLength = a.length();
  // Beyond 600 the excess counts double, so a camera far behind catches up harder: 800 becomes
  // 1000.
  if (aLength > 600.0f) a = scaledTo(a, (aLength - 600.0f) * 2.0f + 600.0f);
  // The limits are squared lengths: twice the body's force, but no less than 100.
  const float aLimit = body != nullptr ? std::max(4.0f * lengthSq(body->frameForce), 10000.0f) : 2e13f;
  if (lengthSq(a) > 10000.0f && lengthSq(a) > aLimit) a = scaledTo(a, std::sqrt(aLimit));

  Vector3 dv = Vector3::scale(a, camera->gains[1] * dt);
  const float vLength = v.length();
  // Above a speed of 500, one step may change the velocity by no more than its own size.
  if (vLength > 500.0f && dv.length() > vLength) dv = scaledTo(dv, vLength);
  const Vector3 s = camera->subject != nullptr ? posPoint(*camera->subject) : p;
  // Closer than 800 units to the subject there is no pull toward the goal, and the speed drops by
  // a tenth each frame, so the camera does not run into the racer.
  if (Vector3::subtract(p, s).length() >= 800.0f) {
    v = Vector3::add(v, dv);
  } else {
    v = Vector3::scale(v, 0.9f);
  }
  // The power of the frame step makes the loss per second independent of the frame rate. A gain of
  // 0.03 with a step of 0.02 s keeps about 0.93 of the speed.
  v = Vector3::scale(v, std::pow(camera->gains[2], dt));
  // Twice the body's speed, with a floor of about 316, so the camera can still settle when the
  // racer stands still.
  const float vLimit = body != nullptr ? std::max(4.0f * lengthSq(body->frameVelocity), 100000.0f) : 2e9f;
  if (lengthSq(v) > 100000.0f && lengthSq(v) > vLimit) v = scaledTo(v, std::sqrt(vLimit));

  const Vector3 next = Vector3::add(p, Vector3::scale(v, dt));
  float f = 0.0f;
  Vector3 n;
  // If scenery blocks the step, just the part of the velocity along the line to lastClear is kept.
  // When the camera is already at lastClear there is no such line, so sideways motion stops and
  // vertical motion stays.
  if (sceneSegmentHit(camera, p, next, &f, &n)) {
    const Vector3 toClear = Vector3::subtract(camera->lastClear, p);
    const float l = toClear.length();
    if (l > 0.0f) {
      const Vector3 d = Vector3::scale(toClear, 1.0f / l);
      v = Vector3::scale(d, Vector3::dot(v, d));
    } else {
      v.x = v.y = 0.0f;
    }
    p = Vector3::add(p, Vector3::scale(v, dt));
  } else {
    p = next;
  }
  camera->velocity = v;
  setPosPoint(camera->position, p);
}

}  // namespace

// The list links are saved and put back because the camera stays linked while everything else
// returns to its defaults. A scene that needs another end handler must set it after this.
void resetSceneCamera(SceneCamera* camera) {
  SceneCamera* next = camera->next;
  SceneCamera* previous = camera->previous;
  *camera = SceneCamera{};
  camera->next = next;
  camera->previous = previous;
  camera->endHandler = normalEnd;
}

// Order: lowest x, highest x, lowest y, highest y, as aimSceneCamera reads them.
void sceneCameraBounds(float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = gCameraBounds[i];
}

// When the segment ends within 20 units of the subject on each axis, the racer's own collision
// mask and nearby list are used; otherwise a fixed mask and no list. Callers use the fraction as
// the share of the way from start to hit.
bool sceneSegmentHit(const SceneCamera* camera, const Vector3& from, const Vector3& to, float* fraction,
                     Vector3* normal) {
  const GameObject* racer = camera->subjectRacer;
  bool near = false;
  if (racer != nullptr && camera->subject != nullptr) {
    const Vector3 d = Vector3::subtract(to, posPoint(*camera->subject));
    // Can be true only with a racer present, which is what lets the branch below use the racer
    // without another check.
    near = std::fabs(d.x) <= 20.0f && std::fabs(d.y) <= 20.0f && std::fabs(d.z) <= 20.0f;
  }
  GameObject* hitRacer = nullptr;
  if (near) {
    return CollideSegmentWithObjects(from, to, 1, 0, 0, 0, static_cast<uint8_t>(racer->collisionMask), racer->nearby,
                                     static_cast<int16_t>(racer->nearbyCount), fraction, normal, &hitRacer);
  }
  return CollideSegmentWithObjects(from, to, 1, 0, 0, 0, 132, nullptr, 0, fraction, normal, &hitRacer);
}

// Probes 200 units along each axis and moves the point off the first surface found. A hit at
// fraction 0.25 pushes it 150 units along the normal. The search stops there, so in a corner the
// order of the directions decides which wall counts, and the new point is not tested again.
Vector3 clearPoint(const SceneCamera* camera, Vector3 point) {
  static const Vector3 kDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& d : kDirections) {
    float f = 0.0f;
    Vector3 n;
    if (sceneSegmentHit(camera, point, Vector3::add(point, Vector3::scale(d, kProbeLength)), &f, &n)) {
      return Vector3::add(point, Vector3::scale(n, (1.0f - f) * kProbeLength));
    }
  }
  return point;
}

// Places a camera at the start of a scene or at its cut. False means no acceptable place was found
// and the position is unchanged, though the end time, the deadline and a follow camera's velocity
// are already set.
bool SetUpOneCamera(SceneCamera* camera, float endTime) {
  camera->obstructionDeadline = gFrameTime + 1.5f;
  // Kept even when no place is found: a forced camera runs its shot anyway.
  camera->endTime = endTime;
  if (camera->subject == nullptr && !camera->subjectLess) return false;
  // Without a subject, the offset can be used only as a world point.
  if (camera->subject == nullptr && !camera->worldPoint) return false;
  Vector3 w = wantedPoint(camera, camera->offset, false);
  if (camera->mode == kSceneFollow) {
    camera->velocity = subjectVelocity(camera);
    const float dt = gFrameStep;
    const float* g = camera->gains;
    // Starts the camera behind the wanted point, against the subject's motion, to allow for the
    // lag of the spring. With gains 1.2, 5 and 0.03 and a step of 0.02 s this is about 0.1 s of
    // travel, or some 200 units at a speed of 2000. The frame step and the first two gains are
    // divisors and must not be zero.
    const float lead = (1.0f - std::pow(g[2], dt)) / (dt * g[1]) + 7.0f * g[0] * dt;
    w = Vector3::subtract(w, Vector3::scale(camera->velocity, lead / (7.0f * g[0])));
  }
  const bool test = camera->subject != nullptr &&
                    ((camera->mode == kSceneFollow && camera->hudMode != 1) ||
                     (camera->mode == kSceneFixed && camera->obstacleTest));
  if (test) {
    const Vector3 s = posPoint(*camera->subject);
    float f = 0.0f;
    Vector3 n;
    if (sceneSegmentHit(camera, s, w, &f, &n)) {
      const Vector3 span = Vector3::subtract(w, s);
      const float d = std::max({std::fabs(span.x), std::fabs(span.y), std::fabs(span.z)});
      if (camera->mode == kSceneFixed && d < 0.0000001f) return false;
      // The hit must lie more than 120 units from the subject along the longest axis: with 2400
      // units there, the fraction has to exceed 0.05. For a follow camera almost on its subject,
      // the bound of 12000 is out of reach and the place is refused.
      const float least = camera->mode == kSceneFollow && d < 0.01f ? 12000.0f : 120.0f / d;
      if (!(f > least)) return false;
      // Moves the place to 50 units off the surface that was hit; if that is less than 500 from
      // the subject, it is refused as too close.
      w = Vector3::add(lerp(s, w, f), Vector3::scale(n, 50.0f));
      if (Vector3::subtract(w, s).length() < 500.0f) return false;
    }
  }
  w.z = raisedAboveTerrain(w, 100.0f);
  setPosPoint(camera->position, w);
  camera->previousPosition = camera->position;
  // Gives followStep and springStep a fallback place from the first frame.
  camera->lastClear = w;
  return true;
}

// Gives each point a time in proportion to its distance along the path, so the speed is even. Arc
// lengths 0, 100 and 400 over 8 s give times 0, 2 and 8. The times are stored in the path itself,
// so a second camera started on the same path overwrites them.
void startPathCamera(SceneCamera* camera, float startTime, float duration) {
  camera->mode = kScenePath;
  camera->endTime = startTime + duration;
  camera->pathStart = startTime;
  camera->pathEnd = startTime + duration;
  camera->pathDuration = duration;
  camera->pathIndex = 0;
  CameraPath* path = camera->path;
  camera->pathCount = path != nullptr ? std::clamp<int16_t>(path->count, 0, kCameraPathPoints) : 0;
  if (camera->pathCount > 0) {
    float total = 0.0f;
    path->points[0].arcLength = 0.0f;
    for (int i = 1; i < camera->pathCount; ++i) {
      const CameraPathPoint& a = path->points[i - 1];
      const CameraPathPoint& b = path->points[i];
      total += Vector3::subtract(Vector3{b.x, b.y, b.z}, Vector3{a.x, a.y, a.z}).length();
      path->points[i].arcLength = total;
    }
    // A path of no length puts every point at its start.
    for (int i = 0; i < camera->pathCount; ++i) {
      path->points[i].time = total > 0.0f ? path->points[i].arcLength / total * duration : 0.0f;
    }
    path->points[0].time = 0.0f;
  }
  // A direct camera keeps its position until pathStep writes one; the others start at rest on the
  // path.
  if (!camera->direct) {
    Vector3 p;
    if (pathPoint(camera, camera->loop != 0, &p)) {
      setPosPoint(camera->position, p);
      camera->previousPosition = camera->position;
      camera->lastClear = p;
    }
    camera->velocity = Vector3{};
    camera->obstacleTest = 0;
  }
}

// Finds the point for the current frame time and moves pathIndex along as legs are passed. False
// means there is no path or, without loop, that its end is behind.
bool pathPoint(SceneCamera* camera, bool loop, Vector3* out) {
  const CameraPath* path = camera->path;
  const int count = camera->pathCount;
  if (path == nullptr || count < 1) return false;
  if (loop && gFrameTime > camera->pathStart + camera->pathDuration) {
    // Adding the duration, not taking the current time, carries the overshoot into the next lap,
    // so laps do not drift.
    camera->pathStart += camera->pathDuration;
    camera->pathIndex = 0;
  }
  if (count == 1) {
    *out = Vector3{path->points[0].x, path->points[0].y, path->points[0].z};
    return true;
  }
  // A loop, because one long frame can pass several short legs.
  while (camera->pathIndex + 1 < count && gFrameTime > camera->pathStart + path->points[camera->pathIndex + 1].time) {
    ++camera->pathIndex;
  }
  if (camera->pathIndex + 1 >= count) {
    // The camera then stays where it is, as pathStep returns without moving it.
    if (!loop) return false;
    camera->pathStart += camera->pathDuration;
    camera->pathIndex = 0;
  }
  const CameraPathPoint& a = path->points[camera->pathIndex];
  const CameraPathPoint& b = path->points[camera->pathIndex + 1];
  // Between points timed 2 s and 8 s, a moment 5 s after the start gives a fraction of 0.5.
  const float span = b.time - a.time;
  // A leg whose points share a time gives the later point.
  const float f = span > 0.0f ? std::clamp((gFrameTime - camera->pathStart - a.time) / span, 0.0f, 1.0f) : 1.0f;
  *out = lerp(Vector3{a.x, a.y, a.z}, Vector3{b.x, b.y, b.z}, f);
  return true;
}

// Works out where the camera should be, picks a goal it can reach without scenery in between, and
// lets springStep move it there. The eased move leaves early and skips both the line tests and the
// spring.
void followStep(SceneCamera* camera) {
  if (camera->subject == nullptr) return;
  // 1. The wanted point, with the eased or timed move, the camera keys, the adjustments and the zoom.
  Vector3 offset = camera->offset;
  if (camera->easedMove) {
    // Squaring makes the move start slowly: at half the time it has covered a quarter of the way.
    const float e = camera->easeLength > 0.0f ? std::min((gFrameTime - camera->easeStart) / camera->easeLength, 1.0f)
                                              : 1.0f;
    offset = Vector3::add(offset, Vector3::scale(Vector3::subtract(camera->endOffset, offset), e * e));
  } else if (camera->timedMove) {
    const float t = camera->moveLength > 0.0f
                        ? std::clamp((gFrameTime - camera->moveStart) / camera->moveLength, 0.0f, 1.0f)
                        : 1.0f;
    offset = lerp(offset, camera->secondOffset, t);
  }
  // Runs before the zoom and the adjustments are read, so whatever it changes in them counts in
  // this frame.
  applyCameraKeys(camera);
  offset = Vector3::scale(offset, camera->zoomFactor);
  Vector3 w = wantedPoint(camera, offset, true);
  // 2. The start scene's eased move puts the camera there.
  if (camera->easedMove) {
    setPosPoint(camera->position, w);
    camera->previousPosition = camera->position;
    return;
  }
  // 3-4. Clearance and the goal.
  w = clearPoint(camera, w);
  const Vector3 s = posPoint(*camera->subject);
  const Vector3 c = posPoint(camera->position);
  float f = 0.0f;
  Vector3 n;
  const bool seen = !sceneSegmentHit(camera, s, c, &f, &n);
  if (seen) {
    camera->obstructionDeadline = gFrameTime + 1.5f;
    // With the camera in view of the subject, the subject's own position becomes the fallback
    // until a better point is found below.
    camera->lastClear = s;
  }
  float fw = 1.0f;
  Vector3 nw;
  const bool wantedHit = sceneSegmentHit(camera, s, w, &fw, &nw);
  if (!wantedHit) fw = 1.0f;
  Vector3 goal = camera->lastClear;
  // Second choice: keep the camera's present distance but move onto the line from the subject to
  // the wanted point. It is accepted only if the subject can see it, and it then becomes the new
  // lastClear.
  auto tryLinePoint = [&]() {
    const Vector3 u = clearPoint(camera, pointAtCameraDistance(s, w, c));
    if (sceneSegmentHit(camera, s, u, &f, &n)) return false;
    goal = u;
    camera->lastClear = u;
    return true;
  };
  if (!wantedHit) {
    // The wanted point is in view of the subject; this asks whether the camera can also get there
    // in a straight line.
    if (!sceneSegmentHit(camera, c, w, &f, &n)) {
      goal = w;
      camera->lastClear = w;
    } else if (!tryLinePoint()) {
      goal = camera->lastClear;
    }
  } else if (fw > 0.0f && fw <= 1.0f) {
    // The wanted point is hidden, so the aim is a place 50 units off the obstacle, on the surface
    // facing the subject's line. A hit at fraction 0 does not come here and keeps lastClear as the
    // goal.
    const Vector3 y = clearPoint(camera, Vector3::add(lerp(s, w, fw), Vector3::scale(nw, 50.0f)));
    if (!sceneSegmentHit(camera, c, y, &f, &n)) {
      goal = y;
    } else if (!tryLinePoint()) {
      goal = camera->lastClear;
    }
  }
  // After 1.5 s out of sight the camera stops trying to fly round and jumps to the wanted point,
  // or to where the line toward it is blocked. The velocity is cleared so that the old motion does
  // not carry on from the new place.
  if (!seen && gFrameTime > camera->obstructionDeadline) {
    const Vector3 jump = clearPoint(camera, lerp(s, w, fw));
    setPosPoint(camera->position, jump);
    camera->velocity = Vector3{};
    camera->obstructionDeadline = gFrameTime + 1.5f;
    goal = jump;
  }
  // Done after the goal is chosen, since any of the choices above may lie under the ground.
  goal.z = raisedAboveTerrain(goal, 100.0f);
  // 5-6. The spring step; the new position is also the previous position record.
  springStep(camera, goal);
  // Coordinates alone are copied; the angles in previousPosition belong to aimSceneCamera, which
  // turns that record for a follow camera.
  camera->previousPosition.x = camera->position.x;
  camera->previousPosition.y = camera->position.y;
  camera->previousPosition.z = camera->position.z;
}

void pathStep(SceneCamera* camera) {
  Vector3 point;
  if (camera->curve) {
    // The curve needs two keys, because the span below is read from the key before the last. With
    // fewer, the camera stays still.
    if (gIntroCurve == nullptr || gIntroCurve->keyCount < 2) return;
    const TimedCurve& curve = *gIntroCurve;
    const float first = curve.keyTimes[0];
    const float span = curve.keyTimes[curve.keyCount - 2] - first;
    float t = gFrameTime - first;
    // Repeats the curve from its first key to the one before the last. With keys at 10, 12, 15 and
    // 18 s the span is 5 s, so 16.5 s is evaluated as 11.5 s.
    t = span > 0.0f ? std::fmod(std::max(t, 0.0f), span) : 0.0f;
    float out[3] = {camera->position.x, camera->position.y, camera->position.z};
    evaluateCurveAt(first + t, out, &curve);
    point = Vector3{out[0], out[1], out[2]};
  } else if (!pathPoint(camera, camera->loop != 0, &point)) {
    return;
  }
  // A direct camera sits exactly on the path, without the spring; its height is still checked
  // against the terrain when it is aimed.
  if (camera->direct) {
    setPosPoint(camera->position, point);
    camera->previousPosition = camera->position;
    return;
  }
  point.z = raisedAboveTerrain(point, 100.0f);
  springStep(camera, point);
}

// Turns the camera to its look point and writes the game view. False, for a missing subject or a
// view pushed back into bounds, makes runScene end the scene.
bool aimSceneCamera(SceneCamera* camera) {
  if (camera->subject == nullptr) return false;
  // 1. The look point.
  qv_Pos look = *camera->subject;
  if (camera->secondSubject != nullptr && camera->lookAtMidpoint) {
    look.x = (look.x + camera->secondSubject->x) * 0.5f;
    look.y = (look.y + camera->secondSubject->y) * 0.5f;
    look.z = (look.z + camera->secondSubject->z) * 0.5f;
  } else if (camera->secondSubject != nullptr && camera->turnTowardSecond) {
    look = *camera->secondSubject;
  }
  if (camera->useLookAt) {
    // Pitch and roll are dropped before the offset is applied, so the look point does not swing as
    // the racer leans or tips.
    look = subjectFrame(camera, look, false);
    qv_MovePosRelative(&look, camera->lookAtOffset.x, camera->lookAtOffset.y, camera->lookAtOffset.z);
  }
  // 2. Turn the camera (mode 0: its previous position record) to the look point.
  qv_Pos* record = camera->mode == kSceneFollow ? &camera->previousPosition : &camera->position;
  // For a follow camera this lifts previousPosition and leaves the position that springStep works
  // from as it was.
  record->z = raisedAboveTerrain(posPoint(*record), 100.0f);
  qv_LookAt(record, look.x, look.y, look.z);
  int32_t yaw = static_cast<int16_t>(record->angles[0]);
  int32_t pitch = static_cast<int16_t>(record->angles[1]);
  int32_t roll = static_cast<int16_t>(record->angles[2]);
  wrapEulerAngles16(yaw, pitch, roll);
  record->angles[0] = static_cast<uint16_t>(yaw);
  record->angles[1] = static_cast<uint16_t>(pitch);
  record->angles[2] = static_cast<uint16_t>(roll);
  // 3. Into the view, held inside the allowed space.
  qv_Pos& view = gGameViewPort.camera;
  view = *record;
  // Fixed and path cameras are shown level; a follow camera keeps the roll in its record.
  if (camera->mode != kSceneFollow) view.angles[2] = 0;
  float bounds[4];
  sceneCameraBounds(bounds);
  bool clamped = false;
  auto clamp = [&clamped](float& value, float low, float high) {
    if (value < low || value > high) {
      // The upper bound is raised to the lower one when the ground plus 50 exceeds it, because
      // std::clamp requires low not to be above high.
      value = std::clamp(value, low, std::max(low, high));
      clamped = true;
    }
  };
  clamp(view.x, bounds[0], bounds[1]);
  clamp(view.y, bounds[2], bounds[3]);
  // Must come after x and y are held, since the ground height is taken at the corrected place.
  clamp(view.z, terrainHeightAt(view.x, view.y) + 50.0f, 60000.0f);
  // A scene with HUD mode 1 goes on with the corrected view; any other is given up so that a new
  // one can be picked.
  if (clamped && camera->hudMode != 1) return false;
  // 4. The viewed racer, and the scenery between the camera and the subject.
  gViewedRacer = camera->subjectRacer;
  CameraLineOfSight(posPoint(view), posPoint(*camera->subject));
  return true;
}
