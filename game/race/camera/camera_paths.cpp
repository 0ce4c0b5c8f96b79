/*
 * Turns the level's start and feature paths into measured, timed and aimed points, then moves each
 * racer along its start path. cameraVenueSetup prepares the start paths, beginStartRun retimes one
 * of them toward the race start and notes it in gStartRuns, and FollowScriptedPath reads that run
 * against gFrameTime until it is over. In a start path the points proper lie at indexes 1 to count
 * - 1, with index 0 and index count filled as copies; a feature path begins at index 0. A run
 * points into gStartPaths instead of copying it, so retiming a path also changes a run already
 * using it.
 */
#include "game/race/camera/camera_paths.h"

#include <cmath>

#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/scene_camera.h"
#include "game/race/curve_pool.h"
#include "game/race/run_recorder.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_setup.h"
#include "game/world/collision_geometry.h"
#include "game/world/collision_hooks.h"

StartRun gStartRuns[kStartPathCount];
TimedCurve* gIntroCurve = nullptr;

namespace {

constexpr float kStartPathDuration = 3.0f;
constexpr float kLastLegTime = 3.0f;

Vector3 at(const CameraPathPoint& p) { return Vector3{p.x, p.y, p.z}; }

float distance(const CameraPathPoint& a, const CameraPathPoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Heading and pitch of `p` toward `next` (kept when both are one point), roll 0.
void aimAt(CameraPathPoint& p, const CameraPathPoint& next) {
  p.roll = 0.0f;
  if (p.x == next.x && p.y == next.y && p.z == next.z) return;
  Vector3 angles{p.heading, p.pitch, 0.0f};
  computeDirectionAngles(at(p), at(next), &angles);
  p.heading = angles.x;
  p.pitch = angles.y;
}

// A level point (x, y) placed by the level's turn about its 32768 square and moved by the origin.
void place(CameraPathPoint& p) {
  // Works in place, so a point may go through here only once per reading. With a turn of 90 and an
  // origin of 0, the point (1000, 2000) lands on (2000, 31768). A turn other than 90, 180 or 270
  // gives the move by the origin alone.
  const float* o = gCameraPathTransform.offset;
  const float x = p.x, y = p.y;
  const int turn = static_cast<int>(gCameraPathTransform.rotationDegrees);
  switch (turn) {
    case 90: p.x = o[0] + y; p.y = o[1] + 32768.0f - x; break;
    case 180: p.x = o[0] + 32768.0f - x; p.y = o[1] + 32768.0f - y; break;
    case 270: p.x = o[0] + 32768.0f - y; p.y = o[1] + x; break;
    default: p.x = o[0] + x; p.y = o[1] + y; break;
  }
  p.z = o[2] + p.z;
}

// One record serves every intro curve, so building a new one overwrites the curve gIntroCurve
// pointed to before.
TimedCurve& introCurveRecord() {
  static TimedCurve curve;
  return curve;
}

bool validSlot(int32_t slot) { return slot >= 0 && slot < kStartPathCount; }

// The points a path's count covers, held inside the table.
int lastIndex(const CameraPath& path) {
  const int n = path.count < kCameraPathPoints ? path.count : kCameraPathPoints - 1;
  return n - 1;
}

// Clearing onScriptedPath is what makes FollowScriptedPath return the body's own pose from the
// next call on. The body is stopped first and its state rebuilt from the pose it has, so it starts
// the race from rest.
void endStartRun(GameObject* racer) {
  racer->sim.onScriptedPath = 0;
  racer->heldAtStart = 0;
  racer->sim.targetVelocity = Vector3{};
  racer->sim.steerVelocity = Vector3{};
  PhysicalObject* body = racerBody(racer);
  if (body != nullptr) {
    body->clearMotion();
    body->clearForces();
    BodyState state;
    state.position = body->position;
    state.orientation.copy(body->orientation());
    body->setState(state);
    // A computer racer's recorder takes the pose where the run really ended, which need not be the
    // path's last point.
    if (racer->kind == kRacerComputer && racer->runRecorder != nullptr) {
      racer->runRecorder->setStartPose(state.position, state.orientation);
    }
  }
  if (racer == gLocalPlayer && (gReplayPlaying == 0 || !producerShowsUnlockedScene())) {
    selectDefaultView();
    gViewedRacer = gLocalPlayer;
  }
}

// The body's own pose, also kept as the racer's target.
void bodyPose(GameObject* racer, Vector3* outPosition, Vector3* outAngles) {
  PhysicalObject* body = racerBody(racer);
  // Without a body the caller's position and angles stay as they were.
  if (body == nullptr) return;
  const OrientedObject& o = body->orientation();
  *outPosition = body->position;
  *outAngles = Vector3{o.yaw, o.pitch, o.roll};
  racer->sim.targetPosition = *outPosition;
  racer->sim.targetAngles = *outAngles;
}

}  // namespace

void timeStartPath(int32_t slot, float firstTime) {
  if (!validSlot(slot)) return;
  CameraPath& path = gStartPaths[slot];
  const int last = lastIndex(path);
  path.points[0].time = 0.0f;
  if (last < 1) return;
  path.points[1].time = firstTime;
  const float total = path.points[last].arcLength;
  for (int i = 2; i <= last; ++i) {
    // With arc lengths 0, 30 and 60 from point 1, a duration of 3 and a first time of 1, the times
    // are 1, 2.5 and 4. The arc lengths must therefore be measured before this is called.
    path.points[i].time = total > 0.0f ? path.points[i].arcLength / total * path.duration + firstTime : firstTime;
  }
}

// The order matters: points are placed before they are measured and aimed, since the turn changes
// directions, and the two copies at the ends are made last so that they carry the finished angles
// and times.
void prepareStartPaths() {
  for (int slot = 0; slot < kStartPathCount; ++slot) {
    CameraPath& path = gStartPaths[slot];
    path.duration = kStartPathDuration;
    path.spare = 0.0f;
    const int n = path.count < kCameraPathPoints ? path.count : kCameraPathPoints - 1;
    const int last = n - 1;
    // A path of fewer than two points still has its first point placed, where its racer holds.
    for (int i = 1; i <= (last > 1 ? last : 1); ++i) place(path.points[i]);
    path.points[1].arcLength = 0.0f;
    for (int i = 2; i <= last; ++i) {
      path.points[i].arcLength = path.points[i - 1].arcLength + distance(path.points[i - 1], path.points[i]);
    }
    timeStartPath(slot, 1.0f);
    for (int i = 1; i <= n - 3; ++i) aimAt(path.points[i], path.points[i + 1]);
    if (n - 2 >= 1) {
      CameraPathPoint& p = path.points[n - 2];
      // The last point but one takes the direction of the point before it, so a racer does not
      // turn on the final leg. Only a path too short to have such a point aims it directly.
      if (n - 3 >= 1) {
        p.heading = path.points[n - 3].heading;
        p.pitch = path.points[n - 3].pitch;
        p.roll = 0.0f;
      } else {
        aimAt(p, path.points[n - 1]);
      }
    }
    path.points[0] = path.points[1];
    path.points[0].time = 0.0f;
    // The extra point gives FollowScriptedPath a valid index + 1 when it stands on the last point;
    // holding n below the table size leaves room for it.
    if (n >= 1) path.points[n] = path.points[n - 1];
  }
}

void cameraVenueSetup() {
  // The flag keeps a race reset on the same venue from placing the points a second time, which
  // would turn and move them again.
  if (gCameraPathsChanged == 0) return;
  prepareStartPaths();
  gCameraPathsChanged = 0;
  gCameraPathState = 0;
}

void resetStartRunEnd(GameObject* racer) {
  if (racer != nullptr && validSlot(racer->slot)) gStartRuns[racer->slot].runEnd = 0.0f;
}

void prepareFeaturePaths() {
  for (CameraPath& path : gFeaturePaths) {
    const int n = path.count < kCameraPathPoints ? path.count : kCameraPathPoints - 1;
    if (n <= 0) continue;
    path.points[0].arcLength = 0.0f;
    for (int i = 1; i < n; ++i) {
      path.points[i].arcLength = path.points[i - 1].arcLength + distance(path.points[i - 1], path.points[i]);
    }
    const float total = path.points[n - 1].arcLength;
    for (int i = 0; i < n; ++i) path.points[i].time = total > 0.0f ? path.points[i].arcLength / total * path.duration : 0.0f;
    for (int i = 0; i + 1 < n; ++i) aimAt(path.points[i], path.points[i + 1]);
    if (n >= 2) {
      path.points[n - 1].heading = path.points[n - 2].heading;
      path.points[n - 1].pitch = path.points[n - 2].pitch;
    }
    path.points[n] = path.points[n - 1];
  }
}

int32_t startRunSlot(const GameObject* racer) {
  // The result selects the path only. The state of the run stays in gStartRuns under the racer's
  // own slot.
  if (gGhostRace != 0 && racer != gLocalPlayer && gNetworkGame == 0 && gReplayPlaying == 0 &&
      racer->runRecorder != nullptr && validSlot(racer->runRecorder->ghostStartSlot)) {
    return racer->runRecorder->ghostStartSlot;
  }
  return racer->slot;
}

void beginStartRun(GameObject* racer, float startTime, bool keepTime) {
  beginStartRun(racer, startTime, keepTime, gFrameTime);
}

void beginStartRun(GameObject* racer, float startTime, bool keepTime, float runStart) {
  if (racer == nullptr || !validSlot(racer->slot)) return;
  const int32_t slot = startRunSlot(racer);
  if (!validSlot(slot)) return;
  CameraPath& path = gStartPaths[slot];
  const float lead = startTime - runStart;
  // Without keepTime the last three seconds are set aside for the final leg. A lead of 10 spreads
  // the points over 7 seconds; if the last point but one lies at 90 of 100 units it gets 6.3 and
  // the last point 9.3. A lead shorter than three seconds gives a duration of 0 rather than a
  // negative one.
  path.duration = std::fmax(0.0f, keepTime ? lead : lead - kLastLegTime);
  timeStartPath(slot, 0.0f);
  // The shortened duration served only the timing above; the path keeps the whole lead.
  path.duration = lead;
  StartRun& run = gStartRuns[racer->slot];
  run.points = path.points;
  run.count = path.count < kCameraPathPoints ? path.count : kCameraPathPoints - 1;
  run.runStart = runStart;
  run.lead = lead;
  run.runEnd = runStart + lead;
  run.index = 0;
  const int n = run.count;
  if (n >= 3) path.points[n - 1].time = path.points[n - 2].time + (keepTime ? 0.0f : kLastLegTime);
}

void setStartRunPose(GameObject* racer, bool keepTime) {
  if (racer == nullptr) return;
  const int32_t slot = startRunSlot(racer);
  if (!validSlot(slot)) return;
  const CameraPath& path = gStartPaths[slot];
  const CameraPathPoint& first = path.points[1];
  Vector3 angles{};
  if (path.count >= 3) computeDirectionAngles(at(first), at(path.points[2]), &angles);
  angles.z = 0.0f;
  // A direction that cannot be computed must not reach the body, so it falls back to zero angles.
  if (!std::isfinite(angles.x) || !std::isfinite(angles.y)) angles = Vector3{};
  if (keepTime) {
    ResetPlayerBody(racer, at(first), angles);
  } else {
    SetupPlayerPhysics(racer, at(first), angles);
  }
}

void FollowScriptedPath(GameObject* racer, Vector3* outPosition, Vector3* outAngles) {
  if (racer == nullptr || !validSlot(racer->slot)) return;
  if (racer->sim.onScriptedPath == 0) {
    bodyPose(racer, outPosition, outAngles);
    return;
  }
  StartRun& run = gStartRuns[racer->slot];
  // A racer flagged as on its path before beginStartRun has filled its slot is released at once.
  if (run.points == nullptr) {
    endStartRun(racer);
    bodyPose(racer, outPosition, outAngles);
    return;
  }
  const int n = run.count;
  if (n < 3) {
    // Too short to drive: the racer holds at its first point until the run ends.
    if (gFrameTime > run.runEnd) {
      endStartRun(racer);
      bodyPose(racer, outPosition, outAngles);
      return;
    }
    const CameraPathPoint& first = run.points[1];
    *outPosition = at(first);
    *outAngles = Vector3{first.heading, first.pitch, first.roll};
    return;
  }
  while (run.index < n && run.points[run.index + 1].time + run.runStart < gFrameTime) ++run.index;
  if (run.index >= n || gFrameTime > run.runEnd) {
    endStartRun(racer);
    bodyPose(racer, outPosition, outAngles);
    return;
  }
  const CameraPathPoint& a = run.points[run.index];
  const CameraPathPoint& b = run.points[run.index + 1];
  float f = 0.0f;
  // Index 0 is a copy of point 1, so there is nothing to blend and the racer stands still. On
  // later legs, with a run start of 100, leg times 2 and 4 and the clock at 103, f is 0.5. A leg
  // without duration goes straight to its end. Only the position is blended; the angles are those
  // of the leg's first point.
  if (run.index > 0) {
    const float leg = b.time - a.time;
    f = leg > 0.0f ? (gFrameTime - a.time - run.runStart) / leg : 1.0f;
  }
  *outPosition = Vector3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
  *outAngles = Vector3{a.heading, a.pitch, a.roll};
}

void buildIntroCurve() {
  const int n = gIntroPath.count < kCameraPathFilePoints ? gIntroPath.count : kCameraPathFilePoints;
  // Cleared before the length check, so that a path of fewer than two points leaves no earlier
  // curve in use.
  gIntroCurve = nullptr;
  if (n < 2) return;
  float positions[kCameraPathFilePoints * 3];
  float times[kCameraPathFilePoints];
  for (int i = 0; i < n; ++i) {
    positions[3 * i] = gIntroPath.points[i].x;
    positions[3 * i + 1] = gIntroPath.points[i].y;
    positions[3 * i + 2] = gIntroPath.points[i].z;
    // The times are absolute on the frame clock, so the curve starts at the moment it is built.
    times[i] = gFrameTime + gIntroPath.points[i].time;
  }
  gIntroCurve = buildCurve(n, positions, &introCurveRecord(), times, 4);
}
